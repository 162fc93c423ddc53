/*
 * Collects the textured images of a scene graph into entries keyed by bare file name, and rewrites
 * those names for exports. During the visit each state set's texture units are read; each texture
 * with an image gets an entry holding the texture, the name found on the image, that name split
 * into folder and file name, and a width_height_ size tag, and the image is renamed to its bare
 * file name. For an export, writeImages saves the pixel data, setFolder and applyExportNames put a
 * folder, an optional size sub-folder and an optional size prefix on the image names, and
 * restoreNames puts the bare names back.
 */
#include "export/MyTextureStore.h"

#include <osg/Geode>
#include <osg/Image>
#include <osgDB/Registry>
#include <osgDB/WriteFile>

#include <QDir>

#include <sstream>

namespace {

// Folder strings keep the separator style they already use.
std::string withSeparator(const std::string& folder)
{
    // An empty folder stays empty, so a bare name gets no leading separator. A folder ending in
    // either separator is kept; otherwise a backslash is added only when the folder already holds
    // one, so "C:\tex" gives "C:\tex\" and "out/img" gives "out/img/".
    if (folder.empty())
        return folder;
    const char last = folder.back();
    if (last == '/' || last == '\\')
        return folder;
    return folder + (folder.find('\\') != std::string::npos ? "\\" : "/");
}

std::string outputName(const TextureEntry& entry, bool sizePrefix)
{
    // Tag "512_256_" with "bark.png" gives "512_256_bark.png".
    return sizePrefix ? entry.sizeTag + entry.fileName : entry.fileName;
}

std::string sizeSubFolder(const TextureEntry& entry, bool sizeFolder)
{
    // The size sub-folder always uses "/", whatever the folder's own style.
    return sizeFolder ? entry.sizeTag + "/" : std::string();
}

} // namespace

const std::string& TextureEntry::refreshSizeTag()
{
    // Without an image the previous tag is kept.
    if (const osg::Image* img = image())
        sizeTag = MyTextureStore::sizeTagOf(*img);
    return sizeTag;
}

MyTextureStore::MyTextureStore() : osg::NodeVisitor(TRAVERSE_ALL_CHILDREN) {}

void MyTextureStore::apply(osg::Node& node)
{
    // Every node's state set is read, groups included.
    collectTextures(node.getStateSet());
    traverse(node);
}

void MyTextureStore::apply(osg::Geode& geode)
{
    // Geodes come here instead of the Node overload, so their own state set and each drawable's
    // state set are read.
    collectTextures(geode.getStateSet());
    for (unsigned int i = 0; i < geode.getNumDrawables(); ++i)
        collectTextures(geode.getDrawable(i)->getStateSet());
    traverse(geode);
}

void MyTextureStore::collectTextures(osg::StateSet* stateSet)
{
    if (!stateSet)
        return;
    // Units with no texture attribute, or one that is not an osg::Texture, give null and are
    // skipped; only image 0 of a texture is taken.
    const unsigned int units = stateSet->getNumTextureAttributeLists();
    for (unsigned int unit = 0; unit < units; ++unit) {
        auto* texture = dynamic_cast<osg::Texture*>(
            stateSet->getTextureAttribute(unit, osg::StateAttribute::TEXTURE));
        osg::Image* img = texture ? texture->getImage(0) : nullptr;
        if (!img)
            continue;
        // Exports write the images long after the views have drawn them: the pixel
        // data must stay in memory once uploaded (loaders and the optimiser ask for
        // the opposite).
        texture->setUnRefImageDataAfterApply(false);
        TextureEntry entry;
        entry.texture = texture;
        entry.collectedFileName = img->getFileName();
        // The name as found stays in collectedFileName, while the image carries only the bare
        // name, so later exports can put their own folder in front.
        splitFileName(entry.collectedFileName, entry.folder, entry.fileName);
        img->setFileName(entry.fileName);
        entry.refreshSizeTag();
        // Entries with the same bare name from different folders share one list.
        _entries[entry.fileName].push_back(entry);
    }
}

std::vector<std::string> MyTextureStore::textureNames() const
{
    std::vector<std::string> names;
    names.reserve(_entries.size());
    for (const auto& [name, list] : _entries)
        names.push_back(name);
    return names;
}

MyTextureStore::EntryList* MyTextureStore::find(const std::string& fileName)
{
    auto it = _entries.find(fileName);
    return it == _entries.end() ? nullptr : &it->second;
}

void MyTextureStore::splitFileName(const std::string& name, std::string& folder,
                                   std::string& fileName)
{
    // The last "/" is preferred; a backslash is looked for only when there is no "/".
    // "textures/bark.png" gives folder "textures/" and file "bark.png", the separator staying on
    // the folder.
    std::string::size_type split = name.rfind('/');
    if (split == std::string::npos)
        split = name.rfind('\\');
    if (split == std::string::npos) {
        folder.clear();
        fileName = name;
        return;
    }
    folder = name.substr(0, split + 1);
    fileName = name.substr(split + 1);
}

std::string MyTextureStore::sizeTagOf(const osg::Image& image)
{
    std::ostringstream tag;
    // A 512 by 256 image gives "512_256_".
    tag << image.s() << "_" << image.t() << "_";
    return tag.str();
}

void MyTextureStore::setFolder(const std::string& folder)
{
    // An empty folder leaves every entry's folder as it was.
    if (folder.empty())
        return;
    const std::string prefix = withSeparator(folder);
    for (auto& [name, list] : _entries)
        for (TextureEntry& entry : list)
            entry.folder = prefix;
}

void MyTextureStore::applyExportNames(bool sizeFolder, bool sizePrefix)
{
    for (auto& [name, list] : _entries)
        for (TextureEntry& entry : list) {
            osg::Image* img = entry.image();
            if (!img)
                continue;
            // The tag is refreshed so the name matches the image's current size.
            entry.refreshSizeTag();
            img->setFileName(entry.folder + sizeSubFolder(entry, sizeFolder)
                             + outputName(entry, sizePrefix));
        }
}

void MyTextureStore::restoreNames()
{
    // Only the image names go back here; the entries' folders are put back by ImageOutputScope.
    for (auto& [name, list] : _entries)
        for (TextureEntry& entry : list)
            if (osg::Image* img = entry.image())
                img->setFileName(entry.fileName);
}

void MyTextureStore::writeImages(const QString& dir, bool sizeFolder, bool sizePrefix)
{
    // The DDS writer turns images upside down unless told not to, while its reader
    // keeps the rows as stored: without this a DDS texture would come back from an
    // export (in our reader and others built on it) flipped against the source file.
    const osgDB::Options* registryOptions = osgDB::Registry::instance()->getOptions();
    // The shallow clone leaves the registry's own options unchanged; new options are made when the
    // registry has none.
    osg::ref_ptr<osgDB::Options> options = registryOptions
        ? static_cast<osgDB::Options*>(registryOptions->clone(osg::CopyOp::SHALLOW_COPY))
        : new osgDB::Options;
    // The flag is appended to any existing option string with a space between.
    options->setOptionString(options->getOptionString().empty()
                                 ? "ddsNoAutoFlipWrite"
                                 : options->getOptionString() + " ddsNoAutoFlipWrite");
    const std::string base = withSeparator(dir.toStdString());
    for (auto& [name, list] : _entries)
        for (TextureEntry& entry : list) {
            osg::Image* img = entry.image();
            if (!img)
                continue;
            entry.refreshSizeTag();
            const std::string sub = sizeSubFolder(entry, sizeFolder);
            const QString subDir = QString::fromStdString(base + sub);
            // Only this one folder level is made, so base must already exist; writeAllImages
            // creates it before writing.
            if (!QDir(subDir).exists())
                QDir().mkdir(subDir);
            // A failed write is not reported: the next entry is written all the same.
            osgDB::writeImageFile(*img, base + sub + outputName(entry, sizePrefix), options.get());
        }
}

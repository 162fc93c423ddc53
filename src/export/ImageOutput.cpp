// LodProject: texture images written and named for exports and project saves.
#include "export/ImageOutput.h"

#include "project/LodProject.h"

#include <QDir>

// The source store comes first, then each level's active store in level order; ImageOutputScope
// relies on this order being the same when it is built and when it is destroyed.
std::vector<MyTextureStore*> LodProject::exportStores()
{
    std::vector<MyTextureStore*> stores{&_sourceTextures};
    for (const auto& lodLevel : _levels)
        stores.push_back(&lodLevel->activeTextures());
    return stores;
}

void LodProject::writeAllImages(const QString& dir, bool sizeFolder, bool sizePrefix)
{
    // QDir::mkdir makes only the last folder of the path, so its parent must already exist.
    if (!QDir(dir).exists())
        QDir().mkdir(dir);
    for (MyTextureStore* store : exportStores())
        store->writeImages(dir, sizeFolder, sizePrefix);
}

void LodProject::setImageFolder(const QString& folder)
{
    const std::string name = folder.toStdString();
    for (MyTextureStore* store : exportStores())
        store->setFolder(name);
}

void LodProject::applyImageNames(bool sizeFolder, bool sizePrefix)
{
    for (MyTextureStore* store : exportStores())
        store->applyExportNames(sizeFolder, sizePrefix);
}

void LodProject::restoreImageNames()
{
    for (MyTextureStore* store : exportStores())
        store->restoreNames();
}

// Each entry's folder is recorded before setImageFolder overwrites it. The images are written from
// the entries' file names, then the new folder is set, then applyExportNames joins that folder
// with the size sub-folder and prefix on each image.
ImageOutputScope::ImageOutputScope(LodProject& project, const QString& dir,
                                   const QString& folderName, bool sizeFolder, bool sizePrefix)
    : _project(project), _stores(project.exportStores())
{
    for (MyTextureStore* store : _stores)
        for (const auto& [name, list] : store->entries())
            for (const TextureEntry& entry : list)
                _folders.push_back(entry.folder);
    _project.writeAllImages(dir, sizeFolder, sizePrefix);
    _project.setImageFolder(folderName);
    _project.applyImageNames(sizeFolder, sizePrefix);
}

// Bare names go back first, then the recorded folders in the same store and map order; the
// iterator check stops if more entries exist now than were recorded.
ImageOutputScope::~ImageOutputScope()
{
    _project.restoreImageNames();
    auto folder = _folders.begin();
    for (MyTextureStore* store : _stores)
        for (auto& [name, list] : store->entries())
            for (TextureEntry& entry : list)
                if (folder != _folders.end())
                    entry.folder = *folder++;
}

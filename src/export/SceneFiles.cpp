#include "export/SceneFiles.h"

#include <osgDB/Callbacks>
#include <osgDB/ReaderWriter>
#include <osgDB/Registry>
#include <osgDB/WriteFile>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <fstream>
#include <sstream>

namespace {

osg::ref_ptr<osgDB::Options> registryOptionsCopy()
{
    const osgDB::Options* base = osgDB::Registry::instance()->getOptions();
    return base ? static_cast<osgDB::Options*>(base->clone(osg::CopyOp::SHALLOW_COPY))
                : new osgDB::Options;
}

// Resolves every name a scene refers to inside one folder. A name is never taken as a
// path of its own: "/images/x.png" means <folder>/images/x.png, not a file under the
// file system root, and names that climb out of the folder find nothing.
class ConfinedFileFinder : public osgDB::FindFileCallback {
public:
    explicit ConfinedFileFinder(const QString& folder)
        : _root(QFileInfo(folder).canonicalFilePath())
    {
    }

    std::string findDataFile(const std::string& filename, const osgDB::Options*,
                             osgDB::CaseSensitivity) override
    {
        QString name = QString::fromStdString(filename);
        name.replace('\\', '/');
        const QString rootPrefix = _root + "/";
        if (name.startsWith(rootPrefix))
            name = name.mid(rootPrefix.size());
        while (name.startsWith('/'))
            name.remove(0, 1);
        if (_root.isEmpty() || name.isEmpty() || name.split('/').contains(".."))
            return {};
        const QFileInfo candidate(rootPrefix + name);
        if (!candidate.isFile() || !candidate.canonicalFilePath().startsWith(rootPrefix))
            return {};
        return candidate.canonicalFilePath().toStdString();
    }

private:
    QString _root;
};

osgDB::ReaderWriter* textSceneReaderWriter()
{
    return osgDB::Registry::instance()->getReaderWriterForExtension("osgt");
}

} // namespace

osg::ref_ptr<osgDB::Options> sceneWriteOptions(const QString& extension)
{
    osg::ref_ptr<osgDB::Options> options = registryOptionsCopy();
    std::string ours = "WriteImageHint=UseExternal";
    // The native scene writers keep six significant digits unless told otherwise,
    // which moves vertices and distances on every save and turns FLT_MAX into a
    // smaller number; nine digits read every float back exactly. (The OBJ writer
    // writes full precision already and reads this option differently.)
    const QString ext = extension.toLower();
    if (ext == "osgt" || ext == "osgx" || ext == "osg")
        ours += " precision 9";
    if (ext == "ive") // the older binary format embeds images unless told not to
        ours += " noTexturesInIVEFile";
    const std::string existing = options->getOptionString();
    options->setOptionString(existing.empty() ? ours : existing + " " + ours);
    return options;
}

bool writeSceneFile(const osg::Node& node, const QString& path)
{
    const osgDB::ReaderWriter::WriteResult result = osgDB::Registry::instance()->writeNode(
        node, path.toStdString(), sceneWriteOptions(QFileInfo(path).suffix()).get());
    return result.success();
}

bool writeTextScene(const osg::Node& node, const QString& path)
{
    osgDB::ReaderWriter* writer = textSceneReaderWriter();
    if (!writer)
        return false;
    osg::ref_ptr<osgDB::Options> options = sceneWriteOptions("osgt");
    options->setPluginStringData("fileType", "Ascii");
    std::ostringstream text;
    if (!writer->writeNode(node, text, options.get()).success())
        return false;

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const std::string bytes = text.str();
    if (file.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size())) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

osg::ref_ptr<osg::Node> readSceneConfined(const QString& path)
{
    osgDB::ReaderWriter* reader = textSceneReaderWriter();
    const QFileInfo info(path);
    if (!reader || !info.isFile())
        return nullptr;
    std::ifstream in(info.absoluteFilePath().toStdString(), std::ios::in | std::ios::binary);
    if (!in)
        return nullptr;

    osg::ref_ptr<osgDB::Options> options = registryOptionsCopy();
    options->getDatabasePathList().push_front(info.absolutePath().toStdString());
    options->setFindFileCallback(new ConfinedFileFinder(info.absolutePath()));
    osgDB::ReaderWriter::ReadResult result = reader->readNode(in, options.get());
    return result.validNode() ? result.getNode() : nullptr;
}

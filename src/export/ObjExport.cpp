// LodProject: every child of the distance-mode LOD as a numbered OBJ file, with an
// info file of the distance intervals.
#include "export/ImageOutput.h"
#include "export/SceneFiles.h"
#include "project/LodProject.h"

#include <osg/MatrixTransform>

#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <filesystem>
#include <system_error>

namespace {

// Our scenes are Z-up, as OpenSceneGraph's readers leave them (its OBJ reader turns
// OBJ's Y-up into Z-up); OBJ files are Y-up by convention and the OBJ writer does not
// turn them back. Each child is written under this turn, so an exported OBJ stands as
// a source OBJ stood, in other programs and read back by ours.
osg::ref_ptr<osg::Node> turnedToYUp(osg::Node* child)
{
    // (x, y, z) -> (x, z, -y), exactly: a rotation built from an angle would leave
    // 1e-16 residues in every coordinate.
    const osg::Matrix zUpToYUp(1, 0, 0, 0,
                               0, 0, -1, 0,
                               0, 1, 0, 0,
                               0, 0, 0, 1);
    osg::ref_ptr<osg::MatrixTransform> turn = new osg::MatrixTransform(zUpToYUp);
    turn->addChild(child);
    return turn;
}

QString infoLine(float minimum, float maximum, const QString& objName)
{
    return QString::number(minimum, 'g', 6) + " - " + QString::number(maximum, 'g', 6) + "     "
        + "/" + objName + "\n";
}

// Moves the staged files over their final names. Every destination is checked first,
// so that in practice the moves cannot fail half way; if one does all the same, the
// files this export already moved are taken away again.
bool publish(const QStringList& staged, const QString& folder)
{
    for (const QString& file : staged) {
        const QFileInfo target(folder + "/" + QFileInfo(file).fileName());
        if (target.exists() && !target.isFile())
            return false;
    }
    QStringList moved;
    for (const QString& file : staged) {
        const QString target = folder + "/" + QFileInfo(file).fileName();
        std::error_code error;
        std::filesystem::rename(file.toStdString(), target.toStdString(), error);
        if (error) {
            for (const QString& done : moved)
                QFile::remove(done);
            return false;
        }
        moved.append(target);
    }
    return true;
}

} // namespace

bool LodProject::exportObj(const QString& path)
{
    if (!_sourceModel)
        return false;
    const QString folder = QFileInfo(path).path();
    const QString base = QFileInfo(path).baseName();
    const QString imagesName = base + "_images";
    const ImageOutputScope images(*this, folder + "/" + imagesName, imagesName, false, true);
    const osg::ref_ptr<osg::LOD> lod = buildLodNode(0);

    // The OBJ files (and the .mtl files the writer puts beside them) are written into
    // a staging folder first and only moved into place when every one of them was
    // written: a failed export leaves the files that were there before untouched.
    QTemporaryDir staging(folder + "/." + base + "_obj_XXXXXX");
    bool allWritten = staging.isValid();
    const unsigned int count = lod->getNumChildren();
    QString info;
    QStringList staged;
    for (unsigned int h = 0; h < count; ++h) {
        const QString objName = base + "_" + QString::number(count - 1 - h) + ".obj";
        info += infoLine(lod->getMinRange(h), lod->getMaxRange(h), objName);
        if (!staging.isValid())
            continue;
        const QString objFile = staging.path() + "/" + objName;
        allWritten = writeSceneFile(*turnedToYUp(lod->getChild(h)), objFile) && allWritten;
        staged.append(objFile);
        const QString mtlFile = staging.path() + "/" + QFileInfo(objName).completeBaseName() + ".mtl";
        if (QFileInfo::exists(mtlFile))
            staged.append(mtlFile);
    }

    // The info file is written whatever became of the OBJ files; an older, longer
    // file is replaced, not overwritten from its start.
    QSaveFile infoFile(folder + "/" + base + "_info.txt");
    if (infoFile.open(QIODevice::WriteOnly | QIODevice::Text)) {
        QTextStream(&infoFile) << info;
        infoFile.commit();
    }

    return allWritten && publish(staged, folder);
}

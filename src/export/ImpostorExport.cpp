// LodProject: the distance-mode LOD written as an osgSim::Impostor.
#include "export/ImageOutput.h"
#include "export/SceneFiles.h"
#include "project/LodProject.h"

#include <osgSim/Impostor>

#include <QFileInfo>

bool LodProject::exportImpostor(const QString& path)
{
    if (!_sourceModel)
        return false;
    const QString imagesName = QFileInfo(path).baseName() + "_images";
    const ImageOutputScope images(*this, QFileInfo(path).path() + "/" + imagesName, imagesName,
                                  false, true);

    osg::ref_ptr<osgSim::Impostor> impostor = new osgSim::Impostor;
    {
        const osg::ref_ptr<osg::LOD> lod = buildLodNode(0);
        impostor->setRangeList(lod->getRangeList());
        // The range list already holds one entry per child, so adding keeps the ranges.
        for (unsigned int i = 0; i < lod->getNumChildren(); ++i)
            impostor->addChild(lod->getChild(i));
    }
    // Beyond the farthest level's distance the viewer may draw the impostor sprite.
    impostor->setImpostorThreshold(impostor->getRangeList().back().first);
    return writeSceneFile(*impostor, path);
}

// LodProject: saving and loading a project file.
//
// A project file is the distance-mode LOD of the project in the text scene format,
// stored under the name the user chose (usually *.lodproj); its images live in an
// "images" folder beside it, one sub-folder per size, and the file refers to them as
// "/images/<size tag>/<name>". That name is relative to the project's folder: it is
// never used as a path on its own, neither when writing nor when reading.
#include "export/ImageOutput.h"
#include "export/SceneFiles.h"
#include "project/LoadOptimizations.h"
#include "project/LodProject.h"
#include "project/MyVertCount.h"
#include "project/NodeCopy.h"

#include <osgUtil/Optimizer>
#include <osgUtil/SmoothingVisitor>

#include <QFileInfo>

namespace {

void conditionModel(osg::Node& node)
{
    osgUtil::Optimizer optimizer;
    optimizer.optimize(&node, LOAD_OPTIMIZATIONS);
    osgUtil::SmoothingVisitor smoothing;
    node.accept(smoothing);
}

} // namespace

bool LodProject::saveProject(const QString& path)
{
    if (!_sourceModel)
        return false;
    const ImageOutputScope images(*this, QFileInfo(path).path() + "/images", "/images", true, false);
    const osg::ref_ptr<osg::LOD> lod = buildLodNode(0);
    // Written under its own name in one step: an existing project of that name is
    // replaced only by a complete file, and no other file is involved.
    return writeTextScene(*lod, path);
}

bool LodProject::loadProject(const QString& path)
{
    // Everything is read and checked before the project is touched: a file that does
    // not load leaves the previous project, its levels and its views as they were.
    const osg::ref_ptr<osg::Node> read = readSceneConfined(path);
    osg::LOD* lod = read ? dynamic_cast<osg::LOD*>(read.get()) : nullptr;
    if (!lod || lod->getNumChildren() < 2 || lod->getNumRanges() < lod->getNumChildren())
        return false;

    // The children become roots of their own before the optimiser sees them, so that
    // it cannot fold them into the LOD.
    std::vector<osg::ref_ptr<osg::Node>> children;
    std::vector<float> distances;
    for (unsigned int i = 0; i < lod->getNumChildren(); ++i) {
        children.push_back(lod->getChild(i));
        distances.push_back(lod->getMinRange(i));
    }
    lod->removeChildren(0, lod->getNumChildren());

    osg::ref_ptr<osg::Node> source = levelCopy(*children[0]);
    conditionModel(*source);
    std::vector<std::unique_ptr<LodLevel>> loaded;
    for (std::size_t i = 1; i < children.size(); ++i) {
        conditionModel(*children[i]);
        auto made = std::make_unique<LodLevel>(children[i].get());
        made->manipulator->setCenter(made->displayNode()->getBound().center());
        made->manipulator->setDistance(distances[i]);
        loaded.push_back(std::move(made));
    }

    _projectOpen = true;
    clearLevels();
    _sourceModel = source;
    _sourceTextures.clearEntries();
    _sourceModel->accept(_sourceTextures);
    MyVertCount counter;
    _sourceModel->accept(counter);
    _triangleCount = counter.getTotal();
    _sourceLoaded = true;
    _levels = std::move(loaded);
    selectLevel(0);
    return true;
}

// LodProject: reading a model file into the project.
#include "project/LodProject.h"
#include "project/MyVertCount.h"

#include <osgDB/ReadFile>
#include <osgDB/Registry>
#include <osgUtil/Optimizer>
#include <osgUtil/SmoothingVisitor>

namespace {

// The optimiser passes every model that enters the project goes through.
constexpr unsigned int LOAD_OPTIMIZATIONS = 0x337FE;
static_assert(LOAD_OPTIMIZATIONS
        == (osgUtil::Optimizer::REMOVE_REDUNDANT_NODES | osgUtil::Optimizer::REMOVE_LOADED_PROXY_NODES
            | osgUtil::Optimizer::COMBINE_ADJACENT_LODS | osgUtil::Optimizer::SHARE_DUPLICATE_STATE
            | osgUtil::Optimizer::MERGE_GEOMETRY | osgUtil::Optimizer::CHECK_GEOMETRY
            | osgUtil::Optimizer::MAKE_FAST_GEOMETRY | osgUtil::Optimizer::SPATIALIZE_GROUPS
            | osgUtil::Optimizer::COPY_SHARED_NODES | osgUtil::Optimizer::TRISTRIP_GEOMETRY
            | osgUtil::Optimizer::OPTIMIZE_TEXTURE_SETTINGS | osgUtil::Optimizer::MERGE_GEODES
            | osgUtil::Optimizer::STATIC_OBJECT_DETECTION
            | osgUtil::Optimizer::FLATTEN_STATIC_TRANSFORMS_DUPLICATING_SHARED_SUBGRAPHS),
    "model loading optimiser passes");

} // namespace

bool LodProject::loadModel(const QString& path)
{
    osg::ref_ptr<osg::Node> model
        = osgDB::readNodeFile(path.toStdString(), osgDB::Registry::instance()->getOptions());
    if (!model)
        return false;
    adoptModel(model);
    return true;
}

void LodProject::adoptModel(osg::ref_ptr<osg::Node> model)
{
    _sourceModel = model;
    _sourceTextures.clearEntries();

    osgUtil::Optimizer optimizer;
    optimizer.optimize(_sourceModel.get(), LOAD_OPTIMIZATIONS);
    osgUtil::SmoothingVisitor smoothing;
    _sourceModel->accept(smoothing);
    _sourceModel->accept(_sourceTextures);
    MyVertCount counter;
    _sourceModel->accept(counter);
    _triangleCount = counter.getTotal();

    _projectOpen = true;
    _sourceLoaded = true;
    clearLevels();
    addLevel(-1);
}

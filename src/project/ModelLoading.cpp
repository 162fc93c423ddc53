// LodProject: reading a model file into the project.
#include "project/LoadOptimizations.h"
#include "project/LodProject.h"
#include "project/MyVertCount.h"

#include <osgDB/ReadFile>
#include <osgDB/Registry>
#include <osgUtil/Optimizer>
#include <osgUtil/SmoothingVisitor>

bool LodProject::loadModel(const QString& path)
{
    // Reads with the registry's global options. On a null result false is returned and the project
    // is left untouched.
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

    // Textures are gathered and triangles counted only after optimisation and smoothing, so both
    // describe the conditioned graph.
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
    // Existing levels are dropped only now, after the new source is in place.
    clearLevels();
    addLevel(-1);
}

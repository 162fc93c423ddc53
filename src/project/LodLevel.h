#pragma once

#include "export/MyTextureStore.h"
#include "project/EditHistory.h"

#include <osg/Billboard>
#include <osg/Geometry>
#include <osg/Group>
#include <osg/PositionAttitudeTransform>
#include <osg/StateSet>
#include <osgGA/TrackballManipulator>

// One level of detail: its own copy of a model, its camera (whose distance is the
// switching distance), its measured pixel size, billboard state, textures and history.
class LodLevel {
public:
    // A level made from a null node has no working node and an empty history.
    explicit LodLevel(const osg::Node* node);
    ~LodLevel();
    LodLevel(const LodLevel&) = delete;
    LodLevel& operator=(const LodLevel&) = delete;

    float distance() const { return static_cast<float>(manipulator->getDistance()); }
    float pixelSize() const { return _pixelSize; }
    void setPixelSize(float value) { _pixelSize = value; }

    osg::Node* displayNode() const;
    int displayTriangleCount() const { return showBillboard ? 2 : triangleCount; }
    MyTextureStore& activeTextures() { return showBillboard ? billboardTextures : textures; }
    bool isBillboard() const { return showBillboard; }

    void recountTriangles();
    bool canUndo() const { return history.canUndo(); }
    bool canRedo() const { return history.canRedo(); }
    void undo();
    void redo();
    // Simplifies workingNode in place with a method of simplifierMethodNames(), records
    // the step in the history and recounts; returns the mean edge error of the step.
    float simplify(int method, float ratio, float maxError, bool protectProblemEdges);

    osg::ref_ptr<osgGA::TrackballManipulator> manipulator;
    osg::ref_ptr<osg::Node> workingNode;
    osg::ref_ptr<osg::Group> billboardGroup;
    osg::Billboard* billboard = nullptr;
    osg::StateSet* billboardStateSet = nullptr;
    osg::PositionAttitudeTransform* billboardTransform = nullptr;
    osg::Geometry* billboardQuad = nullptr;
    int billboardMode = 0;
    MyTextureStore billboardTextures;
    int triangleCount = 0;
    bool showBillboard = false;
    bool billboardBuilt = false;
    MyTextureStore textures;
    EditHistory history;

private:
    void replaceWorkingNode(osg::ref_ptr<osg::Node> node);

    // 0 until the level has been measured in the distance view: a level that was
    // never current then sorts first in pixel-size exports, as they expect.
    float _pixelSize = 0.0f;
};

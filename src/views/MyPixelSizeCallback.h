#pragma once

#include <osg/NodeCallback>

// Cull callback on the distance view's model group: measures how large the model
// appears on screen, the quantity an osg::LOD compares in pixel-size mode.
class MyPixelSizeCallback : public osg::NodeCallback {
public:
    void operator()(osg::Node* node, osg::NodeVisitor* visitor) override;

    // Screen size of the model group in the last cull, divided by the LOD scale.
    float pixelSize = 0.0f;
    // Length in model units that one pixel covers. 0 until a model has been measured,
    // so a pixel-bounded simplification before any measurement collapses nothing.
    float pixelWorldSize = 0.0f;
};

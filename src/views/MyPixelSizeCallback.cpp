#include "views/MyPixelSizeCallback.h"

#include <osg/CullStack>

void MyPixelSizeCallback::operator()(osg::Node* node, osg::NodeVisitor* visitor)
{
    auto* cull = dynamic_cast<osg::CullStack*>(visitor);
    if (cull && cull->getLODScale() != 0.0f) {
        const osg::BoundingSphere bound = node->computeBound();
        // An empty group has no bound to measure; keep the last values.
        if (bound.valid()) {
            pixelSize = cull->pixelSize(bound) / cull->getLODScale();
            if (pixelSize > 0.0f)
                pixelWorldSize = static_cast<float>(static_cast<double>(bound.radius()) * 2.0 / pixelSize);
        }
    }
    traverse(node, visitor);
}

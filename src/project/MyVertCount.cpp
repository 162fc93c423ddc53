/*
 * Counts the triangles in a scene graph. The visitor descends through every child. For each geode
 * it adds the triangles of every geometry drawable's primitive sets, worked out from each set's
 * mode and index count. The running total is read back with getTotal.
 */
#include "project/MyVertCount.h"

#include <osg/Geode>
#include <osg/Geometry>

namespace {

// A strip or fan of n indices holds n - 2 triangles: 5 indices give 3, and 2 or fewer give 0.
int stripOrFanTriangles(int indices) { return indices > 2 ? indices - 2 : 0; }

} // namespace

MyVertCount::MyVertCount() : osg::NodeVisitor(TRAVERSE_ALL_CHILDREN) {}

int MyVertCount::trianglesIn(const osg::PrimitiveSet& primitives)
{
    const int n = static_cast<int>(primitives.getNumIndices());
    switch (primitives.getMode()) {
    case GL_TRIANGLES:
        // Only whole triangles count: 7 indices give 2.
        return n / 3;
    case GL_TRIANGLE_STRIP:
    case GL_TRIANGLE_FAN:
        // A set of several strips or fans counts each of them on its own.
        if (const auto* lengths = dynamic_cast<const osg::DrawArrayLengths*>(&primitives)) {
            int total = 0;
            for (GLint length : *lengths)
                total += stripOrFanTriangles(length);
            return total;
        }
        return stripOrFanTriangles(n);
    default:
        return 0;
    }
}

void MyVertCount::apply(osg::Geode& geode)
{
    for (unsigned int i = 0; i < geode.getNumDrawables(); ++i) {
        const osg::Geometry* geometry = geode.getDrawable(i)->asGeometry();
        if (!geometry)
            continue;
        for (unsigned int p = 0; p < geometry->getNumPrimitiveSets(); ++p)
            _total += trianglesIn(*geometry->getPrimitiveSet(p));
    }
    traverse(geode);
}

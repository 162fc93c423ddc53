#pragma once

#include <osg/NodeVisitor>

// Counts the triangles of a model (the name is historical: it counts triangles,
// not vertices). Lines, points, quads and polygons count nothing.
class MyVertCount : public osg::NodeVisitor {
public:
    MyVertCount();
    void apply(osg::Geode& geode) override;
    int getTotal() const { return _total; }

    static int trianglesIn(const osg::PrimitiveSet& primitives);

private:
    int _total = 0;
};

#pragma once

#include "simplifier/EdgeCollapse.h"

#include <osg/Array>

#include <vector>

inline namespace lodprep_simplifier {

// Visitors that move vertex data between a geometry's arrays and the points of
// an EdgeCollapse. Each works on one list of point ids: element i of an array
// belongs to the point list[i]. Array types a visitor does not list are left alone.

// Positions of Vec2/Vec3/Vec4 vertex arrays (Vec4 divided by w), only when the
// array has as many elements as the list.
class CopyVertexArrayToPointsVisitor : public osg::ArrayVisitor {
public:
    CopyVertexArrayToPointsVisitor(EdgeCollapse::PointStore store, const std::vector<EdgeCollapse::Id>& list)
        : _store(store), _list(list)
    {
    }
    using osg::ArrayVisitor::apply;
    void apply(osg::Vec2Array& array) override;
    void apply(osg::Vec3Array& array) override;
    void apply(osg::Vec4Array& array) override;
    bool copied() const { return _copied; }

private:
    EdgeCollapse::PointStore _store;
    const std::vector<EdgeCollapse::Id>& _list;
    bool _copied = false;
};

// Attribute values into the points at a running offset, only when the element
// count equals the point count; integers convert exactly, Vec4ub bytes as 0 to 255.
class CopyArrayToPointsVisitor : public osg::ArrayVisitor {
public:
    CopyArrayToPointsVisitor(EdgeCollapse::PointStore store, const std::vector<EdgeCollapse::Id>& list)
        : _store(store), _list(list)
    {
    }
    using osg::ArrayVisitor::apply;
    void apply(osg::ByteArray& array) override;
    void apply(osg::ShortArray& array) override;
    void apply(osg::IntArray& array) override;
    void apply(osg::UByteArray& array) override;
    void apply(osg::UShortArray& array) override;
    void apply(osg::UIntArray& array) override;
    void apply(osg::FloatArray& array) override;
    void apply(osg::Vec2Array& array) override;
    void apply(osg::Vec3Array& array) override;
    void apply(osg::Vec4Array& array) override;
    void apply(osg::Vec4ubArray& array) override;

    // Values per element for the handled array types, 0 for the others.
    static unsigned componentsOf(const osg::Array& array);
    unsigned offset() const { return _offset; }

private:
    template <class A>
    void copy(A& array);

    EdgeCollapse::PointStore _store;
    const std::vector<EdgeCollapse::Id>& _list;
    unsigned _offset = 0;
};

// Writes positions, resizing the array to the list; sets every point's _arrayIndex.
class CopyPointsToVertexArrayVisitor : public osg::ArrayVisitor {
public:
    CopyPointsToVertexArrayVisitor(EdgeCollapse::PointStore store, const std::vector<EdgeCollapse::Id>& list)
        : _store(store), _list(list)
    {
    }
    using osg::ArrayVisitor::apply;
    void apply(osg::Vec2Array& array) override;
    void apply(osg::Vec3Array& array) override;
    void apply(osg::Vec4Array& array) override;

private:
    EdgeCollapse::PointStore _store;
    const std::vector<EdgeCollapse::Id>& _list;
};

// Writes attribute values from a running offset, resizing the array to the list.
// An element is written only when all its values lie within the point's values,
// so nothing is ever read past them. Floats become integers by truncation toward
// zero, keeping the low bits of the target width.
class CopyPointsToArrayVisitor : public osg::ArrayVisitor {
public:
    CopyPointsToArrayVisitor(EdgeCollapse::PointStore store, const std::vector<EdgeCollapse::Id>& list)
        : _store(store), _list(list)
    {
    }
    using osg::ArrayVisitor::apply;
    void apply(osg::ByteArray& array) override;
    void apply(osg::ShortArray& array) override;
    void apply(osg::IntArray& array) override;
    void apply(osg::UByteArray& array) override;
    void apply(osg::UShortArray& array) override;
    void apply(osg::UIntArray& array) override;
    void apply(osg::FloatArray& array) override;
    void apply(osg::Vec2Array& array) override;
    void apply(osg::Vec3Array& array) override;
    void apply(osg::Vec4Array& array) override;
    void apply(osg::Vec4ubArray& array) override;
    unsigned offset() const { return _offset; }

private:
    template <class A>
    void write(A& array);

    EdgeCollapse::PointStore _store;
    const std::vector<EdgeCollapse::Id>& _list;
    unsigned _offset = 0;
};

// Scales every element of a Vec2/Vec3/Vec4 array with a length above 0 to unit length.
class NormalizeArrayVisitor : public osg::ArrayVisitor {
public:
    using osg::ArrayVisitor::apply;
    void apply(osg::Vec2Array& array) override;
    void apply(osg::Vec3Array& array) override;
    void apply(osg::Vec4Array& array) override;
};

} // namespace lodprep_simplifier

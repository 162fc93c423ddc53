/*
 * Moves vertex data between osg arrays and EdgeCollapse points through a PointStore. Positions go
 * to each point's _position; other attributes go to a flat float buffer that holds attributeCount
 * values per point. The attribute visitors keep a running offset, so arrays visited in turn fill
 * consecutive columns, and write-back must visit them in the same order to read each array's
 * columns back. Element gives copy and write one float view of scalar, Vec2/3/4 and Vec4ub
 * elements.
 */
#include "simplifier/ArrayVisitors.h"

#include <cmath>
#include <cstdint>
#include <type_traits>

inline namespace lodprep_simplifier {

namespace {

// Converts a float to an element type. Floats pass through. Integers are truncated toward zero and
// wrapped to their width: as an unsigned byte, 300.9f gives 300, kept as 44, and -1.7f gives -1,
// kept as 255.
template <class E>
E fromFloat(float value)
{
    if constexpr (std::is_floating_point_v<E>) {
        return value;
    } else {
        // Truncate toward zero, then keep the low bits of the target width.
        if (!std::isfinite(value) || std::fabs(value) >= 9.2e18f)
            return E(0);
        const auto wide = static_cast<std::int64_t>(value);
        // Passing through uint64 makes the final narrowing a modular wrap for signed and unsigned
        // targets alike.
        return static_cast<E>(static_cast<std::uint64_t>(wide));
    }
}

// Component access for the element types the visitors handle.
template <class E>
struct Element {
    // Scalar arrays hold one value per element, and the component index is ignored.
    static constexpr unsigned count = 1;
    static float get(const E& e, unsigned) { return static_cast<float>(e); }
    static void set(E& e, unsigned, float value) { e = fromFloat<E>(value); }
};
template <class V>
struct VecElement {
    // Vector elements expose num_components values, for example 4 for Vec4ub, with each byte read
    // as a float from 0 to 255.
    static constexpr unsigned count = V::num_components;
    static float get(const V& e, unsigned c) { return static_cast<float>(e[c]); }
    static void set(V& e, unsigned c, float value) { e[c] = fromFloat<typename V::value_type>(value); }
};
template <>
struct Element<osg::Vec2f> : VecElement<osg::Vec2f> {};
template <>
struct Element<osg::Vec3f> : VecElement<osg::Vec3f> {};
template <>
struct Element<osg::Vec4f> : VecElement<osg::Vec4f> {};
template <>
struct Element<osg::Vec4ub> : VecElement<osg::Vec4ub> {};

} // namespace

void CopyVertexArrayToPointsVisitor::apply(osg::Vec2Array& array)
{
    // On an empty list or a size mismatch nothing is written and copied() stays false.
    if (_list.empty() || array.size() != _list.size())
        return;
    for (std::size_t i = 0; i < _list.size(); ++i) {
        EdgeCollapse::Point& p = _store.points[_list[i]];
        p._arrayIndex = static_cast<std::uint32_t>(i);
        // Two-component positions get z = 0.
        p._position.set(array[i].x(), array[i].y(), 0.0f);
    }
    _copied = true;
}

void CopyVertexArrayToPointsVisitor::apply(osg::Vec3Array& array)
{
    if (_list.empty() || array.size() != _list.size())
        return;
    for (std::size_t i = 0; i < _list.size(); ++i) {
        EdgeCollapse::Point& p = _store.points[_list[i]];
        p._arrayIndex = static_cast<std::uint32_t>(i);
        p._position = array[i];
    }
    _copied = true;
}

void CopyVertexArrayToPointsVisitor::apply(osg::Vec4Array& array)
{
    if (_list.empty() || array.size() != _list.size())
        return;
    for (std::size_t i = 0; i < _list.size(); ++i) {
        EdgeCollapse::Point& p = _store.points[_list[i]];
        const osg::Vec4f& v = array[i];
        p._arrayIndex = static_cast<std::uint32_t>(i);
        // Homogeneous positions are divided by w: (2, 4, 6, 2) becomes (1, 2, 3).
        p._position.set(v.x() / v.w(), v.y() / v.w(), v.z() / v.w());
    }
    _copied = true;
}

unsigned CopyArrayToPointsVisitor::componentsOf(const osg::Array& array)
{
    // Zero marks an array type with no copy path, and collectAttributeArrays then keeps that array
    // out of the point values.
    switch (array.getType()) {
    case osg::Array::ByteArrayType:
    case osg::Array::ShortArrayType:
    case osg::Array::IntArrayType:
    case osg::Array::UByteArrayType:
    case osg::Array::UShortArrayType:
    case osg::Array::UIntArrayType:
    case osg::Array::FloatArrayType:
        return 1;
    case osg::Array::Vec2ArrayType:
        return 2;
    case osg::Array::Vec3ArrayType:
        return 3;
    case osg::Array::Vec4ArrayType:
    case osg::Array::Vec4ubArrayType:
        return 4;
    default:
        return 0;
    }
}

template <class A>
void CopyArrayToPointsVisitor::copy(A& array)
{
    using E = typename A::ElementDataType;
    constexpr unsigned n = Element<E>::count;
    // Returns without advancing _offset. EdgeCollapse passes only arrays that have one element per
    // listed point.
    if (array.size() != _list.size())
        return;
    const unsigned stride = _store.attributeCount;
    // All of this array's values must fit within the attributeCount values each point owns.
    if (_offset + n > stride)
        return;
    for (std::size_t i = 0; i < _list.size(); ++i) {
        // Values sit in one flat buffer at point id × stride + offset. With stride 5 (Vec2 texture
        // coordinates, then a Vec3 normal), the normal of point 4 starts at 4 × 5 + 2 = 22.
        float* values = _store.attributes.data() + std::size_t(_list[i]) * stride + _offset;
        for (unsigned c = 0; c < n; ++c)
            values[c] = Element<E>::get(array[i], c);
    }
    _offset += n;
}

void CopyPointsToVertexArrayVisitor::apply(osg::Vec2Array& array)
{
    // The array shrinks or grows to the listed points. Each point's _arrayIndex becomes its new
    // slot, and the triangle indices are later built from these slots.
    array.resize(_list.size());
    for (std::size_t i = 0; i < _list.size(); ++i) {
        EdgeCollapse::Point& p = _store.points[_list[i]];
        p._arrayIndex = static_cast<std::uint32_t>(i);
        array[i].set(p._position.x(), p._position.y());
    }
    array.dirty();
}

void CopyPointsToVertexArrayVisitor::apply(osg::Vec3Array& array)
{
    array.resize(_list.size());
    for (std::size_t i = 0; i < _list.size(); ++i) {
        EdgeCollapse::Point& p = _store.points[_list[i]];
        p._arrayIndex = static_cast<std::uint32_t>(i);
        array[i] = p._position;
    }
    array.dirty();
}

void CopyPointsToVertexArrayVisitor::apply(osg::Vec4Array& array)
{
    array.resize(_list.size());
    for (std::size_t i = 0; i < _list.size(); ++i) {
        EdgeCollapse::Point& p = _store.points[_list[i]];
        p._arrayIndex = static_cast<std::uint32_t>(i);
        // w is written as 1, matching the division by w on the way in.
        array[i].set(p._position.x(), p._position.y(), p._position.z(), 1.0f);
    }
    array.dirty();
}

template <class A>
void CopyPointsToArrayVisitor::write(A& array)
{
    using E = typename A::ElementDataType;
    constexpr unsigned n = Element<E>::count;
    array.resize(_list.size());
    const unsigned stride = _store.attributeCount;
    // Every point carries the same number of values, so the bound holds for all or none.
    if (_offset + n <= stride) {
        for (std::size_t i = 0; i < _list.size(); ++i) {
            const float* values = _store.attributes.data() + std::size_t(_list[i]) * stride + _offset;
            for (unsigned c = 0; c < n; ++c)
                Element<E>::set(array[i], c, values[c]);
        }
    }
    // The offset advances even when nothing was written, so later arrays keep reading their own
    // columns in the order the copy-in visitor used.
    _offset += n;
    array.dirty();
}

// Each handled type forwards to the one template, which picks the element accessor at compile
// time.
void CopyArrayToPointsVisitor::apply(osg::ByteArray& array) { copy(array); }
void CopyArrayToPointsVisitor::apply(osg::ShortArray& array) { copy(array); }
void CopyArrayToPointsVisitor::apply(osg::IntArray& array) { copy(array); }
void CopyArrayToPointsVisitor::apply(osg::UByteArray& array) { copy(array); }
void CopyArrayToPointsVisitor::apply(osg::UShortArray& array) { copy(array); }
void CopyArrayToPointsVisitor::apply(osg::UIntArray& array) { copy(array); }
void CopyArrayToPointsVisitor::apply(osg::FloatArray& array) { copy(array); }
void CopyArrayToPointsVisitor::apply(osg::Vec2Array& array) { copy(array); }
void CopyArrayToPointsVisitor::apply(osg::Vec3Array& array) { copy(array); }
void CopyArrayToPointsVisitor::apply(osg::Vec4Array& array) { copy(array); }
void CopyArrayToPointsVisitor::apply(osg::Vec4ubArray& array) { copy(array); }

void CopyPointsToArrayVisitor::apply(osg::ByteArray& array) { write(array); }
void CopyPointsToArrayVisitor::apply(osg::ShortArray& array) { write(array); }
void CopyPointsToArrayVisitor::apply(osg::IntArray& array) { write(array); }
void CopyPointsToArrayVisitor::apply(osg::UByteArray& array) { write(array); }
void CopyPointsToArrayVisitor::apply(osg::UShortArray& array) { write(array); }
void CopyPointsToArrayVisitor::apply(osg::UIntArray& array) { write(array); }
void CopyPointsToArrayVisitor::apply(osg::FloatArray& array) { write(array); }
void CopyPointsToArrayVisitor::apply(osg::Vec2Array& array) { write(array); }
void CopyPointsToArrayVisitor::apply(osg::Vec3Array& array) { write(array); }
void CopyPointsToArrayVisitor::apply(osg::Vec4Array& array) { write(array); }
void CopyPointsToArrayVisitor::apply(osg::Vec4ubArray& array) { write(array); }

// Applied by writeBackToGeometry to the normal array only.
void NormalizeArrayVisitor::apply(osg::Vec2Array& array)
{
    for (osg::Vec2f& v : array)
        v.normalize();
}

void NormalizeArrayVisitor::apply(osg::Vec3Array& array)
{
    for (osg::Vec3f& v : array)
        v.normalize();
}

void NormalizeArrayVisitor::apply(osg::Vec4Array& array)
{
    for (osg::Vec4f& v : array)
        v.normalize();
}

} // namespace lodprep_simplifier

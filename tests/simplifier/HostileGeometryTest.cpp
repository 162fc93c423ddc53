// Every method, with and without protection, on geometry that is awkward or broken:
// nothing may crash, hang or write an index or a position that is not valid.
#include "TestMeshes.h"

#include "simplifier/Simplifier.h"

#include <osg/Geode>

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

using testmesh::geometry;

namespace {

// Pushes each value in order onto the primitive set, so a case can add whole triangles as index
// triples; T is taken from the braced list, which is why callers write 0u or GLushort to match the
// element type.
template <class E, class T>
void append(E* elements, std::initializer_list<T> values)
{
    for (T v : values)
        elements->push_back(v);
}

std::vector<osg::Vec3f> positions(osg::Geometry& g)
{
    // The static_cast assumes a Vec3Array; the test body checks the array type before calling this
    // on simplified output.
    const auto* v = static_cast<const osg::Vec3Array*>(g.getVertexArray());
    return std::vector<osg::Vec3f>(v->begin(), v->end());
}

std::vector<unsigned> indicesOf(osg::Geometry& g)
{
    std::vector<unsigned> indices;
    // Flattens testmesh::triangles into three indices per triangle, whatever primitive sets the
    // geometry holds.
    for (const testmesh::Tri& t : testmesh::triangles(g))
        indices.insert(indices.end(), t.begin(), t.end());
    return indices;
}

osg::ref_ptr<osg::Geometry> withPrimitive(osg::ref_ptr<osg::Geometry> g, osg::PrimitiveSet* p)
{
    // Removes every primitive set and keeps the vertex and attribute arrays, so p indexes the same
    // vertices the old sets did.
    g->removePrimitiveSet(0, g->getNumPrimitiveSets());
    g->addPrimitiveSet(p);
    return g;
}

// Non-indexed copy: three own vertices per triangle.
osg::ref_ptr<osg::Geometry> soup(osg::Geometry& source)
{
    // Only positions are copied: the soup has no texture coordinates or other attributes, and each
    // corner of each triangle gets its own vertex, so no two triangles share an index.
    const std::vector<osg::Vec3f> v = positions(source);
    std::vector<osg::Vec3f> out;
    for (unsigned i : indicesOf(source))
        out.push_back(v[i]);
    osg::ref_ptr<osg::Geometry> g = new osg::Geometry;
    g->setVertexArray(new osg::Vec3Array(out.begin(), out.end()));
    g->addPrimitiveSet(new osg::DrawArrays(GL_TRIANGLES, 0, GLsizei(out.size())));
    return g;
}

// A row-by-row strip, fan, quad or polygon list over a small grid of points.
osg::ref_ptr<osg::Geometry> gridPoints(int n)
{
    // Keeps the grid's arrays and drops its primitive sets, so a case can draw the points with any
    // mix of modes.
    auto g = testmesh::grid(n);
    g->removePrimitiveSet(0, g->getNumPrimitiveSets());
    return g;
}

// One hostile input: name labels the parameterised test and its trace, and make builds a fresh
// scene graph each time it is called, so simplifying one run never changes another.
struct Case {
    std::string name;
    std::function<osg::ref_ptr<osg::Node>()> make;
    bool untouched = false; // nothing to simplify: the geometry must stay as it was
};

// Wraps one geometry in a geode so every case hands the simplifier an osg::Node.
osg::ref_ptr<osg::Node> single(osg::ref_ptr<osg::Geometry> g) { return testmesh::geode(g.get()); }

std::vector<Case> cases()
{
    std::vector<Case> list;
    list.push_back({"zero_area_triangles", [] {
                        auto g = testmesh::grid(6);
                        // Relies on the grid's first primitive set being a DrawElementsUInt; the
                        // cast is unchecked.
                        auto* e = static_cast<osg::DrawElementsUInt*>(g->getPrimitiveSet(0));
                        // With i from 0 to 4 this appends five triangles, 0-1-2 through 4-5-6,
                        // each with three points on one line and so no area.
                        for (unsigned i = 0; i + 2 < 7; ++i) // collinear along the first row
                            append(e, {i, i + 1, i + 2});
                        return single(g);
                    }});
    list.push_back({"duplicate_triangles", [] {
                        auto g = testmesh::grid(6);
                        auto* e = static_cast<osg::DrawElementsUInt*>(g->getPrimitiveSet(0));
                        const std::vector<unsigned> original(e->begin(), e->end());
                        // Appends every triangle a second time unchanged, then the loop below
                        // appends a third copy with its last two indices swapped, which reverses
                        // its winding; the triangle count triples.
                        e->insert(e->end(), original.begin(), original.end());
                        for (std::size_t i = 0; i < original.size(); i += 3)
                            append(e, {original[i], original[i + 2], original[i + 1]});
                        return single(g);
                    }});
    list.push_back({"edge_of_three_triangles", [] {
                        auto g = testmesh::icosphere(2);
                        auto* v = static_cast<osg::Vec3Array*>(g->getVertexArray());
                        // The new point at (2,2,2) is joined to vertices 0 and 11, which the case
                        // name expects to be an existing edge, so that edge gets a third triangle.
                        v->push_back(osg::Vec3f(2, 2, 2));
                        auto* e = static_cast<osg::DrawElementsUInt*>(g->getPrimitiveSet(0));
                        append(e, {0u, 11u, unsigned(v->size() - 1)});
                        return single(g);
                    }});
    list.push_back({"nan_and_infinite_positions", [] {
                        auto g = testmesh::grid(6);
                        // Vertex 10 gets a NaN x, vertex 20 an infinite y and vertex 30 a negative
                        // infinite z; positions stay bad while indices stay valid.
                        auto* v = static_cast<osg::Vec3Array*>(g->getVertexArray());
                        (*v)[10].x() = std::numeric_limits<float>::quiet_NaN();
                        (*v)[20].y() = std::numeric_limits<float>::infinity();
                        (*v)[30].z() = -std::numeric_limits<float>::infinity();
                        return single(g);
                    }});
    list.push_back({"nan_texture_coordinates", [] {
                        auto g = testmesh::grid(6);
                        // Only texture coordinates are broken here, at vertices 12 and 13;
                        // positions stay finite.
                        auto* t = static_cast<osg::Vec2Array*>(g->getTexCoordArray(0));
                        (*t)[12].x() = std::numeric_limits<float>::quiet_NaN();
                        (*t)[13].y() = std::numeric_limits<float>::quiet_NaN();
                        return single(g);
                    }});
    list.push_back({"over_65536_vertices", [] {
                        // A bumpy patch whose vertices sit behind 70,000 unused ones.
                        auto patch = testmesh::grid(12);
                        // The 70,000 copies of (5,5,5) are never indexed, so every index used is
                        // at least 70000 and cannot fit in 16 bits.
                        std::vector<osg::Vec3f> v(70000, osg::Vec3f(5, 5, 5));
                        for (const osg::Vec3f& p : positions(*patch))
                            v.push_back(p + osg::Vec3f(0, 0, 0.1f * std::sin(p.x() * 9.0f) * p.y()));
                        std::vector<unsigned> indices;
                        for (unsigned i : indicesOf(*patch))
                            indices.push_back(70000 + i);
                        return single(geometry(v, indices));
                    }});
    list.push_back({"draw_elements_ubyte", [] {
                        auto g = testmesh::grid(4);
                        const std::vector<unsigned> i = indicesOf(*g);
                        // GLubyte keeps each index unchanged only while it is below 256; the same
                        // holds for GLushort below 65536 in the next case.
                        auto* e = new osg::DrawElementsUByte(GL_TRIANGLES);
                        for (unsigned k : i)
                            e->push_back(GLubyte(k));
                        return single(withPrimitive(g, e));
                    }});
    list.push_back({"draw_elements_ushort", [] {
                        auto g = testmesh::grid(20);
                        const std::vector<unsigned> i = indicesOf(*g);
                        auto* e = new osg::DrawElementsUShort(GL_TRIANGLES);
                        for (unsigned k : i)
                            e->push_back(GLushort(k));
                        return single(withPrimitive(g, e));
                    }});
    list.push_back({"draw_arrays_soup", [] { return single(soup(*testmesh::icosphere(2))); }});
    list.push_back({"strips_fans_quads_polygons", [] {
                        auto g = gridPoints(5); // 6 x 6 points
                        // Each of the five strips alternates points of one row and the next, 12
                        // indices per strip over the 6 x 6 points.
                        for (unsigned row = 0; row < 5; ++row) {
                            auto* strip = new osg::DrawElementsUShort(GL_TRIANGLE_STRIP);
                            for (unsigned x = 0; x < 6; ++x)
                                append(strip, {GLushort(row * 6 + x), GLushort(row * 6 + 6 + x)});
                            g->addPrimitiveSet(strip);
                        }
                        // Fan over points 0-5, three quads over 6-17, a quad strip over 12-23 and
                        // one polygon over 24-29; the line and point sets reference all 36 points
                        // without adding triangles.
                        g->addPrimitiveSet(new osg::DrawArrays(GL_TRIANGLE_FAN, 0, 6));
                        g->addPrimitiveSet(new osg::DrawArrays(GL_QUADS, 6, 12));
                        g->addPrimitiveSet(new osg::DrawArrays(GL_QUAD_STRIP, 12, 12));
                        g->addPrimitiveSet(new osg::DrawArrays(GL_POLYGON, 24, 6));
                        g->addPrimitiveSet(new osg::DrawArrays(GL_LINES, 0, 36));
                        g->addPrimitiveSet(new osg::DrawArrays(GL_POINTS, 0, 36));
                        return single(g);
                    }});
    list.push_back({"several_geometries_with_shared_arrays", [] {
                        auto a = testmesh::grid(8);
                        osg::ref_ptr<osg::Geometry> b = new osg::Geometry;
                        // b uses the same vertex and texture coordinate array objects as a, so
                        // simplifying one geometry must not disturb the arrays the other still
                        // indexes.
                        b->setVertexArray(a->getVertexArray());
                        b->setTexCoordArray(0, a->getTexCoordArray(0), osg::Array::BIND_PER_VERTEX);
                        auto* e = new osg::DrawElementsUInt(GL_TRIANGLES);
                        const std::vector<unsigned> i = indicesOf(*a);
                        // b draws the first half of a's index list.
                        e->insert(e->end(), i.begin(), i.begin() + i.size() / 2);
                        b->addPrimitiveSet(e);
                        osg::ref_ptr<osg::Geode> geode = new osg::Geode;
                        geode->addDrawable(a.get());
                        geode->addDrawable(b.get());
                        geode->addDrawable(testmesh::icosphere(2).get());
                        osg::ref_ptr<osg::Group> root = new osg::Group;
                        root->addChild(geode.get());
                        // Adding the same geode twice makes the traversal reach each of its
                        // geometries twice; GeometryCollector records each geometry once.
                        root->addChild(geode.get()); // the same geode twice
                        return osg::ref_ptr<osg::Node>(root.get());
                    }});
    list.push_back({"index_out_of_range", [] {
                        auto g = testmesh::grid(4);
                        // Appends a triangle whose third index is 1000, which the case name treats
                        // as past the end of the grid's vertex array.
                        append(static_cast<osg::DrawElementsUInt*>(g->getPrimitiveSet(0)), {0u, 1u, 1000u});
                        return single(g);
                    }});
    list.push_back({"integer_and_byte_attributes", [] {
                        auto g = testmesh::grid(6);
                        const unsigned n = g->getVertexArray()->getNumElements();
                        auto* colours = new osg::Vec4ubArray;
                        auto* shorts = new osg::ShortArray;
                        auto* fog = new osg::FloatArray;
                        for (unsigned i = 0; i < n; ++i) {
                            // GLubyte(i * 7) wraps modulo 256 once i reaches 37, so colour values
                            // are not monotonic.
                            colours->push_back(osg::Vec4ub(GLubyte(i * 7), 255, GLubyte(i), 0));
                            // Shorts run negative, -300 per vertex, so an attribute of signed
                            // integer type is carried too.
                            shorts->push_back(GLshort(-int(i) * 300));
                            fog->push_back(float(i) * 0.25f);
                        }
                        g->setColorArray(colours, osg::Array::BIND_PER_VERTEX);
                        g->setVertexAttribArray(3, shorts, osg::Array::BIND_PER_VERTEX);
                        g->setFogCoordArray(fog, osg::Array::BIND_PER_VERTEX);
                        return single(g);
                    }});
    list.push_back({"double_precision_positions", [] {
                        osg::ref_ptr<osg::Geometry> g = new osg::Geometry;
                        // Positions are doubles; with untouched set, the simplifier must leave
                        // primitive set 0 in place rather than rebuild the geometry.
                        auto* v = new osg::Vec3dArray;
                        for (const osg::Vec3f& p : positions(*testmesh::grid(3)))
                            v->push_back(osg::Vec3d(p));
                        g->setVertexArray(v);
                        auto* e = new osg::DrawElementsUInt(GL_TRIANGLES);
                        const std::vector<unsigned> i = indicesOf(*testmesh::grid(3));
                        e->insert(e->end(), i.begin(), i.end());
                        g->addPrimitiveSet(e);
                        return single(g);
                    },
        true});
    // A line strip over 16 points has no triangles, so there is nothing to collapse and the
    // primitive set must stay.
    list.push_back({"lines_only",
        [] { return single(withPrimitive(testmesh::grid(3), new osg::DrawArrays(GL_LINE_STRIP, 0, 16))); }, true});
    return list;
}

// Collects each distinct Geometry below a node; the linear find de-duplicates geometries reached
// through a geode that appears under several parents.
class GeometryCollector : public osg::NodeVisitor {
public:
    GeometryCollector() : osg::NodeVisitor(TRAVERSE_ALL_CHILDREN) {}
    void apply(osg::Geode& geode) override
    {
        for (unsigned i = 0; i < geode.getNumDrawables(); ++i)
            if (osg::Geometry* g = geode.getDrawable(i)->asGeometry())
                if (std::find(found.begin(), found.end(), g) == found.end())
                    found.push_back(g);
        // Continues into the geode's children after its drawables are handled.
        traverse(geode);
    }
    std::vector<osg::Geometry*> found;
};

using Param = std::tuple<int, int, bool>; // case index, method, protection

// Parameters are the case index into cases(), a method number from 0 to 5 and whether problem
// edges are protected.
class HostileGeometry : public testing::TestWithParam<Param> {};

} // namespace

TEST_P(HostileGeometry, SimplifiesToAValidMesh)
{
    // cases() is rebuilt for each test, and make() then builds a new scene graph.
    const auto [caseIndex, method, protect] = GetParam();
    const Case c = cases()[caseIndex];
    SCOPED_TRACE(c.name);
    osg::ref_ptr<osg::Node> node = c.make();
    GeometryCollector before;
    node->accept(before);
    std::vector<std::size_t> trianglesBefore;
    // The pointer to primitive set 0 is kept so an untouched case can show, by pointer equality,
    // that the set was not replaced.
    std::vector<const osg::PrimitiveSet*> firstSet;
    for (osg::Geometry* g : before.found) {
        trianglesBefore.push_back(testmesh::triangles(*g).size());
        firstSet.push_back(g->getPrimitiveSet(0));
    }

    // Uses the same 0.5 and FLT_MAX pair that the LevelSimplify tests pass as ratio and maximum
    // error.
    Simplifier simplifier(0.5, FLT_MAX, 0.0, simplifierMetricCode(method));
    simplifier.setProtectProblemEdges(protect);
    node->accept(simplifier);
    // The mean error must be finite even when the input holds NaN or infinite positions.
    EXPECT_TRUE(std::isfinite(simplifier.meanError()));

    for (std::size_t k = 0; k < before.found.size(); ++k) {
        osg::Geometry& g = *before.found[k];
        // Untouched cases only check that primitive set 0 was kept; triangle and array checks are
        // skipped for them.
        if (c.untouched) {
            EXPECT_EQ(g.getPrimitiveSet(0), firstSet[k]);
            continue;
        }
        const std::vector<testmesh::Tri> after = testmesh::triangles(g);
        // Simplifying may keep triangles but must never add any, including for the shared-array
        // geometries.
        EXPECT_LE(after.size(), trianglesBefore[k]);
        // ASSERT stops this test before positions() casts an array of another type.
        ASSERT_EQ(g.getVertexArray()->getType(), osg::Array::Vec3ArrayType);
        const std::vector<osg::Vec3f> v = positions(g);
        for (const testmesh::Tri& t : after)
            for (unsigned i : t) {
                // Checked before v[i] is read, so an index past the end fails the test instead of
                // reading out of bounds.
                ASSERT_LT(i, v.size());
                EXPECT_TRUE(std::isfinite(v[i].x()) && std::isfinite(v[i].y()) && std::isfinite(v[i].z()));
            }
        // Per-vertex arrays match the vertex count.
        for (unsigned unit = 0; unit < g.getNumTexCoordArrays(); ++unit) {
            if (g.getTexCoordArray(unit)) {
                EXPECT_EQ(g.getTexCoordArray(unit)->getNumElements(), v.size());
            }
        }
        if (g.getColorArray()) {
            EXPECT_EQ(g.getColorArray()->getNumElements(), v.size());
        }
        if (g.getNormalArray()) {
            EXPECT_EQ(g.getNormalArray()->getNumElements(), v.size());
        }
    }
}

// 15 cases x 6 methods x 2 protection settings give 180 tests, named e.g.
// zero_area_triangles_method3_protected.
INSTANTIATE_TEST_SUITE_P(AllCases, HostileGeometry,
    testing::Combine(testing::Range(0, int(cases().size())), testing::Range(0, 6), testing::Bool()),
    [](const testing::TestParamInfo<Param>& p) {
        return cases()[std::get<0>(p.param)].name + "_method" + std::to_string(std::get<1>(p.param))
            + (std::get<2>(p.param) ? "_protected" : "_open");
    });

// Building the working mesh from a geometry and writing it back.
#include "TestMeshes.h"

#include "simplifier/EdgeCollapse.h"

#include <gtest/gtest.h>

#include <algorithm>

using testmesh::geometry;

namespace {

// Counts the edges that isOpenEdge reports, visiting them in edgesInOrder order.
unsigned openEdges(EdgeCollapse& ec)
{
    unsigned open = 0;
    for (EdgeCollapse::Id e : ec.edgesInOrder())
        open += ec.isOpenEdge(e) ? 1 : 0;
    return open;
}

// Unit cube from 8 shared corners, 12 outward triangles.
const std::vector<osg::Vec3f> cubeCorners = {
    {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
const std::vector<unsigned> cubeFaces[6] = {
    {0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {2, 3, 7, 6}, {1, 2, 6, 5}, {0, 4, 7, 3}};

osg::ref_ptr<osg::Geometry> sharedCube()
{
    std::vector<unsigned> indices;
    // Each quad is split along the diagonal from its first to its third corner, into (f0, f1, f2)
    // and (f0, f2, f3).
    for (const auto& f : cubeFaces)
        indices.insert(indices.end(), {f[0], f[1], f[2], f[0], f[2], f[3]});
    return geometry(cubeCorners, indices);
}

// The same cube with four own vertices per face, each carrying the face normal.
osg::ref_ptr<osg::Geometry> splitCube()
{
    std::vector<osg::Vec3f> vertices;
    auto* normals = new osg::Vec3Array;
    std::vector<unsigned> indices;
    for (const auto& f : cubeFaces) {
        // This is the cross product of the face's first two edges. On the unit cube it is already
        // the unit outward normal; for example, the bottom face gives (0,1,0) ^ (1,0,0) =
        // (0,0,-1).
        const osg::Vec3f n = (cubeCorners[f[1]] - cubeCorners[f[0]]) ^ (cubeCorners[f[2]] - cubeCorners[f[1]]);
        // This face's four vertices start at this offset, so its indices are relative to base.
        const unsigned base = unsigned(vertices.size());
        for (unsigned i : f) {
            vertices.push_back(cubeCorners[i]);
            normals->push_back(n);
        }
        indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    auto g = geometry(vertices, indices);
    g->setNormalArray(normals, osg::Array::BIND_PER_VERTEX);
    return g;
}

} // namespace

TEST(EdgeCollapseBuild, MergesPointsEqualInPositionAndEveryAttribute)
{
    // Vertex 3 repeats vertex 0 exactly; vertex 4 shares its position only.
    auto g = geometry({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}, {0, 0, 0}, {1, 1, 0}},
        {0, 1, 2, 3, 5, 1, 4, 2, 5});
    // Texture coordinates decide the merge. Vertex 3's (0,0) equals vertex 0's, but vertex 4's
    // (0.5,0) does not, so 6 vertices become 5 points.
    auto* tex = new osg::Vec2Array;
    for (osg::Vec2f t : {osg::Vec2f(0, 0), osg::Vec2f(1, 0), osg::Vec2f(0, 1), osg::Vec2f(0, 0), osg::Vec2f(0.5f, 0),
             osg::Vec2f(1, 1)})
        tex->push_back(t);
    g->setTexCoordArray(0, tex, osg::Array::BIND_PER_VERTEX);

    EdgeCollapse ec;
    ASSERT_TRUE(ec.setGeometry(g.get(), {}));
    EXPECT_EQ(ec.triangleCount(), 3u);
    EXPECT_EQ(ec.pointCount(), 5u);
    // Two attributes: the positions and the one texture coordinate array.
    EXPECT_EQ(ec.attributeCount(), 2u);
    // The first two triangles meet at the merged point.
    const EdgeCollapse::Id merged = ec.triangle(0)._p1;
    EXPECT_EQ(ec.point(merged)._position, osg::Vec3f(0, 0, 0));
    // Triangles 0 and 1 (indices 0,1,2 and 3,5,1) both use the merged point. Triangle 2 reaches
    // the same position through vertex 4 and stays off it.
    EXPECT_EQ(ec.point(merged)._triangles.size(), 2u);
    EXPECT_TRUE(ec.point(merged)._triangles.contains(1));
}

TEST(EdgeCollapseBuild, RepeatedIndexIsSkippedButMergedCornersAreKept)
{
    // (0,0,1) repeats an index and is dropped while building. (0,3,1) and (0,1,2) remain, so there
    // are two triangles.
    auto g = geometry({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}}, {0, 0, 1, 0, 3, 1, 0, 1, 2});
    EdgeCollapse ec;
    ASSERT_TRUE(ec.setGeometry(g.get(), {}));
    ASSERT_EQ(ec.triangleCount(), 2u);
    // (0, 3, 1): vertices 0 and 3 become one point, so the triangle repeats a corner.
    const EdgeCollapse::Triangle& t = ec.triangle(0);
    EXPECT_TRUE(t._p1 == t._p2 || t._p2 == t._p3 || t._p1 == t._p3);
}

TEST(EdgeCollapseBuild, CubeFromSharedAndFromSplitVertices)
{
    EdgeCollapse shared;
    ASSERT_TRUE(shared.setGeometry(sharedCube().get(), {}));
    EXPECT_EQ(shared.pointCount(), 8u);
    // The 12 cube edges plus one diagonal per face make 18 edges. Each is shared by exactly two
    // triangles on the closed cube.
    EXPECT_EQ(shared.edgeCount(), 18u);
    EXPECT_EQ(openEdges(shared), 0u);
    for (EdgeCollapse::Id e : shared.edgesInOrder())
        EXPECT_EQ(shared.edge(e)._triangles.size(), 2u);

    // Per-face normals keep the faces apart: 24 points, every face border open.
    EdgeCollapse split;
    ASSERT_TRUE(split.setGeometry(splitCube().get(), {}));
    EXPECT_EQ(split.pointCount(), 24u);
    // 6 faces times (4 border edges plus 1 diagonal) gives 30 edges. The 24 border edges each have
    // only one triangle.
    EXPECT_EQ(split.edgeCount(), 30u);
    EXPECT_EQ(openEdges(split), 24u);
}

TEST(EdgeCollapseWriteBack, KeepsOnlyUsedPointsAndTriangles)
{
    // Vertex 4 is unused; a line set and a triangle repeated with the opposite winding.
    auto g = geometry({{2, 0, 0}, {0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {9, 9, 9}}, {0, 1, 2, 0, 2, 3, 2, 1, 0});
    auto* lines = new osg::DrawElementsUInt(GL_LINES);
    lines->push_back(0);
    lines->push_back(4);
    g->addPrimitiveSet(lines);

    EdgeCollapse ec;
    ASSERT_TRUE(ec.setGeometry(g.get(), {}));
    ec.writeBackToGeometry();

    const auto* vertices = static_cast<const osg::Vec3Array*>(g->getVertexArray());
    // Vertex 4 was reached only by the line set, which write-back drops, so 4 vertices remain,
    // written in sorted order.
    ASSERT_EQ(vertices->size(), 4u);
    EXPECT_TRUE(std::is_sorted(vertices->begin(), vertices->end()));
    ASSERT_EQ(g->getNumPrimitiveSets(), 1u);
    const osg::PrimitiveSet* elements = g->getPrimitiveSet(0);
    EXPECT_EQ(elements->getMode(), GLenum(GL_TRIANGLES));
    // (2,1,0) repeats (0,1,2) with the opposite winding, and only two triangles, 6 indices,
    // survive.
    EXPECT_EQ(elements->getNumIndices(), 6u);
    for (unsigned i = 0; i < elements->getNumIndices(); ++i)
        EXPECT_LT(elements->index(i), vertices->size());
}

TEST(EdgeCollapseWriteBack, AttributesFollowTheirPointsAndNormalsAreUnit)
{
    auto g = testmesh::grid(2);
    auto* colours = new osg::Vec4ubArray;
    auto* normals = new osg::Vec3Array;
    const auto* vertices = static_cast<const osg::Vec3Array*>(g->getVertexArray());
    for (const osg::Vec3f& v : *vertices) {
        // Colours depend on x and y, so after write-back each vertex's colour can be checked
        // against its position.
        colours->push_back(osg::Vec4ub(255, (unsigned char)(v.x() * 200), (unsigned char)(v.y() * 100), 7));
        // These normals have length 3, so a unit length afterwards shows that write-back
        // normalises them.
        normals->push_back(osg::Vec3f(0, 0, 3));
    }
    g->setColorArray(colours, osg::Array::BIND_PER_VERTEX);
    g->setNormalArray(normals, osg::Array::BIND_PER_VERTEX);
    std::vector<std::pair<osg::Vec3f, osg::Vec4ub>> before;
    for (unsigned i = 0; i < vertices->size(); ++i)
        before.emplace_back((*vertices)[i], (*colours)[i]);

    EdgeCollapse ec;
    ASSERT_TRUE(ec.setGeometry(g.get(), {}));
    ec.writeBackToGeometry();

    const auto* after = static_cast<const osg::Vec3Array*>(g->getVertexArray());
    const auto* colourAfter = static_cast<const osg::Vec4ubArray*>(g->getColorArray());
    const auto* normalAfter = static_cast<const osg::Vec3Array*>(g->getNormalArray());
    ASSERT_EQ(after->size(), before.size());
    ASSERT_EQ(colourAfter->size(), before.size());
    for (unsigned i = 0; i < after->size(); ++i) {
        // Write-back may reorder the vertices, so each output vertex is found in the input by its
        // position.
        auto match = std::find_if(
            before.begin(), before.end(), [&](const auto& entry) { return entry.first == (*after)[i]; });
        ASSERT_NE(match, before.end());
        EXPECT_EQ((*colourAfter)[i], match->second);
        EXPECT_FLOAT_EQ((*normalAfter)[i].length(), 1.0f);
    }
}

TEST(EdgeCollapseWriteBack, SharedNormalArrayIsNotChangedForTheOtherGeometry)
{
    auto a = testmesh::grid(2);
    auto b = testmesh::grid(2);
    // grid(2) has 9 vertices, and both geometries hold this one normal array.
    osg::ref_ptr<osg::Vec3Array> normals = testmesh::filled(9, osg::Vec3f(0, 0, 2));
    a->setNormalArray(normals.get(), osg::Array::BIND_PER_VERTEX);
    b->setNormalArray(normals.get(), osg::Array::BIND_PER_VERTEX);

    EdgeCollapse ec;
    ASSERT_TRUE(ec.setGeometry(a.get(), {}));
    ec.writeBackToGeometry();
    // Write-back gives `a` a new normal array instead of rewriting the shared one, so `b` keeps
    // the original with its values still (0,0,2).
    EXPECT_NE(a->getNormalArray(), normals.get());
    EXPECT_EQ(b->getNormalArray(), normals.get());
    EXPECT_EQ((*normals)[0], osg::Vec3f(0, 0, 2));
}

TEST(EdgeCollapseWriteBack, PerVertexArrayOfAnotherLengthKeepsAValidSize)
{
    // A texture coordinate array one element short contributes nothing, consumes
    // no values on the way out, and leaves the normals that follow it intact.
    auto g = testmesh::grid(2);
    // 8 texture coordinates for 9 vertices.
    g->setTexCoordArray(0, new osg::Vec2Array(8), osg::Array::BIND_PER_VERTEX);
    g->setNormalArray(testmesh::filled(9, osg::Vec3f(0, 0, 1)), osg::Array::BIND_PER_VERTEX);
    EdgeCollapse ec;
    ASSERT_TRUE(ec.setGeometry(g.get(), {}));
    // The short array still counts as an attribute: positions, texture coordinates and normals
    // make 3.
    EXPECT_EQ(ec.attributeCount(), 3u);
    ec.writeBackToGeometry();
    // After write-back the texture coordinate array matches the 9 vertices.
    EXPECT_EQ(g->getTexCoordArray(0)->getNumElements(), 9u);
    for (const osg::Vec3f& n : *static_cast<const osg::Vec3Array*>(g->getNormalArray()))
        EXPECT_EQ(n, osg::Vec3f(0, 0, 1));
}

// Edge costs, collapse points and the barring of problem edges.
#include "TestMeshes.h"

#include "simplifier/EdgeCollapse.h"

#include <gtest/gtest.h>

#include <osg/Matrixd>
#include <osg/Vec4f>

#include <algorithm>
#include <cmath>
#include <cstring>

using testmesh::geometry;

namespace {

osg::ref_ptr<osg::Geometry> square()
{
    return geometry({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {0, 1, 2, 0, 2, 3});
}

struct Built {
    EdgeCollapse ec;
    osg::ref_ptr<osg::Geometry> g;
};

void build(EdgeCollapse& ec, osg::Geometry* g, int code, bool protect)
{
    ec.setMetricMode(code);
    ec.setProtectProblemEdges(protect);
    ASSERT_TRUE(ec.setGeometry(g, {}));
    ec.updateAllErrorMetrics();
}

osg::Vec3f end1(const EdgeCollapse& ec, EdgeCollapse::Id e) { return ec.point(ec.edge(e)._p1)._position; }
osg::Vec3f end2(const EdgeCollapse& ec, EdgeCollapse::Id e) { return ec.point(ec.edge(e)._p2)._position; }

} // namespace

TEST(ErrorMetrics, SquareIsBarredUnderProtectionAndMeasuredWithout)
{
    for (int code = 0; code <= 4; ++code) {
        SCOPED_TRACE(code);
        EdgeCollapse protectedMesh;
        auto g1 = square();
        build(protectedMesh, g1.get(), code, true);
        ASSERT_EQ(protectedMesh.edgeCount(), 5u);
        for (EdgeCollapse::Id e : protectedMesh.edgesInOrder())
            EXPECT_EQ(protectedMesh.edge(e).getErrorMetric(), FLT_MAX);
        EXPECT_FALSE(protectedMesh.collapseMinimumErrorEdge());
        EXPECT_EQ(protectedMesh.triangleCount(), 2u);

        EdgeCollapse open;
        auto g2 = square();
        build(open, g2.get(), code, false);
        for (EdgeCollapse::Id e : open.edgesInOrder())
            EXPECT_LT(open.edge(e).getErrorMetric(), FLT_MAX);
    }
    // Shortest edge: the four sides, then the diagonal.
    EdgeCollapse lengths;
    auto g = square();
    build(lengths, g.get(), 2, false);
    const std::vector<EdgeCollapse::Id> order = lengths.edgesInOrder();
    EXPECT_FLOAT_EQ(lengths.edge(order.front()).getErrorMetric(), 1.0f);
    EXPECT_FLOAT_EQ(lengths.edge(order.back()).getErrorMetric(), std::sqrt(2.0f));
}

// A flat 3 x 3 patch: the five edges between its four inner points cost 0 under
// codes 0 and 1 (code 1 falls back to midpoints: every quadric is singular), all
// other edges touch the border. Equal costs are ordered by their lesser end point,
// then by the other end point: x, then y.
TEST(ErrorMetrics, FlatPatchTiesFollowPointOrder)
{
    const float a = 1.0f / 3.0f, b = 2.0f / 3.0f;
    const std::vector<std::pair<osg::Vec3f, osg::Vec3f>> expected = {
        {{a, a, 0}, {a, b, 0}}, {{a, a, 0}, {b, a, 0}}, {{a, a, 0}, {b, b, 0}}, {{a, b, 0}, {b, b, 0}},
        {{b, a, 0}, {b, b, 0}}};
    for (int code : {0, 1}) {
        SCOPED_TRACE(code);
        EdgeCollapse ec;
        auto g = testmesh::grid(3);
        build(ec, g.get(), code, true);
        const std::vector<EdgeCollapse::Id> order = ec.edgesInOrder();
        ASSERT_EQ(order.size(), 33u);
        for (std::size_t i = 0; i < order.size(); ++i) {
            if (i < expected.size()) {
                EXPECT_EQ(ec.edge(order[i]).getErrorMetric(), 0.0f);
                EXPECT_EQ(ec.edge(order[i])._collapseKind, EdgeCollapse::CollapseKind::Midpoint);
                EXPECT_EQ(end1(ec, order[i]), expected[i].first);
                EXPECT_EQ(end2(ec, order[i]), expected[i].second);
            } else {
                EXPECT_EQ(ec.edge(order[i]).getErrorMetric(), FLT_MAX);
            }
        }
        EXPECT_EQ(ec.firstEdge(), order.front());
    }
}

// Code 3 weighs the length by |1 - N1.N2| of the end point normals.
TEST(ErrorMetrics, ShortestEdgeNormalWithEqualAndOppositeNormals)
{
    EdgeCollapse flat;
    auto g = testmesh::grid(2, 4.0f);
    build(flat, g.get(), 3, false);
    for (EdgeCollapse::Id e : flat.edgesInOrder())
        EXPECT_EQ(flat.edge(e).getErrorMetric(), 0.0f);

    // U = (0,0,0) and V = (0,1,0) share a vertical triangle; each also has a
    // vertical triangle of the opposite facing and a level one, facing up at U
    // and down at V, so their normals are +z and -z.
    auto folded = geometry({{0, 0, 0}, {0, 1, 0}, {0, 0.5f, 1}, {0, -1, 0}, {0, -0.5f, 1}, {1, 0, 0}, {1, 1, 0},
                               {0, 2, 0}, {0, 2, -1}},
        {0, 1, 2, 0, 3, 4, 0, 5, 6, 1, 7, 8, 1, 6, 5});
    EdgeCollapse ec;
    build(ec, folded.get(), 3, false);
    bool found = false;
    for (EdgeCollapse::Id e : ec.edgesInOrder())
        if (end1(ec, e) == osg::Vec3f(0, 0, 0) && end2(ec, e) == osg::Vec3f(0, 1, 0)) {
            EXPECT_EQ(ec.edge(e).getErrorMetric(), 2.0f);
            found = true;
        }
    EXPECT_TRUE(found);
}

TEST(ErrorMetrics, MelaxCollapsesToExactCopiesOfEndPoints)
{
    // On a flat patch both directed costs are 0: the tie keeps the lesser end point.
    EdgeCollapse flat;
    auto g = testmesh::grid(3);
    build(flat, g.get(), 4, false);
    for (EdgeCollapse::Id e : flat.edgesInOrder())
        EXPECT_EQ(flat.edge(e)._collapseKind, EdgeCollapse::CollapseKind::CopyOfP1);

    // On a curved textured surface every surviving point is one of the original
    // points, position and texture coordinates alike.
    auto sphere = testmesh::icosphere(2);
    auto* tex = new osg::Vec2Array;
    for (const osg::Vec3f& v : *static_cast<osg::Vec3Array*>(sphere->getVertexArray()))
        tex->push_back(osg::Vec2f(v.x() * 0.5f + 0.5f, std::atan2(v.y(), v.z())));
    sphere->setTexCoordArray(0, tex, osg::Array::BIND_PER_VERTEX);
    const osg::ref_ptr<osg::Vec2Array> texBefore = new osg::Vec2Array(*tex);
    const osg::ref_ptr<osg::Vec3Array> before =
        new osg::Vec3Array(*static_cast<osg::Vec3Array*>(sphere->getVertexArray()));
    EdgeCollapse ec;
    build(ec, sphere.get(), 4, true);
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(ec.collapseMinimumErrorEdge());
    EXPECT_EQ(ec.triangleCount(), 320u - 200u);
    for (EdgeCollapse::Id p : ec.pointsInOrder()) {
        bool original = false;
        for (unsigned i = 0; i < before->size() && !original; ++i)
            original = (*before)[i] == ec.point(p)._position && (*texBefore)[i].x() == ec.attributeValues(p)[0]
                && (*texBefore)[i].y() == ec.attributeValues(p)[1];
        EXPECT_TRUE(original);
    }
}

namespace {

// The curvature term walked over a point's triangles, as the cost is defined.
float melaxCostByWalk(const EdgeCollapse& ec, EdgeCollapse::Id e, EdgeCollapse::Id u)
{
    const auto normal = [&](EdgeCollapse::Id t) {
        const EdgeCollapse::SupportPlane& plane = ec.triangle(t)._supportPlane;
        return osg::Vec3f(float(plane[0]), float(plane[1]), float(plane[2]));
    };
    float curvature = 0.0f;
    for (EdgeCollapse::Id t : ec.point(u)._triangles) {
        float m = 1.0f;
        for (EdgeCollapse::Id s : ec.edge(e)._triangles)
            m = std::min(m, (1.0f - normal(t) * normal(s)) * 0.5f);
        curvature = std::max(curvature, m);
    }
    return (end1(ec, e) - end2(ec, e)).length() * curvature;
}

} // namespace

// Flat parts gather collapses around one point, whose cost then comes from the
// few distinct normals of its many triangles; that shortcut must follow every
// change of the point's triangles. A flat fan of 20 triangles around the origin,
// in a ring of 40 more, one outer point lifted: collapsing a rim point into the
// lifted one tilts two of the centre's triangles.
TEST(ErrorMetrics, MelaxCostOfAPointOfManyTrianglesFollowsItsTriangles)
{
    const unsigned n = 20;
    std::vector<osg::Vec3f> v = {{0, 0, 0}};
    for (float radius : {1.0f, 2.0f})
        for (unsigned i = 0; i < n; ++i) {
            const float a = 2.0f * float(osg::PI) * float(i) / float(n);
            v.emplace_back(radius * std::cos(a), radius * std::sin(a), radius > 1.0f && i == 0 ? 1.0f : 0.0f);
        }
    std::vector<unsigned> indices;
    for (unsigned i = 0; i < n; ++i) {
        const unsigned r0 = 1 + i, r1 = 1 + (i + 1) % n, o0 = r0 + n, o1 = r1 + n;
        indices.insert(indices.end(), {0, r0, r1, r0, o0, o1, r0, o1, r1});
    }
    auto g = geometry(v, indices);
    EdgeCollapse ec;
    build(ec, g.get(), 4, false);
    const auto findEdge = [&](const osg::Vec3f& a, const osg::Vec3f& b) {
        for (EdgeCollapse::Id e : ec.edgesInOrder())
            if ((end1(ec, e) == a && end2(ec, e) == b) || (end1(ec, e) == b && end2(ec, e) == a))
                return e;
        return EdgeCollapse::NONE;
    };
    const auto expectCentreCostsAsWalked = [&](float& curvedSum) {
        curvedSum = 0.0f;
        for (EdgeCollapse::Id e : ec.edgesInOrder())
            for (EdgeCollapse::Id u : {ec.edge(e)._p1, ec.edge(e)._p2})
                if (ec.point(u)._position == v[0]) {
                    ASSERT_GE(ec.point(u)._triangles.size(), 16u);
                    const float cost = ec.computeMelaxCost(e, u);
                    EXPECT_EQ(cost, melaxCostByWalk(ec, e, u));
                    curvedSum += cost;
                }
    };
    float before = 0.0f, after = 0.0f;
    expectCentreCostsAsWalked(before);
    EXPECT_EQ(before, 0.0f);

    const EdgeCollapse::Id rimToLifted = findEdge(v[1], v[1 + n]);
    ASSERT_NE(rimToLifted, EdgeCollapse::NONE);
    const EdgeCollapse::Id lifted = end1(ec, rimToLifted) == v[1 + n] ? ec.edge(rimToLifted)._p1 : ec.edge(rimToLifted)._p2;
    ASSERT_TRUE(ec.collapseEdgeTo(rimToLifted, lifted));
    expectCentreCostsAsWalked(after);
    EXPECT_GT(after, 0.0f);
}

TEST(ErrorMetrics, RefinementWeighsEveryEdgeByItsLength)
{
    EdgeCollapse ec;
    ec.setErrorIsLength(true);
    auto g = square();
    build(ec, g.get(), 1, true);
    const std::vector<EdgeCollapse::Id> order = ec.edgesInOrder();
    ASSERT_EQ(order.size(), 5u);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(ec.edge(order[i]).getErrorMetric(), 1.0f);
    EXPECT_EQ(ec.edge(order[4]).getErrorMetric(), std::sqrt(2.0f));
    EXPECT_EQ(ec.lastEdge(), order[4]);
    // Dividing the diagonal splits both triangles at its midpoint.
    EXPECT_TRUE(ec.divideLongestEdge());
    EXPECT_EQ(ec.triangleCount(), 4u);
    EXPECT_EQ(ec.pointCount(), 5u);
}

TEST(ErrorMetrics, NewEdgeStartsAtZeroUntilMeasured)
{
    EdgeCollapse ec;
    ec.setMetricMode(2);
    auto g = square();
    ASSERT_TRUE(ec.setGeometry(g.get(), {}));
    for (EdgeCollapse::Id e : ec.edgesInOrder())
        EXPECT_EQ(ec.edge(e).getErrorMetric(), 0.0f);
}

// The quadric point must be exactly what osg::Matrixd::invert and a Vec4f product give
// (the simplifier solves it its own way, for speed). Unprotected, every edge is solved:
// a jittered sphere gives pivots that vary from edge to edge, a regular one and a
// staircase of axis-aligned faces give ties between equal magnitudes.
TEST(ErrorMetrics, QuadricPointIsBitIdenticalToTheOsgSolve)
{
    for (int shape = 0; shape < 3; ++shape) {
        SCOPED_TRACE(shape);
        osg::ref_ptr<osg::Geometry> g = shape < 2 ? testmesh::icosphere(3) : testmesh::grid(12);
        auto* v = static_cast<osg::Vec3Array*>(g->getVertexArray());
        for (unsigned i = 0; i < v->size(); ++i) {
            if (shape == 0)
                (*v)[i] *= 1.0f + 0.2f * std::sin(float(i) * 12.9898f);
            else if (shape == 2)
                (*v)[i].z() = float(int((*v)[i].x() * 4.0f) + int((*v)[i].y() * 3.0f)) + 0.5f;
        }
        EdgeCollapse ec;
        build(ec, g.get(), 1, false);
        auto quadric = [&](EdgeCollapse::Id p, double (&q)[10]) {
            for (EdgeCollapse::Id t : ec.point(p)._triangles) {
                const auto& plane = ec.triangle(t)._supportPlane;
                const float a = float(plane[0]), b = float(plane[1]), c = float(plane[2]), d = float(plane[3]);
                const float products[10] = {a * a, a * b, a * c, a * d, b * b, b * c, b * d, c * c, c * d, d * d};
                for (int i = 0; i < 10; ++i)
                    q[i] += double(products[i]);
            }
        };
        unsigned solved = 0;
        for (EdgeCollapse::Id e : ec.edgesInOrder()) {
            const EdgeCollapse::Edge& edge = ec.edge(e);
            double q1[10] = {}, q2[10] = {}, q[10];
            quadric(edge._p1, q1);
            quadric(edge._p2, q2);
            for (int i = 0; i < 10; ++i)
                q[i] = q1[i] + q2[i];
            const osg::Matrixd m(q[0], q[1], q[2], q[3], q[1], q[4], q[5], q[6], q[2], q[5], q[7], q[8], 0, 0, 0, 1);
            osg::Matrixd inverse;
            const bool ok = inverse.invert(m);
            const osg::Vec4f x = inverse * osg::Vec4f(0, 0, 0, 1);
            const bool finite = ok && std::isfinite(x.x()) && std::isfinite(x.y()) && std::isfinite(x.z());
            ASSERT_EQ(edge._collapseKind == EdgeCollapse::CollapseKind::QuadricPoint, finite) << e;
            if (finite) {
                ++solved;
                EXPECT_EQ(std::memcmp(edge._collapsePosition.ptr(), osg::Vec3f(x.x(), x.y(), x.z()).ptr(), 12), 0) << e;
            }
        }
        EXPECT_GT(solved, 0u);
    }
}

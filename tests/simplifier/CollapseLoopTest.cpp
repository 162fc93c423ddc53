// One geometry through the Simplifier: the stop rule, the mean error, the
// write-back with smoothing and strips, and the diagnostics on the log.
#include "TestMeshes.h"

#include "simplifier/EdgeCollapse.h"
#include "simplifier/Simplifier.h"

#include <osg/BufferObject>
#include <osg/Notify>

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Records every remaining triangle count the stop rule is asked about.
class RecordingSimplifier : public Simplifier {
public:
    using Simplifier::Simplifier;
    bool continueSimplification(float nextError, unsigned int n0, unsigned int n) const override
    {
        counts.push_back(n);
        return Simplifier::continueSimplification(nextError, n0, n);
    }
    mutable std::vector<unsigned> counts;
};

// Collects the notification log while alive, at the given level.
class LogCapture : public osg::NotifyHandler {
public:
    void notify(osg::NotifySeverity, const char* message) override { text += message; }
    std::string text;
};

struct ScopedLog {
    explicit ScopedLog(osg::NotifySeverity level)
        : capture(new LogCapture), previous(osg::getNotifyHandler()), previousLevel(osg::getNotifyLevel())
    {
        osg::setNotifyHandler(capture.get());
        osg::setNotifyLevel(level);
    }
    ~ScopedLog()
    {
        osg::setNotifyLevel(previousLevel);
        osg::setNotifyHandler(previous.get());
    }
    osg::ref_ptr<LogCapture> capture;
    osg::ref_ptr<osg::NotifyHandler> previous;
    osg::NotifySeverity previousLevel;
};

// Tetrahedron over a 3-4-5 right triangle with its apex (vertex 3) pinned.
osg::ref_ptr<osg::Geometry> tetrahedron()
{
    return testmesh::geometry(
        {{0, 0, 0}, {3, 0, 0}, {0, 4, 0}, {0, 0, 2}}, {0, 2, 1, 0, 1, 3, 1, 2, 3, 0, 3, 2});
}

} // namespace

TEST(CollapseLoop, ClosedMeshStopsAtFirstCountNotAboveTarget)
{
    for (int code = 0; code <= 4; ++code) {
        SCOPED_TRACE(code);
        auto sphere = testmesh::icosphere(3); // 1280 triangles
        RecordingSimplifier simplifier(0.5, FLT_MAX, 0.0, code);
        simplifier.simplifyGeometry(*sphere, {});
        ASSERT_FALSE(simplifier.counts.empty());
        EXPECT_EQ(simplifier.counts.front(), 1280u);
        EXPECT_EQ(simplifier.counts.back(), 640u);
        // Every collapse on a closed manifold removes exactly the edge's two triangles.
        for (std::size_t i = 1; i < simplifier.counts.size(); ++i)
            EXPECT_EQ(simplifier.counts[i - 1] - simplifier.counts[i], 2u);
        EXPECT_EQ(testmesh::triangles(*sphere).size(), 640u);
        EXPECT_TRUE(std::isfinite(simplifier.meanError()));
    }
}

TEST(CollapseLoop, MeanErrorCountsBarredEdgesInTheDivisorOnly)
{
    // The pinned apex bars its three edges; the base edges cost their lengths 3, 4, 5.
    EdgeCollapse ec;
    ec.setMetricMode(2);
    auto g = tetrahedron();
    ASSERT_TRUE(ec.setGeometry(g.get(), {3}));
    ec.updateAllErrorMetrics();
    unsigned barred = 0;
    for (EdgeCollapse::Id e : ec.edgesInOrder())
        barred += ec.edge(e).getErrorMetric() == FLT_MAX ? 1 : 0;
    EXPECT_EQ(barred, 3u);
    EXPECT_EQ(ec.meanError(), 2.0f);

    // The same through the Simplifier, with an error bound that stops at once.
    Simplifier simplifier(0.5, 0.0, 0.0, 2);
    auto g2 = tetrahedron();
    simplifier.simplifyGeometry(*g2, {3});
    EXPECT_EQ(simplifier.errorCount(), 1);
    EXPECT_EQ(simplifier.errorSum(), 2.0f);
    EXPECT_EQ(testmesh::triangles(*g2).size(), 4u);
}

TEST(CollapseLoop, EveryEdgeBarredStillWritesBackSmoothsAndStrips)
{
    auto g = testmesh::geometry({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {0, 1, 2, 0, 2, 3});
    const osg::PrimitiveSet* original = g->getPrimitiveSet(0);
    ScopedLog log(osg::INFO);
    Simplifier simplifier(0.5, FLT_MAX, 0.0, 1);
    simplifier.simplifyGeometry(*g, {});
    EXPECT_NE(log.capture->text.find(
                  "collapseMinimumErrorEdge() return false due to edge->getErrorMetric()==FLT_MAX"),
        std::string::npos);
    EXPECT_EQ(testmesh::triangles(*g).size(), 2u);
    EXPECT_NE(g->getPrimitiveSet(0), original);
    ASSERT_NE(g->getNormalArray(), nullptr);
    EXPECT_EQ(g->getNormalArray()->getNumElements(), 4u);
    for (const osg::Vec3f& n : *static_cast<const osg::Vec3Array*>(g->getNormalArray()))
        EXPECT_FLOAT_EQ(std::fabs(n.z()), 1.0f);
    EXPECT_EQ(simplifier.errorSum(), 0.0f); // all five edges barred: 0 / 5
}

TEST(CollapseLoop, DiagnosticsOnlyWithInfoMessages)
{
    {
        ScopedLog log(osg::INFO);
        auto g = testmesh::geometry({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {0, 1, 2, 0, 2, 3});
        Simplifier simplifier(0.5, FLT_MAX, 0.0, 2);
        simplifier.simplifyGeometry(*g, {});
        const std::string& text = log.capture->text;
        for (const char* line : {"++++++++++++++simplifier************\n",
                 "******* AFTER EDGE COLLAPSE *********2\n", "Number of triangle errors after edge collapse= 0\n",
                 "Number of edge errors before edge collapse= 0\n", "Number of point errors after edge collapse= 0\n",
                 "Number of triangles= 2\n", "Number of points= 4\n", "Number of edges= 5\n",
                 "Number of boundary edges= 4\n",
                 "\nSimplifier, in = 2\tout = 2\terror=3.40282e+38\tvs 3.40282e+38\n\n",
                 "        !ec._edgeSet.empty()  = 1\n", "        continueSimplification(,,)  = 1\n"})
            EXPECT_NE(text.find(line), std::string::npos) << line;
    }
    {
        ScopedLog log(osg::NOTICE);
        auto g = testmesh::icosphere(1);
        Simplifier simplifier(0.5, FLT_MAX, 0.0, 1);
        simplifier.simplifyGeometry(*g, {});
        EXPECT_EQ(log.capture->text, "");
    }
}

TEST(CollapseLoop, ZeroErrorBoundCollapsesOnlyFreeEdges)
{
    // Flat 4 x 4 patch under code 0: inner edges cost nothing and go; the border stays.
    auto g = testmesh::grid(4);
    Simplifier simplifier(0.01, 0.0, 0.0, 0);
    simplifier.setDoTriStrip(false);
    simplifier.simplifyGeometry(*g, {});
    const auto* vertices = static_cast<const osg::Vec3Array*>(g->getVertexArray());
    unsigned border = 0;
    for (const osg::Vec3f& v : *vertices) {
        EXPECT_EQ(v.z(), 0.0f);
        border += (v.x() == 0 || v.x() == 1 || v.y() == 0 || v.y() == 1) ? 1 : 0;
    }
    EXPECT_EQ(border, 16u);
    EXPECT_LT(vertices->size(), 25u);
    EXPECT_EQ(simplifier.meanError(), 0.0f);
}

// Every element set of the geometry is drawn from one element buffer, whose list
// holds exactly these sets, each at the index it knows as its own.
static void expectOneBufferListingEachSet(const osg::Geometry& g)
{
    const osg::BufferObject* shared = nullptr;
    unsigned sets = 0;
    for (unsigned i = 0; i < g.getNumPrimitiveSets(); ++i) {
        const osg::DrawElements* elements = g.getPrimitiveSet(i)->getDrawElements();
        if (!elements)
            continue;
        ++sets;
        ASSERT_NE(elements->getBufferObject(), nullptr);
        if (!shared)
            shared = elements->getBufferObject();
        ASSERT_EQ(elements->getBufferObject(), shared);
        ASSERT_LT(elements->getBufferIndex(), shared->getNumBufferData());
        EXPECT_EQ(shared->getBufferData(elements->getBufferIndex()), elements);
    }
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->getNumBufferData(), sets);
}

TEST(CollapseLoop, StripsShareOneElementBufferThroughCopiesAndDrops)
{
    auto g = testmesh::icosphere(4);
    Simplifier simplifier(0.5, FLT_MAX, 0.0, 1);
    simplifier.simplifyGeometry(*g, {});
    ASSERT_GT(g->getNumPrimitiveSets(), 10u);
    EXPECT_EQ(testmesh::triangles(*g).size(), 2560u);
    expectOneBufferListingEachSet(*g);

    // A deep copy (as a history entry makes) gets its own buffer; dropping it
    // leaves the original alone.
    osg::ref_ptr<osg::Geometry> copy = new osg::Geometry(*g, osg::CopyOp::DEEP_COPY_ALL);
    expectOneBufferListingEachSet(*copy);
    EXPECT_NE(copy->getPrimitiveSet(0)->getDrawElements()->getBufferObject(),
        g->getPrimitiveSet(0)->getDrawElements()->getBufferObject());
    copy = nullptr;
    expectOneBufferListingEachSet(*g);

    // A shallow copy shares the sets: they must stay in the buffer when it goes.
    osg::ref_ptr<osg::Geometry> sharing = new osg::Geometry(*g, osg::CopyOp::SHALLOW_COPY);
    expectOneBufferListingEachSet(*sharing);
    sharing = nullptr;
    expectOneBufferListingEachSet(*g);
    EXPECT_EQ(testmesh::triangles(*g).size(), 2560u);
}

// The fold test of a protected edge may wait until the edge could be chosen; on a
// bumpy surface, where folds do bar edges, the collapses must be the same as with
// the test made at every re-measure.
TEST(CollapseLoop, DeferredFoldTestsGiveTheSameCollapses)
{
    for (int code = 0; code <= 4; ++code) {
        SCOPED_TRACE(code);
        std::vector<osg::ref_ptr<osg::Geometry>> results;
        unsigned foldBarred = 0;
        for (bool defer : {false, true}) {
            auto g = testmesh::icosphere(4);
            auto* v = static_cast<osg::Vec3Array*>(g->getVertexArray());
            for (unsigned i = 0; i < v->size(); ++i) // deterministic bumps
                (*v)[i] *= 1.0f + 0.08f * std::sin(float(i) * 12.9898f) * std::cos(float(i) * 4.1414f);
            EdgeCollapse ec;
            ec.setMetricMode(code);
            ec.setDeferFoldTests(defer);
            ASSERT_TRUE(ec.setGeometry(g.get(), {}));
            ec.updateAllErrorMetrics();
            const unsigned n0 = ec.triangleCount();
            while (ec.triangleCount() > n0 / 10 && ec.collapseMinimumErrorEdge()) {
            }
            if (!defer)
                for (EdgeCollapse::Id e : ec.edgesInOrder())
                    foldBarred += ec.edge(e).getErrorMetric() == FLT_MAX && !ec.touchesBoundary(e) ? 1 : 0;
            ec.writeBackToGeometry();
            results.push_back(g);
        }
        EXPECT_GT(foldBarred, 0u);
        const auto* a = static_cast<const osg::Vec3Array*>(results[0]->getVertexArray());
        const auto* b = static_cast<const osg::Vec3Array*>(results[1]->getVertexArray());
        ASSERT_EQ(a->size(), b->size());
        EXPECT_TRUE(std::equal(a->begin(), a->end(), b->begin()));
        EXPECT_EQ(testmesh::triangles(*results[0]), testmesh::triangles(*results[1]));
    }
}

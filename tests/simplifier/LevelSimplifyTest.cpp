// LodLevel::simplify: the step on a level's working node, its history entry and count.
#include "TestMeshes.h"

#include "project/LodLevel.h"
#include "simplifier/Simplifier.h"

#include <osg/CopyOp>

#include <gtest/gtest.h>

namespace {

osg::ref_ptr<osg::Geode> sphereNode(int levels = 3)
{
    // An icosphere of level 3 gives the 1280 triangles checked below, level 2 the 320.
    return testmesh::geode(testmesh::icosphere(levels).get());
}

} // namespace

TEST(LevelSimplify, MethodListAndHistoryText)
{
    // The method code passed to simplify indexes this list: 1 QUADRIC_ERROR_METRIC, 3
    // SHORTEST_EDGE_NORMAL, 4 EDGES_SHORTER_PIXEL, as the history texts below show.
    EXPECT_EQ(simplifierMethodNames(),
        QStringList({"OSG_ORIGINAL_SIMPLIFIER", "QUADRIC_ERROR_METRIC", "SHORTEST_EDGE", "SHORTEST_EDGE_NORMAL",
            "EDGES_SHORTER_PIXEL", "STAN MELAX"}));

    LodLevel level(sphereNode().get());
    level.simplify(1, 0.9f, 0.01f, true);
    level.simplify(3, 0.5f, FLT_MAX, false);
    level.simplify(4, 0.25f, 1e-9f, true);
    // One entry for the original mesh plus one per simplify call; the cursor ends on the last
    // entry, index 3.
    ASSERT_EQ(level.history.size(), 4);
    EXPECT_EQ(level.history.entry(0).description, "Original Mesh");
    EXPECT_EQ(level.history.entry(1).description, "Apply QUADRIC_ERROR_METRIC with ratio 0.9 and MaxError 0.01");
    EXPECT_EQ(
        level.history.entry(2).description, "Apply SHORTEST_EDGE_NORMAL with ratio 0.5 and MaxError 3.40282e+38");
    EXPECT_EQ(level.history.entry(3).description, "Apply EDGES_SHORTER_PIXEL with ratio 0.25 and MaxError 1e-09");
    EXPECT_EQ(level.history.cursor(), 3);
}

TEST(LevelSimplify, UndoRestoresTheCountAndANewStepDropsTheRedoTail)
{
    LodLevel level(sphereNode().get());
    ASSERT_EQ(level.triangleCount, 1280);
    // A ratio of 0.5 halves the count each step: 1280, then 640, then 320.
    const float mean = level.simplify(1, 0.5f, FLT_MAX, true);
    EXPECT_EQ(level.triangleCount, 640);
    EXPECT_GT(mean, 0.0f);
    level.simplify(2, 0.5f, FLT_MAX, true);
    EXPECT_EQ(level.triangleCount, 320);

    level.undo();
    EXPECT_EQ(level.triangleCount, 640);
    level.undo();
    EXPECT_EQ(level.triangleCount, 1280);
    EXPECT_TRUE(level.canRedo());

    // With the cursor back at the original, a new step replaces both later entries, leaving two
    // entries and nothing to redo.
    level.simplify(5, 0.5f, FLT_MAX, true);
    EXPECT_EQ(level.triangleCount, 640);
    EXPECT_EQ(level.history.size(), 2);
    EXPECT_FALSE(level.canRedo());
    // The history keeps its own copy: the working node changing again leaves it alone.
    level.simplify(1, 0.5f, FLT_MAX, true);
    // Undo returns to 640 only if the stored step was not changed by the collapse after it.
    level.undo();
    EXPECT_EQ(level.triangleCount, 640);
}

TEST(LevelSimplify, TwoGeometriesGiveTheMeanOfTheirMeans)
{
    osg::ref_ptr<osg::Geode> node = new osg::Geode;
    node->addDrawable(testmesh::icosphere(3).get());
    node->addDrawable(testmesh::icosphere(2).get());
    float means[2];
    for (int i = 0; i < 2; ++i) {
        osg::ref_ptr<osg::Geometry> copy
            = new osg::Geometry(*node->getDrawable(i)->asGeometry(), osg::CopyOp::DEEP_COPY_ALL);
        Simplifier single(0.5f, FLT_MAX, 0.0, 1);
        single.simplifyGeometry(*copy, {});
        means[i] = single.meanError();
    }
    LodLevel level(node.get());
    EXPECT_EQ(level.simplify(1, 0.5f, FLT_MAX, true), (means[0] + means[1]) / 2.0f);
    // Each sphere is halved: 1280 to 640 and 320 to 160.
    EXPECT_EQ(level.triangleCount, 640 + 160);
}

TEST(LevelSimplify, NothingToSimplifyStillRecordsAStep)
{
    // No geometry at all.
    osg::ref_ptr<osg::Group> nothing = new osg::Group;
    LodLevel empty(nothing.get());
    // An empty graph yields a mean of 0 and still adds a history entry.
    EXPECT_EQ(empty.simplify(1, 0.5f, FLT_MAX, true), 0.0f);
    EXPECT_EQ(empty.history.size(), 2);

    // A pixel size below every edge length: shortest edge first, nothing short enough.
    LodLevel level(sphereNode(2).get());
    EXPECT_GT(level.simplify(4, 0.5f, 1e-6f, true), 0.0f);
    // No edge is shorter than 1e-6, so the count stays 320, yet the step still records an entry
    // and returns a positive mean.
    EXPECT_EQ(level.triangleCount, 320);
    EXPECT_EQ(level.history.size(), 2);

    // A pixel size above every edge length: collapses run until almost nothing is left
    // or the cheapest edge is barred.
    LodLevel coarse(sphereNode(2).get());
    coarse.simplify(4, 0.5f, 10.0f, true);
    // The count ends below the 160 that a 0.5 ratio would leave, so under code 4 the ratio does
    // not stop the collapses here.
    EXPECT_LT(coarse.triangleCount, 160);
}

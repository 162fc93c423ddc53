/*
 * Exercises the project model: triangle counting over node trees with MyVertCount, the two node
 * copy functions, the undo and redo of EditHistory and the LodLevel that wraps it, copyViewpoint
 * between trackball manipulators, and level management in LodProject. LodProject is reached only
 * through instance(), so every project test here works on the same object. projectWithLevels
 * adopts a fresh box into that object before building levels. Meshes and textures come from the
 * testmodels helpers.
 */
#include "project/CopyViewpoint.h"
#include "project/EditHistory.h"
#include "project/LodProject.h"
#include "project/MyVertCount.h"
#include "project/NodeCopy.h"
#include "TestModels.h"

#include <gtest/gtest.h>

using testmodels::makeBox;
using testmodels::makeGeometry;

namespace {

// One parameter row: the primitive mode, how many indices to draw with it, and the triangle count
// MyVertCount is expected to report.
struct CountCase {
    const char* name;
    GLenum mode;
    int indices;
    int triangles;
};

class TriangleCount : public ::testing::TestWithParam<CountCase> {};

// A new visitor for each call, so no total carries over from an earlier count.
int countTriangles(osg::Node& node)
{
    MyVertCount counter;
    node.accept(counter);
    return counter.getTotal();
}

// A project with a box of `size` as its source model and `levels` levels.
LodProject& projectWithLevels(int levels, float size = 1.0f)
{
    LodProject& project = LodProject::instance();
    project.adoptModel(makeBox(size));
    // Each added level goes behind the current level and becomes current, so the new levels append
    // at the end. The tests expect adoptModel to leave one level, which makes `levels` in total.
    for (int i = 1; i < levels; ++i)
        project.addLevel(project.currentIndex());
    return project;
}

} // namespace

TEST_P(TriangleCount, CountsTrianglesOnlyFromTriangleModes)
{
    const CountCase& c = GetParam();
    // Eight vertices are enough because the indices wrap with i % 8, so every index stays in range
    // whatever the count.
    std::vector<osg::Vec3> vertices(8);
    std::vector<unsigned int> indices(c.indices);
    for (int i = 0; i < c.indices; ++i)
        indices[i] = i % 8;
    osg::ref_ptr<osg::Geode> geode = new osg::Geode;
    geode->addDrawable(makeGeometry(vertices, c.mode, indices));
    EXPECT_EQ(countTriangles(*geode), c.triangles);
}

// Worked cases: 7 list indices give 7 / 3 = 2 whole triangles, with one index left over. A strip
// or fan of n indices gives n - 2, so 4 gives 2 and 3 gives 1. An empty strip gives 0. Lines,
// points, quads and polygons count nothing, even though quads and polygons are filled.
INSTANTIATE_TEST_SUITE_P(Modes, TriangleCount,
    ::testing::Values(CountCase{"list7", GL_TRIANGLES, 7, 2}, CountCase{"strip4", GL_TRIANGLE_STRIP, 4, 2},
                      CountCase{"fan3", GL_TRIANGLE_FAN, 3, 1}, CountCase{"emptyStrip", GL_TRIANGLE_STRIP, 0, 0},
                      CountCase{"lines", GL_LINES, 6, 0}, CountCase{"points", GL_POINTS, 5, 0},
                      CountCase{"quads", GL_QUADS, 8, 0}, CountCase{"polygon", GL_POLYGON, 5, 0}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(TriangleCount, SumsAllGeodesAndCountsEachStripOfALengthsSet)
{
    osg::ref_ptr<osg::Group> root = new osg::Group;
    root->addChild(makeBox());
    root->addChild(makeBox());
    osg::ref_ptr<osg::Geometry> strips = new osg::Geometry;
    strips->setVertexArray(new osg::Vec3Array(9));
    osg::ref_ptr<osg::DrawArrayLengths> lengths = new osg::DrawArrayLengths(GL_TRIANGLE_STRIP, 0);
    lengths->push_back(4); // 2 triangles
    lengths->push_back(5); // 3 triangles
    strips->addPrimitiveSet(lengths);
    osg::ref_ptr<osg::Geode> geode = new osg::Geode;
    geode->addDrawable(strips);
    root->addChild(geode);
    // Two boxes of 12 triangles each, plus the strips counted per length as n - 2: 4 gives 2 and 5
    // gives 3, so 29 in all.
    EXPECT_EQ(countTriangles(*root), 12 + 12 + 5);
}

TEST(NodeCopies, SnapshotSharesStateButLevelCopySharesNothing)
{
    osg::ref_ptr<osg::Geode> original = makeBox();
    osg::ref_ptr<osg::Texture2D> texture = testmodels::makeTexture("wood.jpg");
    original->getDrawable(0)->getOrCreateStateSet()->setTextureAttribute(0, texture.get());
    const osg::Geometry* geometry = original->getDrawable(0)->asGeometry();

    // snapshotCopy duplicates the geometry, its vertex array and its primitive sets, but keeps the
    // very same state set.
    osg::ref_ptr<osg::Geode> snapshot = snapshotCopy(*original)->asGeode();
    const osg::Geometry* snapGeometry = snapshot->getDrawable(0)->asGeometry();
    EXPECT_NE(snapGeometry, geometry);
    EXPECT_NE(snapGeometry->getVertexArray(), geometry->getVertexArray());
    EXPECT_NE(snapGeometry->getPrimitiveSet(0), geometry->getPrimitiveSet(0));
    EXPECT_EQ(snapGeometry->getStateSet(), geometry->getStateSet());

    // levelCopy goes further and duplicates the state set, the texture in it and that texture's
    // image.
    osg::ref_ptr<osg::Geode> copy = levelCopy(*original)->asGeode();
    const osg::Geometry* copyGeometry = copy->getDrawable(0)->asGeometry();
    EXPECT_NE(copyGeometry->getVertexArray(), geometry->getVertexArray());
    EXPECT_NE(copyGeometry->getStateSet(), geometry->getStateSet());
    const auto* copiedTexture = dynamic_cast<const osg::Texture*>(
        copyGeometry->getStateSet()->getTextureAttribute(0, osg::StateAttribute::TEXTURE));
    ASSERT_NE(copiedTexture, nullptr);
    EXPECT_NE(copiedTexture, texture.get());
    EXPECT_NE(copiedTexture->getImage(0), texture->getImage(0));
}

TEST(EditHistory, NewEditAfterUndoDiscardsTheRedoTail)
{
    EditHistory history;
    // An empty history has cursor -1, and undo returns null rather than failing.
    EXPECT_EQ(history.cursor(), -1);
    EXPECT_FALSE(history.canUndo());
    EXPECT_EQ(history.undo(), nullptr);

    osg::ref_ptr<osg::Geode> box = makeBox();
    history.push("Original Mesh", *box);
    history.push("first", *box);
    history.push("second", *box);
    // With three entries and the cursor at 2, one undo moves the cursor to 1 and leaves "second"
    // as a redo step.
    ASSERT_NE(history.undo(), nullptr);
    EXPECT_EQ(history.cursor(), 1);
    EXPECT_TRUE(history.canRedo());

    // Pushing while a redo step exists drops "second". The size stays 3, "third" lands at index 2
    // and becomes the cursor, and redo then returns null without moving the cursor.
    history.push("third", *box);
    EXPECT_EQ(history.size(), 3);
    EXPECT_EQ(history.cursor(), 2);
    EXPECT_EQ(history.entry(2).description, "third");
    EXPECT_FALSE(history.canRedo());
    EXPECT_EQ(history.redo(), nullptr);
    EXPECT_EQ(history.cursor(), 2);
    EXPECT_GT(history.entry(0).time, 1700000000);
}

TEST(EditHistory, UndoHandsBackAFreshCopyOfTheEarlierState)
{
    // Building a level from a node records that node as an "Original Mesh" entry and counts the
    // box's 12 triangles.
    LodLevel level(makeBox().get());
    ASSERT_EQ(level.history.size(), 1);
    EXPECT_EQ(level.history.entry(0).description, "Original Mesh");
    EXPECT_FALSE(level.canUndo());
    EXPECT_FALSE(level.canRedo());
    EXPECT_EQ(level.triangleCount, 12);

    // An edit that drops half the triangles, recorded as the level's next step.
    auto* geometry = level.workingNode->asGeode()->getDrawable(0)->asGeometry();
    auto* triangles = static_cast<osg::DrawElementsUInt*>(geometry->getPrimitiveSet(0));
    // The box is one triangle list of 36 indices, and keeping 18 leaves 6 triangles. The push
    // comes after the edit so the entry holds the reduced mesh. recountTriangles must be called
    // before triangleCount changes.
    triangles->resize(18);
    level.history.push("edit", *level.workingNode);
    level.recountTriangles();
    EXPECT_EQ(level.triangleCount, 6);

    // undo and redo restore the working node from the history and recount it: back to 12, then 6
    // again, then 12 after the next undo.
    level.undo();
    EXPECT_EQ(level.triangleCount, 12);
    EXPECT_TRUE(level.canRedo());
    level.redo();
    EXPECT_EQ(level.triangleCount, 6);
    // The working node is a copy: changing it leaves the history alone.
    level.workingNode->asGeode()->removeDrawables(0, 1);
    level.undo();
    EXPECT_EQ(level.triangleCount, 12);
}

TEST(CopyViewpoint, TargetEndsWithSourceCentreAndDistance)
{
    osg::ref_ptr<osgGA::TrackballManipulator> source = new osgGA::TrackballManipulator;
    osg::ref_ptr<osgGA::TrackballManipulator> target = new osgGA::TrackballManipulator;
    source->setCenter(osg::Vec3d(1, 2, 3));
    source->setDistance(42.0);
    // The target comes first and the source second.
    copyViewpoint(*target, *source);
    EXPECT_EQ(target->getCenter(), source->getCenter());
    EXPECT_DOUBLE_EQ(target->getDistance(), 42.0);
}

TEST(LodProject, EmptyProjectRefusesLevelsAndAnswersSafely)
{
    LodProject& project = LodProject::instance();
    // The test expects the shared singleton to hold no model yet, which is true only before the
    // tests below adopt one. Until then queries answer -1 or null, and the level operations do
    // nothing.
    EXPECT_FALSE(project.projectOpen());
    EXPECT_EQ(project.triangleCount(), -1);
    EXPECT_EQ(project.currentIndex(), -1);
    project.addLevel(-1);
    EXPECT_EQ(project.levelCount(), 0);
    EXPECT_EQ(project.currentLevel(), nullptr);
    project.removeCurrentLevel();
    project.clearLevels();
    // clearLevels leaves the current index at 0, not at -1.
    EXPECT_EQ(project.currentIndex(), 0);
    EXPECT_FALSE(project.isLevelSelected());
}

TEST(LodProject, AddingFromTheSourceGoesToTheFrontAndKeepsTheSourceSelected)
{
    LodProject& project = projectWithLevels(2);
    LodLevel* formerFirst = project.level(0);
    // With the source selected, addLevel(-1) inserts the new level at the front and shifts the
    // former first level to index 1. The source stays selected, so currentIndex is 0 while
    // isLevelSelected is false.
    project.selectSource();
    project.addLevel(-1);

    EXPECT_EQ(project.levelCount(), 3);
    EXPECT_EQ(project.level(1), formerFirst);
    EXPECT_TRUE(project.sourceSelected());
    EXPECT_EQ(project.currentIndex(), 0);
    EXPECT_FALSE(project.isLevelSelected());
    EXPECT_EQ(project.currentLevel(), project.level(0));
    // The front level's starting distance is 2.5 times the bounding radius of the source model.
    EXPECT_FLOAT_EQ(project.level(0)->distance(), 2.5f * project.sourceModel()->getBound().radius());
}

TEST(LodProject, AddingBehindALevelCopiesItsViewAndBecomesCurrent)
{
    LodProject& project = projectWithLevels(4);
    project.selectLevel(2);
    LodLevel* base = project.level(2);
    base->manipulator->setCenter(osg::Vec3d(5, 6, 7));
    base->manipulator->setDistance(123.0);
    LodLevel* formerThird = project.level(3);

    // Adding behind level 2 inserts at index 3, pushes the former level 3 to index 4 and makes the
    // new level current. The new level copies the base level's centre and distance but gets its
    // own one-entry history, a pixel size of 0 and its own working node.
    project.addLevel(2);

    ASSERT_EQ(project.levelCount(), 5);
    EXPECT_EQ(project.currentIndex(), 3);
    EXPECT_EQ(project.level(4), formerThird);
    LodLevel* added = project.level(3);
    EXPECT_EQ(added->manipulator->getCenter(), osg::Vec3d(5, 6, 7));
    EXPECT_FLOAT_EQ(added->distance(), 123.0f);
    EXPECT_EQ(added->history.size(), 1);
    EXPECT_EQ(added->pixelSize(), 0.0f);
    EXPECT_NE(added->workingNode, base->workingNode);
}

TEST(LodProject, RemovingAnyLevelMakesLevelZeroCurrent)
{
    LodProject& project = projectWithLevels(3);
    project.selectLevel(2);
    LodLevel* first = project.level(0);
    // Removing level 2 of 3 makes level 0 current, not a neighbour of the removed level.
    project.removeCurrentLevel();
    EXPECT_EQ(project.levelCount(), 2);
    EXPECT_EQ(project.currentIndex(), 0);
    EXPECT_EQ(project.currentLevel(), first);

    project.selectLevel(7); // outside the list: nothing to remove
    project.removeCurrentLevel();
    EXPECT_EQ(project.levelCount(), 2);

    project.clearLevels();
    EXPECT_EQ(project.levelCount(), 0);
    EXPECT_EQ(project.currentIndex(), 0);
    EXPECT_FALSE(project.isLevelSelected());
}

// "New project", the LOD list rows and labels, selection, and adding and removing levels.
#include "GuiTestSupport.h"

#include "project/LodProject.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

// Six significant digits, the form the row texts and labels are compared in; for example,
// 12.3456789 gives "12.3457".
QString number(double value)
{
    return QString::number(value, 'g', 6);
}

// Row 0 is the source row, and the rows after it belong to levels.
QString rowText(int row)
{
    return MainWindowProbe::ui(mainWindow()).lodList->item(row)->text();
}

// Returns null unless the view's model group holds exactly one child, so a wrong child count fails
// the comparison with the expected node.
osg::Node* shownIn(int view)
{
    osg::Group* group = MainWindowProbe::views(mainWindow()).modelGroup(view);
    return group->getNumChildren() == 1 ? group->getChild(0) : nullptr;
}

// The distance a trackball goes home to for what a view shows.
double homeDistance(int view)
{
    // A new trackball on the view's scene and camera gives the home eye-to-centre distance,
    // whatever state the view's own manipulator is in.
    osgViewer::View* shown = MainWindowProbe::views(mainWindow()).view(view);
    osg::ref_ptr<osgGA::TrackballManipulator> fresh = new osgGA::TrackballManipulator;
    fresh->setNode(shown->getSceneData());
    fresh->computeHomePosition(shown->getCamera(), true);
    osg::Vec3d eye, centre, up;
    fresh->getHomePosition(eye, centre, up);
    return (eye - centre).length();
}

} // namespace

// Scripts the spider model into New project, then checks the dialog, title, project, row texts,
// labels, enabled controls, the nodes each view shows, and that the distance view drew more than
// flat grey.
TEST(NewProject, LoadsTheModelIntoRowsLabelsAndViews)
{
    MyGUIMainWindow& window = mainWindow();
    MainWindowUi& ui = MainWindowProbe::ui(window);
    ScriptedDialogs& dialogs = scriptDialogs();
    dialogs.fileAnswers.push_back(spiderModel());
    ui.newProjectAction->trigger();

    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].kind, "open");
    EXPECT_FALSE(dialogs.shown[0].hasParent);
    EXPECT_EQ(dialogs.shown[0].caption, "Select model for LOD");
    EXPECT_EQ(dialogs.shown[0].detail, "*.osgt *.osgb *.osg *.obj *.3ds");
    // The window title becomes the path of the loaded model.
    EXPECT_EQ(window.windowTitle(), spiderModel());

    // Waiting for drawn frames lets the distance view measure the pixel size and the rows be
    // filled in.
    ASSERT_TRUE(drawFrames(5));
    LodProject& project = LodProject::instance();
    ASSERT_EQ(project.levelCount(), 1);
    ASSERT_TRUE(project.isLevelSelected());
    LodLevel& level = *project.level(0);
    EXPECT_GT(project.triangleCount(), 1000);
    EXPECT_GT(level.pixelSize(), 0.0f) << "measured in the distance view";
    const osg::BoundingSphere bound = level.displayNode()->getBound();
    // The first level starts at 2.5 times its display node's bounding radius, with a tolerance
    // scaled by the radius; for example, radius 4 gives a distance of 10.
    EXPECT_NEAR(level.distance(), bound.radius() * 2.5, 1e-3 * bound.radius());

    ASSERT_EQ(ui.lodList->count(), 2);
    // There are two rows, the source and level 0, and the level's row is current.
    EXPECT_EQ(ui.lodList->currentRow(), 1);
    // The source row ends where level 0 starts. The level's row begins with a newline and ends at
    // INF because no level follows it.
    EXPECT_EQ(rowText(0),
        "Start-dist: 0\nORIGINAL\nPolygons: " + QString::number(project.triangleCount()) + "\nEnd-dist: "
            + number(level.distance()) + "\n");
    EXPECT_EQ(rowText(1),
        "\nStart-dist: " + number(level.distance()) + "\nLOD - 0\nPixel Size: " + number(level.pixelSize())
            + "\nPolygons: " + QString::number(level.displayTriangleCount()) + "\nEnd-dist: INF\n");

    EXPECT_EQ(ui.sourceTrianglesLabel->text(), QString::number(project.triangleCount()));
    EXPECT_EQ(ui.levelTrianglesLabel->text(), QString::number(level.displayTriangleCount()));
    EXPECT_EQ(ui.distanceLabel->text(), number(level.distance()));
    EXPECT_EQ(ui.pixelSizeLabel->text(), number(level.pixelSize()));
    ASSERT_GT(ui.textureCombo->count(), 0);
    EXPECT_EQ(ui.textureCombo->currentIndex(), 0);
    // Level copy first, source in brackets; both are the loaded size.
    EXPECT_TRUE(QRegularExpression("^(\\d+x\\d+) \\(\\1\\)$").match(ui.textureSizeLabel->text()).hasMatch())
        << ui.textureSizeLabel->text();
    // Resizing is available while a level with a texture is current.
    EXPECT_TRUE(ui.resizeButton->isEnabled());

    EXPECT_TRUE(ui.toolBar->isEnabled());
    EXPECT_TRUE(MainWindowProbe::views(window).centralWidget->isEnabled());
    // The edge-error spin box stays disabled until its check box is ticked.
    EXPECT_FALSE(ui.maxErrorSpin->isEnabled());
    EXPECT_TRUE(ui.simplifyButton->isEnabled());
    EXPECT_FALSE(ui.undoButton->isEnabled());
    EXPECT_FALSE(ui.redoButton->isEnabled());
    EXPECT_FALSE(ui.removeLevelButton->isEnabled());
    // The working and distance views show the level, while the comparison view shows the source
    // model.
    EXPECT_EQ(shownIn(ViewSet::Working), level.displayNode());
    EXPECT_EQ(shownIn(ViewSet::Distance), level.displayNode());
    EXPECT_EQ(shownIn(ViewSet::Comparison), project.sourceModel());

    // The edge-error box switches its spin box at once.
    ui.maxErrorCheck->setChecked(true);
    EXPECT_TRUE(ui.maxErrorSpin->isEnabled());
    ui.maxErrorCheck->setChecked(false);
    EXPECT_FALSE(ui.maxErrorSpin->isEnabled());

    const QImage image = viewImage(MainWindowProbe::views(window).distanceWidget);
    // Requires under 97% of the distance view's pixels to lie within 2 of grey (153, 153, 153);
    // the picture is kept only on failure.
    EXPECT_LT(shareOfColour(image, QColor(153, 153, 153), 2), 0.97) << keepImage(image, "distance-view");
}

// The script holds a cancel and then an unreadable file. Both leave the title, source node, level
// object, selection and toolbar as they were.
TEST(NewProject, CancelOrAnUnreadableFileKeepsTheOpenProject)
{
    newProject(spiderModel());
    LodProject& project = LodProject::instance();
    // Holding a ref_ptr keeps the old source node alive, so its address can't be reused by a new
    // node and match by chance.
    osg::ref_ptr<osg::Node> source = project.sourceModel();
    LodLevel* level = project.level(0);

    ScriptedDialogs& dialogs = scriptDialogs();
    dialogs.fileAnswers = { QString(), fixture("not_a_model.obj") };
    mainWindow().OnProjectNew(); // cancelled
    EXPECT_TRUE(dialogs.shown.size() == 1 && dialogs.shown.back().kind == "open");
    mainWindow().OnProjectNew(); // unreadable
    ASSERT_EQ(dialogs.shown.size(), 3u);
    EXPECT_EQ(dialogs.shown[2].kind, "information");
    EXPECT_EQ(dialogs.shown[2].caption, "Error");
    // The error text is expected to name the file that could not be read.
    EXPECT_TRUE(dialogs.shown[2].detail.contains("not_a_model.obj"));

    EXPECT_EQ(mainWindow().windowTitle(), spiderModel());
    EXPECT_EQ(project.sourceModel(), source.get());
    EXPECT_EQ(project.level(0), level);
    EXPECT_TRUE(project.isLevelSelected());
    EXPECT_TRUE(MainWindowProbe::ui(mainWindow()).toolBar->isEnabled());
}

// Gives level 1 its own distance, then switches between the source row and level 1's row and
// checks what each view, label and button shows.
TEST(LodSelection, SourceRowShowsTheSourceAndLevelRowsTheirLevel)
{
    newProject(spiderModel());
    MainWindowUi& ui = MainWindowProbe::ui(mainWindow());
    ViewSet& views = MainWindowProbe::views(mainWindow());
    LodProject& project = LodProject::instance();
    ui.addLevelButton->click();
    ASSERT_TRUE(drawFrames(3));
    ASSERT_EQ(project.levelCount(), 2);
    // The new level is current, and the list marks it on row 2.
    ASSERT_EQ(ui.lodList->currentRow(), 2) << "the list marks the new current level";
    // Give level 1 a distance of its own.
    views.distanceManipulator->setDistance(project.level(1)->distance() * 3.0);
    framePass(2);
    const float levelDistance = project.level(1)->distance();
    ASSERT_NEAR(levelDistance, project.level(0)->distance() * 3.0f, 1e-3f * levelDistance);

    // Choosing the source row shows the source in all three views and puts the distance view at
    // its trackball home distance, with the comparison view following it. The level labels read
    // "-".
    ui.lodList->setCurrentRow(0);
    framePass(2);
    EXPECT_TRUE(project.sourceSelected());
    EXPECT_FALSE(project.isLevelSelected());
    for (int view : { ViewSet::Working, ViewSet::Distance, ViewSet::Comparison })
        EXPECT_EQ(shownIn(view), project.sourceModel()) << view;
    EXPECT_NEAR(views.distanceManipulator->getDistance(), homeDistance(ViewSet::Distance), 1e-3);
    EXPECT_NEAR(views.comparisonManipulator->getDistance(), views.distanceManipulator->getDistance(), 1e-6);
    for (QLabel* label : { ui.levelTrianglesLabel, ui.pixelSizeLabel, ui.distanceLabel, ui.textureSizeLabel })
        EXPECT_EQ(label->text(), "-") << label->objectName();
    // Level 1 keeps the distance set before the source was chosen.
    EXPECT_EQ(project.level(1)->distance(), levelDistance) << "levels keep their distance";
    // Nothing is on show to simplify, undo, redo or remove.
    EXPECT_FALSE(ui.simplifyButton->isEnabled());
    EXPECT_FALSE(ui.undoButton->isEnabled());
    EXPECT_FALSE(ui.redoButton->isEnabled());
    EXPECT_FALSE(ui.removeLevelButton->isEnabled());

    // Choosing row 2 again makes level 1 current and puts the distance manipulator back at that
    // level's distance.
    ui.lodList->setCurrentRow(2);
    framePass(2);
    EXPECT_EQ(project.currentIndex(), 1);
    EXPECT_TRUE(project.isLevelSelected());
    EXPECT_NEAR(views.distanceManipulator->getDistance(), levelDistance, 1e-3 * levelDistance);
    EXPECT_EQ(shownIn(ViewSet::Distance), project.level(1)->displayNode());
    EXPECT_EQ(ui.distanceLabel->text(), number(levelDistance));
}

// Adding a level while the source row is current keeps the source selected and leaves the list on
// row 0. A later choice of row 1 must still show level 0, though the current index is already 0.
TEST(LodSelection, LevelAddedFromTheSourceRowIsSelectedByItsRow)
{
    newProject(spiderModel());
    MainWindowUi& ui = MainWindowProbe::ui(mainWindow());
    LodProject& project = LodProject::instance();
    ui.lodList->setCurrentRow(0);
    ui.addLevelButton->click();
    framePass(2);
    ASSERT_EQ(project.levelCount(), 2);
    EXPECT_TRUE(project.sourceSelected());
    EXPECT_EQ(project.currentIndex(), 0);
    EXPECT_EQ(ui.lodList->currentRow(), 0);
    EXPECT_EQ(shownIn(ViewSet::Distance), project.sourceModel());

    // Its row is the current index already, yet choosing it must show it.
    ui.lodList->setCurrentRow(1);
    framePass(1);
    EXPECT_TRUE(project.isLevelSelected());
    EXPECT_EQ(project.currentIndex(), 0);
    EXPECT_EQ(shownIn(ViewSet::Distance), project.level(0)->displayNode());
    EXPECT_NE(ui.levelTrianglesLabel->text(), "-");
}

// With three levels, removing the current last level makes level 0 current, and the distance view
// returns to level 0's 123. That leaves three rows with row 1 current. A second removal leaves one
// level, and remove is disabled again.
TEST(LevelButtons, RemoveIsAvailableWithSeveralLevelsAndLeavesLevelZeroCurrent)
{
    newProject(spiderModel());
    MainWindowUi& ui = MainWindowProbe::ui(mainWindow());
    ViewSet& views = MainWindowProbe::views(mainWindow());
    LodProject& project = LodProject::instance();
    EXPECT_TRUE(ui.addLevelButton->isEnabled());
    EXPECT_FALSE(ui.removeLevelButton->isEnabled());

    ui.addLevelButton->click();
    ui.addLevelButton->click();
    framePass(1);
    ASSERT_EQ(project.levelCount(), 3);
    EXPECT_EQ(project.currentIndex(), 2);
    EXPECT_TRUE(ui.removeLevelButton->isEnabled());
    // Gives level 0 a distance that can be recognised once it becomes current.
    project.level(0)->manipulator->setDistance(123.0);
    osg::Node* last = project.level(2)->displayNode();

    ui.removeLevelButton->click();
    framePass(1);
    ASSERT_EQ(project.levelCount(), 2);
    EXPECT_EQ(project.currentIndex(), 0);
    EXPECT_NEAR(views.distanceManipulator->getDistance(), 123.0, 1e-3);
    EXPECT_EQ(shownIn(ViewSet::Working), project.level(0)->displayNode());
    EXPECT_NE(shownIn(ViewSet::Working), last);
    EXPECT_EQ(ui.lodList->count(), 3);
    // Row 1 is level 0's row, after the source row.
    EXPECT_EQ(ui.lodList->currentRow(), 1);

    ui.removeLevelButton->click();
    framePass(1);
    EXPECT_EQ(project.levelCount(), 1);
    EXPECT_FALSE(ui.removeLevelButton->isEnabled());
}

// With distances 10, 30 and 20 on levels 0, 1 and 2, row k starts at level k-1's distance and ends
// at the next row's start, with labels counting down from LOD - 2. For example, row 2 runs from 30
// to 20, and the last row ends at INF. The distances are not sorted.
TEST(LodRows, EachRowEndsWhereTheNextLevelStarts)
{
    newProject(spiderModel());
    MainWindowUi& ui = MainWindowProbe::ui(mainWindow());
    LodProject& project = LodProject::instance();
    ui.addLevelButton->click();
    ui.addLevelButton->click();
    ui.lodList->setCurrentRow(0); // no level follows the distance view now
    project.level(0)->manipulator->setDistance(10.0);
    project.level(1)->manipulator->setDistance(30.0);
    project.level(2)->manipulator->setDistance(20.0);
    // A single pass rebuilds the row texts from the new distances.
    framePass(1);

    // The test expects all three unsimplified levels to share level 0's polygon count.
    const QString polygons = QString::number(project.level(0)->displayTriangleCount());
    ASSERT_EQ(ui.lodList->count(), 4);
    EXPECT_TRUE(rowText(0).endsWith("\nEnd-dist: 10\n")) << rowText(0);
    const struct {
        int row;
        const char* text;
    } rows[] = {
        { 1, "\nStart-dist: 10\nLOD - 2\nPixel Size: %1\nPolygons: %2\nEnd-dist: 30\n" },
        { 2, "\nStart-dist: 30\nLOD - 1\nPixel Size: %1\nPolygons: %2\nEnd-dist: 20\n" },
        { 3, "\nStart-dist: 20\nLOD - 0\nPixel Size: %1\nPolygons: %2\nEnd-dist: INF\n" },
    };
    // The pixel size on row k is level k-1's, although the label numbers the levels in reverse.
    for (const auto& row : rows)
        EXPECT_EQ(rowText(row.row),
            QString(row.text).arg(number(project.level(row.row - 1)->pixelSize()), polygons));
}

// The label shows the current level's copy of the texture first and the source texture in
// brackets; on the source row it shows "-".
TEST(BottomBar, TextureSizeShowsTheLevelsCopyThenTheSourceInBrackets)
{
    newProject(fixture("textured_box.obj"));
    MainWindowUi& ui = MainWindowProbe::ui(mainWindow());
    LodProject& project = LodProject::instance();
    ASSERT_EQ(ui.textureCombo->count(), 1);
    EXPECT_EQ(ui.textureCombo->itemText(0), "checker.png");
    // Right after loading, the level's copy and the source are both 32x16.
    EXPECT_EQ(ui.textureSizeLabel->text(), "32x16 (32x16)");

    // The level's own copy reduced, as the texture tools do; the source keeps its size.
    MyTextureStore::EntryList* copies = project.currentLevel()->activeTextures().find("checker.png");
    ASSERT_TRUE(copies && !copies->empty() && copies->front().image());
    // Scales only the level's copy to 16x8 in place; after a pass the label shows the new size
    // next to the source's unchanged 32x16.
    copies->front().image()->scaleImage(16, 8, 1);
    framePass(1);
    EXPECT_EQ(ui.textureSizeLabel->text(), "16x8 (32x16)");

    ui.lodList->setCurrentRow(0);
    framePass(1);
    // The source row has no level copy, so the label reads "-".
    EXPECT_EQ(ui.textureSizeLabel->text(), "-");
}

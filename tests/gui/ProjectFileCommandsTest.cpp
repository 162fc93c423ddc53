// Save, load, the exports, the preview and the automatic-conversion question, driven
// through the window's actions with scripted dialogs.
#include "GuiTestSupport.h"

#include "project/LodProject.h"

#include <osg/LOD>
#include <osgDB/ReadFile>

#include <QAction>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// One row of the export tests. The action is a pointer to a QAction member of MainWindowUi,
// resolved on the live window by actionOf. Caption and filter are what the save dialog must show.
struct ExportCase {
    const char* name;
    QAction* MainWindowUi::*action;
    const char* caption;
    const char* filter;
    const char* fileName;    // chosen in the dialog
    const char* writtenFile; // a file the export must leave
};

// Runs each TEST_P below once for every ExportCase in the instantiation.
class ExportCommand : public ::testing::TestWithParam<ExportCase> {};

// Lets GoogleTest print a case by its name rather than as raw bytes.
void PrintTo(const ExportCase& c, std::ostream* out)
{
    *out << c.name;
}

// Reads the member from the window's ui at call time, so each test uses the window's current
// action object.
QAction* actionOf(QAction* MainWindowUi::*member)
{
    return MainWindowProbe::ui(mainWindow()).*member;
}

} // namespace

// Scripts one save path in a temporary folder and triggers the export; finding exactly one
// recorded dialog shows that no message box followed the save.
TEST_P(ExportCommand, AsksForAFileWritesItAndReportsNothingOnSuccess)
{
    const ExportCase& c = GetParam();
    newProject(fixture("textured_box.obj"));
    QTemporaryDir dir;
    ScriptedDialogs& dialogs = scriptDialogs();
    dialogs.fileAnswers.push_back(dir.filePath(c.fileName));
    actionOf(c.action)->trigger();

    ASSERT_EQ(dialogs.shown.size(), 1u) << "no message after a successful export";
    EXPECT_EQ(dialogs.shown[0].kind, "save");
    EXPECT_TRUE(dialogs.shown[0].hasParent);
    EXPECT_EQ(dialogs.shown[0].caption, c.caption);
    EXPECT_EQ(dialogs.shown[0].detail, c.filter);
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(c.writtenFile))) << c.writtenFile;
    // Every case expects the box's checker texture to be written under tree_images beside the
    // chosen file.
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("tree_images/32_16_checker.png")));
}

TEST_P(ExportCommand, ReportsAFailedWriteAndCancelDoesNothing)
{
    const ExportCase& c = GetParam();
    newProject(fixture("textured_box.obj"));
    ScriptedDialogs& dialogs = scriptDialogs();
    // An empty answer cancels the save dialog, and only that dialog is recorded.
    dialogs.fileAnswers.push_back("");
    actionOf(c.action)->trigger();
    EXPECT_EQ(dialogs.shown.size(), 1u);

    QTemporaryDir dir;
    // Folders that don't exist make the write fail; the second save dialog is recorded at index 1,
    // then an Error box with no parent at index 2.
    dialogs.fileAnswers.push_back(dir.filePath(QString("no/such/folder/") + c.fileName));
    actionOf(c.action)->trigger();
    ASSERT_EQ(dialogs.shown.size(), 3u);
    EXPECT_EQ(dialogs.shown[2].kind, "information");
    EXPECT_FALSE(dialogs.shown[2].hasParent);
    EXPECT_EQ(dialogs.shown[2].caption, "Error");
    EXPECT_EQ(dialogs.shown[2].detail, "Error with saving!");
    // After the failed export, the source texture's image still reports the file name checker.png.
    EXPECT_EQ(LodProject::instance().sourceTextures().find("checker.png")->front().image()->getFileName(),
              "checker.png");
}

// Each test name takes its suffix from ExportCase::name. The PagedLodDistance case expects
// tree_1.osgt and the Obj case expects tree_info.txt as the file that must exist.
INSTANTIATE_TEST_SUITE_P(Actions, ExportCommand,
    ::testing::Values(
        ExportCase{"LodDistance", &MainWindowUi::exportLodDistanceAction, "Save as Distance LOD ...", "*.osgt",
                   "tree.osgt", "tree.osgt"},
        ExportCase{"PagedLodDistance", &MainWindowUi::exportPagedLodDistanceAction,
                   "Save as Distance PagedLOD ...", "*.osgt", "tree.osgt", "tree_1.osgt"},
        ExportCase{"LodPixels", &MainWindowUi::exportLodPixelsAction, "Save as PixelSize LOD ...", "*.osgt",
                   "tree.osgt", "tree.osgt"},
        ExportCase{"PagedLodPixels", &MainWindowUi::exportPagedLodPixelsAction, "Save as PixelSize PagedLOD ...",
                   "*.osgt", "tree.osgt", "tree.osgt"},
        ExportCase{"Obj", &MainWindowUi::exportObjAction, "Save as OBJ ...", "*.obj", "tree.obj", "tree_info.txt"},
        ExportCase{"Impostor", &MainWindowUi::exportImpostorAction, "Save as Impostor ...", "*.osgt", "tree.osgt",
                   "tree.osgt"}),
    [](const auto& param) { return std::string(param.param.name); });

// Saves two levels at distances 5 and 40, resets to a single level, then loads the file back. It
// checks both distances, the distance manipulator at level 0's 5, the current level's node in the
// distance view, and the rows.
TEST(ProjectFileCommands, SavedProjectLoadsBackIntoTheWindow)
{
    newProject(fixture("textured_box.obj"));
    MainWindowUi& ui = MainWindowProbe::ui(mainWindow());
    ui.addLevelButton->click();
    LodProject& project = LodProject::instance();
    // newProject makes one level, and addLevelButton adds a second one.
    ASSERT_EQ(project.levelCount(), 2);
    project.level(0)->manipulator->setDistance(5.0);
    project.level(1)->manipulator->setDistance(40.0);

    QTemporaryDir dir;
    const QString path = dir.filePath("box.lodproj");
    ScriptedDialogs& dialogs = scriptDialogs();
    dialogs.fileAnswers.push_back(path);
    ui.saveProjectAction->trigger();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].kind, "save");
    EXPECT_TRUE(dialogs.shown[0].hasParent);
    EXPECT_EQ(dialogs.shown[0].caption, "Save project as ...");
    EXPECT_EQ(dialogs.shown[0].detail, "*.lodproj");
    ASSERT_TRUE(QFileInfo::exists(path));

    // Reloading the model brings the project back to one level, so a later count of 2 can come
    // only from the loaded file.
    newProject(fixture("textured_box.obj"));
    ASSERT_EQ(project.levelCount(), 1);
    // newProject installed dialogs of its own, so a new script is taken for the load.
    ScriptedDialogs& loadDialogs = scriptDialogs();
    loadDialogs.fileAnswers.push_back(path);
    ui.loadProjectAction->trigger();
    ASSERT_EQ(loadDialogs.shown.size(), 1u);
    EXPECT_EQ(loadDialogs.shown[0].kind, "open");
    // The load dialog is expected to open without a parent, while the save dialog above had one.
    EXPECT_FALSE(loadDialogs.shown[0].hasParent);
    EXPECT_EQ(loadDialogs.shown[0].caption, "Load existing project");
    EXPECT_EQ(loadDialogs.shown[0].detail, "*.lodproj");

    ASSERT_EQ(project.levelCount(), 2);
    EXPECT_NEAR(project.level(0)->distance(), 5.0f, 1e-4);
    EXPECT_NEAR(project.level(1)->distance(), 40.0f, 1e-4);
    ViewSet& views = MainWindowProbe::views(mainWindow());
    EXPECT_NEAR(views.distanceManipulator->getDistance(), 5.0, 1e-4);
    EXPECT_EQ(views.modelGroup(ViewSet::Distance)->getChild(0), project.currentLevel()->displayNode());
    // Two drawn frames let the list be rebuilt: one source row plus one row per level gives 3.
    ASSERT_TRUE(drawFrames(2));
    EXPECT_EQ(ui.lodList->count(), 3);
}

// Loading a model file as a project records the open dialog and an Error box, and leaves the same
// source node and one level. Saving into a missing folder then adds a save dialog at index 2 and
// the saving error at index 3.
TEST(ProjectFileCommands, FailedSaveOrLoadLeavesTheOpenProjectAndSaysSo)
{
    newProject(fixture("textured_box.obj"));
    LodProject& project = LodProject::instance();
    osg::Node* source = project.sourceModel();
    ScriptedDialogs& dialogs = scriptDialogs();
    // The test expects this fixture to fail when it is loaded as a project.
    dialogs.fileAnswers.push_back(fixture("not_a_model.obj"));
    MainWindowProbe::ui(mainWindow()).loadProjectAction->trigger();
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(dialogs.shown[1].caption, "Error");
    EXPECT_EQ(project.sourceModel(), source);
    EXPECT_EQ(project.levelCount(), 1);

    QTemporaryDir dir;
    dialogs.fileAnswers.push_back(dir.filePath("no/such/folder/box.lodproj"));
    MainWindowProbe::ui(mainWindow()).saveProjectAction->trigger();
    ASSERT_EQ(dialogs.shown.size(), 4u);
    EXPECT_EQ(dialogs.shown[3].caption, "Error");
    EXPECT_EQ(dialogs.shown[3].detail, "Error with saving!");
    // The window must still draw frames after both failures.
    ASSERT_TRUE(drawFrames(2));
}

// Each trigger of the preview rebuilds its osg::LOD from the current project. The child count is 2
// with one level and 3 after a level is added.
TEST(PreviewCommand, ShowsTheWholeProjectAsItIsAtEachCall)
{
    newProject(fixture("textured_box.obj"));
    MyGUIMainWindow& window = mainWindow();
    MainWindowUi& ui = MainWindowProbe::ui(window);
    ViewSet& views = MainWindowProbe::views(window);
    ui.previewAction->trigger();
    ASSERT_TRUE(views.previewWidget->isVisible());
    auto* lod = dynamic_cast<osg::LOD*>(views.modelGroup(ViewSet::Preview)->getChild(0));
    ASSERT_NE(lod, nullptr);
    EXPECT_EQ(lod->getNumChildren(), 2u);

    ui.addLevelButton->click();
    ui.previewAction->trigger();
    lod = dynamic_cast<osg::LOD*>(views.modelGroup(ViewSet::Preview)->getChild(0));
    ASSERT_NE(lod, nullptr);
    EXPECT_EQ(lod->getNumChildren(), 3u);

    ASSERT_TRUE(drawFrames(5));
    const QImage image = viewImage(views.previewWidget);
    // Checks that less than 99% of pixels lie within 2 of grey (153, 153, 153). GoogleTest
    // evaluates the streamed keepImage only when the check fails, so the picture is saved only
    // then.
    EXPECT_LT(shareOfColour(image, QColor(153, 153, 153), 2), 0.99) << keepImage(image, "preview");
}

// With the frame timer stopped, a No answer leaves one level after four passes. A Yes sets the
// countdown to 4, and after four passes the project has 3 levels.
TEST(AutoConvertCommand, AsksFirstAndStartsOnlyOnYes)
{
    newProject(fixture("textured_box.obj"));
    MyGUIMainWindow& window = mainWindow();
    ScriptedDialogs& dialogs = scriptDialogs();
    // With the timer stopped, only framePass runs the loop, so the number of passes is exact.
    stopFrameTimer();
    dialogs.questionAnswers.push_back(false);
    MainWindowProbe::ui(window).autoConvertAction->trigger();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].kind, "question");
    EXPECT_TRUE(dialogs.shown[0].hasParent);
    EXPECT_EQ(dialogs.shown[0].caption, "Warning");
    EXPECT_EQ(dialogs.shown[0].detail, "This action may take several minutes. Do you wish to continue?");
    framePass(4);
    EXPECT_EQ(LodProject::instance().levelCount(), 1);

    dialogs.questionAnswers.push_back(true);
    MainWindowProbe::ui(window).autoConvertAction->trigger();
    // The conversion does not happen during the trigger; it waits on a countdown of 4 that the
    // following frame passes run down.
    EXPECT_EQ(MainWindowProbe::autoConvertCountdown(window), 4);
    framePass(4);
    EXPECT_EQ(LodProject::instance().levelCount(), 3);
}

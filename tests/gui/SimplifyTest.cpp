// "Simplify" through the frame loop's countdown, with undo and redo.
#include "GuiTestSupport.h"

#include "project/LodProject.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

// Needs the tool bar and the central view widget both enabled; with menuBar true the main menu bar
// must be enabled as well, so passing false lets a check leave out the menu bar, which the first
// test checks on its own.
bool interfaceEnabled(bool menuBar)
{
    MainWindowUi& ui = MainWindowProbe::ui(mainWindow());
    const bool tools = ui.toolBar->isEnabled() && MainWindowProbe::views(mainWindow()).centralWidget->isEnabled();
    return menuBar ? ui.mainMenuBar->isEnabled() && tools : tools;
}

// Runs a requested simplification to its end with the frame timer going.
void finishSimplification()
{
    // Polls until the countdown reads -1, the value it holds when no simplification is pending;
    // the 2000-round cap ends the wait if it never gets there, and the caller's checks then fail.
    for (int i = 0; i < 2000 && MainWindowProbe::simplifyCountdown(mainWindow()) != -1; ++i)
        runFor(10);
    // A last event pass delivers what the final frame posted, such as the information dialog,
    // before the caller looks.
    QCoreApplication::processEvents();
}

} // namespace

TEST(Simplify, RunsTwoPassesLaterReportsItsTimeAndUndoes)
{
    newProject(spiderModel());
    ASSERT_TRUE(drawFrames(3));
    // With the timer stopped, frames are drawn only by the runFramePass calls below, so each step
    // of the countdown can be checked on its own.
    stopFrameTimer();
    MainWindowUi& ui = MainWindowProbe::ui(mainWindow());
    // The scripted dialogs record each message in shown instead of opening a box.
    ScriptedDialogs& dialogs = scriptDialogs();
    LodLevel& level = *LodProject::instance().currentLevel();
    const int original = level.triangleCount;

    // The click itself disables the interface at once, before any frame is drawn.
    ui.simplifyButton->click();
    EXPECT_FALSE(ui.mainMenuBar->isEnabled());
    EXPECT_FALSE(interfaceEnabled(false));

    runFramePass(); // first pass: the disabled interface is on screen
    EXPECT_EQ(level.triangleCount, original);
    EXPECT_FALSE(interfaceEnabled(false));
    EXPECT_TRUE(dialogs.shown.empty());

    runFramePass(); // second pass: the work
    const int simplified = level.triangleCount;
    EXPECT_LT(simplified, original);
    // With an original of 1000 triangles the result must lie between 850 and 999.
    EXPECT_GE(simplified, original * 0.85); // ratio 90 % by default
    QCoreApplication::processEvents();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].kind, "information");
    EXPECT_FALSE(dialogs.shown[0].hasParent);
    EXPECT_EQ(dialogs.shown[0].caption, "Info");
    EXPECT_TRUE(QRegularExpression("^Simplification is completed in \\d+ miliseconds$")
                    .match(dialogs.shown[0].detail)
                    .hasMatch())
        << dialogs.shown[0].detail;

    runFramePass(); // third pass: everything usable again
    EXPECT_TRUE(interfaceEnabled(true));
    EXPECT_EQ(MainWindowProbe::simplifyCountdown(mainWindow()), -1);
    EXPECT_EQ(ui.levelTrianglesLabel->text(), QString::number(simplified));
    // Row 1 of the list shows this level; the trailing newline keeps a count of 123 from matching
    // a row that says 1234.
    EXPECT_TRUE(ui.lodList->item(1)->text().contains("\nPolygons: " + QString::number(simplified) + "\n"));
    EXPECT_TRUE(ui.undoButton->isEnabled());
    EXPECT_FALSE(ui.redoButton->isEnabled());

    ui.undoButton->click();
    framePass(1);
    EXPECT_EQ(level.triangleCount, original);
    EXPECT_EQ(ui.levelTrianglesLabel->text(), QString::number(original));
    EXPECT_FALSE(ui.undoButton->isEnabled());
    EXPECT_TRUE(ui.redoButton->isEnabled());
    // After undo the level's display node must be the first child of the Distance view's model
    // group; after redo the Working group is checked, so two of the groups are covered.
    EXPECT_EQ(MainWindowProbe::views(mainWindow()).modelGroup(ViewSet::Distance)->getChild(0), level.displayNode());

    ui.redoButton->click();
    framePass(1);
    EXPECT_EQ(level.triangleCount, simplified);
    EXPECT_EQ(MainWindowProbe::views(mainWindow()).modelGroup(ViewSet::Working)->getChild(0), level.displayNode());
}

// Uses the product's Qt message boxes instead of the scripted ones, with the frame timer left
// running, to show that the box comes after the pass and that frames keep being drawn while it is
// open.
TEST(Simplify, QtInfoBoxOpensAfterThePassWhileTheViewsGoOn)
{
    newProject(spiderModel());
    mainWindow().setDialogs(std::make_unique<QtDialogs>());
    ASSERT_TRUE(drawFrames(3));
    MainWindowUi& ui = MainWindowProbe::ui(mainWindow());
    QString title, text;
    unsigned int framesWhileOpen = 0;
    // The product's own message box: read it and press its button once it is up.
    QTimer closer;
    closer.setInterval(50);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        // The first tick that sees the box stores the frame number; the next tick, 50 ms later,
        // replaces it with the number of frames drawn in between.
        if (framesWhileOpen == 0) {
            framesWhileOpen = mainWindow().getFrameStamp()->getFrameNumber();
            return;
        }
        framesWhileOpen = mainWindow().getFrameStamp()->getFrameNumber() - framesWhileOpen;
        title = box->windowTitle();
        text = box->text();
        // Stopped before the click, so no later tick handles the closing box again.
        closer.stop();
        box->button(QMessageBox::Ok)->click();
    });
    closer.start();
    ui.simplifyButton->click();
    finishSimplification();
    ASSERT_TRUE(drawFrames(3));

    EXPECT_EQ(title, "Info");
    EXPECT_TRUE(text.startsWith("Simplification is completed in ") && text.endsWith(" miliseconds")) << text;
    EXPECT_GT(framesWhileOpen, 0u) << "the views keep drawing behind the box";
    EXPECT_TRUE(interfaceEnabled(true));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

class SimplifyMethods : public ::testing::TestWithParam<int> {};

// After addLevel, level 1 is on show and level 0 keeps the full mesh, so the reduction must touch
// only the level on show and undo must restore its count.
TEST_P(SimplifyMethods, ReduceTheLevelOnShowAndUndo)
{
    newProject(spiderModel());
    MainWindowUi& ui = MainWindowProbe::ui(mainWindow());
    LodProject& project = LodProject::instance();
    ui.addLevelButton->click();
    ASSERT_TRUE(drawFrames(3));
    LodLevel& level = *project.currentLevel();
    const int original = level.triangleCount;
    scriptDialogs();
    ui.methodCombo->setCurrentIndex(GetParam());
    ui.ratioSpin->setValue(50.0);

    ui.simplifyButton->click();
    finishSimplification();
    EXPECT_LT(level.triangleCount, original);
    EXPECT_EQ(project.level(0)->triangleCount, original) << "only the level on show changes";
    ui.undoButton->click();
    EXPECT_EQ(level.triangleCount, original);
}

// Index 4 is left out: it is the pixel-bound method, driven by the next test with a measured
// pixel.
INSTANTIATE_TEST_SUITE_P(AllButThePixelBound, SimplifyMethods, ::testing::Values(0, 1, 2, 3, 5));

TEST(Simplify, PixelMethodIsBoundByTheMeasuredPixelWhateverTheErrorBox)
{
    newProject(spiderModel());
    MainWindowUi& ui = MainWindowProbe::ui(mainWindow());
    ViewSet& views = MainWindowProbe::views(mainWindow());
    LodProject& project = LodProject::instance();
    ui.addLevelButton->click(); // level 1 on show, level 0 an identical copy
    // Twenty times the level's distance gives a large world size per pixel, so the pixel bound
    // removes triangles; the ASSERT below guards that.
    views.distanceManipulator->setDistance(project.currentLevel()->distance() * 20.0);
    ASSERT_TRUE(drawFrames(3));
    stopFrameTimer();
    framePass(1);
    const float pixel = views.pixelSizeCallback->pixelWorldSize;
    ASSERT_GT(pixel, 0.0f);

    // The same mesh reduced with the pixel bound, and with the bound of the error box.
    LodLevel& reference = *project.level(0);
    const int original = reference.triangleCount;
    // Method 4 at ratio 0.9 is run by hand on level 0, once with the pixel size and once with 0,
    // the value the error box is given below; undo puts the mesh back between the runs.
    reference.simplify(4, 0.9f, pixel, true);
    const int pixelBound = reference.triangleCount;
    ASSERT_LT(pixelBound, original) << "a pixel must cover some edges for this test to tell";
    reference.undo();
    reference.simplify(4, 0.9f, 0.0f, true);
    ASSERT_NE(reference.triangleCount, pixelBound) << "the error box's bound must give another result";

    scriptDialogs();
    ui.methodCombo->setCurrentIndex(4);
    ui.maxErrorCheck->setChecked(true);
    ui.maxErrorSpin->setValue(0.0);
    // With the error box checked at 0, a result equal to pixelBound shows that the pixel, not the
    // box, bounds this method; three passes cover disable, work and restore as in the first test.
    ui.simplifyButton->click();
    framePass(3);
    EXPECT_EQ(project.currentLevel()->triangleCount, pixelBound);
}

TEST(Simplify, UnavailableWhileTheSourceIsOnShow)
{
    newProject(spiderModel());
    MainWindowUi& ui = MainWindowProbe::ui(mainWindow());
    ui.lodList->setCurrentRow(0);
    runFor(100);
    EXPECT_FALSE(ui.simplifyButton->isEnabled());
    const int triangles = LodProject::instance().level(0)->triangleCount;
    // Calling the slot directly, past the disabled button, must neither start a countdown nor
    // disable the interface nor change the source.
    mainWindow().OnSimplify();
    EXPECT_EQ(MainWindowProbe::simplifyCountdown(mainWindow()), -1);
    EXPECT_TRUE(interfaceEnabled(true));
    runFor(100);
    EXPECT_EQ(LodProject::instance().level(0)->triangleCount, triangles);
}

// The frame loop's automatic-conversion machine. (Its command, with the question box,
// arrives with the command; the machine is started here as the command will start it.)
#include "GuiTestSupport.h"

#include "project/LodProject.h"

#include <QMenuBar>
#include <QToolBar>

#include <gtest/gtest.h>

// Four is written into the window's countdown directly. The first frame pass disables the toolbar
// and the central views but not the menu bar. The third pass yields three levels, selects level 0
// and enables the tools again. Later passes leave the countdown at 0 and the levels unchanged.
TEST(AutoConvertCountdown, DisablesToolsRunsTwoPassesLaterAndJumpsToLevelZero)
{
    newProject(spiderModel());
    ASSERT_TRUE(drawFrames(2));
    // With the timer stopped, frames run only through runFramePass, so the passes can be counted
    // exactly.
    stopFrameTimer();
    MyGUIMainWindow& window = mainWindow();
    MainWindowUi& ui = MainWindowProbe::ui(window);
    ViewSet& views = MainWindowProbe::views(window);
    LodProject& project = LodProject::instance();
    int& countdown = MainWindowProbe::autoConvertCountdown(window);

    countdown = 4;
    runFramePass();
    EXPECT_FALSE(ui.toolBar->isEnabled());
    EXPECT_FALSE(views.centralWidget->isEnabled());
    EXPECT_TRUE(ui.mainMenuBar->isEnabled());
    runFramePass();
    EXPECT_EQ(project.levelCount(), 1) << "not before the third pass";

    runFramePass();
    ASSERT_EQ(project.levelCount(), 3);
    EXPECT_EQ(project.currentIndex(), 0);
    // The tolerance is relative: 1e-4 of level 0's distance.
    EXPECT_NEAR(views.distanceManipulator->getDistance(), project.level(0)->distance(),
        1e-4 * project.level(0)->distance());
    EXPECT_EQ(views.modelGroup(ViewSet::Distance)->getChild(0), project.level(0)->displayNode());
    EXPECT_TRUE(ui.toolBar->isEnabled());
    EXPECT_TRUE(views.centralWidget->isEnabled());

    runFramePass();
    runFramePass();
    EXPECT_EQ(countdown, 0) << "rests at 0";
    EXPECT_EQ(project.levelCount(), 3);
}

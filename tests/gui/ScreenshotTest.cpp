// A picture of the window with a real textured model and two levels, for a person to
// look at (written next to the test binary, or to $LODPREP_SCREENSHOT); it also checks
// that the embedded views draw the model and their titles, also after a resize.
#include "GuiTestSupport.h"

#include "project/LodProject.h"

#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QPushButton>

#include <gtest/gtest.h>

TEST(MainWindowScreenshot, ViewsShowTheModelAndKeepTheirTitles)
{
    newProject(spiderModel());
    MainWindowUi& ui = MainWindowProbe::ui(mainWindow());
    ui.addLevelButton->click();
    scriptDialogs();
    ui.ratioSpin->setValue(40.0);
    ui.simplifyButton->click();
    for (int i = 0; i < 2000 && MainWindowProbe::simplifyCountdown(mainWindow()) != -1; ++i)
        runFor(10);
    mainWindow().resize(1600, 800);
    ASSERT_TRUE(drawFrames(10));
    ASSERT_LT(LodProject::instance().level(1)->triangleCount, LodProject::instance().level(0)->triangleCount);

    ViewSet& views = MainWindowProbe::views(mainWindow());
    for (QWidget* widget : { static_cast<QWidget*>(views.workingWidget), static_cast<QWidget*>(views.distanceWidget),
             static_cast<QWidget*>(views.comparisonWidget) }) {
        const QImage image = viewImage(widget);
        ASSERT_FALSE(image.isNull());
        const double grey = shareOfColour(image, QColor(153, 153, 153), 2);
        EXPECT_LT(grey, 0.98) << keepImage(image, "view");
        EXPECT_GT(grey, 0.2) << keepImage(image, "view");
        // The title keeps its pixel size in the top-left corner whatever the view's size.
        EXPECT_GT(shareOfColour(image.copy(0, 0, 160, 24), Qt::white, 60), 0.05) << keepImage(image, "view");
        EXPECT_LT(shareOfColour(image.copy(0, 24, 160, 24), Qt::white, 60), 0.01) << keepImage(image, "view");
    }

    const QImage window = mainWindow().grab().toImage();
    const QString path = qEnvironmentVariableIsSet("LODPREP_SCREENSHOT")
        ? qEnvironmentVariable("LODPREP_SCREENSHOT")
        : keepImage(window, "main-window");
    window.save(path);
}

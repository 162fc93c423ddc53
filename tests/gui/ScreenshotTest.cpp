// A picture of the window with a real textured model, for a person to look at; it
// also checks that the embedded views draw the model and not just their background.
#include "GuiTestSupport.h"

#include "project/LodProject.h"

#include <QListWidget>
#include <QScreen>

#include <gtest/gtest.h>

TEST(MainWindowScreenshot, ShowsTheModelInTheViews)
{
    newProject(spiderModel());
    mainWindow().OnAddLOD();
    runFor(1500);

    ViewSet& views = MainWindowProbe::views(mainWindow());
    for (QWidget* widget : { static_cast<QWidget*>(views.workingWidget), static_cast<QWidget*>(views.distanceWidget),
             static_cast<QWidget*>(views.comparisonWidget) }) {
        const QImage image = viewImage(widget);
        ASSERT_FALSE(image.isNull());
        const double grey = shareOfColour(image, QColor::fromRgbF(0.6f, 0.6f, 0.6f));
        EXPECT_LT(grey, 0.98) << keepImage(image, "view");
        EXPECT_GT(grey, 0.2) << keepImage(image, "view");
    }

    const QImage window = mainWindow().grab().toImage();
    const QString path = qEnvironmentVariableIsSet("LODPREP_SCREENSHOT")
        ? qEnvironmentVariable("LODPREP_SCREENSHOT")
        : keepImage(window, "main-window");
    window.save(path);
}


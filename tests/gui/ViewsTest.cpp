// The views: zooming the distance view, render modes, backgrounds and Escape.
#include "GuiTestSupport.h"

#include "project/LodProject.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QWheelEvent>

#include <osg/PolygonMode>

#include <gtest/gtest.h>

namespace {

// Sends one wheel event per notch at the widget's centre with an angle delta of 120, the usual
// single notch; the sign of notches picks the direction, and sendEvent delivers each at once.
void scroll(QWidget* widget, int notches)
{
    const QPointF centre(widget->width() / 2.0, widget->height() / 2.0);
    for (int i = 0; i < std::abs(notches); ++i) {
        QWheelEvent event(centre, widget->mapToGlobal(centre), QPoint(), QPoint(0, notches > 0 ? 120 : -120),
            Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(widget, &event);
    }
}

// The three views embedded in the main window; the preview widget is left out and is added by hand
// when it is shown.
QList<QWidget*> embeddedViews()
{
    ViewSet& views = MainWindowProbe::views(mainWindow());
    return { views.workingWidget, views.distanceWidget, views.comparisonWidget };
}

} // namespace

TEST(DistanceView, ZoomingSetsTheCurrentLevelsDistanceAndTheComparisonFollows)
{
    newProject(spiderModel());
    MainWindowUi& ui = MainWindowProbe::ui(mainWindow());
    ViewSet& views = MainWindowProbe::views(mainWindow());
    LodProject& project = LodProject::instance();
    // addLevel makes level 1 current, so zooming the distance view moves level 1's distance while
    // level 0 and the working view stay put.
    ui.addLevelButton->click();
    ASSERT_TRUE(drawFrames(3));
    ASSERT_EQ(project.currentIndex(), 1);
    const float before = project.level(1)->distance();
    const float level0 = project.level(0)->distance();
    const float pixelsBefore = project.level(1)->pixelSize();
    const double working = views.workingManipulator->getDistance();

    scroll(views.distanceWidget, 4); // away from the model
    ASSERT_TRUE(drawFrames(3));

    const float after = project.level(1)->distance();
    // Four notches must grow the distance by more than a fifth, and the comparison view follows
    // the distance view exactly.
    EXPECT_GT(after, before * 1.2f);
    EXPECT_FLOAT_EQ(after, static_cast<float>(views.distanceManipulator->getDistance()));
    EXPECT_DOUBLE_EQ(views.comparisonManipulator->getDistance(), views.distanceManipulator->getDistance());
    EXPECT_DOUBLE_EQ(views.workingManipulator->getDistance(), working);
    EXPECT_EQ(project.level(0)->distance(), level0);
    EXPECT_LT(project.level(1)->pixelSize(), pixelsBefore);
    // Six significant digits, so 53.0330085 would read 53.033.
    EXPECT_EQ(ui.distanceLabel->text(), QString::number(after, 'g', 6));
    // List rows are one ahead of level indices here: row 2, level 1, starts at the new distance
    // and row 1, level 0, ends at it, so neighbouring ranges meet.
    EXPECT_TRUE(ui.lodList->item(2)->text().startsWith("\nStart-dist: " + QString::number(after, 'g', 6) + "\n"));
    EXPECT_TRUE(ui.lodList->item(1)->text().endsWith("\nEnd-dist: " + QString::number(after, 'g', 6) + "\n"));
}

TEST(Views, RenderModeAndBackgroundReachAllFourViews)
{
    newProject(spiderModel());
    MainWindowUi& ui = MainWindowProbe::ui(mainWindow());
    ViewSet& views = MainWindowProbe::views(mainWindow());
    ASSERT_TRUE(drawFrames(3));
    const QColor grey(153, 153, 153);
    // Share of grey in the solid drawing, the baseline the wireframe image is compared with.
    const double solidGrey = shareOfColour(viewImage(views.distanceWidget), grey, 2);

    const struct {
        QPushButton* button;
        osg::PolygonMode::Mode mode;
    } modes[] = {
        { ui.wireframeButton, osg::PolygonMode::LINE },
        { ui.pointsButton, osg::PolygonMode::POINT },
        { ui.solidButton, osg::PolygonMode::FILL },
    };
    // Each button must give every model group a PolygonMode set for front and back faces, and the
    // same object in all of them, checked by comparing each group's attribute with the previous
    // group's.
    for (const auto& expected : modes) {
        expected.button->click();
        const osg::StateAttribute* shared = nullptr;
        for (int view = 0; view < ViewSet::Count; ++view) {
            const osg::StateSet* state = views.modelGroup(view)->getStateSet();
            ASSERT_NE(state, nullptr);
            auto* mode = dynamic_cast<const osg::PolygonMode*>(state->getAttribute(osg::StateAttribute::POLYGONMODE));
            ASSERT_NE(mode, nullptr);
            EXPECT_EQ(mode->getMode(osg::PolygonMode::FRONT_AND_BACK), expected.mode);
            if (shared) {
                EXPECT_EQ(mode, shared) << "one object on all model groups";
            }
            shared = mode;
        }
        if (expected.mode == osg::PolygonMode::LINE) {
            ASSERT_TRUE(drawFrames(3));
            const QImage lines = viewImage(views.distanceWidget);
            // Wireframe must raise the grey share by more than half a percentage point over the
            // solid drawing.
            EXPECT_GT(shareOfColour(lines, grey, 2), solidGrey + 0.005) << keepImage(lines, "wireframe");
        }
    }

    // The background list by its signal, as a user's choice arrives.
    views.previewWidget->show();
    ui.backgroundCombo->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, which Qt sends only for a user's choice, so the
    // signal is emitted by hand; the preview was shown above so that it is drawn too.
    emit ui.backgroundCombo->activated(1);
    ASSERT_TRUE(drawFrames(3));
    const osg::Vec4 green(0.2f, 0.6f, 0.2f, 1.0f);
    EXPECT_EQ(MainWindowProbe::backgroundColour(mainWindow()), green);
    for (int view = 0; view < ViewSet::Count; ++view)
        EXPECT_EQ(views.view(view)->getCamera()->getClearColor(), green) << view;
    QList<QWidget*> drawn = embeddedViews();
    drawn << views.previewWidget;
    for (QWidget* widget : drawn) {
        const QImage image = viewImage(widget);
        // 0.2, 0.6, 0.2 in eight bits is 51, 153, 51, and green must fill more than half of each
        // image.
        EXPECT_GT(shareOfColour(image, QColor(51, 153, 51), 2), 0.5) << keepImage(image, "green");
    }
    views.previewWidget->hide();

    ui.backgroundCombo->setCurrentIndex(2);
    emit ui.backgroundCombo->activated(2);
    ASSERT_TRUE(drawFrames(3));
    EXPECT_EQ(MainWindowProbe::backgroundColour(mainWindow()), osg::Vec4(0.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_GT(shareOfColour(viewImage(views.workingWidget), Qt::black, 2), 0.5);
}

TEST(Views, EscapeDoesNotStopTheFrameLoop)
{
    newProject(spiderModel());
    ViewSet& views = MainWindowProbe::views(mainWindow());
    ASSERT_TRUE(drawFrames(3));
    // Press and release go straight to the widget through sendEvent, one after the other.
    auto key = [](QWidget* widget, int code, const QString& text) {
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, text);
        QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, text);
        QCoreApplication::sendEvent(widget, &press);
        QCoreApplication::sendEvent(widget, &release);
    };
    key(views.workingWidget, Qt::Key_S, "s"); // the views' frame statistics
    ASSERT_TRUE(drawFrames(3));
    // osgViewer by default ends its frame loop on Escape; sent to each embedded view, it must not
    // end this one.
    for (QWidget* widget : embeddedViews())
        key(widget, Qt::Key_Escape, QString());
    ASSERT_TRUE(drawFrames(3));
    const unsigned int frame = mainWindow().getFrameStamp()->getFrameNumber();
    // A change after Escape still reaches the screen.
    MainWindowProbe::ui(mainWindow()).backgroundCombo->setCurrentIndex(2);
    // The slot is called directly, since setCurrentIndex emits no activated signal.
    mainWindow().OnChangeBackground();
    ASSERT_TRUE(drawFrames(3));
    EXPECT_FALSE(mainWindow().done());
    // Three frames after Escape must raise the stamp by at least three, and the black background
    // must reach the distance view.
    EXPECT_GT(mainWindow().getFrameStamp()->getFrameNumber(), frame + 2);
    EXPECT_GT(shareOfColour(viewImage(views.distanceWidget), Qt::black, 2), 0.5);
}

// The window as it opens: every control with its caption, range and default, the slot
// table, the icons, and the tools held back until a project exists.
#include "GuiTestSupport.h"

#include "project/LodProject.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMetaMethod>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

// Collects the action captions in menu order, so a comparison also checks that order.
QStringList texts(const QList<QAction*>& actions)
{
    QStringList result;
    for (const QAction* action : actions)
        result << action->text();
    return result;
}

// Returns the combo box item texts in index order.
QStringList items(const QComboBox* combo)
{
    QStringList result;
    for (int i = 0; i < combo->count(); ++i)
        result << combo->itemText(i);
    return result;
}

// Expected limits, step and start value of a spin box, looked up by its object name.
struct SpinRange {
    const char* name;
    double minimum, maximum, step, value;
};

// Share of white title pixels in the top-left corner of a view.
double titleInk(QWidget* view)
{
    // Crops the 160 by 24 pixel top-left corner of the rendered view, where the title is drawn.
    const QImage image = viewImage(view);
    return shareOfColour(image.copy(0, 0, 160, 24), Qt::white, 60);
}

} // namespace

// Runs on the window as constructed, before any project is loaded.
TEST(MainWindowConstruction, MenusTabsAndControlsAsSpecified)
{
    MainWindowUi& ui = MainWindowProbe::ui(mainWindow());

    EXPECT_EQ(texts(ui.mainMenuBar->actions()), QStringList({ "Project", "Tools" }));
    EXPECT_EQ(texts(ui.projectMenu->actions()),
        QStringList({ "New project", "Load project", "Save project", "Export with Distance", "Export with PixelSize",
            "Export as Impostor", "Export as OBJs", "Exit" }));
    EXPECT_EQ(texts(ui.distanceExportMenu->actions()), QStringList({ "Export as LOD", "Export as PagedLOD" }));
    EXPECT_EQ(texts(ui.pixelSizeExportMenu->actions()), QStringList({ "Export as LOD", "Export as PagedLOD" }));
    EXPECT_EQ(texts(ui.toolsMenu->actions()), QStringList({ "Auto Convert", "Preview", "Repair selected mesh" }));

    QStringList tabs;
    for (int i = 0; i < ui.toolTabs->count(); ++i)
        tabs << ui.toolTabs->tabText(i);
    EXPECT_EQ(tabs, QStringList({ "Mesh tools", "Texture tools", "Billboard tools", "Compare tools", "View tools" }));
    EXPECT_EQ(ui.toolTabs->height(), 64);
    EXPECT_EQ(ui.toolBar->objectName(), "Toolbar");
    EXPECT_EQ(ui.leftBar->objectName(), "LeftBar");
    EXPECT_EQ(ui.bottomBar->objectName(), "Toolbar bottom");
    EXPECT_EQ(ui.leftBar->orientation(), Qt::Vertical);
    EXPECT_FALSE(ui.toolBar->isMovable() || ui.leftBar->isMovable() || ui.bottomBar->isMovable());

    EXPECT_EQ(items(ui.methodCombo),
        QStringList({ "OSG_ORIGINAL_SIMPLIFIER", "QUADRIC_ERROR_METRIC", "SHORTEST_EDGE", "SHORTEST_EDGE_NORMAL",
            "EDGES_SHORTER_PIXEL", "STAN MELAX" }));
    EXPECT_EQ(ui.methodCombo->currentIndex(), 0);
    EXPECT_FALSE(ui.maxErrorCheck->isChecked());
    EXPECT_TRUE(ui.protectEdgesCheck->isChecked());
    EXPECT_EQ(ui.ratioSpin->decimals(), 2);
    EXPECT_EQ(items(ui.qualityCombo),
        QStringList({ "Original", "Original / 2", "Original / 4", "Original / 8", "Original / 16" }));
    EXPECT_EQ(ui.textureCombo->count(), 0);
    EXPECT_EQ(ui.textureCombo->width(), 200);
    EXPECT_EQ(items(ui.backgroundCombo), QStringList({ "GREY", "GREEN", "BLACK" }));
    EXPECT_EQ(ui.lodList->width(), 120);
    EXPECT_EQ(ui.lodList->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(ui.compareCapacityButton->text(), "Capacity Compare ");
    EXPECT_TRUE(ui.addLevelButton->text().isEmpty());

    // Each row is minimum, maximum, step and initial value.
    const SpinRange spins[] = {
        { "ratioSpin", 1.0, 99.0, 0.5, 90.0 },
        { "maxErrorSpin", 0.0, 1000.0, 0.1, 1.0 },
        { "widthFactorSpin", 0.1, 2.0, 0.1, 1.0 },
        { "heightFactorSpin", 0.1, 2.0, 0.1, 1.0 },
    };
    for (const SpinRange& expected : spins) {
        auto* spin = mainWindow().findChild<QDoubleSpinBox*>(expected.name);
        ASSERT_NE(spin, nullptr) << expected.name;
        EXPECT_DOUBLE_EQ(spin->minimum(), expected.minimum) << expected.name;
        EXPECT_DOUBLE_EQ(spin->maximum(), expected.maximum) << expected.name;
        EXPECT_DOUBLE_EQ(spin->singleStep(), expected.step) << expected.name;
        EXPECT_DOUBLE_EQ(spin->value(), expected.value) << expected.name;
        // Values beyond the range are clamped: ratioSpin set to 149 reads 99, and set to -49 it
        // reads 1.
        spin->setValue(expected.maximum + 50.0);
        EXPECT_DOUBLE_EQ(spin->value(), expected.maximum) << expected.name;
        spin->setValue(expected.minimum - 50.0);
        EXPECT_DOUBLE_EQ(spin->value(), expected.minimum) << expected.name;
    }

    // Each icon is loaded from the Qt resource prefix ":/Korvane/". A null pixmap means the
    // resource is absent.
    for (const char* icon :
        { "addButton", "removeButton", "Simplify", "Undo", "Redo", "CompareI", "CompareE", "CompareC", "Solid", "Wire",
            "Points" })
        EXPECT_FALSE(QPixmap(QStringLiteral(":/Korvane/") + icon).isNull()) << icon;
    EXPECT_FALSE(ui.resizeButton->icon().isNull());
    // The billboard create button is expected to have no icon.
    EXPECT_TRUE(ui.billboardCreateButton->icon().isNull());
}

TEST(MainWindowConstruction, SlotsAreDeclaredInCommandOrder)
{
    const QStringList expected = { "OnSelectLOD", "OnAddLOD", "OnRemoveLOD", "OnCheckError", "OnSimplify", "OnRedo",
        "OnUndo", "OnRenderSolid", "OnRenderWireframe", "OnRenderPoints", "OnProjectNew", "OnProjectSave",
        "OnProjectLoad", "OnProjectELOD_Distance", "OnProjectEPLOD_Distance", "OnProjectELOD_Pixels",
        "OnProjectEPLOD_Pixels", "OnProjectEOBJ", "OnProjectEImpostor", "OnToolsPreview", "OnToolsAutoConvert",
        "OnCompareI", "OnCompareE", "OnCompareC", "OnBillboardCreate", "OnBillboardDelete", "OnBillboardLoadImage",
        "OnBillboardRotate", "OnBillboardFlip", "OnBillboardScale", "OnBillboardResetScale",
        "OnBillboardSetModePoint", "OnBillboardSetModeX", "OnBillboardSetModeY", "OnBillboardSetModeZ",
        "OnChangeBackground", "OnTextureResize", "OnRepair" };
    // Starting at methodOffset skips inherited slots, so only the class's own slots are listed, in
    // declaration order.
    const QMetaObject& meta = MyGUIMainWindow::staticMetaObject;
    QStringList declared;
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i)
        if (meta.method(i).methodType() == QMetaMethod::Slot)
            declared << QString::fromLatin1(meta.method(i).name());
    EXPECT_EQ(declared, expected);
}

// Checks the window before any project exists, after three frames have been drawn.
TEST(MainWindowConstruction, ToolsWaitForAProjectWhileViewsShowTheirTitles)
{
    MyGUIMainWindow& window = mainWindow();
    MainWindowUi& ui = MainWindowProbe::ui(window);
    ViewSet& views = MainWindowProbe::views(window);
    ASSERT_TRUE(drawFrames(3));

    EXPECT_FALSE(ui.toolBar->isEnabled());
    EXPECT_FALSE(views.centralWidget->isEnabled());
    EXPECT_TRUE(ui.mainMenuBar->isEnabled());
    EXPECT_TRUE(ui.leftBar->isEnabled());
    EXPECT_TRUE(ui.lodList->isEnabled());
    EXPECT_FALSE(ui.addLevelButton->isEnabled());
    EXPECT_FALSE(ui.removeLevelButton->isEnabled());
    for (QLabel* label : { ui.sourceTrianglesLabel, ui.levelTrianglesLabel, ui.pixelSizeLabel, ui.distanceLabel,
             ui.textureSizeLabel })
        EXPECT_EQ(label->text(), "-") << label->objectName();
    EXPECT_EQ(ui.lodList->count(), 0);

    // Commands that need a project do nothing without one.
    window.OnAddLOD();
    window.OnRemoveLOD();
    window.OnUndo();
    window.OnRedo();
    window.OnSimplify();
    framePass(3);
    EXPECT_EQ(LodProject::instance().levelCount(), 0);
    // OnSimplify without a project leaves the simplify countdown at -1, even after three frame
    // passes.
    EXPECT_EQ(MainWindowProbe::simplifyCountdown(window), -1);
    EXPECT_FALSE(ui.toolBar->isEnabled());

    // Disabled views still draw: a grey background with the title in the corner.
    EXPECT_EQ(views.workingTitle->getText().createUTF8EncodedString(), "Working view");
    EXPECT_EQ(views.distanceTitle->getText().createUTF8EncodedString(), "Set distance view");
    EXPECT_EQ(views.comparisonTitle->getText().createUTF8EncodedString(), "Comparing view - original model");
    EXPECT_EQ(views.previewTitle->getText().createUTF8EncodedString(), "Preview");
    EXPECT_EQ(views.previewWidget->windowTitle(), "Preview");
    EXPECT_FALSE(views.previewWidget->isVisible());
    for (QWidget* view : { static_cast<QWidget*>(views.workingWidget), static_cast<QWidget*>(views.distanceWidget),
             static_cast<QWidget*>(views.comparisonWidget) }) {
        const QImage image = viewImage(view);
        // More than 95 percent of the view must be the grey 153,153,153, which shows an empty
        // scene is still being drawn.
        EXPECT_GT(shareOfColour(image, QColor(153, 153, 153), 2), 0.95) << keepImage(image, "empty-view");
        // At least 5 percent of the title corner must be near white, which shows the title text
        // was drawn.
        EXPECT_GT(titleInk(view), 0.05) << keepImage(image, "title");
    }
}

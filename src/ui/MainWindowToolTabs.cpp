// Main window controls: the tabbed tool bar at the top.
#include "ui/MainWindowUi.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>

namespace {

// Fills one tab page from left to right; a spacing is a fixed gap after the item.
class PageBuilder {
public:
    // The page is handed to the tab widget at once, so the tab is added even before the page has
    // any items.
    PageBuilder(QTabWidget* tabs, const QString& title)
        : _page(new QWidget)
        , _layout(new QHBoxLayout(_page))
    {
        _layout->setSpacing(0);
        tabs->addTab(_page, title);
    }
    // The stretch must come after every item so that items pack to the left; this is why each page
    // lives in its own scope block.
    ~PageBuilder() { _layout->addStretch(); }

    template <typename Widget>
    Widget* add(Widget* widget, const char* name = nullptr, int spacing = 0, Qt::Alignment alignment = {})
    {
        // Without a name, the widget keeps an empty object name.
        if (name)
            widget->setObjectName(QString::fromLatin1(name));
        _layout->addWidget(widget, 0, alignment);
        // A zero or negative spacing adds no gap, and _layout's own spacing is 0.
        if (spacing > 0)
            _layout->addSpacing(spacing);
        return widget;
    }
    // Labels are added unnamed.
    void label(const QString& text) { add(new QLabel(text)); }

private:
    QWidget* _page;
    QHBoxLayout* _layout;
};

QDoubleSpinBox* spinBox(double minimum, double maximum, double step, double value)
{
    auto* spin = new QDoubleSpinBox;
    // The range is set before the value, so the value is clamped against the intended range and
    // not against the spin box's default.
    spin->setMinimum(minimum);
    spin->setMaximum(maximum);
    spin->setSingleStep(step);
    spin->setValue(value);
    return spin;
}

QPushButton* iconButton(const char* icon, const QString& text)
{
    // For example, "Simplify" loads ":/Korvane/Simplify".
    return new QPushButton(QIcon(QStringLiteral(":/Korvane/") + QLatin1String(icon)), text);
}

QCheckBox* checkBox(bool checked)
{
    // The box's text is a single space.
    auto* box = new QCheckBox(" ");
    box->setChecked(checked);
    return box;
}

} // namespace

void MainWindowUi::createToolTabs(QMainWindow* window, const QStringList& methodNames)
{
    toolBar = new QToolBar(window);
    toolBar->setObjectName("Toolbar");
    toolBar->setMovable(false);
    toolBar->setOrientation(Qt::Horizontal);
    toolTabs = new QTabWidget;
    toolTabs->setObjectName("toolTabs");
    // The height is fixed so that switching pages never changes the bar's height.
    toolTabs->setFixedHeight(64);
    // The widest page must not make the window wider than a laptop screen: below its
    // natural width a page is cut off at the right (a tool bar would otherwise move the
    // whole tab widget into its overflow menu).
    toolTabs->setMinimumWidth(400);
    toolBar->addWidget(toolTabs);
    window->addToolBar(Qt::TopToolBarArea, toolBar);

    {
        PageBuilder page(toolTabs, "Mesh tools");
        page.label("  Select Simplifier  ");
        methodCombo = page.add(new QComboBox, "methodCombo", 0, Qt::AlignLeft);
        // The combo's index is the method index because the names keep their list order.
        methodCombo->addItems(methodNames);
        methodCombo->setCurrentIndex(0);
        page.label("   Ratio(%)  ");
        // Percent from 1 to 99 in half steps, starting at 90.
        ratioSpin = page.add(spinBox(1.0, 99.0, 0.5, 90.0), "ratioSpin");
        page.label("   Max edge error  ");
        maxErrorCheck = page.add(checkBox(false), "maxErrorCheck");
        // The spin box starts at 1.0 and is not tied to maxErrorCheck here.
        maxErrorSpin = page.add(spinBox(0.0, 1000.0, 0.1, 1.0), "maxErrorSpin");
        page.label("   Don't simplify probleming edges  ");
        protectEdgesCheck = page.add(checkBox(true), "protectEdgesCheck");
        // A 20-pixel gap separates the settings from the action buttons.
        simplifyButton = page.add(iconButton("Simplify", "Simplify"), "simplifyButton", 20);
        undoButton = page.add(iconButton("Undo", "Undo"), "undoButton");
        redoButton = page.add(iconButton("Redo", "Redo"), "redoButton");
    }
    {
        PageBuilder page(toolTabs, "Texture tools");
        page.label("  Select Texture  ");
        textureCombo = page.add(new QComboBox, "textureCombo");
        textureCombo->setFixedWidth(200);
        page.label("  Select Quality  ");
        qualityCombo = page.add(new QComboBox, "qualityCombo", 10);
        qualityCombo->addItem("Original");
        // Index k above 0 shows a divisor of 2 to the power k, for example index 3 shows "Original
        // / 8".
        for (int divisor : { 2, 4, 8, 16 })
            qualityCombo->addItem("Original / " + QString::number(divisor));
        qualityCombo->setCurrentIndex(0);
        // It reuses the Simplify icon.
        resizeButton = page.add(iconButton("Simplify", "Resize"), "resizeButton");
    }
    {
        PageBuilder page(toolTabs, "Billboard tools");
        billboardCreateButton = page.add(new QPushButton("Set as Billboard"), "billboardCreateButton", 5);
        billboardDeleteButton = page.add(new QPushButton("Unset Billboard"), "billboardDeleteButton", 20);
        billboardLoadImageButton = page.add(new QPushButton("Load Image"), "billboardLoadImageButton", 5);
        billboardRotateButton = page.add(new QPushButton("Rotate"), "billboardRotateButton", 5);
        billboardFlipButton = page.add(new QPushButton("Flip"), "billboardFlipButton", 10);
        page.label(" Width factor: ");
        widthFactorSpin = page.add(spinBox(0.1, 2.0, 0.1, 1.0), "widthFactorSpin", 5);
        page.label(" Height factor: ");
        heightFactorSpin = page.add(spinBox(0.1, 2.0, 0.1, 1.0), "heightFactorSpin", 5);
        billboardScaleButton = page.add(new QPushButton("Scale Billboard"), "billboardScaleButton", 5);
        billboardResetScaleButton = page.add(new QPushButton("Reset scale"), "billboardResetScaleButton", 10);
        page.label(" Set Mode: ");
        billboardPointButton = page.add(new QPushButton("Point"), "billboardPointButton");
        billboardAxisXButton = page.add(new QPushButton("Axis X"), "billboardAxisXButton");
        billboardAxisYButton = page.add(new QPushButton("Axis Y"), "billboardAxisYButton");
        billboardAxisZButton = page.add(new QPushButton("Axis Z"), "billboardAxisZButton");
    }
    {
        PageBuilder page(toolTabs, "Compare tools");
        compareImagesButton = page.add(iconButton("CompareI", "Images Compare"), "compareImagesButton", 10);
        compareEdgesButton = page.add(iconButton("CompareE", "Edges Compare"), "compareEdgesButton", 10);
        compareCapacityButton = page.add(iconButton("CompareC", "Capacity Compare "), "compareCapacityButton");
    }
    {
        PageBuilder page(toolTabs, "View tools");
        solidButton = page.add(iconButton("Solid", "Solid Render"), "solidButton", 10);
        wireframeButton = page.add(iconButton("Wire", "Wireframe Render"), "wireframeButton", 10);
        pointsButton = page.add(iconButton("Points", "Points Render"), "pointsButton", 10);
        page.label("   Select Background  ");
        backgroundCombo = page.add(new QComboBox, "backgroundCombo");
        // Index 0 to 2 follow this order, and the combo starts at GREY.
        backgroundCombo->addItems({ "GREY", "GREEN", "BLACK" });
        backgroundCombo->setCurrentIndex(0);
    }
}

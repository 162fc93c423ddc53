// MyGUIMainWindow: construction, refresh and the frame loop.
#include "app/MyGUIMainWindow.h"

#include "project/CopyViewpoint.h"
#include "project/LodProject.h"
#include "simplifier/Simplifier.h"
#include "ui/BusyCursor.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QToolBar>

#include <cfloat>

namespace {

// Values are shown with six significant digits: 0.5 gives "0.5" and 1234567 gives "1.23457e+06".
QString number(double value)
{
    return QString::number(value, 'g', 6);
}

// The first image filed under a name in a texture store, if any.
osg::Image* imageNamed(MyTextureStore& store, const std::string& name)
{
    // find gives null for a name that was never stored. Entries that have no image are passed
    // over.
    MyTextureStore::EntryList* entries = store.find(name);
    if (!entries)
        return nullptr;
    for (const TextureEntry& entry : *entries)
        if (osg::Image* image = entry.image())
            return image;
    return nullptr;
}

} // namespace

MyGUIMainWindow::MyGUIMainWindow()
{
    // In the single-threaded model, frame() draws on the GUI thread inside paintEvent.
    setThreadingModel(osgViewer::ViewerBase::SingleThreaded);
    // Escape in a view must not end the frame loop for good.
    setKeyEventSetsDone(0);

    // The widgets must exist before connectControls connects them. The views must exist before
    // refresh puts nodes into them.
    ui.build(this, simplifierMethodNames());
    connectControls();

    views.build(*this, this, greyColour);
    backgroundColour = greyColour;
    setCentralWidget(views.centralWidget);

    refresh();

    // Every 10 ms the timer asks for a repaint, and each paintEvent draws one viewer frame, so
    // this timer drives the frame loop.
    connect(&frameTimer, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    frameTimer.start(10);

    setGeometry(100, 100, 1000, 650);
    showMaximized();
}

MyGUIMainWindow::~MyGUIMainWindow()
{
    // The timer is stopped first, so no further repaint is asked for while the window is torn
    // down.
    frameTimer.stop();
}

void MyGUIMainWindow::closeEvent(QCloseEvent* event)
{
    // The preview is a separate top-level window, so it is closed here together with the main
    // window.
    views.previewWidget->close();
    QMainWindow::closeEvent(event);
}

void MyGUIMainWindow::setDialogs(std::unique_ptr<Dialogs> replacement)
{
    // Every file dialog and message box in the commands goes through dialogs, so a replacement
    // changes all of them.
    dialogs = std::move(replacement);
}

void MyGUIMainWindow::setBackground(const osg::Vec4& colour)
{
    backgroundColour = colour;
    views.setBackground(colour);
}

void MyGUIMainWindow::setRenderMode(osg::PolygonMode::Mode mode)
{
    views.setRenderMode(mode);
}

void MyGUIMainWindow::setToolsEnabled(bool enabled)
{
    ui.toolBar->setEnabled(enabled);
    views.centralWidget->setEnabled(enabled);
}

void MyGUIMainWindow::refresh()
{
    LodProject& project = LodProject::instance();
    // A project counts as open only when its source model is also loaded. Otherwise every tool is
    // disabled and the views are left as they were.
    const bool open = project.projectOpen() && project.sourceLoaded();
    LodLevel* selected = project.isLevelSelected() ? project.currentLevel() : nullptr;

    // The left bar stays usable without a project, but its buttons are only
    // available where they can do something.
    ui.addLevelButton->setEnabled(open);
    // Removing needs a level that is shown and more than one level, so the last level cannot be
    // removed.
    ui.removeLevelButton->setEnabled(open && selected && project.hasSeveralLevels());
    if (!open) {
        setToolsEnabled(false);
        return;
    }
    setToolsEnabled(true);

    ui.maxErrorSpin->setEnabled(ui.maxErrorCheck->isChecked());
    ui.simplifyButton->setEnabled(selected != nullptr);
    ui.undoButton->setEnabled(selected && selected->canUndo());
    ui.redoButton->setEnabled(selected && selected->canRedo());

    ui.textureCombo->clear();
    for (const std::string& name : project.sourceTextures().textureNames())
        ui.textureCombo->addItem(QString::fromStdString(name));
    ui.resizeButton->setEnabled(ui.textureCombo->count() > 0);

    osg::Node* source = project.sourceModel();
    if (selected) {
        // A shown level appears in the working and distance views, and the comparison view keeps
        // the source. On the source row all three views show the source. The true argument frames
        // the whole node, as the preview does when it opens.
        views.show(ViewSet::Working, selected->displayNode());
        views.show(ViewSet::Distance, selected->displayNode());
        views.show(ViewSet::Comparison, source);
    } else if (project.sourceSelected()) {
        views.show(ViewSet::Working, source);
        views.show(ViewSet::Distance, source, true);
        views.show(ViewSet::Comparison, source, true);
    }
}

void MyGUIMainWindow::paintEvent(QPaintEvent*)
{
    LodProject& project = LodProject::instance();

    // A frame without any drawable view would end the viewer for good.
    if (views.anyDrawable())
        frame();

    // The comparison view follows the distance view's camera. The shown level stores that camera
    // and the pixel size measured for it, which the labels and the list read below.
    copyViewpoint(*views.comparisonManipulator, *views.distanceManipulator);
    if (project.isLevelSelected()) {
        LodLevel* level = project.currentLevel();
        copyViewpoint(*level->manipulator, *views.distanceManipulator);
        level->setPixelSize(views.pixelSizeCallback->pixelSize);
    }

    updateLodRows();
    updateLabels();
    // The three countdown steps run after the frame, so a disabled state they set is drawn by the
    // next paint before any long work begins.
    advanceSimplification();
    advanceAutoConvert();
    advanceComparison();
}

void MyGUIMainWindow::updateLodRows()
{
    LodProject& project = LodProject::instance();
    const int n = project.levelCount();
    // The list has one row for the source plus one per level, for example four rows for three
    // levels. It is rebuilt only when that count is off and at least one level exists.
    if (ui.lodList->count() != n + 1 && n >= 1) {
        // Rebuilding the rows loses the list's choice: mark the selection again
        // without treating it as a new choice of the user.
        const QSignalBlocker blocker(ui.lodList);
        ui.lodList->clear();
        for (int row = 0; row < n + 1; ++row)
            ui.lodList->addItem(QString());
        if (project.sourceSelected())
            ui.lodList->setCurrentRow(0);
        else if (project.isLevelSelected())
            ui.lodList->setCurrentRow(project.currentIndex() + 1);
    }
    if (n <= 0)
        return;

    // The source row ends where level 0 starts, and each level ends where the next one starts. The
    // last level ends at INF.
    ui.lodList->item(0)->setText("Start-dist: 0\nORIGINAL\nPolygons: " + QString::number(project.triangleCount())
        + "\nEnd-dist: " + number(project.level(0)->distance()) + "\n");
    for (int i = 0; i < n; ++i) {
        const LodLevel* level = project.level(i);
        const QString end = i == n - 1 ? QStringLiteral("INF") : number(project.level(i + 1)->distance());
        // Levels are numbered backwards: with three levels, level 0 shows "LOD - 2" and level 2
        // shows "LOD - 0".
        ui.lodList->item(i + 1)->setText("\nStart-dist: " + number(level->distance()) + "\nLOD - "
            + QString::number(n - 1 - i) + "\nPixel Size: " + number(level->pixelSize())
            + "\nPolygons: " + QString::number(level->displayTriangleCount()) + "\nEnd-dist: " + end + "\n");
    }
}

// The result is the level's size followed by the source's size in brackets, for example "256x256
// (1024x1024)". A part is left out when that store has no image under the selected name.
QString MyGUIMainWindow::textureSizeText(LodLevel& level) const
{
    const std::string name = ui.textureCombo->currentText().toStdString();
    QString text;
    if (osg::Image* image = imageNamed(LodProject::instance().sourceTextures(), name))
        text = "(" + QString::number(image->s()) + "x" + QString::number(image->t()) + ")";
    if (osg::Image* image = imageNamed(level.activeTextures(), name))
        text = QString::number(image->s()) + "x" + QString::number(image->t()) + " " + text;
    return text;
}

void MyGUIMainWindow::updateLabels()
{
    LodProject& project = LodProject::instance();
    if (project.isLevelSelected()) {
        LodLevel* level = project.currentLevel();
        ui.pixelSizeLabel->setText(number(level->pixelSize()));
        ui.distanceLabel->setText(number(level->distance()));
        ui.levelTrianglesLabel->setText(QString::number(level->displayTriangleCount()));
        ui.textureSizeLabel->setText(textureSizeText(*level));
    } else {
        for (QLabel* label : { ui.pixelSizeLabel, ui.distanceLabel, ui.levelTrianglesLabel, ui.textureSizeLabel })
            label->setText("-");
    }
    // A negative triangle count means the count is not known, and it is shown as "-".
    ui.sourceTrianglesLabel->setText(
        project.triangleCount() < 0 ? QStringLiteral("-") : QString::number(project.triangleCount()));
}

void MyGUIMainWindow::advanceSimplification()
{
    // 1 is the step that runs the simplification and 0 re-enables the controls. After that the
    // countdown is parked at -1, so neither step runs again.
    if (simplifyCountdown > 0)
        --simplifyCountdown;
    if (simplifyCountdown == 1) {
        runSimplification();
        refresh();
    } else if (simplifyCountdown == 0) {
        ui.mainMenuBar->setEnabled(true);
        setToolsEnabled(true);
        simplifyCountdown = -1;
    }
}

void MyGUIMainWindow::runSimplification()
{
    LodLevel* level = LodProject::instance().currentLevel();
    if (!level)
        return; // the level went away since the command; there is nothing to simplify

    // Both spin boxes hold percentages: 50 becomes 0.5.
    const float ratio = static_cast<float>(ui.ratioSpin->value() / 100.0);
    const float bound = static_cast<float>(ui.maxErrorSpin->value() / 100.0);
    const int method = ui.methodCombo->currentIndex();
    // With the check box off, FLT_MAX puts no bound on the error.
    float maxError = ui.maxErrorCheck->isChecked() ? bound : FLT_MAX;
    // This method bounds the collapsed edges by what one pixel covers in the distance view.
    if (method == simplifierMethodNames().indexOf("EDGES_SHORTER_PIXEL"))
        maxError = views.pixelSizeCallback->pixelWorldSize;

    // The stopwatch measures wall-clock time across the busy call, and the result goes into the
    // report below.
    QElapsedTimer stopwatch;
    stopwatch.start();
    const bool protect = ui.protectEdgesCheck->isChecked();
    whileBusy([&] { return level->simplify(method, ratio, maxError, protect); });
    const qint64 elapsed = stopwatch.elapsed();

    // A modal box opened inside a paint event would run its event loop inside Qt's
    // painting of this window; it opens right after this pass instead.
    const QString text = "Simplification is completed in " + QString::number(elapsed) + " miliseconds";
    QMetaObject::invokeMethod(
        this, [this, text] { dialogs->information(nullptr, "Info", text); }, Qt::QueuedConnection);
}

void MyGUIMainWindow::advanceAutoConvert()
{
    // The tools are disabled at 4, before the decrement. The conversion runs when the countdown
    // has reached 2, two paints later, so the disabled tools are drawn before the blocking work.
    if (autoConvertCountdown == 4) {
        setToolsEnabled(false);
    } else if (autoConvertCountdown == 2) {
        LodProject& project = LodProject::instance();
        whileBusy([&] { project.autoConvert(); });
        if (LodLevel* level = project.currentLevel())
            copyViewpoint(*views.distanceManipulator, *level->manipulator);
        refresh();
    }
    if (autoConvertCountdown > 0)
        --autoConvertCountdown;
}

void MyGUIMainWindow::advanceComparison()
{
    // The image and edge comparisons take their two frames here; they arrive with the
    // frame capture of the distance view, until then compareCountdown stays 0.
}

// MyGUIMainWindow: the command slots and their connections.
#include "app/MyGUIMainWindow.h"

#include "project/CopyViewpoint.h"
#include "project/LodProject.h"
#include "ui/BusyCursor.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>

// Both helpers take a slot with no arguments, so Qt drops the bool that clicked and triggered
// carry. The check box, the combo box and the list use other signal types and are connected
// directly.
void MyGUIMainWindow::connectControls()
{
    auto onClick = [this](QPushButton* button, void (MyGUIMainWindow::*slot)()) {
        connect(button, &QPushButton::clicked, this, slot);
    };
    auto onTrigger = [this](QAction* action, void (MyGUIMainWindow::*slot)()) {
        connect(action, &QAction::triggered, this, slot);
    };

    onTrigger(ui.newProjectAction, &MyGUIMainWindow::OnProjectNew);
    onTrigger(ui.loadProjectAction, &MyGUIMainWindow::OnProjectLoad);
    onTrigger(ui.saveProjectAction, &MyGUIMainWindow::OnProjectSave);
    onTrigger(ui.exportLodDistanceAction, &MyGUIMainWindow::OnProjectELOD_Distance);
    onTrigger(ui.exportPagedLodDistanceAction, &MyGUIMainWindow::OnProjectEPLOD_Distance);
    onTrigger(ui.exportLodPixelsAction, &MyGUIMainWindow::OnProjectELOD_Pixels);
    onTrigger(ui.exportPagedLodPixelsAction, &MyGUIMainWindow::OnProjectEPLOD_Pixels);
    onTrigger(ui.exportImpostorAction, &MyGUIMainWindow::OnProjectEImpostor);
    onTrigger(ui.exportObjAction, &MyGUIMainWindow::OnProjectEOBJ);
    connect(ui.exitAction, &QAction::triggered, qApp, &QCoreApplication::quit);
    onTrigger(ui.autoConvertAction, &MyGUIMainWindow::OnToolsAutoConvert);
    onTrigger(ui.previewAction, &MyGUIMainWindow::OnToolsPreview);
    onTrigger(ui.repairAction, &MyGUIMainWindow::OnRepair);

    connect(ui.maxErrorCheck, &QCheckBox::stateChanged, this, &MyGUIMainWindow::OnCheckError);
    onClick(ui.simplifyButton, &MyGUIMainWindow::OnSimplify);
    onClick(ui.undoButton, &MyGUIMainWindow::OnUndo);
    onClick(ui.redoButton, &MyGUIMainWindow::OnRedo);
    onClick(ui.resizeButton, &MyGUIMainWindow::OnTextureResize);
    onClick(ui.billboardCreateButton, &MyGUIMainWindow::OnBillboardCreate);
    onClick(ui.billboardDeleteButton, &MyGUIMainWindow::OnBillboardDelete);
    onClick(ui.billboardLoadImageButton, &MyGUIMainWindow::OnBillboardLoadImage);
    onClick(ui.billboardRotateButton, &MyGUIMainWindow::OnBillboardRotate);
    onClick(ui.billboardFlipButton, &MyGUIMainWindow::OnBillboardFlip);
    onClick(ui.billboardScaleButton, &MyGUIMainWindow::OnBillboardScale);
    onClick(ui.billboardResetScaleButton, &MyGUIMainWindow::OnBillboardResetScale);
    onClick(ui.billboardPointButton, &MyGUIMainWindow::OnBillboardSetModePoint);
    onClick(ui.billboardAxisXButton, &MyGUIMainWindow::OnBillboardSetModeX);
    onClick(ui.billboardAxisYButton, &MyGUIMainWindow::OnBillboardSetModeY);
    onClick(ui.billboardAxisZButton, &MyGUIMainWindow::OnBillboardSetModeZ);
    onClick(ui.compareImagesButton, &MyGUIMainWindow::OnCompareI);
    onClick(ui.compareEdgesButton, &MyGUIMainWindow::OnCompareE);
    onClick(ui.compareCapacityButton, &MyGUIMainWindow::OnCompareC);
    onClick(ui.solidButton, &MyGUIMainWindow::OnRenderSolid);
    onClick(ui.wireframeButton, &MyGUIMainWindow::OnRenderWireframe);
    onClick(ui.pointsButton, &MyGUIMainWindow::OnRenderPoints);
    connect(ui.backgroundCombo, &QComboBox::activated, this, &MyGUIMainWindow::OnChangeBackground);
    onClick(ui.addLevelButton, &MyGUIMainWindow::OnAddLOD);
    onClick(ui.removeLevelButton, &MyGUIMainWindow::OnRemoveLOD);
    connect(ui.lodList, &QListWidget::currentRowChanged, this, &MyGUIMainWindow::OnSelectLOD);
}

// Row 0 of the list is the source, and row k is level k - 1: with three levels, row 2 selects
// level 1. Row -1, which appears when the list is emptied, and rows past the last level are
// ignored.
void MyGUIMainWindow::OnSelectLOD()
{
    LodProject& project = LodProject::instance();
    const int row = ui.lodList->currentRow();
    if (row == 0) {
        project.selectSource();
        refresh();
        return;
    }
    if (row < 0 || row - 1 >= project.levelCount())
        return;
    // The row of the current level is only a no-op while that level is what is shown:
    // after a level was added from the source row, its row must still select it.
    if (row - 1 == project.currentIndex() && !project.sourceSelected())
        return;
    // The distance view takes the level's stored viewpoint. paintEvent copies the view back into
    // the level on every frame, so each level keeps its own camera.
    project.selectLevel(row - 1);
    copyViewpoint(*views.distanceManipulator, *project.currentLevel()->manipulator);
    refresh();
}

void MyGUIMainWindow::OnAddLOD()
{
    LodProject& project = LodProject::instance();
    // When the source row is shown or nothing is selected, -1 is passed instead of a level index.
    project.addLevel(project.isLevelSelected() ? project.currentIndex() : -1);
    refresh();
}

void MyGUIMainWindow::OnRemoveLOD()
{
    LodProject& project = LodProject::instance();
    // The source row cannot be removed. After a removal there may be no current level, so the
    // viewpoint is copied only when one remains.
    if (project.sourceSelected())
        return;
    project.removeCurrentLevel();
    if (LodLevel* level = project.currentLevel())
        copyViewpoint(*views.distanceManipulator, *level->manipulator);
    refresh();
}

void MyGUIMainWindow::OnCheckError()
{
    refresh();
}

void MyGUIMainWindow::OnSimplify()
{
    // Only a level on show can be simplified (the button is unavailable otherwise).
    if (!LodProject::instance().isLevelSelected())
        return;
    // The slot does not simplify. It disables the menu and the tools and arms a countdown that
    // paintEvent steps: the second paint after this runs the simplification (3 to 2, then 2 to 1),
    // and the third re-enables the controls. The disabled state is thus painted before the long,
    // blocking work starts.
    simplifyCountdown = 3;
    ui.mainMenuBar->setEnabled(false);
    setToolsEnabled(false);
}

void MyGUIMainWindow::OnRedo()
{
    LodProject& project = LodProject::instance();
    // Undo and redo act only on a level that is shown. refresh runs in every case so the buttons
    // match the level's history.
    LodLevel* level = project.isLevelSelected() ? project.currentLevel() : nullptr;
    if (level && level->canRedo())
        level->redo();
    refresh();
}

void MyGUIMainWindow::OnUndo()
{
    LodProject& project = LodProject::instance();
    LodLevel* level = project.isLevelSelected() ? project.currentLevel() : nullptr;
    if (level && level->canUndo())
        level->undo();
    refresh();
}

void MyGUIMainWindow::OnRenderSolid()
{
    setRenderMode(osg::PolygonMode::FILL);
    refresh();
}

void MyGUIMainWindow::OnRenderWireframe()
{
    setRenderMode(osg::PolygonMode::LINE);
    refresh();
}

void MyGUIMainWindow::OnRenderPoints()
{
    setRenderMode(osg::PolygonMode::POINT);
    refresh();
}

void MyGUIMainWindow::OnChangeBackground()
{
    // Index 0, 1 and 2 select grey, green and black. Any other index keeps the current background.
    switch (ui.backgroundCombo->currentIndex()) {
    case 0: setBackground(greyColour); break;
    case 1: setBackground(greenColour); break;
    case 2: setBackground(blackColour); break;
    default: break;
    }
    refresh();
}

void MyGUIMainWindow::OnProjectNew()
{
    const QString path = dialogs->openFileName(nullptr, "Select model for LOD", "*.osgt *.osgb *.osg *.obj *.3ds");
    if (path.isEmpty())
        return;
    LodProject& project = LodProject::instance();
    // A file that cannot be read leaves the open project, and the title naming it, as
    // they were; the user is told instead of seeing nothing happen.
    if (!whileBusy([&] { return project.loadModel(path); })) {
        dialogs->information(nullptr, "Error", "Could not read a model from " + QDir::toNativeSeparators(path));
        return;
    }
    setWindowTitle(path);
    // A new source clears the stored capacity, so the capacity comparison measures it again.
    sourceCapacity = 0.0;
    project.selectLevel(0);
    showLoadedProject();
    // Row 1 is level 0, which is already selected and shown. If that row exists, the
    // currentRowChanged it emits makes OnSelectLOD return early. If it does not, updateLodRows
    // marks it on the next paint.
    ui.lodList->setCurrentRow(1);
}

void MyGUIMainWindow::showLoadedProject()
{
    LodProject& project = LodProject::instance();
    if (LodLevel* level = project.currentLevel()) {
        // The distance view takes the level's viewpoint and the working view then copies the
        // distance view, so both start from the same camera.
        copyViewpoint(*views.distanceManipulator, *level->manipulator);
        copyViewpoint(*views.workingManipulator, *views.distanceManipulator);
    }
    refresh();
}

void MyGUIMainWindow::OnProjectSave()
{
    const QString path = dialogs->saveFileName(this, "Save project as ...", "*.lodproj");
    if (path.isEmpty())
        return;
    if (!whileBusy([&] { return LodProject::instance().saveProject(path); }))
        dialogs->information(nullptr, "Error", "Error with saving!");
}

void MyGUIMainWindow::OnProjectLoad()
{
    const QString path = dialogs->openFileName(nullptr, "Load existing project", "*.lodproj");
    if (path.isEmpty())
        return;
    // A file that is not a readable project leaves the open one as it was.
    if (!whileBusy([&] { return LodProject::instance().loadProject(path); })) {
        dialogs->information(nullptr, "Error", "Could not read a project from " + QDir::toNativeSeparators(path));
        return;
    }
    sourceCapacity = 0.0;
    showLoadedProject();
}

// The captureless lambdas below turn into this plain function pointer. A cancelled dialog returns
// an empty path and nothing is exported.
void MyGUIMainWindow::exportWith(const QString& caption, const QString& filter,
                                 bool (*runExport)(const QString&))
{
    const QString path = dialogs->saveFileName(this, caption, filter);
    if (path.isEmpty())
        return;
    if (!whileBusy([&] { return runExport(path); }))
        dialogs->information(nullptr, "Error", "Error with saving!");
}

void MyGUIMainWindow::OnProjectELOD_Distance()
{
    // The second argument is 0 for the distance exports and 1 for the pixel-size exports, matching
    // the action captions.
    exportWith("Save as Distance LOD ...", "*.osgt",
               [](const QString& path) { return LodProject::instance().exportLod(path, 0); });
}

void MyGUIMainWindow::OnProjectEPLOD_Distance()
{
    exportWith("Save as Distance PagedLOD ...", "*.osgt",
               [](const QString& path) { return LodProject::instance().exportPagedLod(path, 0); });
}

void MyGUIMainWindow::OnProjectELOD_Pixels()
{
    exportWith("Save as PixelSize LOD ...", "*.osgt",
               [](const QString& path) { return LodProject::instance().exportLod(path, 1); });
}

void MyGUIMainWindow::OnProjectEPLOD_Pixels()
{
    exportWith("Save as PixelSize PagedLOD ...", "*.osgt",
               [](const QString& path) { return LodProject::instance().exportPagedLod(path, 1); });
}

void MyGUIMainWindow::OnProjectEOBJ()
{
    exportWith("Save as OBJ ...", "*.obj",
               [](const QString& path) { return LodProject::instance().exportObj(path); });
}

void MyGUIMainWindow::OnProjectEImpostor()
{
    exportWith("Save as Impostor ...", "*.osgt",
               [](const QString& path) { return LodProject::instance().exportImpostor(path); });
}

void MyGUIMainWindow::OnToolsPreview()
{
    // Each call shows the project as it is now.
    osg::ref_ptr<osg::LOD> lod = whileBusy([] { return LodProject::instance().buildLodNode(0); });
    if (!lod)
        return;
    // A preview window that opens anew frames the whole node; an open one keeps its camera.
    views.show(ViewSet::Preview, lod.get(), !views.previewWidget->isVisible());
    views.previewWidget->show();
    views.previewWidget->raise();
}

void MyGUIMainWindow::OnToolsAutoConvert()
{
    if (dialogs->question(this, "Warning", "This action may take several minutes. Do you wish to continue?"))
        autoConvertCountdown = 4;
}

void MyGUIMainWindow::OnCompareI()
{
    // Image comparison: with the distance view's frame capture, request a frame and
    // set compareCountdown = 10.
}

void MyGUIMainWindow::OnCompareE()
{
    // Edge comparison: as OnCompareI with compareCountdown = 30.
}

void MyGUIMainWindow::OnCompareC()
{
    // Capacity comparison, which fills sourceCapacity on first use.
}

void MyGUIMainWindow::OnBillboardCreate() {}    // Billboards: setBillboard(true), refresh.
void MyGUIMainWindow::OnBillboardDelete() {}    // Billboards: setBillboard(false), refresh.
void MyGUIMainWindow::OnBillboardLoadImage() {} // Billboards: "Load image for billboard".
void MyGUIMainWindow::OnBillboardRotate() {}
void MyGUIMainWindow::OnBillboardFlip() {}
void MyGUIMainWindow::OnBillboardScale() {}
void MyGUIMainWindow::OnBillboardResetScale() {}
void MyGUIMainWindow::OnBillboardSetModePoint() {}
void MyGUIMainWindow::OnBillboardSetModeX() {}
void MyGUIMainWindow::OnBillboardSetModeY() {}
void MyGUIMainWindow::OnBillboardSetModeZ() {}

void MyGUIMainWindow::OnTextureResize()
{
    // Texture resize of the current level's copy of the chosen texture, then refresh.
}

void MyGUIMainWindow::OnRepair()
{
    // Mesh repair of the selected level or the source, with its question and boxes.
}

#pragma once

#include "ui/Dialogs.h"
#include "ui/MainWindowUi.h"
#include "views/ViewSet.h"

#include <osg/Image>
#include <osg/PolygonMode>
#include <osg/Vec4>
#include <osgViewer/CompositeViewer>

#include <QMainWindow>
#include <QTimer>

#include <memory>

class LodLevel;

// The main window is also the composite viewer of its four views. A 10 ms timer
// repaints it, and its paint handler is the frame loop: one frame of all views, the
// camera coupling, the LOD list and labels, and the countdowns that run long work a
// couple of passes after the command asked for it, once the disabled interface shows.
class MyGUIMainWindow : public QMainWindow, public osgViewer::CompositeViewer {
    Q_OBJECT
public:
    MyGUIMainWindow();
    ~MyGUIMainWindow() override;

    // Brings the controls and the views in line with the project.
    void refresh();
    void setBackground(const osg::Vec4& colour);
    void setRenderMode(osg::PolygonMode::Mode mode);

    // Replaces the dialogs and message boxes (tests answer them from a script).
    void setDialogs(std::unique_ptr<Dialogs> dialogs);

public slots:
    void OnSelectLOD();
    void OnAddLOD();
    void OnRemoveLOD();
    void OnCheckError();
    void OnSimplify();
    void OnRedo();
    void OnUndo();
    void OnRenderSolid();
    void OnRenderWireframe();
    void OnRenderPoints();
    void OnProjectNew();
    void OnProjectSave();
    void OnProjectLoad();
    void OnProjectELOD_Distance();
    void OnProjectEPLOD_Distance();
    void OnProjectELOD_Pixels();
    void OnProjectEPLOD_Pixels();
    void OnProjectEOBJ();
    void OnProjectEImpostor();
    void OnToolsPreview();
    void OnToolsAutoConvert();
    void OnCompareI();
    void OnCompareE();
    void OnCompareC();
    void OnBillboardCreate();
    void OnBillboardDelete();
    void OnBillboardLoadImage();
    void OnBillboardRotate();
    void OnBillboardFlip();
    void OnBillboardScale();
    void OnBillboardResetScale();
    void OnBillboardSetModePoint();
    void OnBillboardSetModeX();
    void OnBillboardSetModeY();
    void OnBillboardSetModeZ();
    void OnChangeBackground();
    void OnTextureResize();
    void OnRepair();

protected:
    void paintEvent(QPaintEvent* event) override;
    // The preview is a window of its own; it goes when the main window goes.
    void closeEvent(QCloseEvent* event) override;

private:
    friend struct MainWindowProbe;
    void connectControls();
    // Asks for a file name with the given caption and filter and runs the export on it;
    // a failed export is the only thing reported.
    void exportWith(const QString& caption, const QString& filter, bool (*runExport)(const QString&));
    // After a model or project load: the distance and working views take over level 0's view.
    void showLoadedProject();
    // Frame loop steps.
    void updateLodRows();
    void updateLabels();
    void advanceSimplification();
    void advanceAutoConvert();
    void advanceComparison();
    void runSimplification();
    QString textureSizeText(LodLevel& level) const;
    // Enables or disables the tool bar and the views together.
    void setToolsEnabled(bool enabled);

    QTimer frameTimer;
    ViewSet views; // holds the pixel-size callback
    osg::Vec4 backgroundColour { 0.0f, 0.0f, 0.0f, 0.0f };
    osg::Vec4 greyColour { 0.6f, 0.6f, 0.6f, 1.0f };
    osg::Vec4 greenColour { 0.2f, 0.6f, 0.2f, 1.0f };
    osg::Vec4 blackColour { 0.0f, 0.0f, 0.0f, 1.0f };

    int simplifyCountdown = -1;
    int autoConvertCountdown = -1;
    int compareCountdown = 0;
    int savedIndex = -1;
    osg::ref_ptr<osg::Image> firstSnapshot;
    osg::ref_ptr<osg::Image> secondSnapshot;
    double sourceCapacity = 0.0;

    MainWindowUi ui;
    std::unique_ptr<Dialogs> dialogs = std::make_unique<QtDialogs>();
};

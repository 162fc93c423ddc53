#pragma once

#include <QStringList>

class QAction;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QListWidget;
class QMainWindow;
class QMenu;
class QMenuBar;
class QPushButton;
class QTabWidget;
class QToolBar;

// The controls of the main window around its views. Building them places them in the
// window; connecting them to commands is the window's business. Every control's object
// name is its member name, except the three tool bars, whose names are fixed.
struct MainWindowUi {
    // In this order: actions, menu bar, top tool bar, left bar, bottom bar.
    void build(QMainWindow* window, const QStringList& methodNames);

    void createActions(QMainWindow* window);
    void createMenus(QMainWindow* window);
    void createToolTabs(QMainWindow* window, const QStringList& methodNames);
    void createLeftBar(QMainWindow* window);
    void createBottomBar(QMainWindow* window);

    // Actions, in menu order.
    QAction* newProjectAction = nullptr;
    QAction* loadProjectAction = nullptr;
    QAction* saveProjectAction = nullptr;
    QAction* exportLodDistanceAction = nullptr;
    QAction* exportPagedLodDistanceAction = nullptr;
    QAction* exportLodPixelsAction = nullptr;
    QAction* exportPagedLodPixelsAction = nullptr;
    QAction* exportImpostorAction = nullptr;
    QAction* exportObjAction = nullptr;
    QAction* exitAction = nullptr;
    QAction* autoConvertAction = nullptr;
    QAction* previewAction = nullptr;
    QAction* repairAction = nullptr;

    QMenuBar* mainMenuBar = nullptr;
    QMenu* projectMenu = nullptr;
    QMenu* distanceExportMenu = nullptr;
    QMenu* pixelSizeExportMenu = nullptr;
    QMenu* toolsMenu = nullptr;

    QToolBar* toolBar = nullptr;
    QTabWidget* toolTabs = nullptr;

    // "Mesh tools"
    QComboBox* methodCombo = nullptr;
    QDoubleSpinBox* ratioSpin = nullptr;
    QCheckBox* maxErrorCheck = nullptr;
    QDoubleSpinBox* maxErrorSpin = nullptr;
    QCheckBox* protectEdgesCheck = nullptr;
    QPushButton* simplifyButton = nullptr;
    QPushButton* undoButton = nullptr;
    QPushButton* redoButton = nullptr;

    // "Texture tools"
    QComboBox* textureCombo = nullptr;
    QComboBox* qualityCombo = nullptr;
    QPushButton* resizeButton = nullptr;

    // "Billboard tools"
    QPushButton* billboardCreateButton = nullptr;
    QPushButton* billboardDeleteButton = nullptr;
    QPushButton* billboardLoadImageButton = nullptr;
    QPushButton* billboardRotateButton = nullptr;
    QPushButton* billboardFlipButton = nullptr;
    QDoubleSpinBox* widthFactorSpin = nullptr;
    QDoubleSpinBox* heightFactorSpin = nullptr;
    QPushButton* billboardScaleButton = nullptr;
    QPushButton* billboardResetScaleButton = nullptr;
    QPushButton* billboardPointButton = nullptr;
    QPushButton* billboardAxisXButton = nullptr;
    QPushButton* billboardAxisYButton = nullptr;
    QPushButton* billboardAxisZButton = nullptr;

    // "Compare tools"
    QPushButton* compareImagesButton = nullptr;
    QPushButton* compareEdgesButton = nullptr;
    QPushButton* compareCapacityButton = nullptr;

    // "View tools"
    QPushButton* solidButton = nullptr;
    QPushButton* wireframeButton = nullptr;
    QPushButton* pointsButton = nullptr;
    QComboBox* backgroundCombo = nullptr;

    // Left bar
    QToolBar* leftBar = nullptr;
    QPushButton* addLevelButton = nullptr;
    QPushButton* removeLevelButton = nullptr;
    QListWidget* lodList = nullptr;

    // Bottom bar
    QToolBar* bottomBar = nullptr;
    QLabel* sourceTrianglesLabel = nullptr;
    QLabel* levelTrianglesLabel = nullptr;
    QLabel* pixelSizeLabel = nullptr;
    QLabel* distanceLabel = nullptr;
    QLabel* textureSizeLabel = nullptr;
};

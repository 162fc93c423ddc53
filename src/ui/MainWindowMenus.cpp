// Main window controls: actions and the menu bar.
#include "ui/MainWindowUi.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

// The icons live in a static library, whose resources are not registered by themselves.
static void registerIcons()
{
    // Resources are named by a fixed identifier and registered at global scope, which is why this
    // is a free function.
    Q_INIT_RESOURCE(icons);
}

void MainWindowUi::build(QMainWindow* window, const QStringList& methodNames)
{
    // Icons must be registered first, because the buttons built later load them from resource
    // paths.
    registerIcons();
    // Actions come before menus, because createMenus adds these pointers to the menus.
    createActions(window);
    createMenus(window);
    createToolTabs(window, methodNames);
    createLeftBar(window);
    createBottomBar(window);
}

void MainWindowUi::createActions(QMainWindow* window)
{
    auto action = [window](const char* name, const QString& text) {
        // Parenting to the window gives it ownership of every action.
        auto* made = new QAction(text, window);
        made->setObjectName(QString::fromLatin1(name));
        return made;
    };
    newProjectAction = action("newProjectAction", "New project");
    loadProjectAction = action("loadProjectAction", "Load project");
    saveProjectAction = action("saveProjectAction", "Save project");
    exportLodDistanceAction = action("exportLodDistanceAction", "Export as LOD");
    exportPagedLodDistanceAction = action("exportPagedLodDistanceAction", "Export as PagedLOD");
    // The two pairs of export actions share their texts and are told apart by the submenu that
    // holds them.
    exportLodPixelsAction = action("exportLodPixelsAction", "Export as LOD");
    exportPagedLodPixelsAction = action("exportPagedLodPixelsAction", "Export as PagedLOD");
    exportImpostorAction = action("exportImpostorAction", "Export as Impostor");
    exportObjAction = action("exportObjAction", "Export as OBJs");
    exitAction = action("exitAction", "Exit");
    autoConvertAction = action("autoConvertAction", "Auto Convert");
    previewAction = action("previewAction", "Preview");
    repairAction = action("repairAction", "Repair selected mesh");
}

void MainWindowUi::createMenus(QMainWindow* window)
{
    // The bar is made without a parent, and setMenuBar hands it to the window, which then owns it.
    mainMenuBar = new QMenuBar;
    mainMenuBar->setObjectName("mainMenuBar");

    projectMenu = mainMenuBar->addMenu("Project");
    projectMenu->setObjectName("projectMenu");
    projectMenu->addAction(newProjectAction);
    projectMenu->addAction(loadProjectAction);
    projectMenu->addAction(saveProjectAction);
    // addMenu returns a submenu already owned by the project menu.
    distanceExportMenu = projectMenu->addMenu("Export with Distance");
    distanceExportMenu->setObjectName("distanceExportMenu");
    distanceExportMenu->addAction(exportLodDistanceAction);
    distanceExportMenu->addAction(exportPagedLodDistanceAction);
    pixelSizeExportMenu = projectMenu->addMenu("Export with PixelSize");
    pixelSizeExportMenu->setObjectName("pixelSizeExportMenu");
    pixelSizeExportMenu->addAction(exportLodPixelsAction);
    pixelSizeExportMenu->addAction(exportPagedLodPixelsAction);
    projectMenu->addAction(exportImpostorAction);
    projectMenu->addAction(exportObjAction);
    projectMenu->addAction(exitAction);

    toolsMenu = mainMenuBar->addMenu("Tools");
    toolsMenu->setObjectName("toolsMenu");
    toolsMenu->addAction(autoConvertAction);
    toolsMenu->addAction(previewAction);
    toolsMenu->addAction(repairAction);

    // This replaces any menu bar the window had before.
    window->setMenuBar(mainMenuBar);
}

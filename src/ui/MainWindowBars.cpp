// Main window controls: the left bar with the LOD list and the bottom bar of labels.
#include "ui/MainWindowUi.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QPushButton>
#include <QToolBar>

void MainWindowUi::createLeftBar(QMainWindow* window)
{
    leftBar = new QToolBar(window);
    leftBar->setObjectName("LeftBar");
    leftBar->setMovable(false);
    leftBar->setOrientation(Qt::Vertical);

    // Each button is placed in a row of its own widget, so both sit side by side inside the
    // vertical bar.
    auto* buttons = new QWidget;
    auto* layout = new QHBoxLayout(buttons);
    addLevelButton = new QPushButton(QIcon(":/Korvane/addButton"), QString());
    addLevelButton->setObjectName("addLevelButton");
    removeLevelButton = new QPushButton(QIcon(":/Korvane/removeButton"), QString());
    removeLevelButton->setObjectName("removeLevelButton");
    layout->addWidget(addLevelButton);
    layout->addWidget(removeLevelButton);
    leftBar->addWidget(buttons);

    lodList = new QListWidget;
    lodList->setObjectName("lodList");
    // The fixed width sets the bar's width, since the list is its widest item.
    lodList->setFixedWidth(120);
    lodList->setSelectionMode(QAbstractItemView::SingleSelection);
    leftBar->addWidget(lodList);

    window->addToolBar(Qt::LeftToolBarArea, leftBar);
}

void MainWindowUi::createBottomBar(QMainWindow* window)
{
    bottomBar = new QToolBar(window);
    bottomBar->setObjectName("Toolbar bottom");
    bottomBar->setMovable(false);
    bottomBar->setOrientation(Qt::Horizontal);

    // text adds an unnamed, fixed caption. value adds a named, empty label and returns it so the
    // window can fill it in later.
    auto text = [this](const QString& caption) { bottomBar->addWidget(new QLabel(caption)); };
    auto value = [this](const char* name) {
        auto* label = new QLabel;
        label->setObjectName(QString::fromLatin1(name));
        bottomBar->addWidget(label);
        return label;
    };

    // Each value follows its caption, and groups are split by a separator padded with spaces.
    text("Original: ");
    sourceTrianglesLabel = value("sourceTrianglesLabel");
    text("   ");
    bottomBar->addSeparator();
    text("   ");
    text("Simplified: ");
    levelTrianglesLabel = value("levelTrianglesLabel");
    text("   ");
    bottomBar->addSeparator();
    text("   ");
    text("Pixel Size: ");
    pixelSizeLabel = value("pixelSizeLabel");
    text("   ");
    bottomBar->addSeparator();
    text("   ");
    text("Distance: ");
    distanceLabel = value("distanceLabel");
    text("   ");
    bottomBar->addSeparator();
    text("   ");
    text("Selected texture: ");
    textureSizeLabel = value("textureSizeLabel");
    text("     ");
    bottomBar->addSeparator();
    // Repeated separators widen the gap at the end of the bar.
    bottomBar->addSeparator();
    bottomBar->addSeparator();
    text("     ");

    // The tool bar is parented to the window, so the window owns the bar and the labels in it.
    window->addToolBar(Qt::BottomToolBarArea, bottomBar);
}

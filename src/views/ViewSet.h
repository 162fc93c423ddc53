#pragma once

#include "views/MyGraphicsWindow.h"
#include "views/MyPixelSizeCallback.h"

#include <osg/Group>
#include <osg/PolygonMode>
#include <osg/Vec4>
#include <osgGA/TrackballManipulator>
#include <osgText/Text>
#include <osgViewer/CompositeViewer>
#include <osgViewer/View>

#include <string>

class QWidget;

// Makes a graphics window drawing into a new Qt OpenGL widget; a decorated one is a
// top-level window of its own.
osg::ref_ptr<MyGraphicsWindow> makeGraphicsWindow(
    int x, int y, int width, int height, const std::string& name, bool windowDecoration);

// Adds a view drawing into graphicsWindow to the viewer, with a title in its top-left
// corner and an empty model group, and returns the window's widget.
MyGLWidget* attachView(osgViewer::CompositeViewer& viewer, MyGraphicsWindow& graphicsWindow,
    osgGA::CameraManipulator* manipulator, osgText::Text* title);

// The scene of every view is a group of two: the title branch, then the model group.
osg::Group* modelGroupOf(osgViewer::View& view);
void showInView(osgViewer::View& view, osg::Node* node);

// The four views of the main window: working, distance, comparison and preview.
class ViewSet {
public:
    enum Index { Working = 0, Distance = 1, Comparison = 2, Preview = 3, Count = 4 };

    // Builds the views on the viewer; the central widget (views 0 to 2) gets parent
    // as its parent, and the preview window is owned by parent too.
    void build(osgViewer::CompositeViewer& viewer, QWidget* parent, const osg::Vec4& background);

    osgViewer::View* view(int index) const { return _views[index].get(); }
    osg::Group* modelGroup(int index) const { return modelGroupOf(*_views[index]); }
    MyGLWidget* widget(int index) const;
    // Whether any view can be drawn now; a frame with none would end the viewer.
    bool anyDrawable() const;

    void setBackground(const osg::Vec4& colour);
    // One polygon mode object on the model groups of all four views, so titles keep
    // their look and whatever a view shows later is drawn the same way.
    void setRenderMode(osg::PolygonMode::Mode mode);
    // Puts node into a view; with resetCamera the view's manipulator goes home.
    void show(int index, osg::Node* node, bool resetCamera = false);

    osg::ref_ptr<osgGA::TrackballManipulator> workingManipulator;
    osg::ref_ptr<osgGA::TrackballManipulator> distanceManipulator;
    osg::ref_ptr<osgGA::TrackballManipulator> comparisonManipulator;
    osg::ref_ptr<osgText::Text> workingTitle;
    osg::ref_ptr<osgText::Text> distanceTitle;
    osg::ref_ptr<osgText::Text> comparisonTitle;
    osg::ref_ptr<osgText::Text> previewTitle;
    MyGLWidget* workingWidget = nullptr;
    MyGLWidget* distanceWidget = nullptr;
    MyGLWidget* comparisonWidget = nullptr;
    MyGLWidget* previewWidget = nullptr;
    QWidget* centralWidget = nullptr;
    osg::ref_ptr<MyPixelSizeCallback> pixelSizeCallback = new MyPixelSizeCallback;

private:
    osg::ref_ptr<osgViewer::View> _views[Count];
    osg::ref_ptr<MyGraphicsWindow> _windows[Count];
};

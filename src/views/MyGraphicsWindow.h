#pragma once

#include <osg/observer_ptr>
#include <osgViewer/GraphicsWindow>

#include <QOpenGLWidget>
#include <QPointer>

class MyGLWidget;

// An OpenSceneGraph graphics window that draws into the framebuffer of a Qt OpenGL
// widget. Each window has a context ID of its own, so nothing is shared between views.
class MyGraphicsWindow : public osgViewer::GraphicsWindow {
public:
    // Makes the widget too: a top-level window when the traits ask for a decoration.
    explicit MyGraphicsWindow(osg::GraphicsContext::Traits* traits);

    MyGLWidget* widget() const { return _widget; }

    // Only an initialised, visible widget can be drawn into; OpenSceneGraph would
    // otherwise draw with a state whose GL extensions were never set up.
    bool valid() const override;
    bool realizeImplementation() override;
    bool isRealizedImplementation() const override { return _realized; }
    void closeImplementation() override;
    bool makeCurrentImplementation() override;
    bool releaseContextImplementation() override;
    void swapBuffersImplementation() override;
    void grabFocus() override;
    void grabFocusIfPointerInWindow() override;

private:
    QPointer<MyGLWidget> _widget;
    bool _realized = false;
};

// The Qt side of a view: Qt composes the framebuffer, the composite viewer's frame
// draws into it, and input goes to the graphics window's event queue.
class MyGLWidget : public QOpenGLWidget {
    Q_OBJECT
public:
    MyGLWidget(MyGraphicsWindow* window, QWidget* parent = nullptr, Qt::WindowFlags flags = {});

    MyGraphicsWindow* graphicsWindow() const { return _window.get(); }

protected:
    void initializeGL() override;
    void resizeGL(int width, int height) override;
    void paintGL() override {}

    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    osgGA::EventQueue* queue() const;
    void setModifiers(Qt::KeyboardModifiers modifiers) const;
    // A mouse position in device pixels, as the graphics window counts them.
    osg::Vec2 devicePosition(const QMouseEvent* event) const;

    osg::observer_ptr<MyGraphicsWindow> _window;
};

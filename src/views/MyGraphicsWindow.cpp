/*
 * Connects an OpenSceneGraph graphics window to a Qt OpenGL widget. MyGraphicsWindow owns an
 * osg::State with a context ID of its own and creates the MyGLWidget it draws into. It maps the
 * context calls onto the widget: making it current binds the widget's context and framebuffer
 * object, and a buffer swap only asks Qt to repaint. MyGLWidget keeps an observer to its window
 * and realises it once Qt has set up GL. It reports resizes in device pixels and turns Qt mouse,
 * wheel and key events into events on the window's queue, setting the modifier mask before each
 * one. The window's traits must be in place before the widget is built, because the widget's
 * constructor reads them.
 */
#include "views/MyGraphicsWindow.h"

#include <osg/State>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QSurfaceFormat>
#include <QWheelEvent>

namespace {

using Key = osgGA::GUIEventAdapter::KeySymbol;

// Named keys go through the switch, and F1 to F12 go by their offset from F1, which relies on both
// key sets being numbered consecutively: Qt::Key_F5 gives KEY_F1 + 4. Any other key with text
// yields the first UTF-16 unit of that text, and the raw Qt code is the last resort.
int osgKey(const QKeyEvent& event)
{
    switch (event.key()) {
    case Qt::Key_Escape: return Key::KEY_Escape;
    case Qt::Key_Return: return Key::KEY_Return;
    case Qt::Key_Enter: return Key::KEY_KP_Enter;
    case Qt::Key_Tab: return Key::KEY_Tab;
    case Qt::Key_Backspace: return Key::KEY_BackSpace;
    case Qt::Key_Delete: return Key::KEY_Delete;
    case Qt::Key_Space: return Key::KEY_Space;
    case Qt::Key_Left: return Key::KEY_Left;
    case Qt::Key_Right: return Key::KEY_Right;
    case Qt::Key_Up: return Key::KEY_Up;
    case Qt::Key_Down: return Key::KEY_Down;
    case Qt::Key_Home: return Key::KEY_Home;
    case Qt::Key_End: return Key::KEY_End;
    case Qt::Key_PageUp: return Key::KEY_Page_Up;
    case Qt::Key_PageDown: return Key::KEY_Page_Down;
    case Qt::Key_Shift: return Key::KEY_Shift_L;
    case Qt::Key_Control: return Key::KEY_Control_L;
    case Qt::Key_Alt: return Key::KEY_Alt_L;
    default: break;
    }
    if (event.key() >= Qt::Key_F1 && event.key() <= Qt::Key_F12)
        return Key::KEY_F1 + (event.key() - Qt::Key_F1);
    // The typed character wins over the key, so Shift+A reports 'A' rather than 'a'.
    if (!event.text().isEmpty())
        return event.text().at(0).unicode();
    // A key with neither a mapping nor text passes Qt's code through unchanged, and it may match
    // no OSG key symbol.
    return event.key();
}

// OSG numbers the buttons 1 for left, 2 for middle and 3 for right; any other Qt button gives 0.
int osgButton(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton: return 1;
    case Qt::MiddleButton: return 2;
    case Qt::RightButton: return 3;
    default: return 0;
    }
}

} // namespace

MyGraphicsWindow::MyGraphicsWindow(osg::GraphicsContext::Traits* traits)
{
    // _traits must be set before the widget is made, since MyGLWidget's constructor reads the
    // alpha, stencil and sample counts from it.
    _traits = traits;
    setState(new osg::State);
    getState()->setGraphicsContext(this);
    // A fresh context ID per window keeps OSG's per-context GL objects apart between views.
    getState()->setContextID(osg::GraphicsContext::createNewContextID());

    // A decorated window becomes a top-level Qt window placed at the traits' x and y; an embedded
    // one is only sized, because a layout places it.
    const bool topLevel = traits->windowDecoration;
    _widget = new MyGLWidget(this, nullptr, topLevel ? Qt::Window : Qt::Widget);
    _widget->setWindowTitle(QString::fromStdString(traits->windowName));
    if (topLevel)
        _widget->setGeometry(traits->x, traits->y, traits->width, traits->height);
    else
        _widget->resize(traits->width, traits->height);

    // Qt counts y from the top, so the queue is told to do the same for mouse positions.
    getEventQueue()->getCurrentEventState()->setMouseYOrientation(
        osgGA::GUIEventAdapter::Y_INCREASING_DOWNWARDS);
    // Gives the queue the traits' rectangle, so events arriving before the first resize are
    // already scaled against a real size.
    getEventQueue()->syncWindowRectangleWithGraphicsContext();
}

bool MyGraphicsWindow::valid() const
{
    // The QPointer turns null once Qt deletes the widget, so a deleted widget reads as invalid
    // here too.
    return _widget && _widget->isValid() && _widget->isVisible();
}

bool MyGraphicsWindow::realizeImplementation()
{
    // No GL work happens on realise: Qt creates the widget's context itself, and this only records
    // the state reported by isRealizedImplementation.
    _realized = true;
    return true;
}

void MyGraphicsWindow::closeImplementation()
{
    // The widget stays alive; closing only clears the flag, so a later initializeGL realises the
    // window again.
    _realized = false;
}

bool MyGraphicsWindow::makeCurrentImplementation()
{
    // This fails before Qt has created the widget's context, which keeps OSG from drawing with a
    // state that has no context behind it.
    if (!_widget || !_widget->isValid())
        return false;
    _widget->makeCurrent();
    // The widget's framebuffer object changes on resize, and OpenSceneGraph binds the
    // default one again after render-to-texture cameras.
    setDefaultFboId(_widget->defaultFramebufferObject());
    return true;
}

bool MyGraphicsWindow::releaseContextImplementation()
{
    // Reports success even when the widget is gone, because there is then no context left to
    // release.
    if (_widget)
        _widget->doneCurrent();
    return true;
}

void MyGraphicsWindow::swapBuffersImplementation()
{
    // Qt composites the widget's framebuffer itself, so the frame is already drawn; update() only
    // schedules a repaint, and the empty paintGL adds nothing on top of it.
    if (_widget)
        _widget->update();
}

void MyGraphicsWindow::grabFocus()
{
    if (_widget)
        _widget->setFocus(Qt::ActiveWindowFocusReason);
}

void MyGraphicsWindow::grabFocusIfPointerInWindow()
{
    if (_widget && _widget->underMouse())
        _widget->setFocus(Qt::ActiveWindowFocusReason);
}

MyGLWidget::MyGLWidget(MyGraphicsWindow* window, QWidget* parent, Qt::WindowFlags flags)
    : QOpenGLWidget(parent, flags)
    , _window(window)
{
    // Without partial updates Qt clears the framebuffer before each paint and the
    // frame drawn by the viewer is lost.
    setUpdateBehavior(QOpenGLWidget::PartialUpdate);
    // StrongFocus lets the widget take focus by click or Tab, so key events reach keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);

    const osg::GraphicsContext::Traits* traits = window->getTraits();
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    // The depth buffer is always 24 bits, while alpha, stencil and samples override the default
    // format only when the traits ask for more than zero.
    format.setDepthBufferSize(24);
    if (traits->alpha > 0)
        format.setAlphaBufferSize(static_cast<int>(traits->alpha));
    if (traits->stencil > 0)
        format.setStencilBufferSize(static_cast<int>(traits->stencil));
    if (traits->samples > 0)
        format.setSamples(static_cast<int>(traits->samples));
    // The format has to be set before Qt initialises the widget's context, so it is set here in
    // the constructor.
    setFormat(format);
}

osgGA::EventQueue* MyGLWidget::queue() const
{
    // The observer turns invalid once the graphics window is deleted; every event handler checks
    // for the null result before using the queue.
    return _window.valid() ? _window->getEventQueue() : nullptr;
}

void MyGLWidget::setModifiers(Qt::KeyboardModifiers modifiers) const
{
    // Only Shift, Control and Alt are carried over: Ctrl+Shift gives MODKEY_CTRL | MODKEY_SHIFT,
    // and any other modifier is dropped. Callers check queue() first, because this dereferences
    // it.
    unsigned int mask = 0;
    if (modifiers & Qt::ShiftModifier)
        mask |= osgGA::GUIEventAdapter::MODKEY_SHIFT;
    if (modifiers & Qt::ControlModifier)
        mask |= osgGA::GUIEventAdapter::MODKEY_CTRL;
    if (modifiers & Qt::AltModifier)
        mask |= osgGA::GUIEventAdapter::MODKEY_ALT;
    queue()->getCurrentEventState()->setModKeyMask(mask);
}

void MyGLWidget::initializeGL()
{
    // Qt can initialise GL after the graphics window has been destroyed, and then there is nothing
    // to realise.
    if (!_window.valid())
        return;
    // A context that becomes drawable after the viewer was realised is realised here.
    if (!_window->isRealized())
        _window->realize();
}

void MyGLWidget::resizeGL(int width, int height)
{
    if (!_window.valid())
        return;
    // Both the context and the event queue keep their own size, so both get the same device-pixel
    // rectangle. At a ratio of 2, a widget of 800 x 600 becomes 1600 x 1200.
    const qreal ratio = devicePixelRatio();
    const int w = static_cast<int>(width * ratio);
    const int h = static_cast<int>(height * ratio);
    _window->resized(0, 0, w, h);
    _window->getEventQueue()->windowResize(0, 0, w, h);
}

osg::Vec2 MyGLWidget::devicePosition(const QMouseEvent* event) const
{
    const qreal ratio = devicePixelRatio();
    // Scaled by the same ratio as in resizeGL, so positions fall inside the reported rectangle:
    // (10.5, 20) at a ratio of 2 becomes (21, 40).
    return osg::Vec2(static_cast<float>(event->position().x() * ratio),
                     static_cast<float>(event->position().y() * ratio));
}

void MyGLWidget::mousePressEvent(QMouseEvent* event)
{
    if (!queue())
        return;
    setModifiers(event->modifiers());
    const osg::Vec2 at = devicePosition(event);
    queue()->mouseButtonPress(at.x(), at.y(), osgButton(event->button()));
}

void MyGLWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (!queue())
        return;
    setModifiers(event->modifiers());
    const osg::Vec2 at = devicePosition(event);
    queue()->mouseButtonRelease(at.x(), at.y(), osgButton(event->button()));
}

void MyGLWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (!queue())
        return;
    setModifiers(event->modifiers());
    const osg::Vec2 at = devicePosition(event);
    queue()->mouseDoubleButtonPress(at.x(), at.y(), osgButton(event->button()));
}

void MyGLWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (!queue())
        return;
    setModifiers(event->modifiers());
    const osg::Vec2 at = devicePosition(event);
    queue()->mouseMotion(at.x(), at.y());
}

void MyGLWidget::wheelEvent(QWheelEvent* event)
{
    if (!queue())
        return;
    setModifiers(event->modifiers());
    const QPoint delta = event->angleDelta();
    // Vertical movement takes precedence, and only the sign counts, so a single notch and a large
    // flick each produce one scroll event. A positive x maps to SCROLL_LEFT.
    if (delta.y() != 0)
        queue()->mouseScroll(delta.y() > 0 ? osgGA::GUIEventAdapter::SCROLL_UP
                                           : osgGA::GUIEventAdapter::SCROLL_DOWN);
    else if (delta.x() != 0)
        queue()->mouseScroll(delta.x() > 0 ? osgGA::GUIEventAdapter::SCROLL_LEFT
                                           : osgGA::GUIEventAdapter::SCROLL_RIGHT);
    // Accepting the event stops Qt from passing the wheel event on to the parent widget.
    event->accept();
}

void MyGLWidget::keyPressEvent(QKeyEvent* event)
{
    if (!queue())
        return;
    setModifiers(event->modifiers());
    // Press and release share one mapping, so the key codes of a pair match.
    queue()->keyPress(osgKey(*event));
}

void MyGLWidget::keyReleaseEvent(QKeyEvent* event)
{
    if (!queue())
        return;
    setModifiers(event->modifiers());
    queue()->keyRelease(osgKey(*event));
}

/*
 * Gives GUI tests access to the running application's main window and lets them swap in a
 * ScriptedDialogs that records each dialog and answers it from queues. Tests can drive the frame
 * loop pass by pass, wait on the viewer's frame counter, or let the timer run, and can measure
 * pictures grabbed from the views. scriptDialogs and newProject each install a new ScriptedDialogs
 * through setDialogs, so a test takes its script reference after its last newProject. Tests that
 * count passes call stopFrameTimer first, so that only their own passes advance the loop.
 */
#include "GuiTestSupport.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QOpenGLWidget>

namespace {

// A null override cursor counts as not busy; only an override whose shape is the wait cursor
// counts as busy.
bool busyCursorShown()
{
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor && cursor->shape() == Qt::WaitCursor;
}

} // namespace

QString ScriptedDialogs::openFileName(QWidget* parent, const QString& caption, const QString& filter)
{
    // Records the kind, whether a parent was given and whether the wait cursor was up, then takes
    // the next scripted path; with the queue empty the answer stays an empty string, which the
    // header treats as cancel.
    shown.push_back({ "open", parent != nullptr, caption, filter, busyCursorShown() });
    QString answer;
    if (!fileAnswers.empty()) {
        answer = fileAnswers.front();
        fileAnswers.pop_front();
    }
    return answer;
}

// Takes from the same fileAnswers queue as openFileName, so answers go out in the order that file
// dialogs of either kind open.
QString ScriptedDialogs::saveFileName(QWidget* parent, const QString& caption, const QString& filter)
{
    shown.push_back({ "save", parent != nullptr, caption, filter, busyCursorShown() });
    QString answer;
    if (!fileAnswers.empty()) {
        answer = fileAnswers.front();
        fileAnswers.pop_front();
    }
    return answer;
}

void ScriptedDialogs::information(QWidget* parent, const QString& title, const QString& text)
{
    shown.push_back({ "information", parent != nullptr, title, text, busyCursorShown() });
}

// With no answers left this returns false, so an unscripted question is answered No.
bool ScriptedDialogs::question(QWidget* parent, const QString& title, const QString& text)
{
    shown.push_back({ "question", parent != nullptr, title, text, busyCursorShown() });
    bool answer = false;
    if (!questionAnswers.empty()) {
        answer = questionAnswers.front();
        questionAnswers.pop_front();
    }
    return answer;
}

MyGUIApp& application()
{
    // Relies on main() having made a MyGUIApp as the QCoreApplication instance; static_cast does
    // no check of the type.
    return *static_cast<MyGUIApp*>(QCoreApplication::instance());
}

MyGUIMainWindow& mainWindow()
{
    return *application().mainWindow();
}

ScriptedDialogs& scriptDialogs()
{
    // Keeps a reference before the unique_ptr moves into the window; the reference stays valid
    // only while the window keeps this object.
    auto dialogs = std::make_unique<ScriptedDialogs>();
    ScriptedDialogs& script = *dialogs;
    mainWindow().setDialogs(std::move(dialogs));
    return script;
}

void stopFrameTimer()
{
    MainWindowProbe::frameTimer(mainWindow()).stop();
}

void runFramePass()
{
    MainWindowProbe::paint(mainWindow());
}

// The processEvents after each pass delivers what that pass posted before the next pass starts.
void framePass(int count)
{
    for (int i = 0; i < count; ++i) {
        runFramePass();
        QCoreApplication::processEvents();
    }
}

void runFor(int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    // Each processEvents call handles events for up to 5 ms, so the frame timer and other events
    // keep running while the time passes.
    while (clock.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

bool drawFrames(int count, int timeoutMilliseconds)
{
    // The target counts from the current frame number; for example, at frame 40 with count 5 the
    // loop waits until the viewer reports frame 45.
    const unsigned int target = mainWindow().getFrameStamp()->getFrameNumber() + static_cast<unsigned int>(count);
    QElapsedTimer clock;
    clock.start();
    while (mainWindow().getFrameStamp()->getFrameNumber() < target) {
        // Gives up and returns false once the elapsed time passes the timeout, even if some frames
        // were drawn.
        if (clock.elapsed() > timeoutMilliseconds)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// The path is queued before the dialogs are installed, so the file dialog that OnProjectNew opens
// receives it; the single pass afterwards makes the LOD list rows.
void newProject(const QString& path)
{
    ScriptedDialogs* script = nullptr;
    auto dialogs = std::make_unique<ScriptedDialogs>();
    script = dialogs.get();
    script->fileAnswers.push_back(path);
    mainWindow().setDialogs(std::move(dialogs));
    mainWindow().OnProjectNew();
    framePass(1);
}

QImage viewImage(QWidget* glWidget)
{
    // Assumes the widget is a QOpenGLWidget; grabFramebuffer renders it and returns what it drew.
    return static_cast<QOpenGLWidget*>(glWidget)->grabFramebuffer();
}

double shareOfColour(const QImage& image, const QColor& colour, int tolerance)
{
    if (image.isNull())
        return 0.0;
    // Converting to RGB32 makes each scan line an array of QRgb, which the reinterpret_cast below
    // relies on.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    long matching = 0;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            if (std::abs(qRed(line[x]) - colour.red()) <= tolerance
                && std::abs(qGreen(line[x]) - colour.green()) <= tolerance
                && std::abs(qBlue(line[x]) - colour.blue()) <= tolerance)
                ++matching;
    }
    // This is the fraction of all pixels that lie within the tolerance on every channel; for
    // example, 800 matching pixels out of 1000 give 0.8.
    return static_cast<double>(matching) / (static_cast<double>(rgb.width()) * rgb.height());
}

QString keepImage(const QImage& image, const QString& name)
{
    // Saves as name.png in the folder of the test binary and returns that path whether or not the
    // save succeeded.
    const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(name + ".png");
    image.save(path);
    return path;
}

QString spiderModel()
{
    return QStringLiteral("/usr/share/assimp/models/OBJ/spider.obj");
}

QString fixture(const char* name)
{
    // Joins the LODPREP_FIXTURES macro and the name with a slash.
    return QStringLiteral(LODPREP_FIXTURES) + "/" + QLatin1String(name);
}

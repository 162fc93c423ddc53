#pragma once

#include "app/MyGUIApp.h"
#include "app/MyGUIMainWindow.h"
#include "ui/Dialogs.h"

#include <QImage>
#include <QPaintEvent>
#include <QString>
#include <QStringList>

#include <deque>
#include <ostream>
#include <vector>

// Lets GoogleTest print Qt strings in messages and failures.
inline std::ostream& operator<<(std::ostream& out, const QString& text)
{
    return out << text.toStdString();
}
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

// Reads the main window's state for tests (a friend of the window).
struct MainWindowProbe {
    static MainWindowUi& ui(MyGUIMainWindow& window) { return window.ui; }
    static ViewSet& views(MyGUIMainWindow& window) { return window.views; }
    static QTimer& frameTimer(MyGUIMainWindow& window) { return window.frameTimer; }
    static int simplifyCountdown(MyGUIMainWindow& window) { return window.simplifyCountdown; }
    static int& autoConvertCountdown(MyGUIMainWindow& window) { return window.autoConvertCountdown; }
    static osg::Vec4 backgroundColour(MyGUIMainWindow& window) { return window.backgroundColour; }
    // The frame loop itself, without Qt's painting around it.
    static void paint(MyGUIMainWindow& window)
    {
        QPaintEvent event(window.rect());
        window.paintEvent(&event);
    }
};

// Answers the window's dialogs from a script and records every one shown.
class ScriptedDialogs : public Dialogs {
public:
    struct Shown {
        QString kind; // "open", "save", "information" or "question"
        bool hasParent;
        QString caption; // caption or title
        QString detail;  // filter or text
        bool underBusyCursor; // the application's wait cursor was up when it opened
    };

    QString openFileName(QWidget* parent, const QString& caption, const QString& filter) override;
    QString saveFileName(QWidget* parent, const QString& caption, const QString& filter) override;
    void information(QWidget* parent, const QString& title, const QString& text) override;
    bool question(QWidget* parent, const QString& title, const QString& text) override;

    std::deque<QString> fileAnswers;  // one per file dialog; empty means cancel
    std::deque<bool> questionAnswers; // one per question box; none left means No
    std::vector<Shown> shown;
};

// The application made by main() before the tests run, and helpers on its window.
MyGUIApp& application();
MyGUIMainWindow& mainWindow();
// Installs scripted dialogs on the window and returns them (owned by the window).
ScriptedDialogs& scriptDialogs();
// Stops the frame timer so that a test drives the frame loop pass by pass.
void stopFrameTimer();
// One pass of the frame loop, now. (A repaint request may be put off by Qt while the
// window's last frame is still being composed.)
void runFramePass();
// Passes of the frame loop, each followed by the events it posted.
void framePass(int count = 1);
// Lets the timer-driven loop run for a while.
void runFor(int milliseconds);
// Lets the timer-driven loop run until the viewer has drawn count more frames; false if
// that took longer than the timeout (a loaded machine draws slowly, so tests wait for
// frames, not for time).
bool drawFrames(int count, int timeoutMilliseconds = 20000);
// Loads a model through "New project" with a scripted file dialog, then runs one pass
// of the frame loop, which makes the LOD list rows.
void newProject(const QString& path);
// The last frame a view drew, as seen in its framebuffer.
QImage viewImage(QWidget* glWidget);
// Share of pixels in a picture within tolerance of a colour.
double shareOfColour(const QImage& image, const QColor& colour, int tolerance = 8);
// Writes a picture next to the test binary so that a failure can be looked at.
QString keepImage(const QImage& image, const QString& name);

QString spiderModel();
QString fixture(const char* name);

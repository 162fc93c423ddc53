#pragma once

#include <QApplication>

class MyGUIMainWindow;

// The application: makes the main window, which lives until the application ends.
class MyGUIApp : public QApplication {
    Q_OBJECT
public:
    MyGUIApp(int& argc, char** argv);
    ~MyGUIApp() override;

    MyGUIMainWindow* mainWindow() const { return window; }

private:
    MyGUIMainWindow* window;
};

#include "app/MyGUIApp.h"

#include "app/MyGUIMainWindow.h"

MyGUIApp::MyGUIApp(int& argc, char** argv)
    : QApplication(argc, argv)
    , window(new MyGUIMainWindow)
{
}

MyGUIApp::~MyGUIApp()
{
    // Closes the views' contexts while Qt can still make them current.
    delete window;
}

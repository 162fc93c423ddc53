/*
 * Builds the GUI application from the command line and returns the exit status of its event loop.
 */
#include "app/MyGUIApp.h"

int main(int argc, char** argv)
{
    MyGUIApp app(argc, argv);
    return app.exec();
}

// GUI tests run against the real application and its main window, one test per
// process; listing the tests needs no window.
#include "app/MyGUIApp.h"

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <chrono>
#include <thread>

namespace {

// A virtual X server under load can refuse a connection for a moment, and Qt gives up
// at once; wait for the display rather than fail a test on it.
void waitForDisplay()
{
    for (int attempt = 0; attempt < 50; ++attempt) {
        xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
        const bool ok = !xcb_connection_has_error(connection);
        xcb_disconnect(connection);
        if (ok)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
}

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    waitForDisplay();
    MyGUIApp app(argc, argv);
    return RUN_ALL_TESTS();
}

// GUI tests run against the real application and its main window, one test per
// process; listing the tests needs no window.
#include "app/MyGUIApp.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    MyGUIApp app(argc, argv);
    return RUN_ALL_TESTS();
}

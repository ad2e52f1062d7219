// main() for widget tests: GoogleTest first, then the application object the widgets need.
// The viewer's window tests run on the viewer's own application class, so that an error
// escaping a command goes through the same guard as in the program.
#include <QApplication>
#include <gtest/gtest.h>

#include <cstdlib>

#ifdef VELMORA_VIEWER_APPLICATION
#include "ui/velmoraapp.h"
using TestApplication = TVelmoraApplication;
#else
using TestApplication = QApplication;
#endif

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // ctest's test listing runs this binary without the test environment; never abort for want of a display.
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform == nullptr || *platform == '\0')
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
#ifdef VELMORA_TEST_SCALE_FACTOR
    // A screen of several device pixels per pixel; Qt reads it when the application starts.
    setenv("QT_SCALE_FACTOR", VELMORA_TEST_SCALE_FACTOR, 1);
#endif
    TestApplication app(argc, argv);
    return RUN_ALL_TESTS();
}

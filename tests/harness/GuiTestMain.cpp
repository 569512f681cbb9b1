// Test main for programs that need windows or fonts: a QApplication on the
// offscreen platform, so tests run without a display.
#include <QApplication>
#include <cstdlib>
#include <gtest/gtest.h>

#include "platform/rtl/Startup.h"

int main(int argc, char** argv)
{
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The tests' own windows count in the X server's pixels whatever the
    // desktop's scale (a test of the program at 200 % measures its windows
    // and moves the pointer in them); the programs they start follow the
    // desktop, so the setting goes once the toolkit has read it.
    const bool scaled = std::getenv("QT_ENABLE_HIGHDPI_SCALING") == nullptr;
    if (scaled)
        setenv("QT_ENABLE_HIGHDPI_SCALING", "0", 1);
    QApplication app(argc, argv);
    if (scaled)
        unsetenv("QT_ENABLE_HIGHDPI_SCALING");
    ::testing::InitGoogleTest(&argc, argv);
    const TStartupScope startup;
    return RUN_ALL_TESTS();
}

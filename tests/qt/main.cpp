// The Qt tests need a QApplication before any widget or serial port exists.

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // Never pop windows up on a developer's desktop.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    ::testing::InitGoogleTest(&argc, argv);
    // Death tests re-run this program instead of forking it: a fork of a Qt program is unsafe.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}

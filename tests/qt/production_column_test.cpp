// The production column of the real main window: a focused channel button widens, and the
// column and the receive area beside it come back to their widths however often the focus
// moves on.

#include "app/console.h"
#include "core/main_window.h"
#include "platform/qt/qt_serial_port.h"
#include "platform/qt/thread_sleeper.h"
#include "qt_wait.h"
#include "ui/qt/qt_toolkit.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

namespace kcon::testing {
namespace {

using namespace std::chrono_literals;

constexpr double kWide = 1455.0 / 975.0;

TEST(ProductionColumn, FocusMovingAlongTheChannelButtonsKeepsTheReceiveAreasWidth) {
    QTemporaryDir dataDir;
    {
        QFile freq(dataDir.filePath(QStringLiteral("freq.mak")));
        ASSERT_TRUE(freq.open(QIODevice::WriteOnly));
        freq.write(QByteArray("22:91:00:22:91:00:").repeated(5) + "\r\n");
    }
    platform::PortMap ports;
    qtui::QtToolkit toolkit;
    platform::ThreadSleeper sleeper;
    platform::QtSerialPort port(ports);
    app::Console console(toolkit, port, sleeper, dataDir.path());
    console.start();
    ASSERT_TRUE(waitFor([] { return shownTopLevel("canshuset") != nullptr; }, 2s));
    core::MainWindow& main = console.mainWindow();
    QWidget* window = qtui::QtToolkit::widgetOf(main.window());
    // The operator's place after the set-up: the main window active, no dialog over it.
    shownTopLevel("canshuset")->hide();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    window->findChild<QAction*>(QStringLiteral("productsetchange"))->trigger();
    auto* area = window->findChild<QPlainTextEdit*>(QStringLiteral("Text3"));
    QPushButton* buttons[5];
    for (int k = 0; k < 5; ++k) {
        buttons[k] = window->findChild<QPushButton*>(QStringLiteral("Command%1").arg(7 + k));
        ASSERT_NE(buttons[k], nullptr);
        ASSERT_TRUE(buttons[k]->isVisible());
    }
    // The event loop between two operator actions: every layout has settled.
    const auto settle = [] {
        for (int round = 0; round < 5; ++round) {
            QCoreApplication::processEvents();
        }
    };
    settle();
    const int normalArea = area->width();
    const int normalButton = buttons[4]->width();

    int focusedArea = -1;
    for (int press = 0; press < 10; ++press) {
        SCOPED_TRACE(press);
        const int k = press % 5;
        main.channelButtons[static_cast<std::size_t>(k)]->setFocus();
        settle();
        EXPECT_EQ(buttons[k]->width(), std::lround(normalButton * kWide));
        EXPECT_EQ(buttons[k]->text(), QStringLiteral("229100  229100"));
        if (focusedArea < 0) {
            focusedArea = area->width();
            EXPECT_LT(focusedArea, normalArea);
        }
        EXPECT_EQ(area->width(), focusedArea);
    }
    buttons[4]->clearFocus();
    settle();
    EXPECT_EQ(area->width(), normalArea);
    for (QPushButton* button : buttons) {
        EXPECT_EQ(button->width(), normalButton);
    }
}

}  // namespace
}  // namespace kcon::testing

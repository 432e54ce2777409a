// The continuous-send window on the real Qt windows and QSerialPort, against kcon-sim echoing
// data as a far station would: the window is modal, and the echo shows in the main window's
// receive area while it sends.

#include "app/console.h"
#include "core/main_window.h"
#include "core/shared_state.h"
#include "platform/qt/qt_serial_port.h"
#include "platform/qt/thread_sleeper.h"
#include "qt_wait.h"
#include "sim_process.h"
#include "tests/qstring_printer.h"
#include "ui/qt/qt_toolkit.h"

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>

namespace kcon::testing {
namespace {

using namespace std::chrono_literals;

TEST(ContinuousSendEndToEnd, EchoedBlocksShowInTheReceiveAreaUnderTheModalWindow) {
    // The simulator sends back what it hears, with an echo delay of 50, as a far station would.
    SimProcess sim(
        {QStringLiteral("--echo"), QStringLiteral("--echo-delay"), QStringLiteral("50")});
    ASSERT_FALSE(sim.path().isEmpty());
    platform::PortMap ports;
    ports.setDevice(1, sim.path());
    qtui::QtToolkit toolkit;
    platform::ThreadSleeper sleeper;
    platform::QtSerialPort port(ports);
    QTemporaryDir dataDir;
    app::Console console(toolkit, port, sleeper, dataDir.path());
    console.start();
    ASSERT_TRUE(waitFor([] { return shownTopLevel("canshuset") != nullptr; }, 2s));
    // OK with the set-up dialog's defaults.
    shownTopLevel("canshuset")->findChild<QPushButton*>(QStringLiteral("Command1"))->click();
    QWidget* main = qtui::QtToolkit::widgetOf(console.mainWindow().window());
    const auto value = [main](const char* name) {
        return main->findChild<QLabel*>(QLatin1String(name))->text();
    };
    // Active mode is shown, Label20 is filled and no reply is awaited, so the status pass is over
    // before the window is opened.
    ASSERT_TRUE(waitFor(
        [&] {
            return value("Label31") == QStringLiteral("主动模式") &&
                   value("Label20") != QStringLiteral("****") && !console.state().reply_flag;
        },
        10s));

    // No user data file yet: the default is created first, its message answered here.
    QTimer answerer;
    // Accepts any modal dialog other than the continuous-send window, so the default-file message
    // closes while that window stays open.
    QObject::connect(&answerer, &QTimer::timeout, [] {
        if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            box != nullptr && box->objectName() != QLatin1String("dataset")) {
            box->accept();
        }
    });
    answerer.start(20);
    main->findChild<QPushButton*>(QStringLiteral("Command13"))->click();
    QWidget* dataset = nullptr;
    ASSERT_TRUE(waitFor([&] { return (dataset = shownTopLevel("dataset")) != nullptr; }, 5s));
    EXPECT_EQ(QApplication::activeModalWidget(), dataset);
    // Combo1 is set to 500 and Command1 starts sending; once it runs, Command1 is hidden and the
    // stop button Command3 is shown.
    dataset->findChild<QComboBox*>(QStringLiteral("Combo1"))->setCurrentText("500");
    dataset->findChild<QPushButton*>(QStringLiteral("Command1"))->click();
    EXPECT_FALSE(dataset->findChild<QPushButton*>(QStringLiteral("Command1"))->isVisible());
    EXPECT_TRUE(dataset->findChild<QPushButton*>(QStringLiteral("Command3"))->isVisible());

    auto* area = main->findChild<QPlainTextEdit*>(QStringLiteral("Text3"));
    // The 19-byte block 00 to 12; two copies in the area show that at least two echoes were shown
    // while the send window was still the active modal widget.
    const QString block =
        QStringLiteral("00:01:02:03:04:05:06:07:08:09:0A:0B:0C:0D:0E:0F:10:11:12:");
    ASSERT_TRUE(waitFor([&] { return area->toPlainText().count(block) >= 2; }, 5s))
        << area->toPlainText().toStdString();
    EXPECT_EQ(QApplication::activeModalWidget(), dataset);
    // Label7 shows the port name and speed the window sends on.
    EXPECT_EQ(dataset->findChild<QLabel*>(QStringLiteral("Label7"))->text(), "COM1,1200Bps");

    // Command3 stops sending and closes the window, after which no modal widget is left.
    dataset->findChild<QPushButton*>(QStringLiteral("Command3"))->click();
    EXPECT_TRUE(waitFor([] { return shownTopLevel("dataset") == nullptr; }, 2s));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace
}  // namespace kcon::testing

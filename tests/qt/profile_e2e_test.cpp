// A module profile applied in the real window (Qt offscreen, QSerialPort on kcon-sim's
// pseudo-terminal): the file picker, the dialog, the speed reply's box, and the port following
// the module to a new speed and a new frame format.

#include "app/console.h"
#include "config/module_profile.h"
#include "core/main_window.h"
#include "core/serial_link.h"
#include "core/status_panel.h"
#include "platform/qt/qt_serial_port.h"
#include "platform/qt/thread_sleeper.h"
#include "qt_wait.h"
#include "sim_process.h"
#include "tests/qstring_printer.h"
#include "ui/qt/qt_toolkit.h"

#include <QAction>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace kcon::testing {
namespace {

using namespace std::chrono_literals;

TEST(ProfileEndToEnd, TheWindowSetsASimulatedModuleByAProfileAndTheLineFollows) {
    // The simulated module starts at 1200 baud, so the console must find it there before the
    // profile moves it to 9600.
    SimProcess sim({QStringLiteral("--speed"), QStringLiteral("1200")});
    ASSERT_FALSE(sim.path().isEmpty());
    QTemporaryDir dataDir;
    qtui::QtToolkit toolkit;
    platform::ThreadSleeper sleeper;
    platform::PortMap ports;
    // Number 1 maps to the simulator's pseudo-terminal, the port the set-up dialog's Command1 goes
    // on with here.
    ports.setDevice(1, sim.path());
    platform::QtSerialPort port(ports);
    app::Console console(toolkit, port, sleeper, dataDir.path());
    console.start();
    ASSERT_TRUE(waitFor([] { return shownTopLevel("canshuset") != nullptr; }, 2s));
    shownTopLevel("canshuset")->findChild<QPushButton*>(QStringLiteral("Command1"))->click();
    // Rebuilt on each call from window, state and link, so every wait and check reads current
    // values.
    const auto values = [&] {
        return core::statusValues(console.mainWindow(), console.state(), console.link());
    };
    // The profile is built only once every setting has been read from the module and Timer27 has
    // stopped, so it starts from the module's real values.
    ASSERT_TRUE(waitFor([&] { return config::unreadSettings(values()).isEmpty(); }, 10s));
    ASSERT_TRUE(waitFor([&] { return !console.mainWindow().Timer27->isActive(); }, 5s));

    // Three changes from the read status: TX 433950 kHz, 9600 baud and nine data bits; an empty
    // string back from saveProfile counts as saved.
    config::ModuleProfile profile = config::profileFromStatus(values(), {});
    profile.txKhz = 433950;
    profile.speed = 9600;
    profile.dataBits = core::DataBits::Nine;
    const QString path = dataDir.filePath(QStringLiteral("line.json"));
    ASSERT_EQ(config::saveProfile(path, profile), QString());

    // The operator: picks the file, confirms the dialog, reads each box.
    QStringList boxes;
    // Every 50 ms this plays the operator on whatever is up: it fills the file picker, records and
    // accepts each message box, and confirms the profileApply dialog.
    QTimer operatorTimer;
    QObject::connect(&operatorTimer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* picker = qobject_cast<QFileDialog*>(modal)) {
            // Typed, then Enter, from a call of its own.
            auto* name = picker->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            // The name is filled only once; Return comes from a zero-delay timer, so the key
            // reaches the picker after this slot has returned.
            if (name != nullptr && name->text().isEmpty()) {
                name->setText(path);
                QTimer::singleShot(0, name, [name] { QTest::keyClick(name, Qt::Key_Return); });
            }
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            boxes << box->text();
            box->accept();
        } else if (QWidget* dialog = shownTopLevel("profileApply")) {
            dialog->findChild<QPushButton*>(QStringLiteral("Command1"))->click();
        }
    });
    operatorTimer.start(50);
    QWidget* main = qtui::QtToolkit::widgetOf(console.mainWindow().window());
    main->findChild<QAction*>(QStringLiteral("applyProfile"))->trigger();
    // The speed box comes first and the re-read check's box last, so at least two must have shown.
    ASSERT_TRUE(waitFor([&] { return boxes.size() >= 2; }, 30s)) << boxes.join(" | ").toStdString();
    EXPECT_EQ(boxes.front(), QStringLiteral("模块串口波特率设置成功"));
    EXPECT_TRUE(boxes.back().startsWith(QStringLiteral("模块已按配置文件设置，重读核对无误。")))
        << boxes.back().toStdString();
    // The line now runs at 9600 with frame 9600,M,8,1, while the module's status reads nine data
    // bits and the new TX frequency.
    EXPECT_EQ(console.link().settings(), QStringLiteral("9600,M,8,1"));
    EXPECT_EQ(core::statusValue(values(), "data_bits"), core::StatusValue::Value(qint64(9)));
    EXPECT_EQ(core::statusValue(values(), "tx_frequency"),
              core::StatusValue::Value(qint64(433950)));
}

}  // namespace
}  // namespace kcon::testing

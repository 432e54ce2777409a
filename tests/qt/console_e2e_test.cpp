// The real console: Qt windows (offscreen), QSerialPort on a pseudo-terminal, the real sleep,
// and a module played by kcon-sim or by the test itself at the far end of the line.

#include "app/console.h"
#include "core/hex_text.h"
#include "core/main_window.h"
#include "core/serial_link.h"
#include "core/shared_state.h"
#include "core/work_files.h"
#include "platform/qt/qt_serial_port.h"
#include "platform/qt/thread_sleeper.h"
#include "pty_pair.h"
#include "qt_wait.h"
#include "sim_process.h"
#include "tests/qstring_printer.h"
#include "tests/qt/tty_speed.h"
#include "ui/qt/qt_toolkit.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <iostream>
#include <memory>
#include <utility>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace kcon::testing {
namespace {

using namespace std::chrono_literals;

// Gives null both when no shown top-level widget has that object name and when the one found is
// not a QDialog, so callers can test for an open dialog with a single comparison.
QDialog* shownDialog(const char* name) {
    return qobject_cast<QDialog*>(shownTopLevel(name));
}

// The set-up dialog has the object name "canshuset"; each test waits for it after start, and some
// wait for it again after the console has closed its port.
QDialog* setupDialog() {
    return shownDialog("canshuset");
}

class ConsoleEndToEnd : public ::testing::Test {
protected:
    // The map entry for port 1 is set before the QtSerialPort is built from the map, and the
    // console is built last from the toolkit, port, sleeper and temporary data directory; the
    // set-up dialog must be on screen within 2 s or the test stops here.
    void startConsole(const QString& device) {
        ports.setDevice(1, device);
        port = std::make_unique<platform::QtSerialPort>(ports);
        console = std::make_unique<app::Console>(toolkit, *port, sleeper, dataDir.path());
        console->start();
        ASSERT_TRUE(waitFor([] { return setupDialog() != nullptr; }, 2s));
    }

    // Clicks a named button of the set-up dialog; a failed ASSERT returns from this helper alone,
    // not from the test that called it.
    void press(const char* button) {
        QDialog* dialog = setupDialog();
        ASSERT_NE(dialog, nullptr);
        auto* widget = dialog->findChild<QPushButton*>(QLatin1String(button));
        ASSERT_NE(widget, nullptr);
        widget->click();
    }

    // The console started on `line`, found by its presence reply, with the status queries that
    // follow left unanswered until their chain has ended: the link is quiet and plain bytes show.
    void connectWithoutStatus(PtyPair& line) {
        startConsole(line.slavePath());
        press("Command1");
        // The console's first two bytes after OK must arrive within 2 s; the test answers them at
        // once with the two-byte reply that counts as presence.
        ASSERT_EQ(line.read(2, 2s), QByteArray("\xD7\xFE", 2));
        ASSERT_TRUE(line.write(QByteArray("\xD7\xFD", 2)));
        // Polled for up to 5 s: each call to readFor(10ms) reads and drops whatever status query
        // the console has sent, so the chain runs out unanswered; the wait ends only once no byte
        // came for 10 ms, no reply is awaited, the console is not quitting and Timer27 has
        // stopped.
        ASSERT_TRUE(waitFor(
            [&] {
                return console->state().reply_flag == false && !toolkit.isQuitting() &&
                       line.readFor(10ms).isEmpty() &&
                       console->mainWindow().Timer27->isActive() == false;
            },
            5s));
    }

    // Looks the label up by object name in the main window's widget on every call, so the text is
    // the current one; a missing label yields "<missing>", which fails the comparison instead of
    // dereferencing null.
    QString value(const char* label) {
        auto* widget = qtui::QtToolkit::widgetOf(console->mainWindow().window())
                           ->findChild<QLabel*>(QLatin1String(label));
        return widget ? widget->text() : QStringLiteral("<missing>");
    }

    // The status-query chain has run through: every field it asks for is filled.
    bool panelFilled() {
        // "****" is the text of a field not yet filled; reply_flag must also be false, so no reply
        // is still outstanding when the test goes on.
        return value("Label31") != QLatin1String("****") &&
               value("Label100") != QLatin1String("****") &&
               value("Label20") != QLatin1String("****") && console->state().reply_flag == false;
    }

    // Filled by startConsole before the QtSerialPort is constructed from it.
    platform::PortMap ports;
    qtui::QtToolkit toolkit;
    platform::ThreadSleeper sleeper;
    std::unique_ptr<platform::QtSerialPort> port;
    QTemporaryDir dataDir;
    // Members are destroyed in reverse order of declaration, so the console goes first, before the
    // port, sleeper, toolkit and directory that were passed to its constructor.
    std::unique_ptr<app::Console> console;
};

TEST_F(ConsoleEndToEnd, OkInTheRealDialogSendsThePresenceQuery) {
    PtyPair line;
    ASSERT_TRUE(line.isOpen());
    startConsole(line.slavePath());
    press("Command1");  // blocks for the 2000 ms pause, then writes
    EXPECT_EQ(line.read(2, 2s), QByteArray("\xD7\xFE", 2));
    // The slave side's termios shows the speed the console opened the line at; 1200 is the speed
    // used when the set-up dialog is left untouched.
    termios settings{};
    ASSERT_EQ(::tcgetattr(line.slaveFd(), &settings), 0);
    EXPECT_EQ(::cfgetospeed(&settings), speed_t{B1200});
    // Nobody answers: the dialog comes back and the port is closed.
    EXPECT_TRUE(waitFor([] { return setupDialog() != nullptr; }, 2s));
    // The port is closed again once the presence query has gone unanswered.
    EXPECT_FALSE(port->isOpen());
}

TEST_F(ConsoleEndToEnd, OkFindsTheSimulatedModuleAndFillsThePanel) {
    // The simulator is started at 1200 baud in passive mode, power-saving work form and slave
    // station, and each of these is expected back in the panel below.
    SimProcess sim({QStringLiteral("--speed"), QStringLiteral("1200"), QStringLiteral("--mode"),
                    QStringLiteral("passive"), QStringLiteral("--work-form"),
                    QStringLiteral("power-saving"), QStringLiteral("--station"),
                    QStringLiteral("slave")});
    ASSERT_FALSE(sim.path().isEmpty());
    startConsole(sim.path());
    press("Command1");
    // Label33 is waited for besides panelFilled, which does not check it; on timeout the Label27
    // status text is printed to show where the connection stopped.
    ASSERT_TRUE(
        waitFor([&] { return value("Label33") != QLatin1String("****") && panelFilled(); }, 10s))
        << value("Label27").toStdString();
    EXPECT_EQ(value("Label27"), QStringLiteral("模块已经开始工作"));
    EXPECT_EQ(value("Label31"), QStringLiteral("被动模式"));
    EXPECT_EQ(value("Label11"), QStringLiteral("30:41:"));
    EXPECT_EQ(value("Label22"), QStringLiteral("433.925"));
    EXPECT_EQ(value("Label21"), QStringLiteral("433.875"));
    EXPECT_EQ(value("Label23"), QStringLiteral("K47-V2.10-A"));
    EXPECT_EQ(value("Label100"), QStringLiteral("八位方式"));
    EXPECT_EQ(value("Label20"), QStringLiteral("省电形式"));
    EXPECT_EQ(value("Label33"), QStringLiteral("从站"));
    // Label12, Label13 and Label15 show the port name, parity and speed of the connection.
    EXPECT_EQ(value("Label12"), QStringLiteral("COM1"));
    EXPECT_EQ(value("Label13"), QStringLiteral("缺省 (None)"));
    EXPECT_EQ(value("Label15"), QStringLiteral("1200Bps"));
    EXPECT_EQ(value("Label24"), QStringLiteral("20字节"));
    // The set-up dialog is gone once the module has been found.
    EXPECT_EQ(setupDialog(), nullptr);
}

// The monitor records from the port's opening: opened from the menu once the status pass has
// run, its window shows the opening and the whole pass.
TEST_F(ConsoleEndToEnd, MonitorOpenedAfterTheConnectionShowsItsFirstStatusPass) {
    SimProcess sim({QStringLiteral("--speed"), QStringLiteral("1200")});
    ASSERT_FALSE(sim.path().isEmpty());
    startConsole(sim.path());
    press("Command1");
    ASSERT_TRUE(waitFor([&] { return panelFilled(); }, 10s)) << value("Label27").toStdString();
    // The monitor is not open yet, although the traffic of the status pass has already happened.
    EXPECT_EQ(shownTopLevel("monitor"), nullptr);

    // The menu action that opens the monitor, found by its object name.
    auto* item = qtui::QtToolkit::widgetOf(console->mainWindow().window())
                     ->findChild<QAction*>(QStringLiteral("linkMonitor"));
    ASSERT_NE(item, nullptr);
    item->trigger();
    QWidget* monitor = nullptr;
    ASSERT_TRUE(waitFor([&] { return (monitor = shownTopLevel("monitor")) != nullptr; }, 2s));
    auto* table = monitor->findChild<QTableView*>(QStringLiteral("Table1"));
    ASSERT_NE(table, nullptr);
    // More than ten rows shows that the traffic from before the monitor was opened was kept;
    // column 7 holds each row's meaning, and row 0 must be the port opening.
    ASSERT_TRUE(waitFor([&] { return table->model()->rowCount() > 10; }, 2s));
    constexpr int kMeaning = 7;
    EXPECT_TRUE(table->model()
                    ->index(0, kMeaning)
                    .data()
                    .toString()
                    .startsWith(QStringLiteral("打开串口")));
    QStringList meanings;
    for (int row = 0; row < table->model()->rowCount(); ++row) {
        meanings << table->model()->index(row, kMeaning).data().toString();
    }
    // The presence reply and the decoded frequency reply must both be among the rows; on failure
    // all meanings are printed, joined by "|".
    EXPECT_TRUE(meanings.contains(QStringLiteral("在线应答"))) << meanings.join(u'|').toStdString();
    EXPECT_TRUE(meanings.contains(QStringLiteral("频率 发射 433.925 MHz 接收 433.875 MHz")));
}

TEST_F(ConsoleEndToEnd, SearchFindsANineBitModuleAt4800) {
    // The simulator answers only at 4800 baud, mark parity, 8 data bits and 1 stop bit, so only a
    // search that reaches that setting fills the panel; the 20 s limit leaves time for the
    // settings tried before it.
    SimProcess sim({QStringLiteral("--only-at"), QStringLiteral("4800,m,8,1")});
    ASSERT_FALSE(sim.path().isEmpty());
    startConsole(sim.path());
    press("Command3");
    ASSERT_TRUE(waitFor([&] { return panelFilled(); }, 20s)) << console->state().search_step;
    EXPECT_EQ(console->state().comrate, QStringLiteral("4800"));
    EXPECT_EQ(console->state().portjiou, QStringLiteral("标记 (Mark)"));
    // The search step at which this setting is found; the same value is printed if the wait times
    // out.
    EXPECT_EQ(console->state().search_step, 12);
    EXPECT_EQ(value("Label31"), QStringLiteral("主动模式"));
    EXPECT_EQ(value("Label100"), QStringLiteral("九位方式"));
    EXPECT_EQ(value("Label15"), QStringLiteral("4800Bps"));
    EXPECT_EQ(value("Label13"), QStringLiteral("标记 (Mark)"));
}

TEST_F(ConsoleEndToEnd, FarEndGoneClosesThePortWithAMessageAndLeadsBackToTheSetup) {
    // Held in a unique_ptr so the simulator can be ended in mid-test by reset(), which takes the
    // far end of the line away.
    auto sim = std::make_unique<SimProcess>(
        QStringList{QStringLiteral("--speed"), QStringLiteral("1200")});
    ASSERT_FALSE(sim->path().isEmpty());
    startConsole(sim->path());
    press("Command1");
    ASSERT_TRUE(waitFor([&] { return panelFilled(); }, 10s));
    // The message box is modal: close it as soon as it opens.
    QStringList shown;
    // A modal box runs its own event loop, so a 20 ms timer checks for it from inside that loop
    // and records each text, letting the test count the messages.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box != nullptr) {
            shown << box->text();
            box->accept();
        }
    });
    closer.start(20);
    sim.reset();
    // Both the closed port and at least one message are needed before the set-up dialog is looked
    // for.
    ASSERT_TRUE(waitFor([&] { return !port->isOpen() && !shown.isEmpty(); }, 5s));
    ASSERT_TRUE(waitFor([] { return setupDialog() != nullptr; }, 2s));
    // Exactly one message: the loss is reported once, and it names the pseudo-terminal path.
    ASSERT_EQ(shown.size(), 1) << shown.join(" | ").toStdString();
    EXPECT_TRUE(shown[0].contains(QStringLiteral("的连接已中断"))) << shown[0].toStdString();
    EXPECT_TRUE(shown[0].contains(QStringLiteral("/dev/pts/"))) << shown[0].toStdString();
    // After the loss, the panel fields are reset to "****" and the send button Command15 is
    // disabled.
    EXPECT_EQ(value("Label31"), QStringLiteral("****"));
    EXPECT_EQ(value("Label27"), QStringLiteral("****"));
    auto* send = qtui::QtToolkit::widgetOf(console->mainWindow().window())
                     ->findChild<QPushButton*>(QStringLiteral("Command15"));
    ASSERT_NE(send, nullptr);
    EXPECT_FALSE(send->isEnabled());
}

// A module in passive mode: user data written as a passive frame, the memory check says it is
// there, the read brings it back, and each "!" reply lands in the receive area.
TEST_F(ConsoleEndToEnd, PassiveWriteCheckAndReadBack) {
    // Passive mode, so the user data goes out as a passive frame.
    SimProcess sim({QStringLiteral("--speed"), QStringLiteral("1200"), QStringLiteral("--mode"),
                    QStringLiteral("passive")});
    ASSERT_FALSE(sim.path().isEmpty());
    startConsole(sim.path());
    press("Command1");
    ASSERT_TRUE(waitFor([&] { return panelFilled(); }, 10s));
    // The two bytes 30:41 shown here recur after the first byte of every frame sent and received
    // below.
    ASSERT_EQ(value("Label11"), QStringLiteral("30:41:"));

    QWidget* main = qtui::QtToolkit::widgetOf(console->mainWindow().window());
    auto* receiveArea = main->findChild<QPlainTextEdit*>(QStringLiteral("Text3"));
    auto* sendArea = main->findChild<QPlainTextEdit*>(QStringLiteral("Text4"));
    ASSERT_NE(receiveArea, nullptr);
    ASSERT_NE(sendArea, nullptr);
    // A button can stay disabled for a while after a transfer, so click waits up to 2 s for it to
    // be enabled; a failed ASSERT leaves only the lambda.
    const auto click = [&](const char* name) {
        auto* button = main->findChild<QPushButton*>(QLatin1String(name));
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(waitFor([&] { return button->isEnabled(); }, 2s)) << name;
        button->click();
    };
    // Reads Text3 through the TextBox, whose text uses "\r\n" breaks and can be ahead of what the
    // QPlainTextEdit shows.
    const auto received = [&] { return console->mainWindow().Text3->text(); };

    // writeLine returns an empty string on success; the "00:11:" written here shows up as the
    // 00:11 inside the frame that Command15 sends.
    ASSERT_TRUE(console->files().writeLine(QStringLiteral("userdata3.mak"), "00:11:").isEmpty());
    click("Command15");
    ASSERT_TRUE(waitFor(
        [&] { return sendArea->toPlainText() == QStringLiteral("24:30:41:57:02:00:11:0D"); }, 3s))
        << sendArea->toPlainText().toStdString();

    // The main window's Command1, not the set-up dialog's; its frame is in the send area as soon
    // as the click returns, so it is checked without waiting.
    click("Command1");
    EXPECT_EQ(sendArea->toPlainText(), QStringLiteral("24:30:41:57:00:0D:"));
    // The line break ends the reply 200 ms after its last byte.
    ASSERT_TRUE(waitFor([&] { return received() == QStringLiteral("21:30:41:31:0D:\r\n"); }, 3s))
        << received().toStdString();

    // Command12 reads the data back, and the reply carries the stored 00:11.
    click("Command12");
    EXPECT_EQ(sendArea->toPlainText(), QStringLiteral("24:30:41:52:0D:"));
    ASSERT_TRUE(waitFor(
        [&] { return received().contains(QStringLiteral("21:30:41:02:00:11:0D:\r\n")); }, 3s))
        << received().toStdString();
    // The receive text keeps the earlier reply, with each reply ended by its own "\r\n".
    EXPECT_EQ(received(), QStringLiteral("21:30:41:31:0D:\r\n21:30:41:02:00:11:0D:\r\n"));
    // The widget shows the same replies with "\n" breaks, but it may lag behind the TextBox, so
    // this check waits.
    EXPECT_TRUE(waitFor(
        [&] {
            return receiveArea->toPlainText() ==
                   QStringLiteral("21:30:41:31:0D:\n21:30:41:02:00:11:0D:\n");
        },
        1s));
}

// Three settings changed from their dialogs, each read back from kcon-sim into the panel; after
// the speed change the port runs at the module's new speed and the next passes still reach it.
TEST_F(ConsoleEndToEnd, FrequencyModeAndSpeedRoundTripIntoThePanel) {
    // The simulator runs at 9600, so Combo2 is set to 9600 before OK; left untouched, the line
    // would open at 1200.
    SimProcess sim({QStringLiteral("--speed"), QStringLiteral("9600")});
    ASSERT_FALSE(sim.path().isEmpty());
    startConsole(sim.path());
    setupDialog()->findChild<QComboBox*>(QStringLiteral("Combo2"))->setCurrentText("9600");
    press("Command1");
    ASSERT_TRUE(waitFor([&] { return panelFilled(); }, 10s));
    QWidget* main = qtui::QtToolkit::widgetOf(console->mainWindow().window());
    // choose triggers a menu action by its object name; dialogChild returns null when the named
    // dialog is not shown.
    const auto choose = [main](const char* item) {
        auto* action = main->findChild<QAction*>(QLatin1String(item));
        ASSERT_NE(action, nullptr) << item;
        action->trigger();
    };
    const auto dialogChild = [](const char* dialog, const char* name) -> QWidget* {
        QDialog* shown = shownDialog(dialog);
        return shown ? shown->findChild<QWidget*>(QLatin1String(name)) : nullptr;
    };
    // The speed change reports itself in a modal box: answer it as soon as it opens.
    QString message;
    QTimer closer;
    // qt_msgbox_label is the object name QMessageBox gives to its text label, so only message
    // boxes are recorded and accepted, and the settings dialogs are left to the test.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            if (const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
                message = label->text();
                box->accept();
            }
        }
    });
    closer.start(20);

    choose("cssetfreq");
    auto* transmit = qobject_cast<QLineEdit*>(dialogChild("Form2", "Text1"));
    ASSERT_NE(transmit, nullptr);
    // The transmit box is filled from the panel's 433.925 as the digits 433925; after the re-read,
    // the 229100 typed here shows in Label22 as 229.100.
    EXPECT_EQ(transmit->text(), QStringLiteral("433925"));
    transmit->setText(QStringLiteral("229100"));
    qobject_cast<QLineEdit*>(dialogChild("Form2", "Text2"))->setText(QStringLiteral("229125"));
    qobject_cast<QPushButton*>(dialogChild("Form2", "Command1"))->click();
    EXPECT_TRUE(waitFor(
        [&] { return value("Label22") == QLatin1String("229.100") && panelFilled(); }, 10s));
    EXPECT_EQ(value("Label21"), QStringLiteral("229.125"));

    choose("moudle_sett");
    qobject_cast<QListWidget*>(dialogChild("addressdr", "List1"))->setCurrentRow(1);  // 被动模式
    qobject_cast<QPushButton*>(dialogChild("addressdr", "Command1"))->click();
    // The mode change is confirmed only by the re-read shown in Label31.
    EXPECT_TRUE(waitFor(
        [&] { return value("Label31") == QStringLiteral("被动模式") && panelFilled(); }, 10s));

    choose("set_baud");
    qobject_cast<QListWidget*>(dialogChild("Form4", "List1"))->setCurrentRow(9);  // 57600bps
    qobject_cast<QPushButton*>(dialogChild("Form4", "Command1"))->click();
    // Label15 shows the new speed; the success message comes in a modal box, which the timer
    // records and accepts.
    ASSERT_TRUE(waitFor([&] { return value("Label15") == QLatin1String("57600bps"); }, 5s));
    EXPECT_TRUE(waitFor([&] { return !message.isEmpty(); }, 2s));
    EXPECT_EQ(message, QStringLiteral("模块串口波特率设置成功"));
    // The link itself now runs at 57600 baud, no parity, 8 data bits and 1 stop bit.
    EXPECT_EQ(console->link().settings(), QStringLiteral("57600,N,8,1"));

    // Another set and its status pass, whose data-bits reply puts the saved line back.
    choose("indle_xinshi");
    // Another set and its status pass still reach the module at the new speed, and they leave both
    // the earlier frequency and the line settings as they were.
    EXPECT_TRUE(waitFor(
        [&] { return value("Label20") == QStringLiteral("省电形式") && panelFilled(); }, 10s));
    EXPECT_EQ(value("Label22"), QStringLiteral("229.100"));
    EXPECT_EQ(console->link().settings(), QStringLiteral("57600,N,8,1"));
    // The pseudo-terminal is opened by its path, without becoming the controlling terminal and
    // without blocking, only to read its output speed.
    const int fd = ::open(sim.path().toLocal8Bit().constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(ttyOutputSpeed(fd), 57600);
    ::close(fd);
}

// Enter typed into a frequency box presses 确定: a default button takes Enter before the box's
// key filter, which discards 13 only as a character.
TEST_F(ConsoleEndToEnd, EnterInAFrequencyBoxPressesTheDefaultButton) {
    PtyPair line;
    ASSERT_TRUE(line.isOpen());
    ASSERT_NO_FATAL_FAILURE(connectWithoutStatus(line));
    QWidget* main = qtui::QtToolkit::widgetOf(console->mainWindow().window());
    main->findChild<QAction*>(QStringLiteral("cssetfreq"))->trigger();
    QDialog* form2 = nullptr;
    ASSERT_TRUE(waitFor([&] { return (form2 = shownDialog("Form2")) != nullptr; }, 2s));
    // Each box gets focus and has its text selected so the typed digits replace the old contents;
    // the check confirms that every digit was accepted.
    for (const auto& [box, digits] : {std::pair{"Text1", "229100"}, std::pair{"Text2", "229125"}}) {
        auto* edit = form2->findChild<QLineEdit*>(QLatin1String(box));
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QLatin1String(digits));
        EXPECT_EQ(edit->text(), QLatin1String(digits));
    }
    // Return is sent to Text2, not to the button, so only the default-button handling can press
    // 确定.
    QTest::keyClick(form2->findChild<QLineEdit*>(QStringLiteral("Text2")), Qt::Key_Return);
    // The frame carries the typed digits as byte pairs, 229100 as 22 91 00 and 229125 as 22 91 25,
    // and the dialog has closed after sending.
    EXPECT_EQ(line.read(9, 2s).toHex(' '), QByteArray("d7 ff 01 22 91 00 22 91 25"));
    EXPECT_EQ(shownDialog("Form2"), nullptr);
}

// An option reacts to being selected however that happens: here through the Toggle action an
// assistive tool (a screen reader, an automation tool) uses, which clicks nothing.
TEST_F(ConsoleEndToEnd, AssistiveToggleSelectsAnOptionAsAClickDoes) {
    PtyPair line;
    ASSERT_TRUE(line.isOpen());
    ASSERT_NO_FATAL_FAILURE(connectWithoutStatus(line));
    // The user data file is written first, so Command13 opens its dialog without first creating a
    // default file and showing a message.
    ASSERT_TRUE(console->files().writeLine(QStringLiteral("userdata3.mak"), "00:11:").isEmpty());
    auto* open = qtui::QtToolkit::widgetOf(console->mainWindow().window())
                     ->findChild<QPushButton*>(QStringLiteral("Command13"));
    ASSERT_TRUE(waitFor([&] { return open->isEnabled(); }, 2s));
    open->click();
    QDialog* dataset = nullptr;
    ASSERT_TRUE(waitFor([&] { return (dataset = shownDialog("dataset")) != nullptr; }, 2s));
    auto* count = dataset->findChild<QLineEdit*>(QStringLiteral("Text3"));
    ASSERT_NE(count, nullptr);
    // The count box starts disabled.
    ASSERT_FALSE(count->isEnabled());

    const auto toggle = [dataset](const char* option) {
        auto* radio = dataset->findChild<QRadioButton*>(QLatin1String(option));
        ASSERT_NE(radio, nullptr);
        // The radio is reached through its accessibility interface, and its Toggle action is run;
        // no mouse event is sent.
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(radio);
        ASSERT_NE(accessible, nullptr);
        QAccessibleActionInterface* actions = accessible->actionInterface();
        ASSERT_NE(actions, nullptr);
        ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::toggleAction()));
        actions->doAction(QAccessibleActionInterface::toggleAction());
        EXPECT_TRUE(radio->isChecked()) << option;
    };
    ASSERT_NO_FATAL_FAILURE(toggle("Option5"));  // 发射次数
    // Selecting Option5 enables the count box and selects its text; Option4 disables the box
    // again.
    EXPECT_TRUE(count->isEnabled());
    EXPECT_TRUE(count->hasSelectedText());
    ASSERT_NO_FATAL_FAILURE(toggle("Option4"));  // 直到被用户中断
    EXPECT_FALSE(count->isEnabled());

    // Command2 closes the dialog.
    dataset->findChild<QPushButton*>(QStringLiteral("Command2"))->click();
    EXPECT_TRUE(waitFor([] { return shownDialog("dataset") == nullptr; }, 2s));
}

// The receive area shows what arrives at most once a frame; bytes that come between two shows
// wait for the next one. Whenever a burst ends with its line break, every byte before it is
// already on the screen, in the order it came.
TEST_F(ConsoleEndToEnd, BytesHeldForAFrameAreOnTheScreenBeforeTheBurstsLineBreak) {
    PtyPair line;
    ASSERT_TRUE(line.isOpen());
    ASSERT_NO_FATAL_FAILURE(connectWithoutStatus(line));
    auto* area = qtui::QtToolkit::widgetOf(console->mainWindow().window())
                     ->findChild<QPlainTextEdit*>(QStringLiteral("Text3"));
    ASSERT_NE(area, nullptr);
    // receive is the TextBox behind the area widget; its text can run ahead of what the widget
    // shows.
    ui::TextBox& receive = *console->mainWindow().Text3;
    QStringList shownAtBreaks;
    QStringList heldAtBreaks;
    // On each change, if the text now ends a burst with "\r\n", this records the text before that
    // break in the widget's form ("\n" breaks) together with what the widget shows at that moment;
    // the two lists must match.
    receive.onChanged([&] {
        const QString text = receive.text();
        if (text.endsWith(QStringLiteral("\r\n"))) {
            QString before = text.chopped(2);
            before.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            heldAtBreaks << before;
            shownAtBreaks << area->toPlainText();
        }
    });

    QByteArray burst;
    // 40 pieces of 7 bytes make 280 bytes counting up from 0, wrapping past 255 when cast to char;
    // after each write, a wait whose predicate is never true runs the event loop for 2 ms, so the
    // pieces arrive apart but within one burst.
    for (int piece = 0; piece < 40; ++piece) {
        QByteArray bytes;
        for (int i = 0; i < 7; ++i) {
            bytes.append(static_cast<char>(piece * 7 + i));
        }
        ASSERT_TRUE(line.write(bytes));
        burst += bytes;
        waitFor([] { return false; }, 2ms);
    }

    // The burst is over once the TextBox text ends with "\r\n".
    ASSERT_TRUE(waitFor([&] { return receive.text().endsWith(QStringLiteral("\r\n")); }, 3s));
    EXPECT_EQ(shownAtBreaks, heldAtBreaks);
    // With the breaks removed, the text must be exactly the hex-colon form of all 280 bytes, in
    // the order they were sent.
    QString all = receive.text();
    all.remove(QStringLiteral("\r\n"));
    EXPECT_EQ(all, core::toHexColon(burst));
    QString expected = receive.text();
    expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    EXPECT_TRUE(waitFor([&] { return area->toPlainText() == expected; }, 2s));
}

// The receive path keeps up with a stream far faster than any line speed, and the receive area
// stays bounded although the stream never pauses long enough to end a burst.
TEST_F(ConsoleEndToEnd, ReceiveAreaStaysBoundedUnderAGaplessStream) {
    PtyPair line;
    ASSERT_TRUE(line.isOpen());
    ASSERT_NO_FATAL_FAILURE(connectWithoutStatus(line));

    // 2 MiB sent in 4096-byte chunks is 512 writes, and each byte is its index within the chunk
    // mod 251.
    constexpr int kStreamBytes = 2 * 1024 * 1024;
    QByteArray chunk(4096, Qt::Uninitialized);
    for (int i = 0; i < chunk.size(); ++i) {
        chunk[i] = static_cast<char>(i % 251);
    }
    auto* area = qtui::QtToolkit::widgetOf(console->mainWindow().window())
                     ->findChild<QPlainTextEdit*>(QStringLiteral("Text3"));
    ASSERT_NE(area, nullptr);
    // A three-byte end marker, whose hex text shows that the whole stream has been through the
    // area.
    const QByteArray end("\xAA\xBB\xCC", 3);
    const QString endText = QStringLiteral("AA:BB:CC:");

    QElapsedTimer elapsed;
    elapsed.start();
    int largestArea = 0;
    for (int sent = 0; sent < kStreamBytes; sent += chunk.size()) {
        // Each write may wait up to 5 s for the line to take the chunk; the area's size is sampled
        // after each one.
        ASSERT_TRUE(line.write(chunk, 5s));
        largestArea = std::max(largestArea, area->document()->characterCount());
    }
    ASSERT_TRUE(line.write(end));
    ASSERT_TRUE(waitFor([&] { return area->toPlainText().contains(endText); }, 20s));
    // The throughput is printed, not checked.
    const double seconds = elapsed.nsecsElapsed() / 1e9;
    std::cout << "[ measured ] " << kStreamBytes / 1024 << " KiB through the receive area in "
              << seconds << " s: " << kStreamBytes / 1024.0 / seconds << " KiB/s\n";
    // characterCount counts one more than the text, for the document's final paragraph separator,
    // hence 4096 + 1; the text itself must stay within 4096 characters.
    EXPECT_LE(largestArea, 4096 + 1);
    EXPECT_LE(area->toPlainText().size(), 4096);
}

}  // namespace
}  // namespace kcon::testing

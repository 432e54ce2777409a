// The real console in English: the same operator steps as in Chinese (set-up dialog, status
// chain, one setting) show English texts and put the very same bytes on the line.

#include "app/console.h"
#include "app/language.h"
#include "core/main_window.h"
#include "platform/qt/qt_serial_port.h"
#include "platform/qt/thread_sleeper.h"
#include "qt_wait.h"
#include "tests/qstring_printer.h"
#include "ui/qt/qt_toolkit.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>

namespace kcon::testing {
namespace {

using namespace std::chrono_literals;

// kcon-sim on a pseudo-terminal, logging every burst it hears; its log gives what the console
// wrote, in order.
class LoggingSim {
public:
    LoggingSim() {
        m_process.setProgram(QStringLiteral(KCON_SIM_PATH));
        m_process.setArguments({QStringLiteral("--pty"), QStringLiteral("--verbose")});
        m_process.start(QIODevice::ReadOnly);
        if (m_process.waitForStarted(5000) && m_process.waitForReadyRead(5000)) {
            m_path = QString::fromLocal8Bit(m_process.readLine()).trimmed();
        }
    }
    ~LoggingSim() { stop(); }
    LoggingSim(const LoggingSim&) = delete;
    LoggingSim& operator=(const LoggingSim&) = delete;

    const QString& path() const { return m_path; }

    // Ends the simulator; the bytes it heard, from its "<- D7 FE" lines.
    QByteArray stopAndReadHeard() {
        stop();
        QByteArray heard;
        const QString prefix = QStringLiteral("kcon-sim: <- ");
        for (const QString& line : QString::fromLocal8Bit(m_log).split(QLatin1Char('\n'))) {
            if (line.startsWith(prefix)) {
                heard += QByteArray::fromHex(
                    line.mid(prefix.size()).section(QStringLiteral(" at"), 0, 0).toLatin1());
            }
        }
        return heard;
    }

private:
    void stop() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(2000)) {
                m_process.kill();
                m_process.waitForFinished();
            }
        }
        m_log += m_process.readAllStandardError();
    }

    QProcess m_process;
    QString m_path;
    QByteArray m_log;
};

// What one run showed and wrote.
struct ConsoleRun {
    QString setupCaption, okButton, mainCaption;
    std::map<QString, QString> panel;  // label name -> text, after the set's re-read
    QByteArray written;
};

QLabel* mainLabel(app::Console& console, const char* name) {
    return qtui::QtToolkit::widgetOf(console.mainWindow().window())
        ->findChild<QLabel*>(QLatin1String(name));
}

// Connects with the set-up dialog's defaults, waits for the status chain, then picks the
// power-saving work form and waits for its re-read.
void runConsole(ConsoleRun& run) {
    qtui::QtToolkit toolkit;
    LoggingSim sim;
    ASSERT_FALSE(sim.path().isEmpty());
    QTemporaryDir dataDir;
    platform::PortMap ports;
    ports.setDevice(1, sim.path());
    platform::QtSerialPort port(ports);
    platform::ThreadSleeper sleeper;
    {
        app::Console console(toolkit, port, sleeper, dataDir.path());
        console.start();
        ASSERT_TRUE(waitFor([] { return shownTopLevel("canshuset") != nullptr; }, 2s));
        QWidget* setup = shownTopLevel("canshuset");
        run.setupCaption = setup->windowTitle();
        auto* ok = setup->findChild<QPushButton*>(QStringLiteral("Command1"));
        ASSERT_NE(ok, nullptr);
        run.okButton = ok->text();
        ok->click();

        const auto value = [&console](const char* name) {
            return mainLabel(console, name)->text();
        };
        ASSERT_TRUE(waitFor(
            [&] {
                return value("Label20") != QLatin1String("****") &&
                       console.state().reply_flag == false;
            },
            10s));
        const QString normalForm = value("Label20");
        qtui::QtToolkit::widgetOf(console.mainWindow().window())
            ->findChild<QAction*>(QStringLiteral("indle_xinshi"))
            ->trigger();
        ASSERT_TRUE(waitFor(
            [&] {
                return value("Label20") != normalForm &&
                       value("Label33") != QLatin1String("****") &&
                       console.state().reply_flag == false;
            },
            10s));
        run.mainCaption = console.mainWindow().caption();
        for (const char* name :
             {"Label30", "Label31", "Label20", "Label33", "Label100", "Label26"}) {
            run.panel[QLatin1String(name)] = value(name);
        }
    }
    run.written = sim.stopAndReadHeard();
}

TEST(EnglishConsoleTest, SameStepsShowEnglishAndWriteTheSameBytes) {
    ConsoleRun chinese;
    runConsole(chinese);
    if (HasFatalFailure()) {
        return;
    }
    ASSERT_TRUE(app::installConsoleTranslation(app::Language::English));
    ConsoleRun english;
    runConsole(english);
    if (HasFatalFailure()) {
        return;
    }

    EXPECT_EQ(chinese.setupCaption, QStringLiteral("参数设置"));
    EXPECT_EQ(chinese.okButton, QStringLiteral("确定"));
    EXPECT_EQ(chinese.panel["Label31"], QStringLiteral("主动模式"));
    EXPECT_EQ(chinese.panel["Label20"], QStringLiteral("省电形式"));

    EXPECT_EQ(english.setupCaption, QStringLiteral("Settings"));
    EXPECT_EQ(english.okButton, QStringLiteral("OK"));
    EXPECT_EQ(english.mainCaption, QStringLiteral("K-Series Module Test V2.0"));
    const std::map<QString, QString> expected = {
        {QStringLiteral("Label30"), QStringLiteral("Mode")},
        {QStringLiteral("Label31"), QStringLiteral("Active mode")},
        {QStringLiteral("Label20"), QStringLiteral("Power saving")},
        {QStringLiteral("Label33"), QStringLiteral("Master")},
        {QStringLiteral("Label100"), QStringLiteral("Eight-bit")},
        {QStringLiteral("Label26"), QStringLiteral("Status")},
    };
    EXPECT_EQ(english.panel, expected);

    // The status chain, the set and its re-read: byte for byte what the Chinese console wrote.
    EXPECT_FALSE(chinese.written.isEmpty());
    EXPECT_EQ(english.written.toHex(' '), chinese.written.toHex(' '));
}

}  // namespace
}  // namespace kcon::testing

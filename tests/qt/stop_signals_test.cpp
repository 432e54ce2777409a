// Stopped by the system (`kill`, Ctrl+C in its terminal, a logout), the console ends the way
// closing its window ends it: a normal exit, and the port and its lock file released.

#include "app/stop_signals.h"
#include "app/console.h"
#include "core/main_window.h"
#include "platform/qt/qt_serial_port.h"
#include "platform/qt/thread_sleeper.h"
#include "pty_pair.h"
#include "qt_wait.h"
#include "ui/qt/qt_toolkit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include <signal.h>

namespace kcon::testing {
namespace {

using namespace std::chrono_literals;

// Whether the process has a handler of its own for each stop signal (SigCgt in its status).
bool catchesStopSignals(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) {
        return false;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("SigCgt:")) {
            const qulonglong caught = line.mid(7).trimmed().toULongLong(nullptr, 16);
            for (const int signal : app::StopSignals::kSignals) {
                if ((caught & (1ULL << (signal - 1))) == 0) {
                    return false;
                }
            }
            return true;
        }
    }
    return false;
}

TEST(StopSignals, EndTheProgramNormally) {
    for (const int signal : app::StopSignals::kSignals) {
        SCOPED_TRACE(::strsignal(signal));
        QProcess kcon;
        kcon.start(QStringLiteral(KCON_PATH), {});
        ASSERT_TRUE(kcon.waitForStarted(10000));
        ASSERT_TRUE(waitFor([&] { return catchesStopSignals(kcon.processId()); }, 30s));
        ASSERT_EQ(::kill(static_cast<pid_t>(kcon.processId()), signal), 0);
        ASSERT_TRUE(kcon.waitForFinished(10000));
        EXPECT_EQ(kcon.exitStatus(), QProcess::NormalExit);  // not killed by the signal
        EXPECT_EQ(kcon.exitCode(), 0);                       // as closing the window
    }
}

// QSerialPort's lock file for a device: "LCK.." and the name below /dev with '/' made '_', in
// the first lock directory that has it.
QString lockFileFor(const QString& device) {
    QString name = device.mid(QStringLiteral("/dev/").size());
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    for (const char* directory : {"/var/lock", "/run/lock", "/var/spool/locks", "/tmp"}) {
        const QString path = QDir(QString::fromLatin1(directory)).filePath("LCK.." + name);
        if (QFileInfo::exists(path)) {
            return path;
        }
    }
    return {};
}

// quit() sets QCoreApplication's quit state for good, so this runs in a process of its own.
TEST(StopSignals, ReleaseThePortAndItsLock) {
    EXPECT_EXIT(
        {
            PtyPair line;
            platform::PortMap ports;
            ports.setDevice(1, line.slavePath());
            qtui::QtToolkit toolkit;
            platform::ThreadSleeper sleeper;
            QTemporaryDir dataDir;
            auto port = std::make_unique<platform::QtSerialPort>(ports);
            auto console = std::make_unique<app::Console>(toolkit, *port, sleeper, dataDir.path());
            app::StopSignals stopSignals;
            stopSignals.onStop([&] { console->mainWindow().Form_Unload(); });
            console->start();
            QPushButton* ok = nullptr;
            waitFor(
                [&] {
                    QWidget* dialog = shownTopLevel("canshuset");
                    ok = dialog ? dialog->findChild<QPushButton*>(QStringLiteral("Command1"))
                                : nullptr;
                    return ok != nullptr;
                },
                5s);
            if (ok == nullptr) {
                std::_Exit(10);
            }
            ok->click();  // the 2000 ms pause, then the presence query
            if (line.read(2, 2s) != QByteArray("\xD7\xFE", 2)) {
                std::_Exit(11);
            }
            line.write(QByteArray("\xD7\xFD", 2));
            QString lock;
            waitFor([&] { return !(lock = lockFileFor(line.slavePath())).isEmpty(); }, 2s);
            if (lock.isEmpty()) {
                std::_Exit(12);
            }
            ::raise(SIGTERM);
            if (!waitFor([&] { return toolkit.isQuitting(); }, 5s)) {
                std::_Exit(13);
            }
            console.reset();
            port.reset();
            std::_Exit(QFileInfo::exists(lock) ? 14 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace kcon::testing

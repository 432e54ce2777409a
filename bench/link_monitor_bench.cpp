// The link monitor's cost per received byte: bytes arrive at a line rate in reads of the size
// the serial port gives at that rate, through the console's receive path (the receive handler
// showing them in the receive area) on the real Qt windows (offscreen unless a display is
// given), with the monitor's window closed and open. Prints CPU nanoseconds per received byte
// for each, and the difference: what the monitor costs.
//
//   kcon_bench_link_monitor [--seconds S]
//
// Two rates: 5.7 KB/s (57600 bit/s, the module's fastest line; a read every 4 ms) and 1 MB/s
// (a read of 4 KiB every 4 ms). "closed" has never opened the monitor; "closed again" has
// opened and closed it (the hooks test a null observer); "open" shows it, following the end.

#include "core/main_window.h"
#include "core/monitor_window.h"
#include "core/receive_handler.h"
#include "core/serial_link.h"
#include "core/shared_state.h"
#include "core/status_query.h"
#include "core/work_files.h"
#include "ui/headless/fake_serial_port.h"
#include "ui/headless/virtual_clock.h"
#include "ui/headless/virtual_sleeper.h"
#include "ui/qt/qt_toolkit.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <thread>

namespace {

using namespace kcon;
using namespace std::chrono_literals;

constexpr auto kReadEvery = 4ms;

double cpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

struct Rate {
    const char* name;
    double bytesPerSecond;
};

enum class Monitor { Closed, ClosedAgain, Open };

struct Wiring {
    explicit Wiring(qtui::QtToolkit& toolkit) : toolkit(toolkit) {
        main.load();
        link.setCommPort(1);
        link.setSettings(QStringLiteral("57600,N,8,1"));
        link.open();
    }
    qtui::QtToolkit& toolkit;
    headless::VirtualClock clock;
    headless::FakeSerialPort port{clock};
    headless::VirtualSleeper sleeper{clock};
    core::WorkFiles files{QDir::tempPath()};
    core::SharedState state;
    core::SerialLink link{port, toolkit};
    core::MainWindow main{toolkit, state};
    core::StatusQuery statusQuery{state, link, main};
    core::ReceiveHandler receiveHandler{state, link, main, toolkit, statusQuery};
    core::MonitorWindow monitor{main, link, toolkit, files};
};

// CPU nanoseconds per received byte over `seconds` of stream.
double run(qtui::QtToolkit& toolkit, const Rate& rate, Monitor mode, int seconds,
           std::size_t& rowsShown) {
    Wiring w(toolkit);
    if (mode != Monitor::Closed) {
        w.monitor.open();
    }
    if (mode == Monitor::ClosedAgain) {
        w.monitor.close();
    }
    const auto readBytes = qsizetype(rate.bytesPerSecond * double(kReadEvery.count()) / 1000);
    QByteArray read(readBytes, '\0');
    QRandomGenerator random(7);
    QElapsedTimer wall;
    wall.start();
    const double cpuStart = cpuSeconds();
    qint64 reads = 0;
    const qint64 totalReads = seconds * 1000 / kReadEvery.count();
    while (reads < totalReads) {
        const qint64 due = wall.elapsed() / kReadEvery.count();
        while (reads < due && reads < totalReads) {
            random.fillRange(reinterpret_cast<quint32*>(read.data()), readBytes / 4);
            w.port.inject(read);
            ++reads;
        }
        QApplication::processEvents();
        std::this_thread::sleep_for(1ms);
    }
    QApplication::processEvents();
    const double cpu = cpuSeconds() - cpuStart;
    rowsShown = w.monitor.monitor().rows().size();
    w.monitor.close();
    return cpu * 1e9 / double(totalReads * readBytes);
}

}  // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The link monitor's cost per received byte."));
    parser.addHelpOption();
    const QCommandLineOption secondsOption(QStringLiteral("seconds"),
                                           QStringLiteral("Seconds of stream per figure (10)."),
                                           QStringLiteral("S"), QStringLiteral("10"));
    parser.addOption(secondsOption);
    parser.process(app);
    const int seconds = std::max(1, parser.value(secondsOption).toInt());

    qtui::QtToolkit toolkit;
    const Rate rates[] = {{"5.7 KB/s", 5760}, {"1 MB/s", 1024.0 * 1024}};
    std::printf("link monitor: CPU ns per received byte, %d s of stream each, reads every 4 ms\n",
                seconds);
    for (const Rate& rate : rates) {
        std::size_t rows = 0;
        const double closed = run(toolkit, rate, Monitor::Closed, seconds, rows);
        const double closedAgain = run(toolkit, rate, Monitor::ClosedAgain, seconds, rows);
        const double open = run(toolkit, rate, Monitor::Open, seconds, rows);
        std::printf(
            "%-9s closed %8.1f  closed again %8.1f  open %8.1f  (monitor %+.1f ns/byte, "
            "%+.1f %%; %zu rows kept)\n",
            rate.name, closed, closedAgain, open, open - closed, 100.0 * (open - closed) / closed,
            rows);
        std::fflush(stdout);
    }
    return 0;
}

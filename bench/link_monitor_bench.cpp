// The link monitor's cost per received byte: bytes arrive at a line rate in reads of the size
// the serial port gives at that rate, through the console's receive path (the receive handler
// showing them in the receive area) on the real Qt windows (offscreen unless a display is
// given), without the monitor, with it recording behind its closed window and with the window
// open. Prints CPU nanoseconds per received byte
// for each, and the difference: what the monitor costs; whether the reads ever fell behind
// their schedule (the most reads due and not yet taken, in ms of stream) and the longest the
// event loop was held in one turn; the rows kept, dropped and the bytes they hold, and the
// resident set at the end; for the open window, how long its close takes (its widgets deleted)
// and the resident set after it. Run under a display with an accessibility bus
// (QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1) to time the close with assistive technology on.
//
//   kcon_bench_link_monitor [--seconds S] [--accessible]
//
// Two rates: 5.7 KB/s (57600 bit/s, the module's fastest line; a read every 4 ms) and 1 MB/s
// (a read of 4 KiB every 4 ms). "no monitor" has it detached from the link (each hook tests a
// null observer); "closed" records from the start with the window never opened; "closed
// again" has opened and closed the window; "open" shows it, following the end.
// At 1 MB/s more than 16 s of stream fills the ring's 16 MB of bytes: from then on it drops
// the oldest rows and its memory stays where it is.

#include "bench/bench_support.h"
#include "core/link_monitor.h"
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

#include <QAccessible>
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTableView>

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

enum class Monitor { Off, Closed, ClosedAgain, Open, OpenHiddenAsBefore };

// What a screen reader or a test tool does through the accessibility bus: asks for every cell
// of the table, which makes an accessible object of each. Only while accessibility is on (a
// display with an accessibility bus, QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1). The cells made.
int visitEveryCell() {
    if (!QAccessible::isActive()) {
        return 0;
    }
    int cells = 0;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() != QLatin1String("monitor") || !widget->isVisible()) {
            continue;
        }
        auto* view = widget->findChild<QTableView*>(QStringLiteral("Table1"));
        QAccessibleInterface* table =
            view != nullptr ? QAccessible::queryAccessibleInterface(view) : nullptr;
        for (int i = 0; table != nullptr && i < table->childCount(); ++i) {
            if (QAccessibleInterface* cell = table->child(i)) {
                cell->text(QAccessible::Name);
                ++cells;
            }
        }
    }
    return cells;
}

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

struct Result {
    double nanosPerByte = 0;
    qint64 mostBehindMillis = 0;   // reads due and not yet taken, at worst
    qint64 longestTurnMillis = 0;  // one turn of the event loop, at worst
    std::size_t rowsKept = 0;
    std::uint64_t rowsDropped = 0;
    qsizetype ringBytes = 0;
    long long residentKb = 0;
    std::size_t rowsShown = 0;           // open: the table's rows before the close
    int accessibleCells = 0;             // open: cells asked for through accessibility
    qint64 closeMillis = 0;              // open: the close, the window's widgets deleted
    long long residentAfterCloseKb = 0;  // open: after the close
};

// Received bytes over `seconds` of stream.
Result run(qtui::QtToolkit& toolkit, const Rate& rate, Monitor mode, int seconds) {
    Wiring w(toolkit);
    if (mode == Monitor::Off) {
        w.monitor.monitor().detach();
    }
    if (mode == Monitor::Open || mode == Monitor::ClosedAgain ||
        mode == Monitor::OpenHiddenAsBefore) {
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
    Result result;
    while (reads < totalReads) {
        const qint64 due = std::min(wall.elapsed() / kReadEvery.count(), totalReads);
        result.mostBehindMillis =
            std::max(result.mostBehindMillis, (due - reads - 1) * kReadEvery.count());
        while (reads < due) {
            random.fillRange(reinterpret_cast<quint32*>(read.data()), readBytes / 4);
            w.port.inject(read);
            // The fake port tells the link on its own (virtual) clock: one ready-read a read.
            w.clock.runDue();
            ++reads;
        }
        QElapsedTimer turn;
        turn.start();
        QApplication::processEvents();
        result.longestTurnMillis = std::max(result.longestTurnMillis, turn.elapsed());
        std::this_thread::sleep_for(1ms);
    }
    QApplication::processEvents();
    const double cpu = cpuSeconds() - cpuStart;
    result.nanosPerByte = cpu * 1e9 / double(totalReads * readBytes);
    const core::LinkMonitor& monitor = w.monitor.monitor();
    result.rowsKept = monitor.rows().size();
    result.rowsDropped = monitor.droppedRows();
    for (const core::MonitorRow& row : monitor.rows()) {
        result.ringBytes += row.bytes.size();
    }
    result.residentKb = bench::statusKb("VmRSS");
    if (mode == Monitor::Open || mode == Monitor::OpenHiddenAsBefore) {
        result.rowsShown = w.monitor.shownRows().size();
        result.accessibleCells = visitEveryCell();
        QElapsedTimer closing;
        closing.start();
        if (mode == Monitor::OpenHiddenAsBefore) {
            // The close as it was: the window hidden with its table full, and kept.
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (widget->objectName() == QLatin1String("monitor")) {
                    widget->hide();
                }
            }
        }
        w.monitor.close();
        // The window's widgets go at the next turn of the event loop.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        result.closeMillis = closing.elapsed();
        result.residentAfterCloseKb = bench::statusKb("VmRSS");
    }
    return result;
}

void print(const char* mode, const Result& result) {
    std::printf(
        "  %-12s %8.1f ns/byte  behind at most %3lld ms  longest turn %4lld ms  rows kept %6zu "
        "dropped %6llu  ring %6.1f MB  resident %6.1f MB\n",
        mode, result.nanosPerByte, static_cast<long long>(result.mostBehindMillis),
        static_cast<long long>(result.longestTurnMillis), result.rowsKept,
        static_cast<unsigned long long>(result.rowsDropped),
        double(result.ringBytes) / (1024.0 * 1024.0), bench::mb(result.residentKb));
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
    const QCommandLineOption accessibleOption(
        QStringLiteral("accessible"),
        QStringLiteral("Also time the window hidden with its table full, as its close did, after "
                       "asking for every cell through accessibility (when it is on)."));
    parser.addOption(accessibleOption);
    parser.process(app);
    const bool accessible = parser.isSet(accessibleOption);
    const int seconds = std::max(1, parser.value(secondsOption).toInt());

    qtui::QtToolkit toolkit;
    const Rate rates[] = {{"5.7 KB/s", 5760}, {"1 MB/s", 1024.0 * 1024}};
    std::printf("link monitor: CPU ns per received byte, %d s of stream each, reads every 4 ms\n",
                seconds);
    for (const Rate& rate : rates) {
        std::printf("%s\n", rate.name);
        const Result off = run(toolkit, rate, Monitor::Off, seconds);
        print("no monitor", off);
        const Result closed = run(toolkit, rate, Monitor::Closed, seconds);
        print("closed", closed);
        const Result closedAgain = run(toolkit, rate, Monitor::ClosedAgain, seconds);
        print("closed again", closedAgain);
        const Result open = run(toolkit, rate, Monitor::Open, seconds);
        print("open", open);
        std::printf(
            "  closing the open window with %zu rows (%d cells asked for through "
            "accessibility): %lld ms, resident %.1f -> %.1f MB\n",
            open.rowsShown, open.accessibleCells, static_cast<long long>(open.closeMillis),
            bench::mb(open.residentKb), bench::mb(open.residentAfterCloseKb));
        if (accessible) {
            const Result before = run(toolkit, rate, Monitor::OpenHiddenAsBefore, seconds);
            std::printf(
                "  hiding it with its table full first, as the close did (%d cells): %lld ms\n",
                before.accessibleCells, static_cast<long long>(before.closeMillis));
        }
        const auto more = [&](const Result& result) {
            return result.nanosPerByte - off.nanosPerByte;
        };
        const auto share = [&](const Result& result) {
            return 100.0 * more(result) / off.nanosPerByte;
        };
        std::printf(
            "  the monitor against none: closed (recording) %+.1f ns/byte (%+.1f %%), closed "
            "again %+.1f ns/byte (%+.1f %%), open %+.1f ns/byte (%+.1f %%)\n",
            more(closed), share(closed), more(closedAgain), share(closedAgain), more(open),
            share(open));
        std::fflush(stdout);
    }
    return 0;
}

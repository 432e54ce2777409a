// A flood behind a message box on the real Qt windows and QSerialPort over a pseudo-terminal:
// what the process holds while the box stays open, and how soon the window answers once it is
// closed.
//
//   kcon_bench_flood_behind_box [--seconds N] [--after MS] [--opener handler|timer]
//
// A writer thread on the master side sends random bytes as fast as the pseudo-terminal takes
// them. With the box open it keeps going for N seconds (60), then a timer presses OK; the flood
// goes on for another MS milliseconds (2000) and stops, and the console drains what is left.
//
// The box is opened by the console's own toolkit (a real QMessageBox), in one of two ways:
// - handler (default): by the receive handler itself. The flood begins with the module's reply
//   to a speed change (D7 F2 00 code), which the handler answers with "模块串口波特率设置成功";
//   while that box is open the handler cannot be re-entered, so the flood piles up behind it
//   and comes out in one go when the box closes.
// - timer: from a timer, outside the handler; the handler goes on showing bytes behind the box.
//
// Prints the peak resident set (VmHWM) while the box was open and over the whole run, the bytes
// sent, how long the event loop was held after the box closed (the first tick of a zero-interval
// timer, and the longest gap between ticks of a 10 ms timer during the next two seconds), and
// whether the receive area then ends with the hex text of the last bytes sent.

#include "bench/bench_support.h"
#include "core/command_table.h"
#include "core/hex_text.h"
#include "core/receive_handler.h"

#include <QCommandLineParser>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <random>

using namespace kcon::bench;

namespace {

constexpr int kBaud = 57600;
constexpr qsizetype kTailBytes = 4096;  // the end of the stream kept for the comparison

struct Options {
    int seconds = 60;
    int afterMs = 2000;
    bool fromHandler = true;
};

std::optional<Options> parse(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption seconds("seconds", "How long the box stays open (60).", "N", "60");
    const QCommandLineOption after("after", "How long the flood goes on after the box (2000).",
                                   "MS", "2000");
    const QCommandLineOption opener(
        "opener", "Who opens the box: the receive handler (handler) or a timer (timer).", "WHO",
        "handler");
    parser.addOptions({seconds, after, opener});
    parser.process(arguments);
    Options options;
    options.seconds = parser.value(seconds).toInt();
    options.afterMs = parser.value(after).toInt();
    const QString who = parser.value(opener);
    options.fromHandler = who == QLatin1String("handler");
    if (options.seconds < 1 || options.afterMs < 100 ||
        (who != QLatin1String("handler") && who != QLatin1String("timer"))) {
        std::fprintf(stderr, "invalid options\n");
        return std::nullopt;
    }
    return options;
}

// The far end flooding the line from a thread of its own: random bytes, as many as the master
// side takes, until stopped. Whatever the console writes is read and dropped.
class Flood {
public:
    Flood(int masterFd, QByteArray lead) : m_fd(masterFd), m_lead(std::move(lead)) {
        m_thread = std::thread([this] { run(); });
    }
    ~Flood() { stop(); }
    Flood(const Flood&) = delete;
    Flood& operator=(const Flood&) = delete;

    void stop() {
        m_stop = true;
        if (m_thread.joinable()) {
            m_thread.join();
        }
    }
    long long bytesSent() const { return m_sent; }
    // The last bytes sent; only once stopped.
    QByteArray tail() const { return m_tail; }

private:
    void run() {
        std::mt19937_64 random(20261214);
        QByteArray chunk = m_lead;
        qsizetype done = 0;
        char discard[4096];
        while (!m_stop) {
            if (done == chunk.size()) {
                chunk.resize(64 * 1024);
                for (qsizetype i = 0; i < chunk.size(); i += 8) {
                    const std::uint64_t word = random();
                    std::memcpy(chunk.data() + i, &word, 8);
                }
                done = 0;
            }
            pollfd descriptor{m_fd, POLLIN | POLLOUT, 0};
            ::poll(&descriptor, 1, 20);
            while (::read(m_fd, discard, sizeof discard) > 0) {
            }
            const ssize_t n =
                ::write(m_fd, chunk.constData() + done, static_cast<size_t>(chunk.size() - done));
            if (n > 0) {
                m_tail.append(chunk.constData() + done, n);
                if (m_tail.size() > 2 * kTailBytes) {
                    m_tail.remove(0, m_tail.size() - kTailBytes);
                }
                done += n;
                m_sent += n;
            }
        }
        m_tail = m_tail.right(kTailBytes);
    }

    int m_fd;
    QByteArray m_lead;
    std::atomic<bool> m_stop{false};
    std::atomic<long long> m_sent{0};
    QByteArray m_tail;
    std::thread m_thread;
};

// Ticks of a timer every `interval` counted once `gone` no longer exists (the box is deleted as
// soon as its own event loop has returned): when the first such tick came, and the longest gap
// between two ticks (or since the last one). A zero interval ticks once.
class Ticker {
public:
    Ticker(std::chrono::milliseconds interval, QPointer<QObject> gone) : m_gone(std::move(gone)) {
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this, interval] {
            const Clock::time_point now = Clock::now();
            m_longest = std::max(m_longest, now - m_last);
            m_last = now;
            if (!m_gone.isNull()) {
                return;  // still inside the box's own loop
            }
            if (!m_first) {
                m_first = now;
            }
            if (interval == 0ms) {
                m_timer.stop();
            }
        });
        m_start = m_last = Clock::now();
        m_timer.start(interval);
    }
    std::optional<double> firstTickMs() const {
        return m_first ? std::optional<double>(toMs(*m_first - m_start)) : std::nullopt;
    }
    double longestGapMs() const { return toMs(std::max(m_longest, Clock::now() - m_last)); }

private:
    QTimer m_timer;
    QPointer<QObject> m_gone;
    Clock::time_point m_start;
    Clock::time_point m_last;
    std::optional<Clock::time_point> m_first;
    Clock::duration m_longest{};
};

QString withoutLineEnds(QString text) {
    return text.remove(QStringLiteral("\r\n"));
}

}  // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    const auto options = parse(QApplication::arguments());
    if (!options) {
        return 2;
    }

    QTemporaryDir dir;
    ConsoleOnPty bench(dir.path(), kBaud);
    if (!bench.opened) {
        std::fprintf(stderr, "cannot open the pseudo-terminal\n");
        return 1;
    }
    kcon::core::SharedState& state = bench.console->state();
    kcon::core::SerialLink& link = bench.console->link();
    kcon::ui::TextBox& area = *bench.console->mainWindow().Text3;
    waitFor([] { return false; }, 300ms);  // settled
    const long long startRss = statusKb("VmRSS");

    // The box: noticed as soon as it is open, pressed after the given time.
    QMessageBox* box = nullptr;
    std::optional<Clock::time_point> opened;
    std::optional<Clock::time_point> closed;
    long long peakBefore = -1;
    long long peakDuring = -1;
    long long rssMaxSampled = 0;
    qint64 waitingAtClose = 0;
    long long sentAtOpen = 0;
    long long sentAtClose = 0;
    bool peakReset = false;
    std::unique_ptr<Ticker> firstTick;
    std::unique_ptr<Ticker> ticks;
    std::vector<std::pair<double, long long>> samples;  // seconds into the box, VmRSS kB
    Flood* flood = nullptr;

    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, &watcher, [&] {
        if (!opened) {
            box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr) {
                return;
            }
            opened = Clock::now();
            sentAtOpen = flood->bytesSent();
            peakBefore = statusKb("VmHWM");
            peakReset = resetPeak();
            return;
        }
        if (closed) {
            return;
        }
        const long long rss = statusKb("VmRSS");
        rssMaxSampled = std::max(rssMaxSampled, rss);
        const double into = toMs(Clock::now() - *opened) / 1000.0;
        if (samples.empty() || into - samples.back().first >= 10.0) {
            samples.emplace_back(into, rss);
        }
        if (Clock::now() - *opened >= std::chrono::seconds(options->seconds)) {
            peakDuring = statusKb("VmHWM");
            waitingAtClose = link.inBufferCount();
            sentAtClose = flood->bytesSent();
            if (peakReset) {
                resetPeak();
            }
            closed = Clock::now();
            // Both start counting now; they tick once the event loop is answering again.
            firstTick = std::make_unique<Ticker>(0ms, box);
            ticks = std::make_unique<Ticker>(10ms, box);
            box->accept();
        }
    });
    watcher.start(5);

    QByteArray lead;
    if (options->fromHandler) {
        // The module's answer to a speed change, at the speed the line already has.
        state.reply_flag = true;
        kcon::core::resetReplyParser(state, link);
        lead = QByteArray("\xD7", 1) + char(kcon::core::code::kBaud) + '\0' +
               char(*kcon::core::baudCodeForSpeed(kBaud));
    } else {
        QTimer::singleShot(0, [&] {
            bench.toolkit.messageBox(QStringLiteral("flood behind a message box"),
                                     kcon::core::texts::kTitleInfo);
        });
    }
    const Clock::time_point floodStart = Clock::now();
    Flood writer(bench.pty.masterFd(), lead);
    flood = &writer;

    if (!waitFor([&] { return opened.has_value(); }, 10s)) {
        std::fprintf(stderr, "no message box opened\n");
        return 1;
    }
    waitFor([&] { return closed.has_value() && QApplication::activeModalWidget() == nullptr; },
            std::chrono::seconds(options->seconds + 30));
    // The event loop of the main window again: measure for the given time with the flood going.
    waitFor([] { return false; }, std::chrono::milliseconds(options->afterMs));
    const std::optional<double> answeredMs = firstTick->firstTickMs();
    const double longestGap = ticks->longestGapMs();
    watcher.stop();
    writer.stop();
    const long long sent = writer.bytesSent();
    const QByteArray tail = writer.tail();

    // Drained: nothing waits any more and the burst has ended with its line break.
    Clock::time_point quietSince = Clock::now();
    const bool drained = waitFor(
        [&] {
            if (link.inBufferCount() > 0) {
                quietSince = Clock::now();
            }
            return Clock::now() - quietSince > 500ms && area.text().endsWith(QLatin1String("\r\n"));
        },
        30s);
    const long long peakAfter = statusKb("VmHWM");
    const long long peakOverall = std::max({peakBefore, peakDuring, peakAfter});

    const QString shown = withoutLineEnds(area.text());
    const QString expected = kcon::core::toHexColon(tail);
    const bool endsWithStream = !shown.isEmpty() && expected.endsWith(shown);
    const auto sentMb = [](long long bytes) { return double(bytes) / (1024.0 * 1024.0); };
    const double boxSeconds = toMs(*closed - *opened) / 1000.0;

    std::printf(
        "flood behind a message box opened by %s, kept open %.1f s; QSerialPort read "
        "buffer %lld bytes\n",
        options->fromHandler ? "the receive handler (speed reply)" : "a timer", boxSeconds,
        static_cast<long long>(kcon::platform::QtSerialPort::kReadBufferBytes));
    std::printf(
        "bytes sent: %lld (%.1f MB) before the box, %lld (%.1f MB) while open "
        "(%.2f MB/s), %lld (%.1f MB) in all over %.1f s\n",
        sentAtOpen, sentMb(sentAtOpen), sentAtClose - sentAtOpen, sentMb(sentAtClose - sentAtOpen),
        sentMb(sentAtClose - sentAtOpen) / std::max(boxSeconds, 0.001), sent, sentMb(sent),
        toMs(Clock::now() - floodStart) / 1000.0);
    std::printf("bytes waiting in the port when the box closed: %lld\n",
                static_cast<long long>(waitingAtClose));
    std::printf(
        "RSS: %.1f MB at start; VmHWM %.1f MB before the box, %.1f MB while open%s, "
        "%.1f MB after; peak overall %.1f MB\n",
        mb(startRss), mb(peakBefore), mb(peakDuring),
        peakReset ? "" : " (peak not reset: includes before)", mb(peakAfter), mb(peakOverall));
    std::printf("VmRSS while open (s: MB):");
    for (const auto& [seconds, kb] : samples) {
        std::printf(" %.0f: %.1f", seconds, mb(kb));
    }
    std::printf("; largest sample %.1f MB\n", mb(rssMaxSampled));
    if (answeredMs) {
        std::printf(
            "after the box closed: event loop answering after %.1f ms (first tick of a "
            "zero-interval timer)\n",
            *answeredMs);
    } else {
        std::printf("after the box closed: a zero-interval timer never ticked\n");
    }
    std::printf(
        "longest gap between ticks of a 10 ms timer over the next %d ms, flood going "
        "on: %.1f ms\n",
        options->afterMs, longestGap);
    std::printf(
        "receive area after the flood stopped%s: %lld characters; ends with the last "
        "bytes sent: %s\n",
        drained ? "" : " (NOT drained in 30 s)", static_cast<long long>(shown.size()),
        endsWithStream ? "yes" : "NO");
    std::printf("   area ends   ...%s\n", qPrintable(shown.right(48)));
    std::printf("   stream ends ...%s\n", qPrintable(expected.right(48)));
    // The gap over the following seconds is the flood's own cost (and the machine's load), not
    // the box's: shown, not judged.
    std::printf("targets: RSS under 100 MB %s; answering within 100 ms of closing %s\n",
                peakOverall < 100 * 1024 ? "met" : "MISSED",
                answeredMs && *answeredMs < 100 ? "met" : "MISSED");
    return 0;
}

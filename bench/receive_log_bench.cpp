// The receive log under a long stream, on the real Qt windows and QSerialPort over a
// pseudo-terminal: what the process holds while the log writes, and whether the log holds
// every byte.
//
//   kcon_bench_receive_log [--bytes N] [--keep]
//
// The log is started through the data menu and its file picker, as an operator would. A writer
// thread on the master side then sends N pseudo-random bytes (64 MiB, a minute or two) as fast as
// the pseudo-terminal takes them; once the console has read them all, the log is stopped through
// the menu.
//
// Prints the resident set (VmRSS) at the start, sampled while streaming and at the end, the
// peak (VmHWM, counted from the start of the stream), the rate, and the log's size; then reads
// the log back and says whether every line has the time-and-hex form and whether its bytes are
// the stream's, in order. --keep leaves the log file in place and prints its path.

#include "bench/bench_support.h"

#include <QAction>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <random>

using namespace kcon::bench;

namespace {

constexpr int kBaud = 57600;
const QString kStopCaption = QStringLiteral("停止记录接收数据");

struct Options {
    long long bytes = 64LL * 1024 * 1024;
    bool keep = false;
};

std::optional<Options> parse(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption bytes("bytes", "How many bytes to stream (67108864).", "N",
                                   "67108864");
    const QCommandLineOption keep("keep", "Keep the log file and print its path.");
    parser.addOptions({bytes, keep});
    parser.process(arguments);
    Options options;
    bool ok = false;
    options.bytes = parser.value(bytes).toLongLong(&ok);
    options.keep = parser.isSet(keep);
    if (!ok || options.bytes < 1) {
        std::fprintf(stderr, "invalid options\n");
        return std::nullopt;
    }
    return options;
}

// FNV-1a over a byte stream, to compare the log with what was sent without keeping either.
struct StreamHash {
    std::uint64_t value = 14695981039346656037ULL;
    long long count = 0;
    void add(const char* bytes, std::size_t size) {
        for (std::size_t i = 0; i < size; ++i) {
            value = (value ^ static_cast<unsigned char>(bytes[i])) * 1099511628211ULL;
        }
        count += static_cast<long long>(size);
    }
};

// The far end sending `total` pseudo-random bytes as fast as the master side takes them;
// whatever the console writes is read and dropped.
class Stream {
public:
    Stream(int masterFd, long long total) : m_fd(masterFd), m_total(total) {
        m_thread = std::thread([this] { run(); });
    }
    ~Stream() {
        m_stop = true;
        m_thread.join();
    }
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    long long sent() const { return m_sent; }
    bool done() const { return m_done; }
    // Only once done.
    StreamHash hash() const { return m_hash; }

private:
    void run() {
        std::mt19937_64 random(20261214);
        QByteArray chunk;
        qsizetype at = 0;
        char discard[4096];
        while (!m_stop && m_sent < m_total) {
            if (at == chunk.size()) {
                chunk.resize(qsizetype(std::min<long long>(64 * 1024, m_total - m_sent)));
                for (qsizetype i = 0; i < chunk.size(); ++i) {
                    chunk[i] = char(random() & 0xFF);
                }
                at = 0;
            }
            pollfd descriptor{m_fd, POLLIN | POLLOUT, 0};
            ::poll(&descriptor, 1, 20);
            while (::read(m_fd, discard, sizeof discard) > 0) {
            }
            const ssize_t n =
                ::write(m_fd, chunk.constData() + at, static_cast<size_t>(chunk.size() - at));
            if (n > 0) {
                m_hash.add(chunk.constData() + at, static_cast<std::size_t>(n));
                at += n;
                m_sent += n;
            }
        }
        m_done = true;
    }

    int m_fd;
    long long m_total;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_done{false};
    std::atomic<long long> m_sent{0};
    StreamHash m_hash;
    std::thread m_thread;
};

struct LogCheck {
    long long lines = 0;
    long long badLines = 0;
    int longestLine = 0;  // bytes
    StreamHash hash;
};

// Reads the log line by line: "yyyy-MM-dd HH:mm:ss.zzz", a tab, hex-colon groups, LF.
LogCheck checkLog(const QString& path) {
    LogCheck check;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        check.badLines = -1;
        return check;
    }
    static const QRegularExpression time(
        QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}$"));
    const auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') {
            return c - '0';
        }
        return c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    };
    while (!file.atEnd()) {
        const QByteArray line = file.readLine();
        ++check.lines;
        const qsizetype tab = line.indexOf('\t');
        const QByteArray text = line.mid(tab + 1).chopped(line.endsWith('\n') ? 1 : 0);
        bool good = tab > 0 && line.endsWith('\n') && text.size() % 3 == 0 &&
                    time.match(QString::fromLatin1(line.left(tab))).hasMatch();
        QByteArray bytes(text.size() / 3, '\0');
        for (qsizetype i = 0; good && i < bytes.size(); ++i) {
            const int high = digit(text[3 * i]);
            const int low = digit(text[3 * i + 1]);
            good = high >= 0 && low >= 0 && text[3 * i + 2] == ':';
            bytes[i] = char(high * 16 + low);
        }
        if (!good) {
            ++check.badLines;
            continue;
        }
        check.longestLine = std::max(check.longestLine, int(bytes.size()));
        check.hash.add(bytes.constData(), std::size_t(bytes.size()));
    }
    return check;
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
    dir.setAutoRemove(!options->keep);
    const QString logPath = QDir(dir.path()).filePath(QStringLiteral("receive.log"));
    ConsoleOnPty bench(dir.path(), kBaud);
    if (!bench.opened) {
        std::fprintf(stderr, "cannot open the pseudo-terminal\n");
        return 1;
    }
    kcon::core::SerialLink& link = bench.console->link();
    auto* item = bench.mainWidget()->findChild<QAction*>(QStringLiteral("receiveLog"));
    if (item == nullptr) {
        std::fprintf(stderr, "no receive log item in the data menu\n");
        return 1;
    }

    // The operator: picks the file in the picker and answers any message box.
    MessageBoxAnswerer boxes;
    QTimer picker;
    QObject::connect(&picker, &QTimer::timeout, &picker, [&] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            dialog->selectFile(logPath);
            static_cast<QDialog*>(dialog)->accept();  // as the dialog's own button does
        }
    });
    picker.start(10);
    QTimer::singleShot(0, item, &QAction::trigger);
    if (!waitFor([&] { return item->text() == kStopCaption; }, 10s)) {
        std::fprintf(stderr, "the log did not start\n");
        return 1;
    }
    waitFor([] { return false; }, 300ms);  // settled
    const long long startRss = statusKb("VmRSS");
    const bool peakReset = resetPeak();

    std::vector<std::pair<double, long long>> samples;  // seconds, VmRSS kB
    const Clock::time_point streamStart = Clock::now();
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, &sampler, [&] {
        samples.emplace_back(toMs(Clock::now() - streamStart) / 1000.0, statusKb("VmRSS"));
    });
    sampler.start(5000);
    Stream stream(bench.pty.masterFd(), options->bytes);

    // Read all: the writer is done and nothing has waited for half a second.
    Clock::time_point quietSince = Clock::now();
    waitFor(
        [&] {
            if (!stream.done() || link.inBufferCount() > 0) {
                quietSince = Clock::now();
            }
            return Clock::now() - quietSince > 500ms;
        },
        std::chrono::hours(6));
    const double seconds = toMs(Clock::now() - streamStart - 500ms) / 1000.0;
    sampler.stop();
    samples.emplace_back(seconds, statusKb("VmRSS"));  // the last, with everything read
    const long long peak = statusKb("VmHWM");
    QTimer::singleShot(0, item, &QAction::trigger);
    waitFor([&] { return item->text() != kStopCaption; }, 10s);
    waitFor([] { return false; }, 300ms);
    const long long endRss = statusKb("VmRSS");
    const long long logBytes = QFileInfo(logPath).size();

    const StreamHash sent = stream.hash();
    const LogCheck check = checkLog(logPath);
    const bool same =
        check.badLines == 0 && check.hash.count == sent.count && check.hash.value == sent.value;

    const auto mib = [](long long bytes) { return double(bytes) / (1024.0 * 1024.0); };
    std::printf(
        "receive log of a stream over a pseudo-terminal into the console (Qt, offscreen)\n");
    std::printf("bytes streamed: %lld (%.1f MiB) in %.1f s, %.2f MiB/s\n", sent.count,
                mib(sent.count), seconds, mib(sent.count) / std::max(seconds, 0.001));
    std::printf("RSS: %.1f MB at start, %.1f MB at end; peak while streaming %.1f MB%s\n",
                mb(startRss), mb(endRss), mb(peak),
                peakReset ? "" : " (peak not reset: includes start-up)");
    // Every 5 s, shown at about twenty points in time, with the largest.
    long long largest = 0;
    const std::size_t stride = std::max<std::size_t>(1, samples.size() / 20);
    std::printf("VmRSS while streaming (s: MB):");
    for (std::size_t i = 0; i < samples.size(); ++i) {
        largest = std::max(largest, samples[i].second);
        if (i % stride == 0 || i + 1 == samples.size()) {
            std::printf(" %.0f: %.1f", samples[i].first, mb(samples[i].second));
        }
    }
    std::printf("; largest sample %.1f MB\n", mb(largest));
    std::printf("log: %lld bytes (%.1f MiB), %lld lines, longest %d bytes, %lld malformed\n",
                logBytes, mib(logBytes), check.lines, check.longestLine, check.badLines);
    std::printf("log holds every byte streamed, in order: %s (%lld of %lld bytes)\n",
                same ? "yes" : "NO", check.hash.count, sent.count);
    if (!boxes.texts().empty()) {
        std::printf("message boxes: %zu, first: %s\n", boxes.texts().size(),
                    qPrintable(boxes.texts().front()));
    }
    if (options->keep) {
        std::printf("kept: %s\n", qPrintable(logPath));
    }
    return same ? 0 : 1;
}

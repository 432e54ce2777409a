// Continuous sending on the real Qt windows and QSerialPort over a pseudo-terminal: when each
// block starts arriving at the far end, against its schedule (block n at n x interval after
// 确定). Prints the error's p50/p99/max, the drift over the run and the longest stall of the
// event loop.
//
//   kcon_bench_continuous_send [--blocks N] [--interval MS] [--standlen 0|1|2] [--baud B]
//                              [--no-echo]
//
// Defaults: 200 blocks of the 191-byte standard data every 500 ms at 57600 bit/s, with the far
// end echoing each block 100 ms later (the receive area busy, as in demo mode). A pseudo-
// terminal does not pace bytes at the line speed: the figures are the console's own timing.

#include "bench/bench_support.h"
#include "datatests/data_files.h"

#include <QComboBox>
#include <QCommandLineParser>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>

#include <QTimer>

#include <cstdio>

using namespace kcon::bench;

namespace {

// parse() sets every field from the parser's own defaults, so a default changed only here has no
// effect.
struct Options {
    int blocks = 200;
    int intervalMs = 500;
    int standlen = 2;
    int baud = 57600;
    bool echo = true;
    bool each = false;
    bool reference = false;
};

// p50, p99 and max are absolute errors in ms. slope is the signed drift in ms per event.
struct Figures {
    double p50, p99, max, slope;
};

// Errors of event n (1-based) against n x interval: |error| percentiles and the least-squares
// slope of the signed error over n (the drift per block).
Figures figures(const std::vector<double>& errors) {
    std::vector<double> absolute;
    // These are the sums for the least-squares slope (N·ΣnE − Σn·ΣE) / (N·Σn² − (Σn)²). For errors
    // {1, 2, 3}: Σn=6, ΣE=6, Σn²=14, ΣnE=14, so the slope is (42−36)/(42−36) = 1 ms per event. One
    // error or none makes the denominator zero.
    double sumN = 0, sumE = 0, sumNN = 0, sumNE = 0;
    for (std::size_t i = 0; i < errors.size(); ++i) {
        const double n = double(i + 1);
        absolute.push_back(std::abs(errors[i]));
        sumN += n;
        sumE += errors[i];
        sumNN += n * n;
        sumNE += n * errors[i];
    }
    const double count = double(errors.size());
    // With fraction 1.0 the rank is ceil(size), so the last sorted value is the maximum.
    return {percentile(absolute, 0.5), percentile(absolute, 0.99), percentile(absolute, 1.0),
            (count * sumNE - sumN * sumE) / (count * sumNN - sumN * sumN)};
}

// A bare precise QTimer on the same loop, timed like the blocks.
std::vector<double> referenceErrors(int ticks, std::chrono::milliseconds interval) {
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    std::vector<double> errors;
    Clock::time_point start;
    QObject::connect(&timer, &QTimer::timeout, &timer, [&] {
        // n comes from how many ticks have been counted so far, so each tick is measured against
        // start + n × interval, the same schedule as the blocks.
        const int n = int(errors.size()) + 1;
        errors.push_back(toMs(Clock::now() - (start + n * interval)));
    });
    // start is taken just before the timer starts, so the first tick is due one interval later.
    start = Clock::now();
    timer.start(interval);
    // This allows one interval beyond the last tick plus 5 s. If it runs out, fewer than ticks
    // errors come back.
    waitFor([&] { return errors.size() >= std::size_t(ticks); },
            std::chrono::duration_cast<std::chrono::milliseconds>(interval * (ticks + 1) + 5s));
    return errors;
}

std::optional<Options> parse(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption blocks("blocks", "Blocks to time (200).", "N", "200");
    const QCommandLineOption interval("interval", "Interval in ms (500).", "MS", "500");
    const QCommandLineOption standlen("standlen", "Standard data 0, 1, 2 (2: 191 bytes).", "L",
                                      "2");
    const QCommandLineOption baud("baud", "Line speed (57600).", "B", "57600");
    const QCommandLineOption noEcho("no-echo", "The far end sends nothing back.");
    const QCommandLineOption each("each", "Print every block's error.");
    const QCommandLineOption reference(
        "reference", "Then time a bare precise QTimer the same way: what the machine allows.");
    parser.addOptions({blocks, interval, standlen, baud, noEcho, each, reference});
    parser.process(arguments);
    Options options;
    options.blocks = parser.value(blocks).toInt();
    options.intervalMs = parser.value(interval).toInt();
    options.standlen = parser.value(standlen).toInt();
    options.baud = parser.value(baud).toInt();
    options.echo = !parser.isSet(noEcho);
    options.each = parser.isSet(each);
    options.reference = parser.isSet(reference);
    // At least two blocks keeps the slope's denominator nonzero and gives at least one spacing.
    // standlen indexes the three standard data texts.
    if (options.blocks < 2 || options.intervalMs < 1 || options.standlen < 0 ||
        options.standlen > 2 || options.baud <= 0) {
        std::fprintf(stderr, "invalid options\n");
        return std::nullopt;
    }
    return options;
}

}  // namespace

int main(int argc, char* argv[]) {
    // The offscreen platform lets the real Qt windows run without a display, unless the caller has
    // chosen a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    const auto options = parse(QApplication::arguments());
    if (!options) {
        return 2;
    }

    QTemporaryDir dir;
    ConsoleOnPty bench(dir.path(), options->baud);
    if (!bench.opened) {
        std::fprintf(stderr, "cannot open the pseudo-terminal\n");
        return 1;
    }
    const kcon::core::WorkFiles& files = bench.console->files();
    files.writeLine(kcon::datatests::kUserDataFile, "00:11:");
    // This picks which standard data block is sent. The same index later gives the block size that
    // is printed.
    bench.console->state().standlen = std::int16_t(options->standlen);
    const auto interval = std::chrono::milliseconds(options->intervalMs);
    // A block's bytes arrive well within half an interval, and the next block begins a full
    // interval later. So each block counts as exactly one burst.
    FarEnd far(bench.pty.masterFd(), interval / 2,
               options->echo ? std::optional<Clock::duration>(100ms) : std::nullopt);
    Heartbeat heartbeat;

    // Command13 opens the continuous-send window, which is then found by its object name.
    child<QPushButton>(bench.mainWidget(), "Command13")->click();
    QWidget* dataset = nullptr;
    if (!waitFor([&] { return (dataset = topLevel("dataset")) != nullptr; }, 5s)) {
        std::fprintf(stderr, "the window did not open\n");
        return 1;
    }
    // The interval is chosen in Combo1. The 200 ms wait lets that change be taken before sending
    // starts.
    child<QComboBox>(dataset, "Combo1")->setCurrentText(QString::number(options->intervalMs));
    waitFor([] { return false; }, 200ms);  // settled

    // The heartbeat is reset here so the stall covers only the sending, not the window's opening.
    heartbeat.reset();
    // start is taken just before Command1 is clicked, and block n is due at start + n × interval.
    const Clock::time_point start = Clock::now();
    child<QPushButton>(dataset, "Command1")->click();
    // This is one interval past the last block's due time plus 5 s. For 200 blocks of 500 ms: 201
    // × 0.5 s + 5 s = 105.5 s.
    const auto runFor = interval * (options->blocks + 1) + 5s;
    const bool all = waitFor([&] { return far.burstCount() >= std::size_t(options->blocks); },
                             std::chrono::duration_cast<std::chrono::milliseconds>(runFor));
    // The stall is read before Command3 stops the sending, so closing the window is not counted.
    const double stall = heartbeat.longestGapMs();
    child<QPushButton>(dataset, "Command3")->click();
    waitFor([] { return topLevel("dataset") == nullptr; }, 2s);
    if (!all) {
        std::fprintf(stderr, "only %zu blocks arrived\n", far.burstCount());
        return 1;
    }

    const std::vector<Clock::time_point> starts = far.burstStarts();
    std::vector<double> errors;
    std::vector<double> spacing;
    for (int n = 1; n <= options->blocks; ++n) {
        // starts[n−1] is the nth burst; a positive error means the block began late. Bursts beyond
        // the requested count are ignored.
        errors.push_back(toMs(starts[n - 1] - (start + n * interval)));
        if (n > 1) {
            spacing.push_back(toMs(starts[n - 1] - starts[n - 2]));
        }
    }
    const Figures blocks = figures(errors);
    const auto mean = [](auto first, auto last) {
        double sum = 0;
        for (auto it = first; it != last; ++it) {
            sum += *it;
        }
        return sum / double(last - first);
    };
    // edge is at most 10 and at most half the blocks (6 blocks give 3), so the first and last
    // groups never overlap.
    const int edge = std::min(10, options->blocks / 2);

    const QByteArray block =
        kcon::datatests::lineReadBytes(kcon::datatests::standardDataFor(options->standlen).text);
    std::printf(
        "continuous send: %d blocks of %lld bytes every %d ms at %d bit/s over a "
        "pseudo-terminal, far end %s\n",
        options->blocks, static_cast<long long>(block.size()), options->intervalMs, options->baud,
        options->echo ? "echoing each block after 100 ms" : "silent");
    std::printf("block start error vs n x interval (ms): p50 %.3f  p99 %.3f  max %.3f\n",
                blocks.p50, blocks.p99, blocks.max);
    std::printf("signed error (ms): min %.3f  max %.3f\n",
                *std::min_element(errors.begin(), errors.end()),
                *std::max_element(errors.begin(), errors.end()));
    std::printf(
        "drift: %+.5f ms per block (least squares); mean error of the first %d blocks %.3f ms, "
        "of the last %d %.3f ms\n",
        blocks.slope, edge, mean(errors.begin(), errors.begin() + edge), edge,
        mean(errors.end() - edge, errors.end()));
    // Fraction 0.0 gives rank 0, which is clamped to 1, so this prints the minimum spacing.
    std::printf("spacing between block starts (ms): min %.3f  p50 %.3f  max %.3f\n",
                percentile(spacing, 0.0), percentile(spacing, 0.5), percentile(spacing, 1.0));
    std::printf("longest event-loop stall while sending: %.3f ms\n", stall);
    if (options->each) {
        for (int n = 1; n <= options->blocks; ++n) {
            std::printf("block %d: %+.3f ms\n", n, errors[n - 1]);
        }
    }
    std::printf("bytes at the far end: %lld\n", far.bytesReceived());
    if (options->reference) {
        // The reference runs after the window has closed, on the same event loop, with the same
        // count and interval as the blocks.
        const Figures bare = figures(referenceErrors(options->blocks, interval));
        std::printf(
            "reference, a bare precise QTimer on this machine now (ms): p50 %.3f  p99 %.3f  max "
            "%.3f, drift %+.5f ms per tick\n",
            bare.p50, bare.p99, bare.max, bare.slope);
    }
    return 0;
}

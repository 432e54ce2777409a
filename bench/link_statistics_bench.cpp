// The link statistics' cost per returned byte: blocks sent every interval and looped back in
// reads of a given size, some lost and some damaged, through the matcher alone. Prints
// nanoseconds per returned byte, to set beside the receive path's own cost per byte.
//
//   kcon_bench_link_statistics [--blocks N] [--block-bytes B] [--read-bytes R] [--rounds K]
//                              [--interval MS]
//
// Defaults: 100000 blocks of 191 bytes (the longest standard data) every 10 ms, read 32 bytes
// at a time (a typical serial read), 1 in 50 lost, 1 in 20 with a flipped bit; best of 5
// rounds. Also prints what the chart's history of the whole run holds at its end (the
// stretches and their length): its memory is bounded whatever the run's length.

#include "datatests/link_statistics.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using kcon::datatests::LinkStatistics;
using Millis = std::chrono::milliseconds;

constexpr Millis kRoundTrip{25};
constexpr int kLossEvery = 50;
constexpr int kDamageEvery = 20;

struct Options {
    int blocks = 100000;
    int blockBytes = 191;
    int readBytes = 32;
    int rounds = 5;
    Millis interval{10};
};

struct History {
    std::size_t stretches = 0;
    Millis stretch{0};
};

// One run; returns nanoseconds per returned byte and the statistics' figures.
double runOnce(const Options& options, kcon::datatests::LinkFigures& figures, History& history) {
    const Millis kInterval = options.interval;
    QByteArray block(options.blockBytes, '\0');
    for (int i = 0; i < block.size(); ++i) {
        block[i] = char(i);
    }
    LinkStatistics statistics(std::max(Millis{2000}, 4 * kInterval), Millis{50});
    long long bytes = 0;
    std::chrono::nanoseconds spent{0};
    for (int n = 0; n < options.blocks; ++n) {
        const Millis sentAt = n * kInterval;
        statistics.advance(sentAt);
        statistics.blockSent(block, sentAt);
        if (n % kLossEvery == kLossEvery - 1) {
            continue;
        }
        QByteArray back = block;
        if (n % kDamageEvery == kDamageEvery - 1) {
            back[n % back.size()] = char(back[n % back.size()] ^ 0x04);
        }
        // Cut before the clock starts: the reads' own copies are the port's cost, not this.
        std::vector<QByteArray> reads;
        for (qsizetype at = 0; at < back.size(); at += options.readBytes) {
            reads.push_back(back.mid(at, options.readBytes));
        }
        const auto start = std::chrono::steady_clock::now();
        for (const QByteArray& read : reads) {
            statistics.bytesReceived(read, sentAt + kRoundTrip);
        }
        spent += std::chrono::steady_clock::now() - start;
        bytes += back.size();
    }
    statistics.advance(options.blocks * kInterval + Millis{10000});
    figures = statistics.figures();
    history = {statistics.history().size(), statistics.historyInterval()};
    return double(spent.count()) / double(std::max(bytes, 1LL));
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Times the continuous send's link statistics per returned byte."));
    parser.addHelpOption();
    const QCommandLineOption blocksOption(QStringLiteral("blocks"), QStringLiteral("blocks sent"),
                                          QStringLiteral("N"), QStringLiteral("100000"));
    const QCommandLineOption blockOption(QStringLiteral("block-bytes"),
                                         QStringLiteral("bytes per block"), QStringLiteral("B"),
                                         QStringLiteral("191"));
    const QCommandLineOption readOption(QStringLiteral("read-bytes"),
                                        QStringLiteral("bytes per read"), QStringLiteral("R"),
                                        QStringLiteral("32"));
    const QCommandLineOption roundsOption(QStringLiteral("rounds"),
                                          QStringLiteral("runs; the best is shown"),
                                          QStringLiteral("K"), QStringLiteral("5"));
    const QCommandLineOption intervalOption(QStringLiteral("interval"),
                                            QStringLiteral("milliseconds between blocks"),
                                            QStringLiteral("MS"), QStringLiteral("10"));
    parser.addOptions({blocksOption, blockOption, readOption, roundsOption, intervalOption});
    parser.process(app);
    Options options;
    options.blocks = std::max(1, parser.value(blocksOption).toInt());
    options.blockBytes = std::max(1, parser.value(blockOption).toInt());
    options.readBytes = std::max(1, parser.value(readOption).toInt());
    options.rounds = std::max(1, parser.value(roundsOption).toInt());
    options.interval = Millis(std::max(1, parser.value(intervalOption).toInt()));

    double best = 0;
    kcon::datatests::LinkFigures figures;
    History history;
    for (int round = 0; round < options.rounds; ++round) {
        const double perByte = runOnce(options, figures, history);
        best = round == 0 ? perByte : std::min(best, perByte);
    }
    std::printf("blocks %d of %d bytes, reads of %d bytes\n", options.blocks, options.blockBytes,
                options.readBytes);
    std::printf("matched: %lld intact, %lld damaged, %lld lost, %lld unmatched\n",
                static_cast<long long>(figures.intact), static_cast<long long>(figures.damaged),
                static_cast<long long>(figures.lost), static_cast<long long>(figures.unmatched));
    std::printf("link statistics: %.1f ns per returned byte (best of %d)\n", best, options.rounds);
    std::printf("chart history: %zu stretches of %lld ms (%zu bytes in each of the readings)\n",
                history.stretches, static_cast<long long>(history.stretch.count()),
                history.stretches * sizeof(kcon::datatests::LinkInterval));
    return 0;
}

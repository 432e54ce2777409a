// The receive statistics' cost per received byte: a stream of standard blocks, some lost, some
// damaged, with a little garbage between them, arriving at a line rate in reads of the size the
// serial port gives at that rate, through the matcher alone (the data form found from the
// stream, the interval learned: the dearest settings). Prints nanoseconds per received byte, to
// set beside the receive path's own cost per byte.
//
//   kcon_bench_receive_statistics [--seconds S] [--rounds K]
//
// Two rates: 5.7 KB/s (57600 bit/s, the module's fastest line; a read every 4 ms) and 1 MB/s
// (a read of 4 KiB every 4 ms). Best of 3 rounds of 60 s of stream each.

#include "datatests/data_files.h"
#include "datatests/receive_statistics.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using kcon::datatests::ReceiveStatistics;
using Millis = std::chrono::milliseconds;

constexpr Millis kReadEvery{4};
constexpr Millis kRefresh{250};  // the window's own refresh
constexpr int kLossEvery = 50;
constexpr int kDamageEvery = 20;
constexpr int kGarbageEvery = 100;

struct Rate {
    const char* name;
    double bytesPerSecond;
};

std::vector<QByteArray> candidates() {
    std::vector<QByteArray> blocks;
    for (const auto& standard : kcon::datatests::standardData()) {
        blocks.push_back(kcon::datatests::lineReadBytes(standard.text));
    }
    blocks.push_back(QByteArray::fromHex("0011"));
    return blocks;
}

// The stream: 191-byte blocks back to back, impaired.
QByteArray stream(qsizetype bytes) {
    const QByteArray block = candidates()[2];
    QByteArray out;
    out.reserve(bytes + block.size());
    for (int n = 0; out.size() < bytes; ++n) {
        if (n % kLossEvery == kLossEvery - 1) {
            continue;
        }
        QByteArray b = block;
        if (n % kDamageEvery == kDamageEvery - 1) {
            b[n % b.size()] = char(b[n % b.size()] ^ 0x04);
        }
        if (n % kGarbageEvery == kGarbageEvery / 2) {
            out.append("\x5A\xA5\x3C", 3);
        }
        out.append(b);
    }
    out.truncate(bytes);
    return out;
}

double runOnce(const Rate& rate, int seconds, kcon::datatests::ReceiveFigures& figures) {
    const auto readBytes = qsizetype(rate.bytesPerSecond * double(kReadEvery.count()) / 1000);
    const qsizetype total = qsizetype(rate.bytesPerSecond) * seconds;
    const QByteArray bytes = stream(total);
    // Cut before the clock starts: the reads' own copies are the port's cost, not this.
    std::vector<QByteArray> reads;
    for (qsizetype at = 0; at < bytes.size(); at += readBytes) {
        reads.push_back(bytes.mid(at, readBytes));
    }
    ReceiveStatistics statistics(candidates(), std::nullopt, Millis{50});
    Millis now{0};
    Millis nextRefresh = kRefresh;
    const auto start = std::chrono::steady_clock::now();
    for (const QByteArray& read : reads) {
        statistics.bytesReceived(read, now);
        now += kReadEvery;
        if (now >= nextRefresh) {
            statistics.advance(now);
            nextRefresh += kRefresh;
        }
    }
    statistics.advance(now + Millis{1000});
    const std::chrono::nanoseconds spent = std::chrono::steady_clock::now() - start;
    figures = statistics.figures();
    return double(spent.count()) / double(std::max<qsizetype>(bytes.size(), 1));
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Times the receive statistics per received byte at two line rates."));
    parser.addHelpOption();
    const QCommandLineOption secondsOption(QStringLiteral("seconds"),
                                           QStringLiteral("seconds of stream per round"),
                                           QStringLiteral("S"), QStringLiteral("60"));
    const QCommandLineOption roundsOption(QStringLiteral("rounds"),
                                          QStringLiteral("runs; the best is shown"),
                                          QStringLiteral("K"), QStringLiteral("3"));
    parser.addOptions({secondsOption, roundsOption});
    parser.process(app);
    const int seconds = std::max(1, parser.value(secondsOption).toInt());
    const int rounds = std::max(1, parser.value(roundsOption).toInt());

    for (const Rate& rate : {Rate{"5.7 KB/s", 5760}, Rate{"1 MB/s", 1048576}}) {
        double best = 0;
        kcon::datatests::ReceiveFigures figures;
        for (int round = 0; round < rounds; ++round) {
            const double perByte = runOnce(rate, seconds, figures);
            best = round == 0 ? perByte : std::min(best, perByte);
        }
        // Back to back at 1 MB/s, many blocks share a read: their slots mean little there.
        std::printf(
            "%s, %d s: %lld bytes, %lld intact, %lld damaged, %lld duplicated, %lld stray "
            "bytes\n",
            rate.name, seconds, static_cast<long long>(figures.bytesReceived),
            static_cast<long long>(figures.intact), static_cast<long long>(figures.damaged),
            static_cast<long long>(figures.duplicated), static_cast<long long>(figures.strayBytes));
        std::printf("receive statistics at %s: %.1f ns per received byte (best of %d)\n", rate.name,
                    best, rounds);
    }
    return 0;
}

// A long run on the virtual clock (headless backend, a module model on the fake port): the
// continuous send's largest count (32767 blocks) at its shortest interval (1 ms) with link
// statistics, the far station looping the blocks back with loss, the receive log and
// the receive statistics window open meanwhile; then the receive statistics fed 32767 blocks
// with loss and jitter. Memory in use (malloc's count and the resident set) is sampled through
// both and its slope printed: near zero when nothing grows with the run. Also the send
// schedule's drift and the figures at the end against what the far end did.
//
//   kcon_bench_long_run [--leak] [--seed N] [--echo-jitter MS]
//
// --leak keeps 512 bytes per block on the side, as a leak would: the slope turns red.
// --echo-jitter holds each echo up by a random 0 to MS milliseconds, as a real far end does:
// returns then come together and the round trip cannot be known, only said to be unknown.

#include "app/console.h"
#include "core/main_window.h"
#include "core/serial_link.h"
#include "datatests/continuous_send.h"
#include "datatests/data_files.h"
#include "datatests/link_statistics.h"
#include "datatests/receive_statistics.h"
#include "simulation/module_model.h"
#include "ui/headless/fake_serial_port.h"
#include "ui/headless/headless_toolkit.h"
#include "ui/headless/virtual_clock.h"
#include "ui/headless/virtual_sleeper.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <malloc.h>
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Millis = std::chrono::milliseconds;
using namespace kcon;

constexpr int kBlocks = 32767;
constexpr int kSampleEvery = 500;  // blocks
constexpr double kLoss = 0.03;
constexpr Millis kEchoDelay{20};
constexpr Millis kFarInterval{50};
constexpr int kFarJitterMs = 10;
// Memory that grows by less than this per 1000 blocks is flat; a leak of a few bytes per block
// is well above it.
constexpr double kFlatBytesPer1000 = 8192;

long long rssKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed().split(' ').first().toLongLong();
        }
    }
    return -1;
}

long long inUseBytes() {
    return static_cast<long long>(mallinfo2().uordblks);
}

struct Sample {
    double blocks;
    double inUse;
    double rss;
};

// Least-squares slope of y over blocks, per 1000 blocks, over the samples after the first
// fifth (warming up: buffers and histograms reach their size).
double slopePer1000(const std::vector<Sample>& samples, double Sample::*y) {
    const std::size_t from = samples.size() / 5;
    double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (std::size_t i = from; i < samples.size(); ++i) {
        const double x = samples[i].blocks;
        const double v = samples[i].*y;
        n += 1;
        sx += x;
        sy += v;
        sxx += x * x;
        sxy += x * v;
    }
    const double d = n * sxx - sx * sx;
    return d == 0 ? 0 : 1000 * (n * sxy - sx * sy) / d;
}

struct Run {
    bool leak = false;
    unsigned seed = 7;
    int echoJitterMs = 0;
    std::vector<Sample> samples;  // of the phase going on
    std::vector<QByteArray> leaked;
    bool flat = true;
    bool exact = true;

    void sample(double blocks) {
        for (int block = 0; leak && block < kSampleEvery; ++block) {
            leaked.emplace_back(512, 'x');
        }
        samples.push_back({blocks, double(inUseBytes()), double(rssKb()) * 1024});
    }
    void check(const char* what, long long got, long long expected) {
        const bool ok = got == expected;
        exact = exact && ok;
        std::printf("  %-34s %lld (expected %lld)%s\n", what, got, expected,
                    ok ? "" : "  MISMATCH");
    }
};

// The console on the headless backend, a module in active mode on port 1 whose far station
// loops data back after 20 ms, losing 3 %. The blocks are identical and 1 ms apart: an echo
// held up by more than that would leave any matcher guessing which block it was.
struct Bench {
    headless::VirtualClock clock;
    QTemporaryDir dataDir;
    headless::HeadlessToolkit toolkit{clock};
    headless::FakeSerialPort port{clock};
    headless::VirtualSleeper sleeper{clock};
    app::Console console{toolkit, port, sleeper, dataDir.path()};
    sim::ModuleModel module{[] {
        sim::ModuleState state;
        state.speedCode = 3;  // 1200 bit/s, the set-up dialog's default
        state.mode = sim::Mode::Active;
        return state;
    }()};
    std::mt19937 random;
    bool echoing = false;
    long long echoesLost = 0;
    long long echoesSent = 0;

    int echoJitterMs = 0;

    Bench(unsigned seed, int jitterMs) : random(seed), echoJitterMs(jitterMs) {
        toolkit.onError(
            [](const std::string& error) { std::fprintf(stderr, "%s\n", error.c_str()); });
        port.setResponder([this](const headless::FakeSerialPort::Write& write) {
            module.setLineSettings(
                {write.settings.baudRate, static_cast<sim::Parity>(write.settings.parity)});
            QByteArray echoed;
            const QByteArray reply = module.feed(write.bytes, echoed);
            if (!reply.isEmpty()) {
                port.injectAt(20ms, reply);
            }
            if (echoing && !echoed.isEmpty()) {
                if (std::bernoulli_distribution(kLoss)(random)) {
                    ++echoesLost;
                    return;
                }
                ++echoesSent;
                const Millis late =
                    echoJitterMs > 0
                        ? Millis(std::uniform_int_distribution<int>(0, echoJitterMs)(random))
                        : Millis{0};
                const Millis at = write.time + kEchoDelay + late;
                port.injectAt(at - clock.now(), echoed);
            }
        });
    }
};

void continuousSendPhase(Run& run) {
    Bench b(run.seed, run.echoJitterMs);
    b.console.start();
    b.clock.advance(50ms);
    b.toolkit.click("canshuset", "Command1");
    b.clock.advance(10s);
    // The receive log and the receive statistics window run beside the send.
    b.toolkit.answerNextFilePick(QDir(b.dataDir.path()).filePath(QStringLiteral("rx.log")));
    b.toolkit.trigger("receiveLog");
    b.toolkit.trigger("receiveStatistics");
    b.module.setEchoData(true);
    b.echoing = true;
    b.toolkit.click("main", "Command13");
    b.toolkit.comboBox("dataset", "Combo1")->setText(QStringLiteral("1"));
    b.port.clearWrites();
    const Millis start = b.clock.now();
    b.toolkit.click("dataset", "Command1");
    int written = 0;
    Millis worstDrift{0};
    while (written < kBlocks && b.clock.now() - start < 60s) {
        b.clock.advance(100ms);
        for (const auto& write : b.port.writes()) {
            ++written;
            worstDrift =
                std::max(worstDrift, std::chrono::abs(write.time - (start + written * 1ms)));
            if (written % kSampleEvery == 0) {
                run.sample(written);
            }
        }
        b.port.clearWrites();
    }
    b.clock.advance(10s);  // the last echoes come back or time out; the window closes
    std::printf("continuous send, 1 ms, link statistics, receive log, receive statistics:\n");
    run.check("blocks written", written, kBlocks);
    std::printf("  send schedule: worst drift %lld ms from block n at n ms\n",
                static_cast<long long>(worstDrift.count()));
    run.exact = run.exact && worstDrift == 0ms;
    // The report window the console shows once the send has closed.
    const auto* box = b.toolkit.textBox("linkreport", "Text4");
    const QString text = box != nullptr ? box->text() : QString();
    const auto figure = [&](const char* pattern) {
        const auto match = QRegularExpression(QString::fromUtf8(pattern)).match(text);
        return match.hasMatch() ? match.captured(1).toLongLong() : -1;
    };
    run.check("link statistics: sent", figure("发送块数：(\\d+)"), kBlocks);
    run.check("link statistics: intact", figure("完好返回：(\\d+)"), b.echoesSent);
    run.check("link statistics: lost", figure("丢失：(\\d+)"), b.echoesLost);
    run.check("link statistics: unmatched", figure("多余的数据段：(\\d+)"), 0);
    const auto rtt = QRegularExpression(QStringLiteral("往返时间：[^\r\n]*")).match(text);
    // The echo's own delay, within its jitter, or said to be unknown: never another figure.
    const long long median = figure("中位 (\\d+) ms");
    const bool rttRight =
        text.contains(QStringLiteral("往返时间：未知")) ||
        (median >= kEchoDelay.count() && median <= kEchoDelay.count() + run.echoJitterMs);
    run.exact = run.exact && rttRight;
    std::printf("  link statistics: %s (echo 20 ms, up to %d ms late)%s\n",
                rtt.captured(0).toUtf8().constData(), run.echoJitterMs,
                rttRight ? "" : "  MISMATCH");
    const QFileInfo log(QDir(b.dataDir.path()).filePath(QStringLiteral("rx.log")));
    std::printf("  receive log: %lld bytes written\n", static_cast<long long>(log.size()));
}

void receiveStatisticsPhase(Run& run) {
    const QByteArray block =
        datatests::lineReadBytes(datatests::standardDataFor(std::int16_t(1)).text);
    datatests::ReceiveStatistics statistics({block}, kFarInterval, Millis{50});
    std::mt19937 random(run.seed + 1);
    long long lost = 0;
    for (int n = 0; n < kBlocks; ++n) {
        const Millis slot = n * kFarInterval;
        if (std::bernoulli_distribution(kLoss)(random) && n > 0 && n + 1 < kBlocks) {
            ++lost;
        } else {
            const Millis at =
                slot + Millis{std::uniform_int_distribution<int>(0, kFarJitterMs)(random)};
            statistics.advance(at);
            statistics.bytesReceived(block, at);
        }
        if ((n + 1) % kSampleEvery == 0) {
            run.sample(n + 1);
        }
    }
    // Judged before the slot after the last is due: after it the sender has stopped, which
    // counts as loss until the silence is long enough to be a pause.
    const Millis end = (kBlocks - 1) * kFarInterval + kFarInterval / 2 - 1ms;
    statistics.advance(end);
    statistics.advance(end);
    const datatests::ReceiveFigures& f = statistics.figures();
    std::printf("receive statistics, a block every 50 ms, up to 10 ms late, 3 %% lost:\n");
    run.check("intact", f.intact, kBlocks - lost);
    run.check("lost", f.lost, lost);
    run.check("duplicated", f.duplicated, 0);
    run.check("pauses", f.pauses, 0);
}

// The slope of the phase just run, green when flat and red when growing. `kept`: the bytes per
// block the phase keeps by design (the continuous send's per-block series, for saving), set
// against the slope before it is judged.
void reportMemory(Run& run, const char* phase, double kept = 0) {
    const double inUse = slopePer1000(run.samples, &Sample::inUse);
    const double rss = slopePer1000(run.samples, &Sample::rss);
    const double keptPer1000 = 1000 * kept;
    const bool flat = std::abs(inUse - keptPer1000) < kFlatBytesPer1000 &&
                      std::abs(rss - keptPer1000) < kFlatBytesPer1000;
    run.flat = run.flat && flat;
    std::printf("memory through the %s, %zu samples%s:\n", phase, run.samples.size(),
                run.leak ? ", leaking on purpose" : "");
    std::printf("  in use %.2f MB to %.2f MB, resident %.1f MB to %.1f MB\n",
                run.samples.front().inUse / 1e6, run.samples.back().inUse / 1e6,
                run.samples.front().rss / 1e6, run.samples.back().rss / 1e6);
    if (kept > 0) {
        std::printf("  the per-block series kept for saving: %+.0f bytes per 1000 blocks\n",
                    keptPer1000);
    }
    std::printf(
        "  %sslope after the first fifth: %+.0f bytes in use, %+.0f bytes resident per "
        "1000 blocks: %s\033[0m\n",
        flat ? "\033[32m" : "\033[31m", inUse, rss, flat ? "flat" : "GROWING");
    if (qEnvironmentVariableIsSet("KCON_BENCH_SAMPLES")) {
        for (const Sample& sample : run.samples) {
            std::printf("    %8.0f %10.0f %10.0f\n", sample.blocks, sample.inUse, sample.rss);
        }
    }
    run.samples.clear();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "A long run on the virtual clock: memory slope, send drift, exact figures."));
    parser.addHelpOption();
    const QCommandLineOption leakOption(QStringLiteral("leak"),
                                        QStringLiteral("keep 512 bytes per block, as a leak"));
    const QCommandLineOption seedOption(QStringLiteral("seed"), QStringLiteral("random seed"),
                                        QStringLiteral("N"), QStringLiteral("7"));
    const QCommandLineOption jitterOption(QStringLiteral("echo-jitter"),
                                          QStringLiteral("hold each echo up by 0 to MS ms"),
                                          QStringLiteral("MS"), QStringLiteral("0"));
    parser.addOptions({leakOption, seedOption, jitterOption});
    parser.process(app);
    Run run;
    run.leak = parser.isSet(leakOption);
    run.seed = parser.value(seedOption).toUInt();
    run.echoJitterMs = std::max(0, parser.value(jitterOption).toInt());

    continuousSendPhase(run);
    reportMemory(run, "continuous send",
                 double(datatests::LinkStatistics::kReadings *
                        datatests::LinkStatistics::kKeptBytesPerBlock));
    receiveStatisticsPhase(run);
    reportMemory(run, "receive statistics");

    std::printf("figures %s\n", run.exact ? "exact" : "NOT EXACT");
    return run.flat && run.exact ? 0 : 1;
}

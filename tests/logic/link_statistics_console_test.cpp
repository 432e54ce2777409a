// The continuous send's link statistics in the whole console, against a module whose far
// station loops the blocks back through a seeded lossy link: the report's figures held to what
// the far end did.

#include "datatests/continuous_send_texts.h"
#include "datatests/data_files.h"
#include "datatests/link_statistics.h"
#include "datatests/link_statistics_view.h"

#include "simulation/link_impairment.h"
#include "tests/logic/console_fixture.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>

namespace kcon::testing {
namespace {

namespace t = datatests::continuous_texts;
using Millis = std::chrono::milliseconds;

struct Far {
    Millis echo;
    int jitterMs;
    double loss;
    double ber;
    unsigned seed;
};

// The console at 1200 bit/s, its status read, the far station looping data `echo` (held up by
// up to `jitterMs`) after it was written, losing and damaging blocks as the link says.
struct LoopedConsole : ConsoleFixture {
    explicit LoopedConsole(const Far& far) : far(far), link(far.loss, far.ber, far.seed) {
        random.seed(far.seed);
        EXPECT_TRUE(console.files().writeLine(datatests::kUserDataFile, "00:11:").isEmpty());
        sim::ModuleState state;
        state.speedCode = sim::codeForBaud(1200);
        state.mode = sim::Mode::Active;
        module = std::make_unique<sim::ModuleModel>(state);
        port.setResponder([this](const headless::FakeSerialPort::Write& write) {
            module->setLineSettings(simSettings(write.settings));
            QByteArray echoed;
            const QByteArray reply = module->feed(write.bytes, echoed);
            if (!reply.isEmpty()) {
                port.injectAt(20ms, reply);
            }
            if (echoed.isEmpty()) {
                return;
            }
            const auto back = link.pass(echoed);
            if (!back) {
                ++lost;
                return;
            }
            ++(*back == echoed ? intact : damaged);
            const Millis delay = this->far.echo + Millis(std::uniform_int_distribution<int>(
                                                      0, this->far.jitterMs)(random));
            rtts.add(delay);
            port.injectAt(delay, *back);
        });
        start();
        EXPECT_TRUE(toolkit.click("canshuset", "Command1"));
        clock.advance(6s);
        module->setEchoData(true);
    }

    // 连续发送 with `count` blocks `interval` apart, until the report has its final figures.
    QString run(int count, Millis interval) {
        EXPECT_TRUE(toolkit.click("main", "Command13"));
        EXPECT_TRUE(toolkit.click("dataset", "Option5"));
        EXPECT_TRUE(toolkit.type("dataset", "Text3", QString::number(count)));
        toolkit.comboBox("dataset", "Combo1")->setText(QString::number(interval.count()));
        EXPECT_TRUE(toolkit.click("dataset", "Command1"));
        clock.advance(count * interval + 1s);
        EXPECT_EQ(toolkit.window("dataset"), nullptr);
        clock.advance(std::max(2000ms, 4 * interval) + 1s);
        const auto* box = toolkit.textBox("linkreport", "Text4");
        return box != nullptr ? box->text() : QString();
    }

    Far far;
    sim::LinkImpairment link;
    std::mt19937 random;
    long long intact = 0;
    long long damaged = 0;
    long long lost = 0;
    datatests::MillisHistogram rtts;
};

long long figure(const QString& text, const char* pattern) {
    const auto match = QRegularExpression(QString::fromUtf8(pattern)).match(text);
    return match.hasMatch() ? match.captured(1).toLongLong() : -1;
}

TEST(LinkStatisticsInTheConsole, FastSendsCountWhatCameBackAndSayWhenNoRoundTripIsCertain) {
    struct Case {
        std::string name;
        Far far;
        int count;
        Millis interval;
    };
    const std::vector<Case> cases = {
        // Every millisecond against a 100 ms echo that comes a few milliseconds either way:
        // returns come together, and a hundred identical blocks are in flight.
        {"1 ms interval, 100 ms echo", {100ms, 3, 0.02, 2e-4, 5}, 3000, 1ms},
        {"1 ms interval, 100 ms echo, to the millisecond", {100ms, 0, 0.02, 2e-4, 6}, 3000, 1ms},
        // Each return comes as the next block goes out.
        {"interval equal to the echo delay", {100ms, 0, 0.02, 2e-4, 7}, 100, 100ms},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopedConsole f(c.far);
        const QString text = f.run(c.count, c.interval);
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(figure(text, "发送块数：(\\d+)"), c.count);
        EXPECT_EQ(figure(text, "完好返回：(\\d+)"), f.intact);
        EXPECT_EQ(figure(text, "损坏：(\\d+)"), f.damaged);
        EXPECT_EQ(figure(text, "丢失：(\\d+)"), f.lost);
        EXPECT_EQ(figure(text, "等待返回：(\\d+)"), 0);
        EXPECT_EQ(figure(text, "多余的数据段：(\\d+)"), 0);
        // The round trip the far end gave, within a few milliseconds, or none at all.
        const long long median = figure(text, "中位 (\\d+) ms");
        const long long inFlight = figure(text, "往返时间：未知，(\\d+) 个数据块在途");
        if (median >= 0) {
            EXPECT_LE(std::abs(median - f.rtts.quantile(0.5)->count()), 5);
        } else {
            EXPECT_GT(inFlight, 1);
        }
        if (c.far.jitterMs > 0) {
            EXPECT_GT(inFlight, 50);
        }
    }
}

// The figures' text: the count of blocks in flight where a round trip would be a guess.
TEST(LinkStatisticsInTheConsole, TheUnknownRoundTripSaysHowManyBlocksWereInFlight) {
    datatests::LinkFigures figures;
    figures.sent = 10;
    figures.intact = 10;
    figures.bytesBack = 190;
    figures.inFlight = 7;
    const QString text = datatests::formatFigures(figures, 2000ms);
    EXPECT_TRUE(text.contains(t::kRttUnknownLine.arg(7))) << text.toStdString();
    EXPECT_FALSE(text.contains(t::kRttLine.arg(t::kNoFigure, t::kNoFigure, t::kNoFigure)));
    figures.rttLast = figures.rttMedian = figures.rttP99 = 100ms;
    EXPECT_TRUE(datatests::formatFigures(figures, 2000ms)
                    .contains(t::kRttLine.arg(QStringLiteral("100 ms"), QStringLiteral("100 ms"),
                                              QStringLiteral("100 ms"))));
}

}  // namespace
}  // namespace kcon::testing

// Receive statistics against kcon-sim playing a module that sends the standard data on its own,
// over a pseudo-terminal with a seeded loss, bit error rate and jitter: what the console counts
// must lie within the statistical bounds of what the simulator was given.

#include "app/console.h"
#include "core/main_window.h"
#include "core/shared_state.h"
#include "platform/qt/qt_serial_port.h"
#include "platform/qt/thread_sleeper.h"
#include "qt_wait.h"
#include "sim_process.h"
#include "tests/qstring_printer.h"
#include "ui/qt/qt_toolkit.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

namespace kcon::testing {
namespace {

using namespace std::chrono_literals;

constexpr double kLoss = 0.1;
constexpr double kBer = 0.002;
constexpr int kBlockBits = 47 * 8;  // the standard 47 bytes
// 200 ms apart, up to 40 ms late: 25 seconds give about 125 slots. A block read more than half
// an interval late passes for the next one's, and a machine busy with builds holds reads up
// for tens of milliseconds now and then.
constexpr auto kRun = 25s;

long long figure(const QString& text, const QString& pattern, int group = 1) {
    const auto match = QRegularExpression(pattern).match(text);
    return match.hasMatch() ? match.captured(group).toLongLong() : -1;
}

TEST(ReceiveStatisticsEndToEnd, CountedLossAndBitErrorsMatchTheSendingSimulatorsWithinBounds) {
    SimProcess sim({"--send", "standard:47", "--interval", "200", "--jitter", "40", "--loss",
                    QString::number(kLoss), "--ber", QString::number(kBer), "--seed", "5"});
    ASSERT_FALSE(sim.path().isEmpty());
    platform::PortMap ports;
    ports.setDevice(1, sim.path());
    qtui::QtToolkit toolkit;
    platform::ThreadSleeper sleeper;
    platform::QtSerialPort port(ports);
    QTemporaryDir dataDir;
    app::Console console(toolkit, port, sleeper, dataDir.path());
    console.start();
    ASSERT_TRUE(waitFor([] { return shownTopLevel("canshuset") != nullptr; }, 2s));
    shownTopLevel("canshuset")->findChild<QPushButton*>(QStringLiteral("Command1"))->click();
    QWidget* main = qtui::QtToolkit::widgetOf(console.mainWindow().window());
    ASSERT_TRUE(waitFor(
        [&] {
            return main->findChild<QLabel*>(QStringLiteral("Label20"))->text() !=
                       QStringLiteral("****") &&
                   !console.state().reply_flag;
        },
        10s));

    main->findChild<QAction*>(QStringLiteral("receiveStatistics"))->trigger();
    QWidget* window = nullptr;
    ASSERT_TRUE(waitFor([&] { return (window = shownTopLevel("recvstats")) != nullptr; }, 2s));
    auto* box = window->findChild<QPlainTextEdit*>(QStringLiteral("Text4"));
    waitFor([] { return false; }, kRun);
    const QString text = box->toPlainText();
    SCOPED_TRACE(text.toStdString());
    const long long intact = figure(text, QStringLiteral("完好：(\\d+)"));
    const long long damaged = figure(text, QStringLiteral("损坏：(\\d+)"));
    const long long lost = figure(text, QStringLiteral("丢失：(\\d+)"));
    const long long errors = figure(text, QStringLiteral("误码：(\\d+) / (\\d+) 位"), 1);
    const long long bits = figure(text, QStringLiteral("误码：(\\d+) / (\\d+) 位"), 2);
    // A block read very late on a busy machine can pass for the next slot's: now and then.
    const long long duplicated = figure(text, QStringLiteral("重复的数据块：(\\d+)"));
    EXPECT_GE(duplicated, 0);
    EXPECT_EQ(figure(text, QStringLiteral("多余字节：(\\d+)")), 0);
    EXPECT_EQ(figure(text, QStringLiteral("发送暂停：(\\d+)")), 0);
    // Held up by 0 to 40 ms, 20 on average: the gaps are 200 ms all the same; the median of
    // the gaps between arrivals is a little longer, a tenth of them spanning a lost block.
    const long long learned = figure(text, QStringLiteral("时间间隔：(\\d+) ms（按到达学习）"));
    EXPECT_GE(learned, 180);
    EXPECT_LE(learned, 230);

    // Five standard deviations either side of the binomial means.
    const double slotCount = double(intact + damaged + lost);
    EXPECT_GT(slotCount, 100);
    EXPECT_LE(double(duplicated), 0.05 * slotCount);
    EXPECT_NEAR(double(lost), kLoss * slotCount, 5 * std::sqrt(slotCount * kLoss * (1 - kLoss)));
    EXPECT_EQ(bits, (intact + damaged) * kBlockBits);
    const double expectedErrors = kBer * double(bits);
    EXPECT_NEAR(double(errors), expectedErrors, 5 * std::sqrt(expectedErrors * (1 - kBer)));
    const double damagedShare = 1 - std::pow(1 - kBer, kBlockBits);
    const double received = double(intact + damaged);
    EXPECT_NEAR(double(damaged), damagedShare * received,
                5 * std::sqrt(received * damagedShare * (1 - damagedShare)));
}

}  // namespace
}  // namespace kcon::testing

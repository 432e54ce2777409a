// Link statistics of a continuous send against kcon-sim looping the blocks over a
// pseudo-terminal with a seeded loss and bit error rate: what the console measures must lie
// within the statistical bounds of what the simulator was given.

#include "app/console.h"
#include "core/main_window.h"
#include "core/shared_state.h"
#include "platform/qt/qt_serial_port.h"
#include "platform/qt/thread_sleeper.h"
#include "qt_wait.h"
#include "sim_process.h"
#include "tests/qstring_printer.h"
#include "ui/qt/qt_chart.h"
#include "ui/qt/qt_toolkit.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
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
constexpr int kBlocks = 400;
constexpr int kBlockBits = 19 * 8;  // the standard 19 bytes

long long figure(const QString& text, const QString& pattern, int group = 1) {
    const auto match = QRegularExpression(pattern).match(text);
    return match.hasMatch() ? match.captured(group).toLongLong() : -1;
}

TEST(LinkStatisticsEndToEnd, MeasuredLossAndBitErrorRateMatchTheSimulatorsWithinBounds) {
    SimProcess sim({"--echo", "--echo-delay", "20", "--loss", QString::number(kLoss), "--ber",
                    QString::number(kBer), "--seed", "11"});
    ASSERT_FALSE(sim.path().isEmpty());
    platform::PortMap ports;
    ports.setDevice(1, sim.path());
    qtui::QtToolkit toolkit;
    platform::ThreadSleeper sleeper;
    platform::QtSerialPort port(ports);
    QTemporaryDir dataDir;
    // User data present: no message box about creating it stands in the way.
    QFile userData(QDir(dataDir.path()).filePath(QStringLiteral("userdata3.mak")));
    ASSERT_TRUE(userData.open(QIODevice::WriteOnly));
    userData.write("00:11:");
    userData.close();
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
    main->findChild<QPushButton*>(QStringLiteral("Command13"))->click();
    QWidget* dataset = nullptr;
    ASSERT_TRUE(waitFor([&] { return (dataset = shownTopLevel("dataset")) != nullptr; }, 5s));
    // 400 blocks 10 ms apart: four seconds.
    dataset->findChild<QComboBox*>(QStringLiteral("Combo1"))->setCurrentText("10");
    dataset->findChild<QRadioButton*>(QStringLiteral("Option5"))->click();
    dataset->findChild<QLineEdit*>(QStringLiteral("Text3"))->setText(QString::number(kBlocks));
    dataset->findChild<QPushButton*>(QStringLiteral("Command1"))->click();
    EXPECT_TRUE(dataset->findChild<QPlainTextEdit*>(QStringLiteral("Text4"))->isVisible());
    EXPECT_TRUE(dataset->findChild<qtui::ChartCanvas*>(QStringLiteral("Chart1"))->isVisible());

    QWidget* report = nullptr;
    ASSERT_TRUE(waitFor([&] { return (report = shownTopLevel("linkreport")) != nullptr; }, 20s));
    auto* box = report->findChild<QPlainTextEdit*>(QStringLiteral("Text4"));
    ASSERT_TRUE(
        waitFor([&] { return box->toPlainText().contains(QStringLiteral("等待返回：0")); }, 5s))
        << box->toPlainText().toStdString();
    const QString text = box->toPlainText();
    SCOPED_TRACE(text.toStdString());
    EXPECT_EQ(figure(text, QStringLiteral("发送块数：(\\d+)")), kBlocks);
    const long long intact = figure(text, QStringLiteral("完好返回：(\\d+)"));
    const long long damaged = figure(text, QStringLiteral("损坏：(\\d+)"));
    const long long lost = figure(text, QStringLiteral("丢失：(\\d+)"));
    const long long errors = figure(text, QStringLiteral("误码：(\\d+) / (\\d+) 位"), 1);
    const long long bits = figure(text, QStringLiteral("误码：(\\d+) / (\\d+) 位"), 2);
    EXPECT_EQ(intact + damaged + lost, kBlocks);
    EXPECT_EQ(figure(text, QStringLiteral("迟到、重复或多余的数据段：(\\d+)")), 0);

    // Five standard deviations either side of the binomial means.
    const double n = kBlocks;
    EXPECT_NEAR(double(lost), kLoss * n, 5 * std::sqrt(n * kLoss * (1 - kLoss)));
    EXPECT_EQ(bits, (intact + damaged) * kBlockBits);
    const double expectedErrors = kBer * double(bits);
    EXPECT_NEAR(double(errors), expectedErrors, 5 * std::sqrt(expectedErrors * (1 - kBer)));
    // A block with an error is damaged: about 1 - (1 - BER)^152 of those that came back.
    const double damagedShare = 1 - std::pow(1 - kBer, kBlockBits);
    const double back = double(intact + damaged);
    EXPECT_NEAR(double(damaged), damagedShare * back,
                5 * std::sqrt(back * damagedShare * (1 - damagedShare)));

    // The chart drew the run with its times from the first block, and the copy button puts
    // the figures on the clipboard after what was measured.
    const auto* canvas = report->findChild<qtui::ChartCanvas*>(QStringLiteral("Chart1"));
    ASSERT_EQ(canvas->series().size(), 2u);
    ASSERT_FALSE(canvas->axes().time.empty());
    EXPECT_EQ(canvas->axes().time.front().text, QStringLiteral("0:00"));
    report->findChild<QPushButton*>(QStringLiteral("Command4"))->click();
    const QString copied = QGuiApplication::clipboard()->text();
    EXPECT_TRUE(copied.startsWith(QStringLiteral("链路统计\n开始时间："))) << copied.toStdString();
    EXPECT_TRUE(copied.endsWith(QStringLiteral("\n") + text)) << copied.toStdString();
    report->findChild<QPushButton*>(QStringLiteral("Command1"))->click();
    EXPECT_TRUE(waitFor([] { return shownTopLevel("linkreport") == nullptr; }, 2s));
}

}  // namespace
}  // namespace kcon::testing

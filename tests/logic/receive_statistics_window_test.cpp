// The receive-statistics window on the headless backend: opened from the data menu beside a
// live main window, fed by what the port reads, its figures, chart, copy and reset.

#include "datatests/data_files.h"
#include "tests/logic/data_test_fixture.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <utility>

namespace kcon::testing {
namespace {

QByteArray standard(int standlen) {
    return datatests::lineReadBytes(datatests::standardDataFor(std::int16_t(standlen)).text);
}

class ReceiveStatisticsWindow : public ::testing::Test, public DataTestFixture {
protected:
    void SetUp() override { connectModule(sim::Mode::Active); }
    QString figures() { return toolkit.textBox("recvstats", "Text4")->text(); }
    // One block every 700 ms from now; `lose` and `damage` are block numbers from 0.
    void sendBlocks(const QByteArray& block, int count, int lose = -1, int damage = -1) {
        for (int i = 0; i < count; ++i) {
            QByteArray bytes = block;
            if (i == damage) {
                bytes[3] = char(bytes[3] ^ 0x40);
            }
            if (i != lose) {
                port.injectAt(700ms * i + 10ms, bytes);
            }
        }
    }
    // A k47 block every 50 ms as a 9600 Bd line brings it, read every 4 ms, from `from` until
    // `until` (from now); the reads of `heldFrom`..`heldUntil` come together at its end.
    void sendFastLine(ui::Millis from, ui::Millis until, ui::Millis heldFrom = 0ms,
                      ui::Millis heldUntil = 0ms) {
        const QByteArray k47 = standard(1);
        QByteArray line;
        for (ui::Millis at = from; at < until; ++at) {
            const ui::Millis intoSlot = at % 50ms;
            if (intoSlot < k47.size() * 1ms) {
                line.append(k47[qsizetype(intoSlot / 1ms)]);
            }
            if (at % 4ms == 0ms && !line.isEmpty() && !(at >= heldFrom && at < heldUntil)) {
                port.injectAt(at, std::exchange(line, QByteArray()));
            }
        }
    }
    std::int64_t figure(const QString& pattern) {
        const auto match = QRegularExpression(pattern).match(figures());
        return match.hasMatch() ? match.captured(1).toLongLong() : -1;
    }
};

TEST_F(ReceiveStatisticsWindow, CountsTheBlocksBesideALiveMainWindowAndCopiesWithAHeader) {
    ASSERT_TRUE(toolkit.trigger("receiveStatistics"));
    auto* window = toolkit.window("recvstats");
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isShown());
    EXPECT_FALSE(window->isModal());
    EXPECT_EQ(figures(), QStringLiteral("已等待 0 秒，尚未收到任何数据。"));

    const QByteArray k47 = standard(1);
    sendBlocks(k47, 12, 5, 8);
    clock.advance(700ms * 12);
    EXPECT_TRUE(figures().contains(QStringLiteral("完好：10")));
    EXPECT_TRUE(figures().contains(QStringLiteral("损坏：1（误码 1 位）")));
    EXPECT_TRUE(figures().contains(QStringLiteral("丢失：1（8.33%）")));
    EXPECT_TRUE(figures().contains(QStringLiteral("误码：1 / 4136 位")));
    EXPECT_TRUE(figures().contains(QStringLiteral("时间间隔：700 ms（按到达学习）")));
    // The main window goes on showing what comes.
    EXPECT_TRUE(receiveArea().contains(QStringLiteral("DD:DD:DD:DD:DD:")));
    EXPECT_TRUE(toolkit.mouseMove("main", "Text3"));

    ASSERT_TRUE(toolkit.click("recvstats", "Command4"));
    const QString copied = toolkit.clipboardText();
    EXPECT_TRUE(copied.startsWith(QStringLiteral("接收统计\n端口：COM1（")))
        << copied.toStdString();
    EXPECT_TRUE(copied.contains(QStringLiteral("1200 Bps")));
    EXPECT_TRUE(copied.contains(QStringLiteral("频率：发射 433.925，接收 433.875")));
    EXPECT_TRUE(copied.contains(QStringLiteral("数据形式：自动：标准数据 47 字节")));
    EXPECT_TRUE(copied.contains(QStringLiteral("开始时间：")));
    EXPECT_TRUE(copied.endsWith(QString(figures()).replace(QStringLiteral("\r\n"), "\n")));

    // The chart's time axis is the run, about nine seconds of it, in points of a few blocks.
    const auto& series = toolkit.chart("recvstats", "Chart1")->series();
    ASSERT_EQ(series.size(), 2u);
    EXPECT_EQ(series[0].points.size(), 3u);
    EXPECT_EQ(toolkit.chart("recvstats", "Chart1")->axisTexts().value(0), QStringLiteral("-9 秒"));

    // A wrong expectation is said as such, not measured.
    ASSERT_TRUE(toolkit.pick("recvstats", "Combo1", QStringLiteral("标准数据 191 字节")));
    sendBlocks(k47, 10);
    clock.advance(700ms * 10);
    EXPECT_TRUE(figures().contains(QStringLiteral("与所选的“标准数据 191 字节”不符")))
        << figures().toStdString();

    // 重置 counts afresh; closing stops the counting.
    ASSERT_TRUE(toolkit.pick("recvstats", "Combo1", QStringLiteral("标准数据 47 字节")));
    sendBlocks(k47, 2);
    clock.advance(1500ms);
    EXPECT_TRUE(figures().contains(QStringLiteral("完好：2")));
    ASSERT_TRUE(toolkit.click("recvstats", "Command1"));
    EXPECT_TRUE(figures().startsWith(QStringLiteral("已等待 0 秒")));
    ASSERT_TRUE(toolkit.click("recvstats", "Command2"));
    EXPECT_FALSE(window->isShown());
    EXPECT_FALSE(toolkit.timer("recvstats.Timer1")->isActive());
}

// Blocks every 50 ms, none lost: every block whose bytes are in is counted, after opening and
// after 重置 alike, and a second in which the console read nothing is no pause of the sender.
TEST_F(ReceiveStatisticsWindow, FastBlocksInventNoLossAfterOpeningResetOrAStall) {
    ASSERT_TRUE(toolkit.trigger("receiveStatistics"));
    sendFastLine(0ms, 30s, 14s, 15s);
    const auto expectAllCounted = [&](const char* when) {
        SCOPED_TRACE(when);
        SCOPED_TRACE(figures().toStdString());
        const std::int64_t received = figure(QStringLiteral("收到字节：(\\d+)"));
        EXPECT_GE(figure(QStringLiteral("完好：(\\d+)")), received / 47 - 1);
        EXPECT_EQ(figure(QStringLiteral("丢失：(\\d+)")), 0);
        EXPECT_EQ(figure(QStringLiteral("重复的数据块：(\\d+)")), 0);
        EXPECT_EQ(figure(QStringLiteral("发送暂停：(\\d+)")), 0);
        EXPECT_FALSE(figures().contains(QStringLiteral("正在暂停")));
    };
    for (int tick = 0; tick < 20; ++tick) {
        clock.advance(250ms);
    }
    expectAllCounted("opened");
    ASSERT_TRUE(toolkit.click("recvstats", "Command1"));
    for (int tick = 0; tick < 20; ++tick) {
        clock.advance(250ms);
    }
    expectAllCounted("reset");
    clock.advance(11s);  // past the stall at 14 s
    expectAllCounted("stalled");
    EXPECT_TRUE(figures().contains(QStringLiteral("时间间隔：50 ms（按到达学习）")));
}

// What the interval box holds is the interval counted with, or it is refused where the figures
// are shown and the counting goes on as before. The list keeps its items.
TEST_F(ReceiveStatisticsWindow, IntervalBoxRefusesWhatIsNoIntervalAndTakesAnyFromTenMilliseconds) {
    ASSERT_TRUE(toolkit.trigger("receiveStatistics"));
    const int items = toolkit.comboBox("recvstats", "Combo2")->count();
    sendBlocks(standard(1), 4);
    clock.advance(700ms * 4);
    ASSERT_TRUE(figures().contains(QStringLiteral("完好：4")));
    const QString learned = QStringLiteral("自动（按到达学习）");
    const QString refused = QStringLiteral(
        "时间间隔“%1”无效：请输入 10 到 65535 之间的毫秒数，或选择“自动（按到达学习）”；统计仍按 "
        "%2。");
    const QString fresh = QStringLiteral("已等待 0 秒，尚未收到任何数据。");
    // Typed key by key after the learned item is erased: a number on the way counts as typed.
    struct IntervalCase {
        QString typed;
        QString firstLine;
        bool stillCounting;  // the four blocks counted before are still there
    };
    const std::vector<IntervalCase> cases = {
        {"abc", refused.arg("abc", learned), true},
        {"0", refused.arg("0", learned), true},
        {"-5", refused.arg("-5", learned), true},
        {" ", refused.arg(" ", learned), true},
        {"9", refused.arg("9", learned), true},
        {"99999999", refused.arg("99999999", QStringLiteral("9999 ms")), false},
        {"65536", refused.arg("65536", QStringLiteral("6553 ms")), false},
        {"10", fresh, false},
        {"65535", fresh, false},
        {"50", fresh, false},
    };
    for (const IntervalCase& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        ASSERT_TRUE(toolkit.pick("recvstats", "Combo2", learned));
        ASSERT_TRUE(toolkit.type("recvstats", "Combo2", QString(learned.size(), u'\b') + c.typed));
        EXPECT_EQ(figures().split(QStringLiteral("\r\n")).value(0), c.firstLine);
        EXPECT_EQ(figures().contains(QStringLiteral("完好：4")), c.stillCounting);
    }
    sendBlocks(standard(1), 3);
    clock.advance(700ms * 3);
    EXPECT_TRUE(figures().contains(QStringLiteral("时间间隔：50 ms（所选）")));
    EXPECT_EQ(toolkit.comboBox("recvstats", "Combo2")->count(), items);
}

TEST_F(ReceiveStatisticsWindow, UserDataChosenWithoutAnyIsSaid) {
    ASSERT_TRUE(toolkit.trigger("receiveStatistics"));
    ASSERT_TRUE(toolkit.pick("recvstats", "Combo1", QStringLiteral("用户数据")));
    EXPECT_EQ(figures(),
              QStringLiteral("用户数据文件中没有数据：请先建立用户数据，或选择标准数据。"));
    writeFile(datatests::kUserDataFile, "A5:5A:\r\n");
    ASSERT_TRUE(toolkit.click("recvstats", "Command1"));
    port.injectAt(10ms, QByteArray::fromHex("A55A"));
    clock.advance(500ms);
    EXPECT_TRUE(figures().contains(QStringLiteral("完好：1")));
}

}  // namespace
}  // namespace kcon::testing

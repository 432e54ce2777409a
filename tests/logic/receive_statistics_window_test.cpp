// The receive-statistics window on the headless backend: opened from the data menu beside a
// live main window, fed by what the port reads, its figures, chart, copy and reset.

#include "datatests/data_files.h"
#include "tests/logic/data_test_fixture.h"

#include <gtest/gtest.h>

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

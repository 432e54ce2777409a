#pragma once

// Every text of the continuous-send window `dataset`.

#include <QString>

#include <array>

namespace kcon::datatests::continuous_texts {

inline const QString kCaption = QStringLiteral("连发数据设置");
inline const QString kSendingCaption = QStringLiteral("正在发送数据...........");

// Settings view.
inline const QString kDataFormGroup = QStringLiteral("数据形式");
inline const QString kUserData = QStringLiteral("用户数据");
inline const QString kStandardData = QStringLiteral("标准数据");
inline const QString kCountGroup = QStringLiteral("传输次数");
inline const QString kUntilStopped = QStringLiteral("直到被用户中断");
inline const QString kTimes = QStringLiteral("发射次数");
inline const QString kDefaultTimes = QStringLiteral("100");
inline const QString kIntervalCaption = QStringLiteral("时间间隔");
inline const QString kIntervalUnit = QStringLiteral("毫秒");
inline const std::array<QString, 11> kIntervals = {
    QStringLiteral("500"),  QStringLiteral("600"),  QStringLiteral("700"),  QStringLiteral("800"),
    QStringLiteral("1000"), QStringLiteral("1200"), QStringLiteral("1500"), QStringLiteral("1700"),
    QStringLiteral("2000"), QStringLiteral("2500"), QStringLiteral("3000")};
inline const QString kDefaultInterval = QStringLiteral("700");

// Progress view.
inline const QString kPortSettingsCaption = QStringLiteral("串口设置");
inline const QString kSendCountCaption = QStringLiteral("发送次数");
inline const QString kStop = QStringLiteral("停止");
// Port number, then speed: "COM1,9600Bps".
inline const QString kPortSettings = QStringLiteral("COM%1,%2Bps");

// Refusals at 确定 (the window stays in its settings view) and the end of an over-long run.
inline const QString kIntervalRefused =
    QStringLiteral("时间间隔“%1”无效：请输入 1 到 65535 之间的毫秒数！");
inline const QString kNoUserData =
    QStringLiteral("用户数据文件中没有数据，请先建立用户数据，或选择标准数据！");
// %1: the number of user data bytes.
inline const QString kUserDataTooLong = QStringLiteral(
    "被动模式下每帧最多只能发送 255 字节，用户数据有 %1 字节，无法发送！\r\r"
    "请减少用户数据，或选择标准数据。");
// %1: the highest send count.
inline const QString kCountLimitReached = QStringLiteral("发送次数已达到上限 %1 次，发送结束。");

// Link statistics, when the far end loops the blocks back.
inline const QString kStatisticsGroup = QStringLiteral("链路统计");
inline const QString kCopyStatistics = QStringLiteral("复制统计");
inline const QString kReportCaption = QStringLiteral("链路统计结果");
inline const QString kCloseReport = QStringLiteral("关闭");
inline const QString kNothingSentYet = QStringLiteral("尚未发送数据块。");
// %1: blocks sent, %2: the time-out in milliseconds.
inline const QString kNothingBack = QStringLiteral(
    "已发送 %1 块，没有收到任何返回数据：对端没有环回。\r\n（数据块 %2 毫秒内未返回即计为丢失）");
inline const QString kSentLine = QStringLiteral("发送块数：%1");
inline const QString kIntactLine = QStringLiteral("完好返回：%1");
// %1: blocks lost, %2: the share of the blocks whose fate is known.
inline const QString kLostLine = QStringLiteral("丢失：%1（%2）");
inline const QString kDamagedLine = QStringLiteral("损坏：%1");
inline const QString kOutstandingLine = QStringLiteral("等待返回：%1");
// %1: bits in error, %2: bits compared, %3: the rate.
inline const QString kBitErrorLine = QStringLiteral("误码：%1 / %2 位，误码率 %3");
// %1 last, %2 median, %3 99th percentile.
inline const QString kRttLine = QStringLiteral("往返时间：最近 %1，中位 %2，99% %3");
inline const QString kUnmatchedLine = QStringLiteral("迟到、重复或多余的数据段：%1");
inline const QString kTimeoutLine = QStringLiteral("（数据块 %1 毫秒内未返回即计为丢失）");
inline const QString kMilliseconds = QStringLiteral("%1 ms");
inline const QString kNoFigure = QStringLiteral("—");
inline const QString kLossSeries = QStringLiteral("丢包率（0–100%）");
inline const QString kBitErrorSeries = QStringLiteral("误码率（对数，10⁻⁶–1）");
// How long ago the chart's time axis begins. %1: minutes shown.
inline const QString kChartStart = QStringLiteral("-%1 分钟");
// %1: seconds shown.
inline const QString kChartStartSeconds = QStringLiteral("-%1 秒");
inline const QString kChartEnd = QStringLiteral("现在");

}  // namespace kcon::datatests::continuous_texts

#pragma once

// Every text of the continuous-send window `dataset`.

#include "core/text.h"

#include <QString>

#include <array>

namespace kcon::datatests::continuous_texts {

using core::Text;

inline constexpr Text kCaption{"ContinuousSend",
                               QT_TRANSLATE_NOOP("ContinuousSend", "连发数据设置")};
inline constexpr Text kSendingCaption{
    "ContinuousSend", QT_TRANSLATE_NOOP("ContinuousSend", "正在发送数据...........")};

// Settings view.
inline constexpr Text kDataFormGroup{"ContinuousSend",
                                     QT_TRANSLATE_NOOP("ContinuousSend", "数据形式")};
inline constexpr Text kUserData{"ContinuousSend", QT_TRANSLATE_NOOP("ContinuousSend", "用户数据")};
inline constexpr Text kStandardData{"ContinuousSend",
                                    QT_TRANSLATE_NOOP("ContinuousSend", "标准数据")};
inline constexpr Text kCountGroup{"ContinuousSend",
                                  QT_TRANSLATE_NOOP("ContinuousSend", "传输次数")};
inline constexpr Text kUntilStopped{"ContinuousSend",
                                    QT_TRANSLATE_NOOP("ContinuousSend", "直到被用户中断")};
inline constexpr Text kTimes{"ContinuousSend", QT_TRANSLATE_NOOP("ContinuousSend", "发射次数")};
inline const QString kDefaultTimes = QStringLiteral("100");
inline constexpr Text kIntervalCaption{"ContinuousSend",
                                       QT_TRANSLATE_NOOP("ContinuousSend", "时间间隔")};
inline constexpr Text kIntervalUnit{"ContinuousSend", QT_TRANSLATE_NOOP("ContinuousSend", "毫秒")};
inline const std::array<QString, 11> kIntervals = {
    QStringLiteral("500"),  QStringLiteral("600"),  QStringLiteral("700"),  QStringLiteral("800"),
    QStringLiteral("1000"), QStringLiteral("1200"), QStringLiteral("1500"), QStringLiteral("1700"),
    QStringLiteral("2000"), QStringLiteral("2500"), QStringLiteral("3000")};
inline const QString kDefaultInterval = QStringLiteral("700");

// Progress view.
inline constexpr Text kPortSettingsCaption{"ContinuousSend",
                                           QT_TRANSLATE_NOOP("ContinuousSend", "串口设置")};
inline constexpr Text kSendCountCaption{"ContinuousSend",
                                        QT_TRANSLATE_NOOP("ContinuousSend", "发送次数")};
inline constexpr Text kStop{"ContinuousSend", QT_TRANSLATE_NOOP("ContinuousSend", "停止")};
// Port number, then speed: "COM1,9600Bps".
inline constexpr Text kPortSettings{"ContinuousSend",
                                    QT_TRANSLATE_NOOP("ContinuousSend", "COM%1,%2Bps")};

// Refusals at 确定 (the window stays in its settings view) and the end of an over-long run.
inline constexpr Text kIntervalRefused{
    "ContinuousSend",
    QT_TRANSLATE_NOOP("ContinuousSend", "时间间隔“%1”无效：请输入 1 到 65535 之间的毫秒数！")};
inline constexpr Text kNoUserData{
    "ContinuousSend",
    QT_TRANSLATE_NOOP("ContinuousSend",
                      "用户数据文件中没有数据，请先建立用户数据，或选择标准数据！")};
// %1: the number of user data bytes.
inline constexpr Text kUserDataTooLong{
    "ContinuousSend",
    QT_TRANSLATE_NOOP("ContinuousSend",
                      "被动模式下每帧最多只能发送 255 字节，用户数据有 %1 字节，无法发送！\r\r"
                      "请减少用户数据，或选择标准数据。")};
// %1: the highest send count.
inline constexpr Text kCountLimitReached{
    "ContinuousSend", QT_TRANSLATE_NOOP("ContinuousSend", "发送次数已达到上限 %1 次，发送结束。")};

// Link statistics, when the far end loops the blocks back.
inline constexpr Text kStatisticsGroup{"ContinuousSend",
                                       QT_TRANSLATE_NOOP("ContinuousSend", "链路统计")};
inline constexpr Text kCopyStatistics{"ContinuousSend",
                                      QT_TRANSLATE_NOOP("ContinuousSend", "复制统计")};
inline constexpr Text kReportCaption{"ContinuousSend",
                                     QT_TRANSLATE_NOOP("ContinuousSend", "链路统计结果")};
inline constexpr Text kCloseReport{"ContinuousSend", QT_TRANSLATE_NOOP("ContinuousSend", "关闭")};
// %1: blocks sent, %2: the count asked for.
inline constexpr Text kStoppedEarly{
    "ContinuousSend",
    QT_TRANSLATE_NOOP("ContinuousSend", "发送被提前停止：已发送 %1 块（计划 %2 块）。")};
inline constexpr Text kNothingSentYet{"ContinuousSend",
                                      QT_TRANSLATE_NOOP("ContinuousSend", "尚未发送数据块。")};
// %1: blocks sent, %2: the time-out in milliseconds.
inline constexpr Text kNothingBack{
    "ContinuousSend",
    QT_TRANSLATE_NOOP("ContinuousSend",
                      "已发送 %1 块，没有收到任何返回数据：对端没有环回。\r\n（数据块 %2 "
                      "毫秒内未返回即计为丢失）")};
inline constexpr Text kSentLine{"ContinuousSend",
                                QT_TRANSLATE_NOOP("ContinuousSend", "发送块数：%1")};
inline constexpr Text kIntactLine{"ContinuousSend",
                                  QT_TRANSLATE_NOOP("ContinuousSend", "完好返回：%1")};
// %1: blocks lost, %2: the share of the blocks whose fate is known.
inline constexpr Text kLostLine{"ContinuousSend",
                                QT_TRANSLATE_NOOP("ContinuousSend", "丢失：%1（%2）")};
inline constexpr Text kDamagedLine{"ContinuousSend",
                                   QT_TRANSLATE_NOOP("ContinuousSend", "损坏：%1")};
inline constexpr Text kOutstandingLine{"ContinuousSend",
                                       QT_TRANSLATE_NOOP("ContinuousSend", "等待返回：%1")};
// %1: bits in error, %2: bits compared, %3: the rate.
inline constexpr Text kBitErrorLine{
    "ContinuousSend", QT_TRANSLATE_NOOP("ContinuousSend", "误码：%1 / %2 位，误码率 %3")};
// %1 last, %2 median, %3 99th percentile.
inline constexpr Text kRttLine{
    "ContinuousSend", QT_TRANSLATE_NOOP("ContinuousSend", "往返时间：最近 %1，中位 %2，99% %3")};
// Identical blocks in flight that timing cannot tell apart: no round trip is certain.
// %1: how many blocks a return could have been.
inline constexpr Text kRttUnknownLine{
    "ContinuousSend", QT_TRANSLATE_NOOP("ContinuousSend", "往返时间：未知，%1 个数据块在途")};
inline constexpr Text kUnmatchedLine{
    "ContinuousSend", QT_TRANSLATE_NOOP("ContinuousSend", "迟到、重复或多余的数据段：%1")};
inline constexpr Text kTimeoutLine{
    "ContinuousSend", QT_TRANSLATE_NOOP("ContinuousSend", "（数据块 %1 毫秒内未返回即计为丢失）")};
inline constexpr Text kMilliseconds{"ContinuousSend", QT_TRANSLATE_NOOP("ContinuousSend", "%1 ms")};
inline constexpr Text kNoFigure{"ContinuousSend", QT_TRANSLATE_NOOP("ContinuousSend", "—")};
inline constexpr Text kLossSeries{"ContinuousSend", QT_TRANSLATE_NOOP("ContinuousSend", "丢包率")};
inline constexpr Text kBitErrorSeries{"ContinuousSend",
                                      QT_TRANSLATE_NOOP("ContinuousSend", "误码率（对数）")};
// Beside the whole run's loss: %1 blocks, %2 the share lost of them.
inline constexpr Text kRecentLoss{"ContinuousSend",
                                  QT_TRANSLATE_NOOP("ContinuousSend", "，最近 %1 块 %2")};
// The progress of a run. %1 blocks sent, %2 the count asked for, %3 time since 确定, %4 time
// left.
inline constexpr Text kProgressCounted{
    "ContinuousSend", QT_TRANSLATE_NOOP("ContinuousSend", "已发送 %1 / %2，已用 %3，剩余 %4")};
inline constexpr Text kProgressCountedEnded{
    "ContinuousSend", QT_TRANSLATE_NOOP("ContinuousSend", "已发送 %1 / %2，用时 %3")};
// Until stopped. %1 blocks sent, %2 time since 确定.
inline constexpr Text kProgressEndless{"ContinuousSend",
                                       QT_TRANSLATE_NOOP("ContinuousSend", "已发送 %1，已用 %2")};
inline constexpr Text kProgressEndlessEnded{
    "ContinuousSend", QT_TRANSLATE_NOOP("ContinuousSend", "已发送 %1，用时 %2")};
// The chart's span.
inline constexpr Text kSpanWhole{"ContinuousSend", QT_TRANSLATE_NOOP("ContinuousSend", "全程")};
// %1: minutes.
inline constexpr Text kSpanLast{"ContinuousSend",
                                QT_TRANSLATE_NOOP("ContinuousSend", "最近 %1 分钟")};
// Markers: where the operator stood or what he changed.
inline constexpr Text kMark{"ContinuousSend", QT_TRANSLATE_NOOP("ContinuousSend", "标记(&M)……")};
inline constexpr Text kMarkTitle{"ContinuousSend", QT_TRANSLATE_NOOP("ContinuousSend", "标记")};
// %1: the block marked.
inline constexpr Text kMarkPrompt{
    "ContinuousSend",
    QT_TRANSLATE_NOOP("ContinuousSend", "在第 %1 块处加标记。备注（可不填，如“2 公里，山坡”）：")};
inline constexpr Text kMarkersCaption{"ContinuousSend",
                                      QT_TRANSLATE_NOOP("ContinuousSend", "标记：")};
// %1 its number, %2 the block, %3 time from the first block, %4 the note.
inline constexpr Text kMarkerLine{"ContinuousSend",
                                  QT_TRANSLATE_NOOP("ContinuousSend", "M%1：第 %2 块，%3 %4")};
// The copy's header. %1: 标准数据 or 用户数据, %2 its length.
inline constexpr Text kHeaderBlock{"ContinuousSend",
                                   QT_TRANSLATE_NOOP("ContinuousSend", "数据块：%1，%2 字节")};
// %1: the count, or 直到被用户中断.
inline constexpr Text kHeaderCount{"ContinuousSend",
                                   QT_TRANSLATE_NOOP("ContinuousSend", "发射次数：%1")};
// Saving the results.
inline constexpr Text kSaveResults{"ContinuousSend",
                                   QT_TRANSLATE_NOOP("ContinuousSend", "保存结果……")};
inline constexpr Text kSaveTitle{
    "ContinuousSend",
    QT_TRANSLATE_NOOP(
        "ContinuousSend",
        "保存链路测试结果（报告为文本，数据块序列另存为同名 .csv 文件，已有文件将被替换）")};
inline constexpr Text kResultsType{"ContinuousSend",
                                   QT_TRANSLATE_NOOP("ContinuousSend", "链路测试报告")};
// %1 the report, %2 the series.
inline constexpr Text kSaved{"ContinuousSend",
                             QT_TRANSLATE_NOOP("ContinuousSend", "已保存报告 %1\r和数据块序列 %2")};
// %1 the file, %2 why.
inline constexpr Text kSaveFailed{"ContinuousSend",
                                  QT_TRANSLATE_NOOP("ContinuousSend", "无法保存 %1：%2")};
// How long ago the chart's time axis begins. %1: minutes shown.
inline constexpr Text kChartStart{"ContinuousSend",
                                  QT_TRANSLATE_NOOP("ContinuousSend", "-%1 分钟")};
// %1: seconds shown.
inline constexpr Text kChartStartSeconds{"ContinuousSend",
                                         QT_TRANSLATE_NOOP("ContinuousSend", "-%1 秒")};
inline constexpr Text kChartEnd{"ContinuousSend", QT_TRANSLATE_NOOP("ContinuousSend", "现在")};

}  // namespace kcon::datatests::continuous_texts

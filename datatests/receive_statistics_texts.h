#pragma once

// Every text of the receive-statistics window `recvstats`.

#include <QString>

namespace kcon::datatests::receive_texts {

inline const QString kMenuItem = QStringLiteral("接收统计……");
inline const QString kCaption = QStringLiteral("接收统计");
inline const QString kFiguresGroup = QStringLiteral("接收统计");

inline const QString kDataFormCaption = QStringLiteral("数据形式");
inline const QString kAutomatic = QStringLiteral("自动");
// %1: the block's length in bytes.
inline const QString kStandardForm = QStringLiteral("标准数据 %1 字节");
inline const QString kUserForm = QStringLiteral("用户数据");
inline const QString kIntervalCaption = QStringLiteral("时间间隔");
inline const QString kLearnInterval = QStringLiteral("自动（按到达学习）");
inline const QString kIntervalUnit = QStringLiteral("毫秒");
inline const QString kReset = QStringLiteral("重置");
inline const QString kClose = QStringLiteral("关闭");

// The figures.
inline const QString kNoUserData =
    QStringLiteral("用户数据文件中没有数据：请先建立用户数据，或选择标准数据。");
// %1: the time since the counting began.
inline const QString kNothingReceived = QStringLiteral("已等待 %1 秒，尚未收到任何数据。");
// %1: bytes received, %2: the expected data form.
inline const QString kLooksUnlike = QStringLiteral(
    "已收到 %1 字节，但数据与所选的“%2”不符，无法统计：\r\n请检查数据形式，或选择“自动”。");
inline const QString kReceivedLine = QStringLiteral("收到字节：%1");
inline const QString kIntactLine = QStringLiteral("完好：%1");
inline const QString kDamagedLine = QStringLiteral("损坏：%1（误码 %2 位）");
// %1: blocks lost, %2: their share of the slots.
inline const QString kLostLine = QStringLiteral("丢失：%1（%2）");
// %1: pauses, %2: their length in seconds, %3: kPausedNow or empty.
inline const QString kPauseLine = QStringLiteral("发送暂停：%1 次，共 %2 秒%3");
inline const QString kPausedNow = QStringLiteral("，正在暂停");
inline const QString kDuplicateLine = QStringLiteral("重复的数据块：%1，多余字节：%2");
// %1: bits in error, %2: bits compared, %3: the rate.
inline const QString kBitErrorLine = QStringLiteral("误码：%1 / %2 位，误码率 %3");
// %1: median, %2: 99th percentile.
inline const QString kGapLine = QStringLiteral("到达间隔：中位 %1，99% %2");
// %1: the interval, %2: where it comes from.
inline const QString kIntervalLine = QStringLiteral("时间间隔：%1（%2）");
inline const QString kIntervalChosen = QStringLiteral("所选");
inline const QString kIntervalLearned = QStringLiteral("按到达学习");
inline const QString kIntervalLearning = QStringLiteral("学习中");
// %1: the median gap, %2: the chosen interval.
inline const QString kIntervalMismatch = QStringLiteral(
    "注意：到达间隔中位 %1 毫秒与所选间隔 %2 毫秒不符，丢失数不可信；请选择正确的间隔或“自动”。");
// %1: the box's text, %2 and %3: the shortest and longest interval, %4: the learned item,
// %5: the interval the figures go on using.
inline const QString kIntervalRefused =
    QStringLiteral("时间间隔“%1”无效：请输入 %2 到 %3 之间的毫秒数，或选择“%4”；统计仍按 %5。");
inline const QString kPauseRule =
    QStringLiteral("（超过 %1 个间隔没有数据块视为发送暂停，不计为丢失）");
inline const QString kMilliseconds = QStringLiteral("%1 ms");
inline const QString kNoFigure = QStringLiteral("—");

// The header the copied figures begin with.
// %1 port number, %2 device, %3 speed, %4 data bits.
inline const QString kHeaderPort = QStringLiteral("端口：COM%1（%2），%3 Bps，%4");
// %1 transmit, %2 receive frequency, as the status panel shows them.
inline const QString kHeaderFrequencies = QStringLiteral("频率：发射 %1，接收 %2");
// %1: data form (and the one found, when automatic).
inline const QString kHeaderDataForm = QStringLiteral("数据形式：%1");
// %1: the form found in the stream.
inline const QString kFoundForm = QStringLiteral("自动：%1");
inline const QString kHeaderInterval = QStringLiteral("时间间隔：%1");
inline const QString kHeaderStart = QStringLiteral("开始时间：%1");

}  // namespace kcon::datatests::receive_texts

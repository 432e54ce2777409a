#pragma once

// Every text of the receive-statistics window `recvstats`.

#include "core/text.h"

#include <QString>

namespace kcon::datatests::receive_texts {

using core::Text;

inline constexpr Text kMenuItem{"ReceiveStatistics",
                                QT_TRANSLATE_NOOP("ReceiveStatistics", "接收统计……")};
inline constexpr Text kCaption{"ReceiveStatistics",
                               QT_TRANSLATE_NOOP("ReceiveStatistics", "接收统计")};
inline constexpr Text kFiguresGroup{"ReceiveStatistics",
                                    QT_TRANSLATE_NOOP("ReceiveStatistics", "接收统计")};

inline constexpr Text kDataFormCaption{"ReceiveStatistics",
                                       QT_TRANSLATE_NOOP("ReceiveStatistics", "数据形式")};
inline constexpr Text kAutomatic{"ReceiveStatistics",
                                 QT_TRANSLATE_NOOP("ReceiveStatistics", "自动")};
// %1: the block's length in bytes.
inline constexpr Text kStandardForm{"ReceiveStatistics",
                                    QT_TRANSLATE_NOOP("ReceiveStatistics", "标准数据 %1 字节")};
inline constexpr Text kUserForm{"ReceiveStatistics",
                                QT_TRANSLATE_NOOP("ReceiveStatistics", "用户数据")};
inline constexpr Text kIntervalCaption{"ReceiveStatistics",
                                       QT_TRANSLATE_NOOP("ReceiveStatistics", "时间间隔")};
inline constexpr Text kLearnInterval{"ReceiveStatistics",
                                     QT_TRANSLATE_NOOP("ReceiveStatistics", "自动（按到达学习）")};
inline constexpr Text kIntervalUnit{"ReceiveStatistics",
                                    QT_TRANSLATE_NOOP("ReceiveStatistics", "毫秒")};
inline constexpr Text kReset{"ReceiveStatistics", QT_TRANSLATE_NOOP("ReceiveStatistics", "重置")};
inline constexpr Text kClose{"ReceiveStatistics", QT_TRANSLATE_NOOP("ReceiveStatistics", "关闭")};

// The figures.
inline constexpr Text kNoUserData{
    "ReceiveStatistics",
    QT_TRANSLATE_NOOP("ReceiveStatistics",
                      "用户数据文件中没有数据：请先建立用户数据，或选择标准数据。")};
// %1: the time since the counting began.
inline constexpr Text kNothingReceived{
    "ReceiveStatistics",
    QT_TRANSLATE_NOOP("ReceiveStatistics", "已等待 %1 秒，尚未收到任何数据。")};
// %1: bytes received, %2: the expected data form.
inline constexpr Text kLooksUnlike{
    "ReceiveStatistics",
    QT_TRANSLATE_NOOP(
        "ReceiveStatistics",
        "已收到 %1 字节，但数据与所选的“%2”不符，无法统计：\r\n请检查数据形式，或选择“自动”。")};
inline constexpr Text kReceivedLine{"ReceiveStatistics",
                                    QT_TRANSLATE_NOOP("ReceiveStatistics", "收到字节：%1")};
inline constexpr Text kIntactLine{"ReceiveStatistics",
                                  QT_TRANSLATE_NOOP("ReceiveStatistics", "完好：%1")};
inline constexpr Text kDamagedLine{
    "ReceiveStatistics", QT_TRANSLATE_NOOP("ReceiveStatistics", "损坏：%1（误码 %2 位）")};
// %1: blocks lost, %2: their share of the slots.
inline constexpr Text kLostLine{"ReceiveStatistics",
                                QT_TRANSLATE_NOOP("ReceiveStatistics", "丢失：%1（%2）")};
// %1: pauses, %2: their length in seconds, %3: kPausedNow or empty.
inline constexpr Text kPauseLine{
    "ReceiveStatistics", QT_TRANSLATE_NOOP("ReceiveStatistics", "发送暂停：%1 次，共 %2 秒%3")};
inline constexpr Text kPausedNow{"ReceiveStatistics",
                                 QT_TRANSLATE_NOOP("ReceiveStatistics", "，正在暂停")};
inline constexpr Text kDuplicateLine{
    "ReceiveStatistics", QT_TRANSLATE_NOOP("ReceiveStatistics", "重复的数据块：%1，多余字节：%2")};
// %1: bits in error, %2: bits compared, %3: the rate.
inline constexpr Text kBitErrorLine{
    "ReceiveStatistics", QT_TRANSLATE_NOOP("ReceiveStatistics", "误码：%1 / %2 位，误码率 %3")};
// %1: median, %2: 99th percentile.
inline constexpr Text kGapLine{"ReceiveStatistics",
                               QT_TRANSLATE_NOOP("ReceiveStatistics", "到达间隔：中位 %1，99% %2")};
// %1: the interval, %2: where it comes from.
inline constexpr Text kIntervalLine{"ReceiveStatistics",
                                    QT_TRANSLATE_NOOP("ReceiveStatistics", "时间间隔：%1（%2）")};
inline constexpr Text kIntervalChosen{"ReceiveStatistics",
                                      QT_TRANSLATE_NOOP("ReceiveStatistics", "所选")};
inline constexpr Text kIntervalLearned{"ReceiveStatistics",
                                       QT_TRANSLATE_NOOP("ReceiveStatistics", "按到达学习")};
inline constexpr Text kIntervalLearning{"ReceiveStatistics",
                                        QT_TRANSLATE_NOOP("ReceiveStatistics", "学习中")};
// %1: the median gap, %2: the chosen interval.
inline constexpr Text kIntervalMismatch{
    "ReceiveStatistics", QT_TRANSLATE_NOOP("ReceiveStatistics",
                                           "注意：到达间隔中位 %1 毫秒与所选间隔 %2 "
                                           "毫秒不符，丢失数不可信；请选择正确的间隔或“自动”。")};
// %1: the box's text, %2 and %3: the shortest and longest interval, %4: the learned item,
// %5: the interval the figures go on using.
inline constexpr Text kIntervalRefused{
    "ReceiveStatistics",
    QT_TRANSLATE_NOOP("ReceiveStatistics",
                      "时间间隔“%1”无效：请输入 %2 到 %3 之间的毫秒数，或选择“%4”；统计仍按 %5。")};
inline constexpr Text kPauseRule{
    "ReceiveStatistics",
    QT_TRANSLATE_NOOP("ReceiveStatistics", "（超过 %1 个间隔没有数据块视为发送暂停，不计为丢失）")};
inline constexpr Text kMilliseconds{"ReceiveStatistics",
                                    QT_TRANSLATE_NOOP("ReceiveStatistics", "%1 ms")};
inline constexpr Text kNoFigure{"ReceiveStatistics", QT_TRANSLATE_NOOP("ReceiveStatistics", "—")};

// The header the copied figures begin with.
// %1 port number, %2 device, %3 speed, %4 data bits.
inline constexpr Text kHeaderPort{
    "ReceiveStatistics", QT_TRANSLATE_NOOP("ReceiveStatistics", "端口：COM%1（%2），%3 Bps，%4")};
// %1 transmit, %2 receive frequency, as the status panel shows them.
inline constexpr Text kHeaderFrequencies{
    "ReceiveStatistics", QT_TRANSLATE_NOOP("ReceiveStatistics", "频率：发射 %1，接收 %2")};
// %1: data form (and the one found, when automatic).
inline constexpr Text kHeaderDataForm{"ReceiveStatistics",
                                      QT_TRANSLATE_NOOP("ReceiveStatistics", "数据形式：%1")};
// %1: the form found in the stream.
inline constexpr Text kFoundForm{"ReceiveStatistics",
                                 QT_TRANSLATE_NOOP("ReceiveStatistics", "自动：%1")};
inline constexpr Text kHeaderInterval{"ReceiveStatistics",
                                      QT_TRANSLATE_NOOP("ReceiveStatistics", "时间间隔：%1")};
inline constexpr Text kHeaderStart{"ReceiveStatistics",
                                   QT_TRANSLATE_NOOP("ReceiveStatistics", "开始时间：%1")};

}  // namespace kcon::datatests::receive_texts

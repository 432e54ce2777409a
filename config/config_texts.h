#pragma once

// Every text of the module configuration windows: dialog captions, labels, list items and
// messages.

#include "core/text.h"

#include <QString>

#include <array>

namespace kcon::config::texts {

using core::Text;

// Frequency dialogs `Form2` and `Form1`.
inline constexpr Text kSetFrequencyCaption{"ModuleConfiguration",
                                           QT_TRANSLATE_NOOP("ModuleConfiguration", "设定频率")};
inline constexpr Text kPresetCaption{"ModuleConfiguration",
                                     QT_TRANSLATE_NOOP("ModuleConfiguration", "预设频率")};
inline constexpr Text kTransmitFrequency{"ModuleConfiguration",
                                         QT_TRANSLATE_NOOP("ModuleConfiguration", "发射频率")};
inline constexpr Text kReceiveFrequency{"ModuleConfiguration",
                                        QT_TRANSLATE_NOOP("ModuleConfiguration", "接收频率")};
inline constexpr Text kKhz{"ModuleConfiguration", QT_TRANSLATE_NOOP("ModuleConfiguration", "KHz")};
inline constexpr Text kPresetChannel{"ModuleConfiguration",
                                     QT_TRANSLATE_NOOP("ModuleConfiguration", "预设信道")};
inline constexpr Text kNotMultipleOf25{
    "ModuleConfiguration",
    QT_TRANSLATE_NOOP("ModuleConfiguration", "您输入的频率不是25的整数倍,请重新输入.")};
// A frequency box holding anything but six digits: the frame and freq.mak both carry six.
inline constexpr Text kNotSixDigits{
    "ModuleConfiguration",
    QT_TRANSLATE_NOOP("ModuleConfiguration", "频率应为六位数字(单位KHz),如229100,请重新输入.")};

// freq.mak, the five preset channels.
inline constexpr Text kFreqMakMissing{
    "ModuleConfiguration",
    QT_TRANSLATE_NOOP("ModuleConfiguration", "当前目录没有此文件-freq.mak,确定后将建立此文件")};
// A freq.mak too short for the channel asked for. %1: the channel, 1 to 5.
inline constexpr Text kFreqMakShort{
    "ModuleConfiguration", QT_TRANSLATE_NOOP("ModuleConfiguration",
                                             "文件 freq.mak 内容不完整,读不到信道 %1 的频率.\r\r"
                                             "删除此文件后再选\"测试状态转换\",将建立缺省文件.")};
// A channel record whose digits are not all decimal: nothing is sent. %1: the channel, 1 to 5.
inline constexpr Text kFreqMakNotDecimal{
    "ModuleConfiguration",
    QT_TRANSLATE_NOOP("ModuleConfiguration",
                      "文件 freq.mak 中信道 %1 的频率不是六位十进制数字,未发送.\r\r"
                      "请在\"测试频率设置\"中重新设定信道 %1 的频率.")};
// A channel button's tool tip: transmit label and digits, receive label and digits, nothing
// between (the focused caption reads the digits back from after the transmit label).
inline constexpr Text kTipTransmit{"ChannelTip", QT_TRANSLATE_NOOP("ChannelTip", "发射频率")};
inline constexpr Text kTipReceive{"ChannelTip", QT_TRANSLATE_NOOP("ChannelTip", "接收频率")};
// Channel-button caption while it has the focus: transmit, two spaces, receive.
inline const QString kChannelFocusGap = QStringLiteral("  ");

// Module settings dialogs.
inline constexpr Text kDataBitsCaption{
    "ModuleConfiguration", QT_TRANSLATE_NOOP("ModuleConfiguration", "串口数据位数设置")};
inline constexpr Text kBaudCaption{"ModuleConfiguration",
                                   QT_TRANSLATE_NOOP("ModuleConfiguration", "模块波特率设置")};
inline constexpr Text kModeCaption{"ModuleConfiguration",
                                   QT_TRANSLATE_NOOP("ModuleConfiguration", "模块模式设置")};
inline constexpr Text kAddressCaption{"ModuleConfiguration",
                                      QT_TRANSLATE_NOOP("ModuleConfiguration", "模块被动地址设置")};
inline constexpr Text kAddressLabel{"ModuleConfiguration",
                                    QT_TRANSLATE_NOOP("ModuleConfiguration", "被动地址")};
inline constexpr Text kRomNote{
    "ModuleConfiguration", QT_TRANSLATE_NOOP("ModuleConfiguration", "注意！此设置值将存在ROM中")};
inline constexpr Text kRomNoteHead{
    "ModuleConfiguration", QT_TRANSLATE_NOOP("ModuleConfiguration", "注意！此设置值将存在")};
inline constexpr Text kRomNoteRom{"ModuleConfiguration",
                                  QT_TRANSLATE_NOOP("ModuleConfiguration", "ROM")};
inline constexpr Text kRomNoteTail{"ModuleConfiguration",
                                   QT_TRANSLATE_NOOP("ModuleConfiguration", "中")};
inline constexpr Text kDataBitsChanged{
    "ModuleConfiguration",
    QT_TRANSLATE_NOOP("ModuleConfiguration", "您已经改变的串口的通信格式，请重新启动本软件")};

// The speed list of `Form4`, in its order: "19200bps" stands twice, around "14400bps".
inline constexpr std::array<Text, 10> kBaudItems = {
    Text{"ModuleConfiguration", QT_TRANSLATE_NOOP("ModuleConfiguration", "1200bps")},
    Text{"ModuleConfiguration", QT_TRANSLATE_NOOP("ModuleConfiguration", "2400bps")},
    Text{"ModuleConfiguration", QT_TRANSLATE_NOOP("ModuleConfiguration", "4800bps")},
    Text{"ModuleConfiguration", QT_TRANSLATE_NOOP("ModuleConfiguration", "9600bps")},
    Text{"ModuleConfiguration", QT_TRANSLATE_NOOP("ModuleConfiguration", "19200bps")},
    Text{"ModuleConfiguration", QT_TRANSLATE_NOOP("ModuleConfiguration", "14400bps")},
    Text{"ModuleConfiguration", QT_TRANSLATE_NOOP("ModuleConfiguration", "19200bps")},
    Text{"ModuleConfiguration", QT_TRANSLATE_NOOP("ModuleConfiguration", "28800bps")},
    Text{"ModuleConfiguration", QT_TRANSLATE_NOOP("ModuleConfiguration", "38400bps")},
    Text{"ModuleConfiguration", QT_TRANSLATE_NOOP("ModuleConfiguration", "57600bps")},
};

}  // namespace kcon::config::texts

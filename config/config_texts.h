#pragma once

// Every text of the module configuration windows: dialog captions, labels, list items and
// messages.

#include <QString>

#include <array>

namespace kcon::config::texts {

// Frequency dialogs `Form2` and `Form1`.
inline const QString kSetFrequencyCaption = QStringLiteral("设定频率");
inline const QString kPresetCaption = QStringLiteral("预设频率");
inline const QString kTransmitFrequency = QStringLiteral("发射频率");
inline const QString kReceiveFrequency = QStringLiteral("接收频率");
inline const QString kKhz = QStringLiteral("KHz");
inline const QString kPresetChannel = QStringLiteral("预设信道");
inline const QString kNotMultipleOf25 = QStringLiteral("您输入的频率不是25的整数倍,请重新输入.");
// A frequency box holding anything but six digits: the frame and freq.mak both carry six.
inline const QString kNotSixDigits =
    QStringLiteral("频率应为六位数字(单位KHz),如229100,请重新输入.");

// freq.mak, the five preset channels.
inline const QString kFreqMakMissing =
    QStringLiteral("当前目录没有此文件-freq.mak,确定后将建立此文件");
// A freq.mak too short for the channel asked for. %1: the channel, 1 to 5.
inline const QString kFreqMakShort = QStringLiteral(
    "文件 freq.mak 内容不完整,读不到信道 %1 的频率.\r\r"
    "删除此文件后再选\"测试状态转换\",将建立缺省文件.");
// A channel record whose digits are not all decimal: nothing is sent. %1: the channel, 1 to 5.
inline const QString kFreqMakNotDecimal = QStringLiteral(
    "文件 freq.mak 中信道 %1 的频率不是六位十进制数字,未发送.\r\r"
    "请在\"测试频率设置\"中重新设定信道 %1 的频率.");
// Channel-button caption while it has the focus: transmit, two spaces, receive.
inline const QString kChannelFocusGap = QStringLiteral("  ");

// Module settings dialogs.
inline const QString kDataBitsCaption = QStringLiteral("串口数据位数设置");
inline const QString kBaudCaption = QStringLiteral("模块波特率设置");
inline const QString kModeCaption = QStringLiteral("模块模式设置");
inline const QString kAddressCaption = QStringLiteral("模块被动地址设置");
inline const QString kAddressLabel = QStringLiteral("被动地址");
inline const QString kRomNote = QStringLiteral("注意！此设置值将存在ROM中");
inline const QString kRomNoteHead = QStringLiteral("注意！此设置值将存在");
inline const QString kRomNoteRom = QStringLiteral("ROM");
inline const QString kRomNoteTail = QStringLiteral("中");
inline const QString kDataBitsChanged =
    QStringLiteral("您已经改变的串口的通信格式，请重新启动本软件");

// The speed list of `Form4`, in its order: "19200bps" stands twice, around "14400bps".
inline const std::array<QString, 10> kBaudItems = {
    QStringLiteral("1200bps"),  QStringLiteral("2400bps"),  QStringLiteral("4800bps"),
    QStringLiteral("9600bps"),  QStringLiteral("19200bps"), QStringLiteral("14400bps"),
    QStringLiteral("19200bps"), QStringLiteral("28800bps"), QStringLiteral("38400bps"),
    QStringLiteral("57600bps"),
};

}  // namespace kcon::config::texts

#pragma once

// The link monitor's texts: the names of the module's frames (sent and replied), the row
// columns and the window "通信监视".
//
// Two contexts. The rows' texts (what a row says of its bytes, its direction and kind) are
// "MonitorRows": kcon-cli prints rows and writes captures that scripts read, so it declines
// this context and keeps them as they are in every language, while the window shows them in
// its own. Everything else the window says is "LinkMonitor".

#include "core/text.h"

#include <QString>

#include <array>

namespace kcon::core::monitor_texts {

// The context of every row text below, spelt out in each entry for lupdate.
inline constexpr char kRowContext[] = "MonitorRows";

// The module's items as frames name them.
inline constexpr Text kPresenceQuery{"MonitorRows", QT_TRANSLATE_NOOP("MonitorRows", "在线查询")};
inline constexpr Text kPresenceReply{"MonitorRows", QT_TRANSLATE_NOOP("MonitorRows", "在线应答")};
inline constexpr Text kFrequency{"MonitorRows", QT_TRANSLATE_NOOP("MonitorRows", "频率")};
inline constexpr Text kMode{"MonitorRows", QT_TRANSLATE_NOOP("MonitorRows", "工作模式")};
inline constexpr Text kAddress{"MonitorRows", QT_TRANSLATE_NOOP("MonitorRows", "被动地址")};
inline constexpr Text kVersion{"MonitorRows", QT_TRANSLATE_NOOP("MonitorRows", "版本")};
inline constexpr Text kDataBits{"MonitorRows", QT_TRANSLATE_NOOP("MonitorRows", "数据位")};
inline constexpr Text kBaud{"MonitorRows", QT_TRANSLATE_NOOP("MonitorRows", "模块串口速率")};
inline constexpr Text kWorkForm{"MonitorRows", QT_TRANSLATE_NOOP("MonitorRows", "工作形式")};
inline constexpr Text kStation{"MonitorRows", QT_TRANSLATE_NOOP("MonitorRows", "主从站点")};
inline constexpr Text kPatternStart{"MonitorRows", QT_TRANSLATE_NOOP("MonitorRows", "发射1010")};
inline constexpr Text kPatternStop{"MonitorRows", QT_TRANSLATE_NOOP("MonitorRows", "停发1010")};
// "查询工作模式", "设置频率 发射 …".
inline constexpr Text kQuery{"MonitorRows", QT_TRANSLATE_NOOP("MonitorRows", "查询%1")};
inline constexpr Text kSet{"MonitorRows", QT_TRANSLATE_NOOP("MonitorRows", "设置%1 %2")};
inline constexpr Text kFrequencyValue{"MonitorRows",
                                      QT_TRANSLATE_NOOP("MonitorRows", "发射 %1 MHz 接收 %2 MHz")};
inline constexpr Text kSpeedValue{"MonitorRows", QT_TRANSLATE_NOOP("MonitorRows", "%1 bps")};
inline constexpr Text kUnknownCode{"MonitorRows", QT_TRANSLATE_NOOP("MonitorRows", "未知代码 %1")};
// A reply and its value: "工作模式 主动模式".
inline constexpr Text kReplyValue{"MonitorRows", QT_TRANSLATE_NOOP("MonitorRows", "%1 %2")};
inline constexpr Text kUnknownCommand{"MonitorRows", QT_TRANSLATE_NOOP("MonitorRows", "未知命令")};
inline constexpr Text kUnknownBytes{"MonitorRows", QT_TRANSLATE_NOOP("MonitorRows", "未知字节")};
inline constexpr Text kUnknownReplyCode{
    "MonitorRows", QT_TRANSLATE_NOOP("MonitorRows", "未知应答代码 %1（已丢弃）")};
// A reply whose values no module reports: the parser drops it as noise.
inline constexpr Text kImpossibleReply{
    "MonitorRows", QT_TRANSLATE_NOOP("MonitorRows", "%1应答值不可能（已丢弃）")};
// A reply the console did not ask for (a speed reply with no speed set sent): noise.
inline constexpr Text kUnaskedReply{"MonitorRows",
                                    QT_TRANSLATE_NOOP("MonitorRows", "%1应答未经请求（已丢弃）")};
inline constexpr Text kDropped{"MonitorRows",
                               QT_TRANSLATE_NOOP("MonitorRows", "非应答字节（已丢弃）")};
inline constexpr Text kIncomplete{"MonitorRows",
                                  QT_TRANSLATE_NOOP("MonitorRows", "应答不完整（已丢弃）")};
inline constexpr Text kReceivedData{"MonitorRows", QT_TRANSLATE_NOOP("MonitorRows", "数据")};
inline constexpr Text kUnread{"MonitorRows", QT_TRANSLATE_NOOP("MonitorRows", "未处理")};
// Passive-mode answers ("!" A1 A2 ...).
inline constexpr Text kPassiveMemoryEmpty{
    "MonitorRows", QT_TRANSLATE_NOOP("MonitorRows", "被动应答 地址 %1 内存无数据")};
inline constexpr Text kPassiveMemoryHeld{
    "MonitorRows", QT_TRANSLATE_NOOP("MonitorRows", "被动应答 地址 %1 内存有数据")};
inline constexpr Text kPassiveReadEmpty{
    "MonitorRows", QT_TRANSLATE_NOOP("MonitorRows", "被动应答 地址 %1 无数据")};
inline constexpr Text kPassiveReadData{
    "MonitorRows", QT_TRANSLATE_NOOP("MonitorRows", "被动应答 地址 %1 数据 %2 字节")};
// Blocks of the data tests.
inline constexpr Text kStandardBlock{"MonitorRows",
                                     QT_TRANSLATE_NOOP("MonitorRows", "标准数据 %1 字节")};
inline constexpr Text kUserBlock{"MonitorRows",
                                 QT_TRANSLATE_NOOP("MonitorRows", "用户数据 %1 字节")};
inline constexpr Text kPassiveWrite{
    "MonitorRows", QT_TRANSLATE_NOOP("MonitorRows", "%1（被动写帧 地址 %2 长度 %3）")};
inline constexpr Text kMemoryCheck{
    "MonitorRows", QT_TRANSLATE_NOOP("MonitorRows", "判断内存（被动请求 地址 %1）")};
inline constexpr Text kReadRequest{"MonitorRows",
                                   QT_TRANSLATE_NOOP("MonitorRows", "读数据（被动请求 地址 %1）")};
// Line events.
inline constexpr Text kPortOpened{"MonitorRows",
                                  QT_TRANSLATE_NOOP("MonitorRows", "打开串口 %1 %2")};
inline constexpr Text kPortClosed{"MonitorRows", QT_TRANSLATE_NOOP("MonitorRows", "关闭串口")};
inline constexpr Text kLineChanged{"MonitorRows",
                                   QT_TRANSLATE_NOOP("MonitorRows", "DTR=%1 RTS=%2")};
// The values of set frames and replies, as the status panel words them.
inline constexpr Text kModeActive{"MonitorRows", QT_TRANSLATE_NOOP("MonitorRows", "主动模式")};
inline constexpr Text kModePassive{"MonitorRows", QT_TRANSLATE_NOOP("MonitorRows", "被动模式")};
inline constexpr Text kDataBitsEight{"MonitorRows", QT_TRANSLATE_NOOP("MonitorRows", "八位方式")};
inline constexpr Text kDataBitsNine{"MonitorRows", QT_TRANSLATE_NOOP("MonitorRows", "九位方式")};
inline constexpr Text kFormNormal{"MonitorRows", QT_TRANSLATE_NOOP("MonitorRows", "普通形式")};
inline constexpr Text kFormPowerSaving{"MonitorRows", QT_TRANSLATE_NOOP("MonitorRows", "省电形式")};
inline constexpr Text kStationMaster{"MonitorRows", QT_TRANSLATE_NOOP("MonitorRows", "主站")};
inline constexpr Text kStationSlave{"MonitorRows", QT_TRANSLATE_NOOP("MonitorRows", "从站")};
// The end of a cell that shows only the first bytes of a long row.
inline constexpr Text kMoreBytes{"MonitorRows", QT_TRANSLATE_NOOP("MonitorRows", "… (%1 字节)")};

// Directions and kinds as rows show them.
inline constexpr Text kToModule{"MonitorRows", QT_TRANSLATE_NOOP("MonitorRows", "PC→模块")};
inline constexpr Text kFromModule{"MonitorRows", QT_TRANSLATE_NOOP("MonitorRows", "模块→PC")};
inline constexpr Text kLine{"MonitorRows", QT_TRANSLATE_NOOP("MonitorRows", "线路")};
inline constexpr Text kKindCommand{"MonitorRows", QT_TRANSLATE_NOOP("MonitorRows", "命令")};
inline constexpr Text kKindReply{"MonitorRows", QT_TRANSLATE_NOOP("MonitorRows", "应答")};
inline constexpr Text kKindData{"MonitorRows", QT_TRANSLATE_NOOP("MonitorRows", "数据")};
inline constexpr Text kKindLine{"MonitorRows", QT_TRANSLATE_NOOP("MonitorRows", "线路")};

// The window.
inline constexpr Text kMenuItem{"LinkMonitor", QT_TRANSLATE_NOOP("LinkMonitor", "通信监视……")};
inline constexpr Text kCaption{"LinkMonitor", QT_TRANSLATE_NOOP("LinkMonitor", "通信监视")};
inline constexpr std::array<Text, 8> kColumns = {{
    {"LinkMonitor", QT_TRANSLATE_NOOP("LinkMonitor", "时间(ms)")},
    {"LinkMonitor", QT_TRANSLATE_NOOP("LinkMonitor", "间隔(ms)")},
    {"LinkMonitor", QT_TRANSLATE_NOOP("LinkMonitor", "方向")},
    {"LinkMonitor", QT_TRANSLATE_NOOP("LinkMonitor", "DTR")},
    {"LinkMonitor", QT_TRANSLATE_NOOP("LinkMonitor", "RTS")},
    {"LinkMonitor", QT_TRANSLATE_NOOP("LinkMonitor", "十六进制")},
    {"LinkMonitor", QT_TRANSLATE_NOOP("LinkMonitor", "字符")},
    {"LinkMonitor", QT_TRANSLATE_NOOP("LinkMonitor", "含义")},
}};
inline constexpr Text kTimeOfDayTip{"LinkMonitor", QT_TRANSLATE_NOOP("LinkMonitor", "时刻 %1")};
inline constexpr Text kDirectionCaption{"LinkMonitor", QT_TRANSLATE_NOOP("LinkMonitor", "方向：")};
inline constexpr Text kAllDirections{"LinkMonitor", QT_TRANSLATE_NOOP("LinkMonitor", "双向")};
inline constexpr Text kKindCaption{"LinkMonitor", QT_TRANSLATE_NOOP("LinkMonitor", "类别：")};
inline constexpr Text kAllKinds{"LinkMonitor", QT_TRANSLATE_NOOP("LinkMonitor", "全部")};
inline constexpr Text kCommandsAndReplies{"LinkMonitor",
                                          QT_TRANSLATE_NOOP("LinkMonitor", "命令和应答")};
inline constexpr Text kLineEvents{"LinkMonitor", QT_TRANSLATE_NOOP("LinkMonitor", "线路事件")};
inline constexpr Text kSearch{"LinkMonitor", QT_TRANSLATE_NOOP("LinkMonitor", "查找：")};
inline constexpr Text kPause{"LinkMonitor", QT_TRANSLATE_NOOP("LinkMonitor", "暂停")};
inline constexpr Text kResume{"LinkMonitor", QT_TRANSLATE_NOOP("LinkMonitor", "继续")};
inline constexpr Text kClear{"LinkMonitor", QT_TRANSLATE_NOOP("LinkMonitor", "清除")};
inline constexpr Text kCopy{"LinkMonitor", QT_TRANSLATE_NOOP("LinkMonitor", "复制所选行")};
inline constexpr Text kSave{"LinkMonitor", QT_TRANSLATE_NOOP("LinkMonitor", "保存……")};
inline constexpr Text kClose{"LinkMonitor", QT_TRANSLATE_NOOP("LinkMonitor", "关闭")};
inline constexpr Text kRowCount{
    "LinkMonitor", QT_TRANSLATE_NOOP("LinkMonitor", "共 %1 行，显示 %2 行，已丢弃 %3 行")};
inline constexpr Text kPaused{"LinkMonitor", QT_TRANSLATE_NOOP("LinkMonitor", "（已暂停）")};
inline constexpr Text kSaveTitle{
    "LinkMonitor", QT_TRANSLATE_NOOP("LinkMonitor", "保存通信记录（同名文件将被替换）")};
// The kinds of file the save offers by name; the one chosen is the file's format.
inline constexpr Text kPcapngFiles{"LinkMonitor",
                                   QT_TRANSLATE_NOOP("LinkMonitor", "Wireshark 抓包文件")};
inline constexpr Text kCsvFiles{"LinkMonitor", QT_TRANSLATE_NOOP("LinkMonitor", "CSV 表格")};
inline constexpr Text kTextFiles{"LinkMonitor", QT_TRANSLATE_NOOP("LinkMonitor", "文本文件")};
// Under the filters: the monitor records while the window is closed too.
inline constexpr Text kRecordingNote{
    "LinkMonitor",
    QT_TRANSLATE_NOOP("LinkMonitor",
                      "自串口打开起记录线路上的每一行，本窗口关闭时也在记录（保留最近 %1 "
                      "行、%2 MB）。筛选时，间隔为与上一显示行之间的间隔。")};
inline const QString kSuggestedName = QStringLiteral("kcon-monitor.pcapng");
inline constexpr Text kSaved{"LinkMonitor", QT_TRANSLATE_NOOP("LinkMonitor", "已保存 %1 行到 %2")};
inline constexpr Text kSaveFailed{"LinkMonitor",
                                  QT_TRANSLATE_NOOP("LinkMonitor", "无法保存文件 %1：\r\r%2")};

}  // namespace kcon::core::monitor_texts

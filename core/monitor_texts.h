#pragma once

// The link monitor's texts: the names of the module's frames (sent and replied), the row
// columns and the window "通信监视".

#include "core/text.h"

#include <QString>

#include <array>

namespace kcon::core::monitor_texts {

// The module's items as frames name them.
inline const QString kPresenceQuery = QStringLiteral("在线查询");
inline const QString kPresenceReply = QStringLiteral("在线应答");
inline const QString kFrequency = QStringLiteral("频率");
inline const QString kMode = QStringLiteral("工作模式");
inline const QString kAddress = QStringLiteral("被动地址");
inline const QString kVersion = QStringLiteral("版本");
inline const QString kDataBits = QStringLiteral("数据位");
inline const QString kBaud = QStringLiteral("模块串口速率");
inline const QString kWorkForm = QStringLiteral("工作形式");
inline const QString kStation = QStringLiteral("主从站点");
inline const QString kPatternStart = QStringLiteral("发射1010");
inline const QString kPatternStop = QStringLiteral("停发1010");
// "查询工作模式", "设置频率 发射 …".
inline const QString kQuery = QStringLiteral("查询%1");
inline const QString kSet = QStringLiteral("设置%1 %2");
inline const QString kFrequencyValue = QStringLiteral("发射 %1 MHz 接收 %2 MHz");
inline const QString kSpeedValue = QStringLiteral("%1 bps");
inline const QString kUnknownCode = QStringLiteral("未知代码 %1");
// A reply and its value: "工作模式 主动模式".
inline const QString kReplyValue = QStringLiteral("%1 %2");
inline const QString kUnknownCommand = QStringLiteral("未知命令");
inline const QString kUnknownBytes = QStringLiteral("未知字节");
inline const QString kUnknownReplyCode = QStringLiteral("未知应答代码 %1（已丢弃）");
// A reply whose values no module reports: the parser drops it as noise.
inline const QString kImpossibleReply = QStringLiteral("%1应答值不可能（已丢弃）");
inline const QString kDropped = QStringLiteral("非应答字节（已丢弃）");
inline const QString kIncomplete = QStringLiteral("应答不完整（已丢弃）");
inline const QString kReceivedData = QStringLiteral("数据");
inline const QString kUnread = QStringLiteral("未处理");
// Passive-mode answers ("!" A1 A2 ...).
inline const QString kPassiveMemoryEmpty = QStringLiteral("被动应答 地址 %1 内存无数据");
inline const QString kPassiveMemoryHeld = QStringLiteral("被动应答 地址 %1 内存有数据");
inline const QString kPassiveReadEmpty = QStringLiteral("被动应答 地址 %1 无数据");
inline const QString kPassiveReadData = QStringLiteral("被动应答 地址 %1 数据 %2 字节");
// Blocks of the data tests.
inline const QString kStandardBlock = QStringLiteral("标准数据 %1 字节");
inline const QString kUserBlock = QStringLiteral("用户数据 %1 字节");
inline const QString kPassiveWrite = QStringLiteral("%1（被动写帧 地址 %2 长度 %3）");
inline const QString kMemoryCheck = QStringLiteral("判断内存（被动请求 地址 %1）");
inline const QString kReadRequest = QStringLiteral("读数据（被动请求 地址 %1）");
// Line events.
inline const QString kPortOpened = QStringLiteral("打开串口 %1 %2");
inline const QString kPortClosed = QStringLiteral("关闭串口");
inline const QString kLineChanged = QStringLiteral("DTR=%1 RTS=%2");

// Directions and kinds as rows show them.
inline const QString kToModule = QStringLiteral("PC→模块");
inline const QString kFromModule = QStringLiteral("模块→PC");
inline const QString kLine = QStringLiteral("线路");
inline const QString kKindCommand = QStringLiteral("命令");
inline const QString kKindReply = QStringLiteral("应答");
inline const QString kKindData = QStringLiteral("数据");
inline const QString kKindLine = QStringLiteral("线路");

// The window.
inline constexpr Text kMenuItem{"LinkMonitor", QT_TRANSLATE_NOOP("LinkMonitor", "通信监视……")};
inline const QString kCaption = QStringLiteral("通信监视");
inline const std::array<QString, 8> kColumns = {
    QStringLiteral("时间(ms)"), QStringLiteral("间隔(ms)"), QStringLiteral("方向"),
    QStringLiteral("DTR"),      QStringLiteral("RTS"),      QStringLiteral("十六进制"),
    QStringLiteral("字符"),     QStringLiteral("含义")};
inline const QString kTimeOfDayTip = QStringLiteral("时刻 %1");
inline const QString kDirectionCaption = QStringLiteral("方向：");
inline const QString kAllDirections = QStringLiteral("双向");
inline const QString kKindCaption = QStringLiteral("类别：");
inline const QString kAllKinds = QStringLiteral("全部");
inline const QString kCommandsAndReplies = QStringLiteral("命令和应答");
inline const QString kLineEvents = QStringLiteral("线路事件");
inline const QString kSearch = QStringLiteral("查找：");
inline const QString kPause = QStringLiteral("暂停");
inline const QString kResume = QStringLiteral("继续");
inline const QString kClear = QStringLiteral("清除");
inline const QString kCopy = QStringLiteral("复制所选行");
inline const QString kSave = QStringLiteral("保存……");
inline const QString kClose = QStringLiteral("关闭");
inline const QString kRowCount = QStringLiteral("共 %1 行，显示 %2 行，已丢弃 %3 行");
inline const QString kPaused = QStringLiteral("（已暂停）");
inline const QString kSaveTitle =
    QStringLiteral("保存通信记录（.pcapng 供 Wireshark，.csv 表格，其他为文本；同名文件将被替换）");
inline const QString kSuggestedName = QStringLiteral("kcon-monitor.pcapng");
inline const QString kSaved = QStringLiteral("已保存 %1 行到 %2");
inline const QString kSaveFailed = QStringLiteral("无法保存文件 %1：\r\r%2");

}  // namespace kcon::core::monitor_texts

#pragma once

// Every text the data editing, the senders and the passive-mode requests show the operator.

#include "core/text.h"

#include <QString>

namespace kcon::datatests::texts {

using core::Text;

// Send-area editors: the red prompt in place of "发送区", and the byte count while creating.
inline constexpr Text kCreatePrompt{
    "DataTests", QT_TRANSLATE_NOOP("DataTests", "请输入数据！结束输入后，请按回车！")};
inline constexpr Text kModifyPrompt{
    "DataTests", QT_TRANSLATE_NOOP("DataTests", "您可以修改数据了！结束修改后，请按回车！")};
inline constexpr Text kByteCountPrefix{"DataTests",
                                       QT_TRANSLATE_NOOP("DataTests", "数据字节数   ")};

// Senders.
inline constexpr Text kNoUserData{
    "DataTests", QT_TRANSLATE_NOOP("DataTests", "数据文件中没有数据,确定后请建立用户数据！")};
// The module's mode is not known yet: the message box has no text at all.
inline constexpr Text kModeUnknown;
// %1: the number of user data bytes. The count byte of a passive write frame holds 255 at most.
inline constexpr Text kPassiveDataTooLong{
    "DataTests",
    QT_TRANSLATE_NOOP("DataTests",
                      "用户数据共有 %1 字节，被动模式下一帧最多只能发送 255 字节"
                      "（帧中的字节数只占一个字节）。\r\r数据没有发送，请修改用户数据。")};

// Send-area texts of the passive-mode requests, around the passive-address field's text.
inline const QString kPassiveLeadText = QStringLiteral("24:");
inline const QString kWriteLetterText = QStringLiteral("57:");
inline const QString kEndText = QStringLiteral("0D");
inline const QString kMemoryCheckTail = QStringLiteral("57:00:0D:");
inline const QString kReadTail = QStringLiteral("52:0D:");

// The receive log: the last item of the data menu, captioned by what choosing it does.
inline constexpr Text kReceiveLogStart{"DataTests",
                                       QT_TRANSLATE_NOOP("DataTests", "记录接收数据……")};
inline constexpr Text kReceiveLogStop{"DataTests",
                                      QT_TRANSLATE_NOOP("DataTests", "停止记录接收数据")};
// The file picker: an existing file is written on at its end, never replaced.
inline constexpr Text kReceiveLogPickTitle{
    "DataTests",
    QT_TRANSLATE_NOOP("DataTests", "记录接收数据到文件（选择已有的文件时，在其末尾接着记录）")};
// %1: the date and time the picker opened, as yyyyMMdd-HHmmss.
inline const QString kReceiveLogSuggestedName = QStringLiteral("receive-%1.log");
// %1: the file's path, %2: the reason. Titled "警告".
inline constexpr Text kReceiveLogOpenFailed{
    "DataTests",
    QT_TRANSLATE_NOOP("DataTests", "无法打开记录文件 %1：\r\r%2\r\r接收数据没有记录。")};
inline constexpr Text kReceiveLogWriteFailed{
    "DataTests",
    QT_TRANSLATE_NOOP(
        "DataTests", "写入记录文件 %1 失败：\r\r%2\r\r记录已经停止，此前记录的数据保留在文件中。")};

}  // namespace kcon::datatests::texts

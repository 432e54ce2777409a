#pragma once

// Every text the data editing, the senders and the passive-mode requests show the operator.

#include <QString>

namespace kcon::datatests::texts {

// Send-area editors: the red prompt in place of "发送区", and the byte count while creating.
inline const QString kCreatePrompt = QStringLiteral("请输入数据！结束输入后，请按回车！");
inline const QString kModifyPrompt = QStringLiteral("您可以修改数据了！结束修改后，请按回车！");
inline const QString kByteCountPrefix = QStringLiteral("数据字节数   ");

// Senders.
inline const QString kNoUserData = QStringLiteral("数据文件中没有数据,确定后请建立用户数据！");
// The module's mode is not known yet: the message box has no text at all.
inline const QString kModeUnknown;
// %1: the number of user data bytes. The count byte of a passive write frame holds 255 at most.
inline const QString kPassiveDataTooLong = QStringLiteral(
    "用户数据共有 %1 字节，被动模式下一帧最多只能发送 255 字节"
    "（帧中的字节数只占一个字节）。\r\r数据没有发送，请修改用户数据。");

// Send-area texts of the passive-mode requests, around the passive-address field's text.
inline const QString kPassiveLeadText = QStringLiteral("24:");
inline const QString kWriteLetterText = QStringLiteral("57:");
inline const QString kEndText = QStringLiteral("0D");
inline const QString kMemoryCheckTail = QStringLiteral("57:00:0D:");
inline const QString kReadTail = QStringLiteral("52:0D:");

// The receive log: the last item of the data menu, captioned by what choosing it does.
inline const QString kReceiveLogStart = QStringLiteral("记录接收数据……");
inline const QString kReceiveLogStop = QStringLiteral("停止记录接收数据");
// The file picker: an existing file is written on at its end, never replaced.
inline const QString kReceiveLogPickTitle =
    QStringLiteral("记录接收数据到文件（选择已有的文件时，在其末尾接着记录）");
// %1: the date and time the picker opened, as yyyyMMdd-HHmmss.
inline const QString kReceiveLogSuggestedName = QStringLiteral("receive-%1.log");
// %1: the file's path, %2: the reason. Titled "警告".
inline const QString kReceiveLogOpenFailed =
    QStringLiteral("无法打开记录文件 %1：\r\r%2\r\r接收数据没有记录。");
inline const QString kReceiveLogWriteFailed =
    QStringLiteral("写入记录文件 %1 失败：\r\r%2\r\r记录已经停止，此前记录的数据保留在文件中。");

}  // namespace kcon::datatests::texts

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

}  // namespace kcon::datatests::texts

/*
 * Holds the record store's error sentences as translatable Text constants under the "RecordStore"
 * context. QT_TRANSLATE_NOOP only marks each source string for the translation tools; the lookup
 * happens later through Text. Callers fill the %n markers in order, and %1 is always the store's
 * path.
 */
#pragma once

// What the record store says when it cannot be used: one sentence naming the file and the
// reason, in the console's language (shown by the production-test window and kcon-cli alike).

#include "core/text.h"

namespace kcon::production::record_texts {

using core::Text;

// The sentence also names the system package that supplies the missing QSQLITE driver.
inline constexpr Text kNoDriver{
    "RecordStore",
    QT_TRANSLATE_NOOP("RecordStore",
                      "无法打开记录库 %1：Qt SQL 的 SQLite 驱动（QSQLITE）不可用，请安装 "
                      "libqt6sql6-sqlite。")};
// %2 is the folder that could not be made for the store at %1.
inline constexpr Text kNoFolder{
    "RecordStore", QT_TRANSLATE_NOOP("RecordStore", "无法建立记录库 %1 的文件夹 %2。")};
// %2 is the reason the driver gave for not opening the file.
inline constexpr Text kCannotOpen{"RecordStore",
                                  QT_TRANSLATE_NOOP("RecordStore", "无法打开记录库 %1：%2。")};
// This case and kNotSqlite are kept apart so the user learns whether the file is another program's
// SQLite database or not SQLite at all.
inline constexpr Text kNotAStore{
    "RecordStore",
    QT_TRANSLATE_NOOP("RecordStore", "%1 不是 kcon 的记录库：它是另一个程序的 SQLite 数据库。")};
inline constexpr Text kNotSqlite{
    "RecordStore",
    QT_TRANSLATE_NOOP("RecordStore", "%1 不是 kcon 的记录库：它不是 SQLite 数据库文件。")};
// %2 is the schema version found in the file and %3 the version this kcon reads.
inline constexpr Text kNewer{
    "RecordStore",
    QT_TRANSLATE_NOOP("RecordStore",
                      "记录库 %1 的格式版本是 %2，比这个 kcon 能读的版本 %3 新；请用更新的 kcon "
                      "打开它。")};
// %2 is how many milliseconds were spent waiting for the lock before giving up.
inline constexpr Text kLocked{
    "RecordStore",
    QT_TRANSLATE_NOOP("RecordStore",
                      "记录库 %1 被另一个程序锁定，%2 毫秒内没有释放；请关闭占用它的程序后重试。")};
inline constexpr Text kReadOnly{
    "RecordStore",
    QT_TRANSLATE_NOOP("RecordStore", "记录库 %1 是只读的，无法写入记录；请给出可写的文件。")};
inline constexpr Text kDamaged{"RecordStore",
                               QT_TRANSLATE_NOOP("RecordStore", "记录库 %1 已损坏：%2。")};
inline constexpr Text kCannotWrite{
    "RecordStore", QT_TRANSLATE_NOOP("RecordStore", "无法把记录写入记录库 %1：%2。")};
inline constexpr Text kCannotRead{"RecordStore",
                                  QT_TRANSLATE_NOOP("RecordStore", "无法读取记录库 %1：%2。")};
inline constexpr Text kDiskFull{"RecordStore",
                                QT_TRANSLATE_NOOP("RecordStore", "记录库 %1 所在的磁盘已满。")};
inline constexpr Text kNoUnitId{
    "RecordStore", QT_TRANSLATE_NOOP("RecordStore", "无法把记录写入记录库 %1：记录没有单元编号。")};
// %2 names the record that is already in the store.
inline constexpr Text kDuplicate{
    "RecordStore", QT_TRANSLATE_NOOP("RecordStore", "无法把记录写入记录库 %1：记录 %2 已在库中。")};

}  // namespace kcon::production::record_texts

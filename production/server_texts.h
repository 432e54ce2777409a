/*
 * User-facing messages for the records server and the station's upload queue, each a translatable
 * Text in the RecordsServer context whose %n placeholders are filled by the code that reports the
 * failure.
 */
#pragma once

// What the shared record store says when it cannot do its part, in the console's language
// (Chinese, the source, or the English of translations/kcon_en.ts). libpq's own reasons are
// quoted as it gives them.

#include "core/text.h"

namespace kcon::production::server_texts {

using core::Text;

inline constexpr Text kNotAUri{
    "RecordsServer",
    QT_TRANSLATE_NOOP(
        "RecordsServer",
        "记录服务器 %1 不是 PostgreSQL 连接 URI（postgresql://用户@主机:端口/数据库）。")};
// Takes no placeholder: the URI itself is not repeated, since it holds the password.
inline constexpr Text kPasswordInUri{
    "RecordsServer",
    QT_TRANSLATE_NOOP(
        "RecordsServer",
        "记录服务器的 URI 中含有密码：kcon 不保存密码，请把密码写进 ~/.pgpass、服务文件"
        "（?service=名称）或环境变量 PGPASSWORD，并从 URI 中删除。")};
inline constexpr Text kSeveralHosts{
    "RecordsServer", QT_TRANSLATE_NOOP("RecordsServer", "记录服务器的 URI 只能有一个主机：%1")};
// %1 is the parameter as given, %2 the list of those accepted.
inline constexpr Text kUnknownParameter{
    "RecordsServer",
    QT_TRANSLATE_NOOP("RecordsServer", "记录服务器的 URI 参数 %1 不被支持；支持的参数：%2。")};
// %1 and %2 are the parameter's name and value, %3 why the value is refused.
inline constexpr Text kBadParameter{
    "RecordsServer", QT_TRANSLATE_NOOP("RecordsServer", "记录服务器的 URI 参数 %1=%2 无效：%3。")};
inline constexpr Text kNoDriver{
    "RecordsServer",
    QT_TRANSLATE_NOOP("RecordsServer",
                      "Qt 的 PostgreSQL 驱动（QPSQL）没有安装：请安装 libqt6sql6-psql。")};
inline constexpr Text kCannotConnect{
    "RecordsServer", QT_TRANSLATE_NOOP("RecordsServer", "无法连接记录服务器 %1：%2")};
inline constexpr Text kNoSchema{
    "RecordsServer",
    QT_TRANSLATE_NOOP("RecordsServer",
                      "记录服务器 %1 的数据库中没有 kcon 的记录表：请先运行 kcon-cli records "
                      "init-server。")};
// %1 names the server, %2 the schema version it holds, %3 the version this kcon knows;
// kOlderSchema takes the same three.
inline constexpr Text kNewerSchema{
    "RecordsServer",
    QT_TRANSLATE_NOOP(
        "RecordsServer",
        "记录服务器 %1 的记录表版本为 %2，比本 kcon 认识的版本 %3 新：请升级 kcon。")};
inline constexpr Text kOlderSchema{
    "RecordsServer",
    QT_TRANSLATE_NOOP("RecordsServer",
                      "记录服务器 %1 的记录表版本为 %2，比本 kcon 的版本 %3 旧：请运行 kcon-cli "
                      "records init-server 升级。")};
// %1 names the server, %2 the operation, %3 the reason.
inline constexpr Text kServerFailed{
    "RecordsServer", QT_TRANSLATE_NOOP("RecordsServer", "记录服务器 %1 %2 失败：%3")};
// ServerSync gives this as the error of every copy and as the failure of every sync when no server
// address is set.
inline constexpr Text kNoServer{
    "RecordsServer",
    QT_TRANSLATE_NOOP("RecordsServer",
                      "没有设置记录服务器：请给出 --records-server URI，或在 kcon.conf 中设置 "
                      "records_server。")};
// ServerSync fills %1 with the station store's path and %2 with the SQL error's reason, whenever
// the queue cannot be read, counted or cleared.
inline constexpr Text kQueueFailed{
    "RecordsServer", QT_TRANSLATE_NOOP("RecordsServer", "记录库 %1 的待上传队列无法读写：%2")};

}  // namespace kcon::production::server_texts

#pragma once

// What kcon-cli says on standard error, in the console's language (Chinese, the source, or the
// English of translations/kcon_en.ts): the window's failures in the same words, and the command
// line's own. What it prints on standard output never goes through here: keys and values stay
// the same whatever the language.

#include "core/text.h"

namespace kcon::app::cli_texts {

using core::Text;

// The port could not be opened (exit status 4): the window's words.
inline constexpr Text kInvalidPort{
    "KconCli", QT_TRANSLATE_NOOP("KconCli", "无效的端口号 %1：%2 不存在。请给出正确的端口号。")};
inline constexpr Text kPortInUse{
    "KconCli", QT_TRANSLATE_NOOP(
                   "KconCli", "端口 %1（%2）已被打开。请给出正确的端口号，或关闭占用它的程序。")};
// The same, for a port given as a device path.
inline constexpr Text kDeviceMissing{
    "KconCli", QT_TRANSLATE_NOOP("KconCli", "串口 %1 不存在。请给出正确的设备路径。")};
inline constexpr Text kDeviceInUse{
    "KconCli",
    QT_TRANSLATE_NOOP("KconCli", "串口 %1 已被打开。请关闭占用它的程序，或换一个设备。")};
inline constexpr Text kAccessDenied{
    "KconCli",
    QT_TRANSLATE_NOOP(
        "KconCli",
        "没有打开串口 %1 的权限。请管理员给当前用户该设备的读写权限（Debian：把用户加入 dialout "
        "组，然后重新登录）。")};
inline constexpr Text kOpenFailed{
    "KconCli", QT_TRANSLATE_NOOP("KconCli", "无法打开串口 %1！请检查串口设备。")};
inline constexpr Text kPortLost{
    "KconCli", QT_TRANSLATE_NOOP("KconCli", "串口 %1 的连接已断开，串口已关闭。请检查连接。")};

// No module answered (exit status 3).
inline constexpr Text kSetupDialogMissing{"KconCli",
                                          QT_TRANSLATE_NOOP("KconCli", "设置对话框没有出现")};
inline constexpr Text kNoModule{
    "KconCli", QT_TRANSLATE_NOOP(
                   "KconCli", "%1 上以 %2 没有模块应答：%4 毫秒内没有收到在线查询（%3）的应答。")};
inline constexpr Text kNotFound{
    "KconCli",
    QT_TRANSLATE_NOOP("KconCli", "%1 上没有找到模块：18 种速率和数据位方式都没有应答。")};
inline constexpr Text kStoppedAnswering{
    "KconCli", QT_TRANSLATE_NOOP("KconCli", "模块不再应答：没有收到%1（%2）的应答。")};
inline constexpr Text kStatusPassUnended{
    "KconCli", QT_TRANSLATE_NOOP("KconCli", "模块在状态查询中途不再应答。")};
inline constexpr Text kNoAnswerAfter{
    "KconCli", QT_TRANSLATE_NOOP("KconCli", "%2之后模块没有应答在线查询（%1）。")};
inline constexpr Text kNoSpeedReply{
    "KconCli",
    QT_TRANSLATE_NOOP("KconCli", "模块在 %2 毫秒内没有应答速率设置（%1）；串口仍为 %3。")};
inline constexpr Text kDoneSoFar{"KconCli", QT_TRANSLATE_NOOP("KconCli", "至此已发送并读回：%1。")};
inline constexpr Text kNothingDone{"KconCli", QT_TRANSLATE_NOOP("KconCli", "没有设置任何一项。")};
inline constexpr Text kSentNotReadBack{
    "KconCli", QT_TRANSLATE_NOOP("KconCli", "已发送，但没有按新格式读回：%1。")};
inline constexpr Text kListSeparator{"KconCli", QT_TRANSLATE_NOOP("KconCli", "，")};

// Queries of the status pass, for the messages above.
inline constexpr Text kFrequencyQuery{"KconCli", QT_TRANSLATE_NOOP("KconCli", "频率查询")};
inline constexpr Text kModeQuery{"KconCli", QT_TRANSLATE_NOOP("KconCli", "工作模式查询")};
inline constexpr Text kAddressQuery{"KconCli", QT_TRANSLATE_NOOP("KconCli", "被动地址查询")};
inline constexpr Text kVersionQuery{"KconCli", QT_TRANSLATE_NOOP("KconCli", "版本查询")};
inline constexpr Text kDataBitsQuery{"KconCli", QT_TRANSLATE_NOOP("KconCli", "数据位查询")};
inline constexpr Text kWorkFormQuery{"KconCli", QT_TRANSLATE_NOOP("KconCli", "工作形式查询")};
inline constexpr Text kStationQuery{"KconCli", QT_TRANSLATE_NOOP("KconCli", "主从站点查询")};

// Sets, for the same messages.
inline constexpr Text kFrequencySet{"KconCli", QT_TRANSLATE_NOOP("KconCli", "频率设置")};
inline constexpr Text kModeSet{"KconCli", QT_TRANSLATE_NOOP("KconCli", "工作模式设置")};
inline constexpr Text kAddressSet{"KconCli", QT_TRANSLATE_NOOP("KconCli", "被动地址设置")};
inline constexpr Text kWorkFormSet{"KconCli", QT_TRANSLATE_NOOP("KconCli", "工作形式设置")};
inline constexpr Text kStationSet{"KconCli", QT_TRANSLATE_NOOP("KconCli", "主从站点设置")};
inline constexpr Text kSpeedSet{"KconCli", QT_TRANSLATE_NOOP("KconCli", "速率设置")};
inline constexpr Text kDataBitsSet{"KconCli", QT_TRANSLATE_NOOP("KconCli", "数据位设置（%1）")};
inline constexpr Text kAllSets{"KconCli", QT_TRANSLATE_NOOP("KconCli", "各项设置")};

// set
inline constexpr Text kAddressNeedsPassive{
    "KconCli",
    QT_TRANSLATE_NOOP("KconCli",
                      "被动地址只能在被动模式下设置；模块报告的是 %1（请先用 --mode passive）。")};
inline constexpr Text kStationNeedsPowerSaving{
    "KconCli",
    QT_TRANSLATE_NOOP("KconCli",
                      "主从站点只在省电形式下读出，设置后无法核对；模块报告的是 %1（请同时用 "
                      "--work-form power-saving）。")};
inline constexpr Text kVerifyFailed{
    "KconCli", QT_TRANSLATE_NOOP("KconCli", "%1 没有被模块采用：应为 %2，模块报告 %3。")};
inline constexpr Text kStationOnlyPowerSaving{
    "KconCli", QT_TRANSLATE_NOOP("KconCli", "（主从站点只在省电形式下读出）")};
// A value the module did not report, in the message above.
inline constexpr Text kNoValue{"KconCli", QT_TRANSLATE_NOOP("KconCli", "无")};
inline constexpr Text kFreqFileFailed{"KconCli",
                                      QT_TRANSLATE_NOOP("KconCli", "--freq-file：%1：%2")};
inline constexpr Text kFreqFileShort{
    "KconCli",
    QT_TRANSLATE_NOOP("KconCli", "--freq-file：%1 中没有第 %2 频道：文件在这一记录之前就结束了。")};
inline constexpr Text kFreqFileNotDecimal{
    "KconCli",
    QT_TRANSLATE_NOOP(
        "KconCli",
        "--freq-file：%1 的第 %2 频道不是十二位十进制数字；它会把模块调到没有人选过的频率。")};

// send and linktest
inline constexpr Text kUserFileFailed{"KconCli", QT_TRANSLATE_NOOP("KconCli", "--file：%1：%2")};
inline constexpr Text kConsoleRefused{"KconCli",
                                      QT_TRANSLATE_NOOP("KconCli", "控制台没有发送：%1")};
inline constexpr Text kNothingBack{
    "KconCli", QT_TRANSLATE_NOOP("KconCli", "没有数据返回：对端没有把数据块环回。")};
inline constexpr Text kLossAbove{
    "KconCli", QT_TRANSLATE_NOOP("KconCli", "丢失率 %1 % 高于 --max-loss %2 %。")};
inline constexpr Text kPerAbove{"KconCli",
                                QT_TRANSLATE_NOOP("KconCli", "误包率 %1 % 高于 --max-per %2 %。")};
inline constexpr Text kBerAbove{"KconCli",
                                QT_TRANSLATE_NOOP("KconCli", "误码率 %1 高于 --max-ber %2。")};
// %1: blocks sent, %2: the count asked for.
inline constexpr Text kRunInterrupted{
    "KconCli",
    QT_TRANSLATE_NOOP("KconCli", "链路测试被中断：已发送 %1 块（计划 %2 块）；结果未判定。")};
// Progress lines. %1 sent, %2 of, %3 elapsed, %4 remaining, %5 the rates.
inline constexpr Text kProgressCounted{
    "KconCli", QT_TRANSLATE_NOOP("KconCli", "已发送 %1 / %2 块，用时 %3，剩余 %4；%5")};
// %1 sent, %2 elapsed, %3 the rates.
inline constexpr Text kProgressUntilStopped{
    "KconCli", QT_TRANSLATE_NOOP("KconCli", "已发送 %1 块，用时 %2；%3")};
// %1 and %2: packet error rate since the line before and in all; %3 and %4: bit error rate.
inline constexpr Text kProgressRates{
    "KconCli", QT_TRANSLATE_NOOP("KconCli", "误包率 最近 %1，总计 %2；误码率 最近 %3，总计 %4")};
inline constexpr Text kNoFigureYet{"KconCli", QT_TRANSLATE_NOOP("KconCli", "—")};

inline constexpr Text kBlocksFailed{"KconCli", QT_TRANSLATE_NOOP("KconCli", "--blocks：%1：%2")};

// profile
inline constexpr Text kProfileFileFailed{"KconCli",
                                         QT_TRANSLATE_NOOP("KconCli", "配置文件 %1：%2")};
inline constexpr Text kProfileUnread{"KconCli",
                                     QT_TRANSLATE_NOOP("KconCli", "模块的设置没有全部读出：%1。")};
inline constexpr Text kProfileVersionRefused{
    "KconCli",
    QT_TRANSLATE_NOOP(
        "KconCli",
        "模块版本 %1 与配置文件的 %2 不同：没有写入任何设置（--any-version 仍然写入）。")};
inline constexpr Text kProfileApplyUnended{
    "KconCli", QT_TRANSLATE_NOOP("KconCli", "按配置文件设置没有结束：模块不再应答。")};

// log
inline constexpr Text kLogFailed{"KconCli",
                                 QT_TRANSLATE_NOOP("KconCli", "接收记录已停止：%1 无法写入：%2。")};
inline constexpr Text kLogOutputFailed{"KconCli", QT_TRANSLATE_NOOP("KconCli", "--output：%1：%2")};

// records (exit status 7 when the store cannot be used)
inline constexpr Text kNoRecordStore{
    "KconCli", QT_TRANSLATE_NOOP("KconCli", "记录库 %1 不存在；用 --records 给出记录库文件。")};
inline constexpr Text kNoRecords{"KconCli",
                                 QT_TRANSLATE_NOOP("KconCli", "记录库 %1 中没有符合条件的记录。")};

// Standard output did not take the results (exit status 5).
inline constexpr Text kOutputFailed{"KconCli",
                                    QT_TRANSLATE_NOOP("KconCli", "无法把结果写到标准输出：%1。")};

// --pcapng
inline constexpr Text kCaptureFailed{"KconCli",
                                     QT_TRANSLATE_NOOP("KconCli", "--pcapng：无法写入 %1：%2")};
// A write failed during the run (exit status 5): the capture ends there.
inline constexpr Text kCaptureStopped{
    "KconCli",
    QT_TRANSLATE_NOOP("KconCli", "抓包已停止：%1 无法写入：%2。此前记录的帧保留在文件中。")};

// Start-up
inline constexpr Text kNoTemporaryDirectory{"KconCli",
                                            QT_TRANSLATE_NOOP("KconCli", "无法建立临时目录：%1")};
inline constexpr Text kNoTranslation{
    "KconCli", QT_TRANSLATE_NOOP("KconCli", "这个版本缺少英文翻译；消息以中文给出。")};

// A message box of the console, on standard error: its title and text.
inline constexpr Text kConsoleSays{"KconCli", QT_TRANSLATE_NOOP("KconCli", "%1：%2")};
inline constexpr Text kFileMissing{"KconCli", QT_TRANSLATE_NOOP("KconCli", "文件不存在")};
inline constexpr Text kFileIsDirectory{"KconCli", QT_TRANSLATE_NOOP("KconCli", "是目录，不是文件")};
inline constexpr Text kFileNotRegular{
    "KconCli",
    QT_TRANSLATE_NOOP("KconCli", "不是普通文件（而是 FIFO、套接字或设备）；请给出一个文件")};
inline constexpr Text kDirectoryMissing{"KconCli",
                                        QT_TRANSLATE_NOOP("KconCli", "它所在的目录 %1 不存在")};
inline constexpr Text kFileNotWritable{"KconCli",
                                       QT_TRANSLATE_NOOP("KconCli", "无法写入（没有权限）")};

// prove
// %1: the profile file; %2: why it cannot be read.
inline constexpr Text kProfileUnreadable{"KconCli",
                                         QT_TRANSLATE_NOOP("KconCli", "无法读取配置文件 %1：%2")};
// %1: the store's own sentence naming the file and the reason.
inline constexpr Text kRecordStoreUnusable{
    "KconCli", QT_TRANSLATE_NOOP("KconCli", "记录库不可用，未开始验证：%1")};
// %1: the store's path; %2: why the record could not be written.
inline constexpr Text kRecordNotKept{
    "KconCli", QT_TRANSLATE_NOOP("KconCli", "本次验证的记录未能写入 %1：%2。结论记为 error。")};
// %1: the step's name (apply, verify, linktest).
inline constexpr Text kProofStepBegins{"KconCli", QT_TRANSLATE_NOOP("KconCli", "步骤 %1 开始")};
inline constexpr Text kProofUnended{"KconCli",
                                    QT_TRANSLATE_NOOP("KconCli", "验证没有结束：模块不再应答。")};
// %1: the unit id; %2: the verdict word; %3: the step and why.
inline constexpr Text kProofNotPassed{"KconCli",
                                      QT_TRANSLATE_NOOP("KconCli", "单元 %1 验证结论 %2：%3")};

}  // namespace kcon::app::cli_texts

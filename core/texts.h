#pragma once

// Every text the console shows the operator, in one place.

#include "core/text.h"

#include <QString>

namespace kcon::core::texts {

// Window captions.
inline constexpr Text kMainCaption{"kcon", QT_TRANSLATE_NOOP("kcon", "K系列模块测试V2.0")};
inline constexpr Text kSearchFailedCaption{"kcon", QT_TRANSLATE_NOOP("kcon", "K系列模块测试V1.0")};
inline constexpr Text kParityCaptionPrefix{"kcon",
                                           QT_TRANSLATE_NOOP("kcon", "K47系列测试软件V2.1")};
inline constexpr Text kSetupCaption{"kcon", QT_TRANSLATE_NOOP("kcon", "参数设置")};
// The title of the port prompt: the application's title.
inline constexpr Text kAppTitle{"kcon", QT_TRANSLATE_NOOP("kcon", "K系列模块测试")};

// Message box titles.
inline constexpr Text kTitleHint{"kcon", QT_TRANSLATE_NOOP("kcon", "提示")};
inline constexpr Text kTitleWarning{"kcon", QT_TRANSLATE_NOOP("kcon", "警告")};
inline constexpr Text kTitleInfo{"kcon", QT_TRANSLATE_NOOP("kcon", "信息提示")};
inline constexpr Text kTitleHintInfo{"kcon", QT_TRANSLATE_NOOP("kcon", "提示信息")};
inline constexpr Text kTitleFriendly{"kcon", QT_TRANSLATE_NOOP("kcon", "友情提示")};

// Port prompt (the operator types another port number).
inline constexpr Text kPromptInvalidPort{
    "kcon", QT_TRANSLATE_NOOP("kcon", "无效端口号!\r\r\r   请输入正确的端口号.")};
inline constexpr Text kPromptPortInUse{
    "kcon", QT_TRANSLATE_NOOP("kcon", "该端口已打开!\r\r     请输入正确的端口号.")};
// After the message on a device this user may not open: nothing holds the port, so the prompt
// says what is in the way.
inline constexpr Text kPromptAccessDenied{
    "kcon", QT_TRANSLATE_NOOP("kcon", "没有权限打开该端口!\r\r     请输入其他端口号.")};
// After the invalid-number texts: the device the number stood for, which is not there.
inline constexpr Text kMissingDevice{"kcon",
                                     QT_TRANSLATE_NOOP("kcon", "\r\r（串口设备 %1 不存在）")};
// The same failures during the automatic search, as message boxes.
inline constexpr Text kSearchInvalidPort{
    "kcon", QT_TRANSLATE_NOOP("kcon", "    无效端口号!\r\r\r   请输入正确的端口号.")};
inline constexpr Text kSearchPortInUse{
    "kcon", QT_TRANSLATE_NOOP("kcon", "    该端口已打开!\r\r     请输入正确的端口号.")};
// The port could not be opened for another reason than the two above (not a serial device,
// refused settings): said once, where otherwise the dialog would silently come back.
inline constexpr Text kOpenFailed{
    "kcon", QT_TRANSLATE_NOOP("kcon", "    无法打开串口 %1!\r\r     请检查串口设备.")};
// The user may not open the device: the operator is told why before being asked for another
// port number.
inline constexpr Text kAccessDenied{
    "kcon",
    QT_TRANSLATE_NOOP(
        "kcon",
        "没有权限打开串口 %1。\r\r请让管理员给当前用户该设备的读写权限\r（Debian 系统：把用户加入 "
        "dialout "
        "组，然后重新登录）。")};
inline constexpr Text kModuleNotFound{
    "kcon", QT_TRANSLATE_NOOP("kcon", "系统没有找到模块，请换一串口号重试")};
// The open port failed for good (adapter unplugged, far end gone).
inline constexpr Text kPortLost{
    "kcon",
    QT_TRANSLATE_NOOP(
        "kcon", "串口 %1 的连接已中断，串口已关闭。\r\r请检查连接，然后在串口设置中重新连接。")};

// Set-up dialog.
inline constexpr Text kSetupHint{
    "kcon", QT_TRANSLATE_NOOP("kcon", "请验证串口速率、串口号是否正确，若不正确请输入正确数值。")};
inline constexpr Text kSetupPortLabel{"kcon", QT_TRANSLATE_NOOP("kcon", "串 口 号")};
inline constexpr Text kSetupSpeedLabel{"kcon", QT_TRANSLATE_NOOP("kcon", "串口速率")};
inline constexpr Text kSetupNineBitLabel{"kcon", QT_TRANSLATE_NOOP("kcon", "九位数据")};
inline constexpr Text kChoiceNone{"kcon", QT_TRANSLATE_NOOP("kcon", "缺省 (None)")};
inline constexpr Text kChoiceMark{"kcon", QT_TRANSLATE_NOOP("kcon", "标记 (Mark)")};
// portjiou during the eight-bit steps of the automatic search (no space).
inline constexpr Text kSearchChoiceNone{"kcon", QT_TRANSLATE_NOOP("kcon", "缺省(None)")};
inline constexpr Text kOk{"kcon", QT_TRANSLATE_NOOP("kcon", "确定")};
inline constexpr Text kCancel{"kcon", QT_TRANSLATE_NOOP("kcon", "取消")};
inline constexpr Text kAutoDetect{"kcon", QT_TRANSLATE_NOOP("kcon", "自动检测")};
// Tool tip of a port number: the device it stands for.
inline constexpr Text kPortDeviceTip{"kcon", QT_TRANSLATE_NOOP("kcon", "串口 %1 = %2")};
// Marks in the port list: nothing listed behind the number (its on-board port is assumed), or
// a device this user may not open.
inline constexpr Text kPortNotFoundMark{"kcon", QT_TRANSLATE_NOOP("kcon", "（未检测到）")};
inline constexpr Text kPortDeniedMark{"kcon", QT_TRANSLATE_NOOP("kcon", "（无权限打开）")};
// Under the port list when the machine lists no serial device at all.
inline constexpr Text kNoPortsFound{
    "kcon", QT_TRANSLATE_NOOP("kcon",
                              "没有找到串口设备。请接上 USB 串口适配器；详见 "
                              "/usr/share/doc/kcon/README.md 的 “USB serial adapters” 一节。")};
// On a line of its own when the dialog comes back after 确定 because no module answered: the
// port number, its device and the speed that were tried.
inline constexpr Text kNoModuleAnswered{
    "kcon", QT_TRANSLATE_NOOP("kcon", "串口 %1（%2）在 %3 bps 下没有模块应答。")};
// The description of the simulator's pseudo-terminal in demo mode.
inline constexpr Text kSimulatedModule{"kcon", QT_TRANSLATE_NOOP("kcon", "模拟模块（kcon-sim）")};

// Module values as the status panel shows them (the mode and work-form fields are read back
// by the status-query chain and the data tests).
inline constexpr Text kModeActive{"kcon", QT_TRANSLATE_NOOP("kcon", "主动模式")};
inline constexpr Text kModePassive{"kcon", QT_TRANSLATE_NOOP("kcon", "被动模式")};
inline constexpr Text kDataBitsEight{"kcon", QT_TRANSLATE_NOOP("kcon", "八位方式")};
inline constexpr Text kDataBitsNine{"kcon", QT_TRANSLATE_NOOP("kcon", "九位方式")};
inline constexpr Text kFormNormal{"kcon", QT_TRANSLATE_NOOP("kcon", "普通形式")};
inline constexpr Text kFormPowerSaving{"kcon", QT_TRANSLATE_NOOP("kcon", "省电形式")};
inline constexpr Text kStationMaster{"kcon", QT_TRANSLATE_NOOP("kcon", "主站")};
inline constexpr Text kStationSlave{"kcon", QT_TRANSLATE_NOOP("kcon", "从站")};
inline constexpr Text kModuleWorking{"kcon", QT_TRANSLATE_NOOP("kcon", "模块已经开始工作")};
// The speed field after a module speed change (the port-info timer writes "Bps" instead).
inline constexpr Text kModuleSpeedUnit{"kcon", QT_TRANSLATE_NOOP("kcon", "bps")};
inline constexpr Text kModuleSpeedSet{"kcon", QT_TRANSLATE_NOOP("kcon", "模块串口波特率设置成功")};

// Files of the console (data files, freq.mak). %1 is the file's path, %2 the reason.
inline constexpr Text kFileReadFailed{"kcon", QT_TRANSLATE_NOOP("kcon", "无法读取文件 %1：\r\r%2")};
inline constexpr Text kFileWriteFailed{
    "kcon", QT_TRANSLATE_NOOP("kcon", "无法写入文件 %1：\r\r%2\r\r原有文件保持不变。")};
inline constexpr Text kFileMissing{"kcon", QT_TRANSLATE_NOOP("kcon", "文件不存在")};
inline constexpr Text kFileTooLarge{"kcon", QT_TRANSLATE_NOOP("kcon", "文件太大，最多 %1 字节")};

}  // namespace kcon::core::texts

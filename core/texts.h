#pragma once

// Every text the console shows the operator, in one place.

#include <QString>

namespace kcon::core::texts {

// Window captions.
inline const QString kMainCaption = QStringLiteral("K系列模块测试V2.0");
inline const QString kSearchFailedCaption = QStringLiteral("K系列模块测试V1.0");
inline const QString kParityCaptionPrefix = QStringLiteral("K47系列测试软件V2.1");
inline const QString kSetupCaption = QStringLiteral("参数设置");
// The title of the port prompt: the application's title.
inline const QString kAppTitle = QStringLiteral("K系列模块测试");

// Message box titles.
inline const QString kTitleHint = QStringLiteral("提示");
inline const QString kTitleWarning = QStringLiteral("警告");
inline const QString kTitleInfo = QStringLiteral("信息提示");
inline const QString kTitleHintInfo = QStringLiteral("提示信息");
inline const QString kTitleFriendly = QStringLiteral("友情提示");

// Port prompt (the operator types another port number).
inline const QString kPromptInvalidPort = QStringLiteral("无效端口号!\r\r\r   请输入正确的端口号.");
inline const QString kPromptPortInUse = QStringLiteral("该端口已打开!\r\r     请输入正确的端口号.");
// After the message on a device this user may not open: nothing holds the port, so the prompt
// says what is in the way.
inline const QString kPromptAccessDenied =
    QStringLiteral("没有权限打开该端口!\r\r     请输入其他端口号.");
// After the invalid-number texts: the device the number stood for, which is not there.
inline const QString kMissingDevice = QStringLiteral("\r\r（串口设备 %1 不存在）");
// The same failures during the automatic search, as message boxes.
inline const QString kSearchInvalidPort =
    QStringLiteral("    无效端口号!\r\r\r   请输入正确的端口号.");
inline const QString kSearchPortInUse =
    QStringLiteral("    该端口已打开!\r\r     请输入正确的端口号.");
// The port could not be opened for another reason than the two above (not a serial device,
// refused settings): said once, where otherwise the dialog would silently come back.
inline const QString kOpenFailed = QStringLiteral("    无法打开串口 %1!\r\r     请检查串口设备.");
// The user may not open the device: the operator is told why before being asked for another
// port number.
inline const QString kAccessDenied = QStringLiteral(
    "没有权限打开串口 %1。\r\r请让管理员给当前用户该设备的读写权限\r（Debian 系统：把用户加入 "
    "dialout "
    "组，然后重新登录）。");
inline const QString kModuleNotFound = QStringLiteral("系统没有找到模块，请换一串口号重试");
// The open port failed for good (adapter unplugged, far end gone).
inline const QString kPortLost =
    QStringLiteral("串口 %1 的连接已中断，串口已关闭。\r\r请检查连接，然后在串口设置中重新连接。");

// Set-up dialog.
inline const QString kSetupHint =
    QStringLiteral("请验证串口速率、串口号是否正确，若不正确请输入正确数值。");
inline const QString kSetupPortLabel = QStringLiteral("串 口 号");
inline const QString kSetupSpeedLabel = QStringLiteral("串口速率");
inline const QString kSetupNineBitLabel = QStringLiteral("九位数据");
inline const QString kChoiceNone = QStringLiteral("缺省 (None)");
inline const QString kChoiceMark = QStringLiteral("标记 (Mark)");
// portjiou during the eight-bit steps of the automatic search (no space).
inline const QString kSearchChoiceNone = QStringLiteral("缺省(None)");
inline const QString kOk = QStringLiteral("确定");
inline const QString kCancel = QStringLiteral("取消");
inline const QString kAutoDetect = QStringLiteral("自动检测");
// Tool tip of a port number: the device it stands for.
inline const QString kPortDeviceTip = QStringLiteral("串口 %1 = %2");
// Marks in the port list: nothing listed behind the number (its on-board port is assumed), or
// a device this user may not open.
inline const QString kPortNotFoundMark = QStringLiteral("（未检测到）");
inline const QString kPortDeniedMark = QStringLiteral("（无权限打开）");
// Under the port list when the machine lists no serial device at all.
// Where to read on: what the package installs.
inline const QString kNoPortsFound = QStringLiteral(
    "没有找到串口设备。请接上 USB 串口适配器；\n详见 man kcon 和 "
    "/usr/share/doc/kcon/README.md 的 “USB serial adapters” 一节。");
// On a line of its own when the dialog comes back after 确定 because no module answered: the
// port number, its device and the speed that were tried.
inline const QString kNoModuleAnswered = QStringLiteral("串口 %1（%2）在 %3 bps 下没有模块应答。");
// The description of the simulator's pseudo-terminal in demo mode.
inline const QString kSimulatedModule = QStringLiteral("模拟模块（kcon-sim）");

// Module values as the status panel shows them (the mode and work-form fields are read back
// by the status-query chain and the data tests).
inline const QString kModeActive = QStringLiteral("主动模式");
inline const QString kModePassive = QStringLiteral("被动模式");
inline const QString kDataBitsEight = QStringLiteral("八位方式");
inline const QString kDataBitsNine = QStringLiteral("九位方式");
inline const QString kFormNormal = QStringLiteral("普通形式");
inline const QString kFormPowerSaving = QStringLiteral("省电形式");
inline const QString kStationMaster = QStringLiteral("主站");
inline const QString kStationSlave = QStringLiteral("从站");
inline const QString kModuleWorking = QStringLiteral("模块已经开始工作");
// The speed field after a module speed change (the port-info timer writes "Bps" instead).
inline const QString kModuleSpeedUnit = QStringLiteral("bps");
inline const QString kModuleSpeedSet = QStringLiteral("模块串口波特率设置成功");

// Files of the console (data files, freq.mak). %1 is the file's path, %2 the reason.
inline const QString kFileReadFailed = QStringLiteral("无法读取文件 %1：\r\r%2");
inline const QString kFileWriteFailed =
    QStringLiteral("无法写入文件 %1：\r\r%2\r\r原有文件保持不变。");
inline const QString kFileMissing = QStringLiteral("文件不存在");
inline const QString kFileTooLarge = QStringLiteral("文件太大，最多 %1 字节");

}  // namespace kcon::core::texts

#pragma once

// Every text of the main window: captions, tool tips and menu captions.

#include <QString>

#include <array>

namespace kcon::core::main_texts {

inline const QString kSongTi = QStringLiteral("宋体");

inline const QString kBanner = QStringLiteral("K系列数传电台测试软件");
inline const QString kReceiveHeading = QStringLiteral("接收区");
inline const QString kSendHeading = QStringLiteral("发送区");
inline const QString kReceiveTip = QStringLiteral("显示模块接收的数据");
inline const QString kSendTip = QStringLiteral("显示模块发送的数据");
inline const QString kByteCountCaption = QStringLiteral("数据字节数");

// Data-test buttons.
inline const QString kMemoryCheck = QStringLiteral("判断内存");
inline const QString kMemoryCheckTip = QStringLiteral("判断被动模式下，模块的内存空不空");
inline const QString kReadData = QStringLiteral("读数据");
inline const QString kReadDataTip = QStringLiteral("读被动模式下模块中的数据");
inline const QString kContinuousSend = QStringLiteral("连续发送");
inline const QString kContinuousSendTip = QStringLiteral("两台模块将标准数据以连续形式传输");
inline const QString kStandardSend = QStringLiteral("标准发送");
inline const QString kStandardSendTip = QStringLiteral("将预制在文件中的标准数据发送出去");
inline const QString kSend = QStringLiteral("发送");
inline const QString kSendButtonTip = QStringLiteral("将用户自己建立的数据发送出去");

// Production buttons.
inline const QString kPatternStart = QStringLiteral("发射1010");
inline const QString kPatternStartTip = QStringLiteral("使模块处于常发101010状态");
inline const QString kPatternStop = QStringLiteral("停发1010");
inline const QString kPatternStopTip = QStringLiteral("使模块停止常发101010状态");
inline const QString kChannel = QStringLiteral("信道 %1");  // buttons and menu items
inline const QString kChannelInitialTip = QStringLiteral("预设频率 %1");

// Status panel.
inline const QString kUnknownValue = QStringLiteral("****");
inline const QString kModeCaption = QStringLiteral("工作模式");
inline const QString kModeTip = QStringLiteral("模块的工作模式，有主动和被动两种");
inline const QString kAddressCaption = QStringLiteral("被动地址");
inline const QString kAddressTip = QStringLiteral("模块在被动模式身份地址，只有被动模式下才有");
inline const QString kTransmitCaption = QStringLiteral("发射频率");
inline const QString kTransmitTip = QStringLiteral("模块的发射频率，单位MHz");
inline const QString kReceiveCaption = QStringLiteral("接收频率");
inline const QString kReceiveFreqTip = QStringLiteral("模块的接收频率，单位MHz");
inline const QString kPortCaption = QStringLiteral("串口编号");
inline const QString kPortTip = QStringLiteral("模块所连接的PC机的串口编号");
inline const QString kVersionCaption = QStringLiteral("软件版本");
inline const QString kVersionTip = QStringLiteral("标识模块的型号及程序的版本");
inline const QString kParityCaption = QStringLiteral("串口校验");
inline const QString kParityTip = QStringLiteral("本计算机串口的奇偶校验方式");
inline const QString kDataBitsCaption = QStringLiteral("数据位数");
inline const QString kDataBitsTip = QStringLiteral("模块的数据位数有八位和九位");
inline const QString kSpeedCaption = QStringLiteral("串口速率");
inline const QString kSpeedTip = QStringLiteral("模块与PC机或单片机通讯的波特率");
inline const QString kLengthCaption = QStringLiteral("数据长度");
inline const QString kLengthTip = QStringLiteral("标准数据的字节数目");
inline const QString kWorkFormCaption = QStringLiteral("工作形式");
inline const QString kWorkFormTip = QStringLiteral("模块的工作方式，即省电方式、普通模式");
inline const QString kStationCaption = QStringLiteral("主从站点");
inline const QString kStationTip =
    QStringLiteral("省电模式下，模块处于主站或从站。主站不省电，从站省电");
inline const QString kStatusCaption = QStringLiteral("状    态");

// Port-info values.
inline const QString kPortPrefix = QStringLiteral("COM");
inline const QString kSpeedUnit = QStringLiteral("Bps");
// Captions of the standard data lengths, by `standlen`.
inline const std::array<QString, 3> kLengthCaptions = {
    QStringLiteral("20字节"), QStringLiteral("48字节"), QStringLiteral("192字节")};

// Contact block in demo mode: what plays the module, on which port, at which settings.
inline const QString kDemoContactMode = QStringLiteral("演示模式：没有连接真实电台");
inline const QString kDemoContactSimulator =
    QStringLiteral("模块由模拟器 kcon-sim 扮演，接串口 %1");
inline const QString kDemoContactSettings =
    QStringLiteral("模拟模块应答：串口速率 %1，九位数据 %2");

// Contact block, lower right: the device in use, where the files are, version and help.
inline const QString kContactPort = QStringLiteral("串口设备：%1");
inline const QString kContactPortDescribed = QStringLiteral("串口设备：%1（%2）");
inline const QString kContactNoPort = QStringLiteral("串口设备：未连接");
inline const QString kContactDataDirectory = QStringLiteral("数据目录：%1");
inline const QString kContactVersion = QStringLiteral("kcon 版本 %1");
// What the package installs: the manual page and the README with its screenshots.
inline const QString kContactHelp = QStringLiteral("帮助：man kcon，/usr/share/doc/kcon/README.md");

// Clock field.
inline const QString kClockTip = QStringLiteral("时间");
inline const QString kClockFormat = QStringLiteral("hh:mm:ss ");
// "20" + two-digit year, then month and day without leading zeros.
inline const QString kDateFormat = QStringLiteral("20yy年M月d日");
inline const QString kDateWeekdayGap = QStringLiteral("   ");

// Menus.
inline const QString kDataMenu = QStringLiteral("数据设置&D");
inline const QString kCreateUserData = QStringLiteral("建立用户数据");
inline const QString kModifyUserData = QStringLiteral("修改用户数据");
inline const QString kShowUserData = QStringLiteral("用户数据显示");
inline const QString kShowStandardData = QStringLiteral("标准数据显示");

inline const QString kSettingsMenu = QStringLiteral("参数设置&M");
inline const QString kFrequencySettings = QStringLiteral("频率设置……");
inline const QString kModuleMode = QStringLiteral("模块模式设置……");
inline const QString kModuleSerial = QStringLiteral("模块串口设置……");
inline const QString kWorkFormMenu = QStringLiteral("工作形式设置");
inline const QString kWorkFormNormal = QStringLiteral("普通形式");
inline const QString kWorkFormSaving = QStringLiteral("省电形式");
inline const QString kStationMenu = QStringLiteral("主从站点设置");
inline const QString kStationMaster = QStringLiteral("省电形式-主站");
inline const QString kStationSlave = QStringLiteral("省电形式-从站");
inline const QString kModuleBaud = QStringLiteral("模块波特率……");
inline const QString kAddressMenu = QStringLiteral("模块地址设置");
inline const QString kPassiveAddress = QStringLiteral("被动地址设置……");
inline const QString kLengthMenu = QStringLiteral("标准数据长度");

inline const QString kProductionMenu = QStringLiteral("生产参数设置&P");
inline const QString kTestStateToggle = QStringLiteral("测试状态转换");
inline const QString kTestFrequencyMenu = QStringLiteral("测试频率设置");
inline const QString kParityNone = QStringLiteral("None");
inline const QString kParityOdd = QStringLiteral("Odd校验");
inline const QString kParityEven = QStringLiteral("Even校验");
inline const QString kParitySpace = QStringLiteral("Space");
inline const QString kParityMark = QStringLiteral("Mark");

inline const QString kHelpMenu = QStringLiteral("帮助&H");
inline const QString kVersionItem = QStringLiteral("版本");
inline const QString kVersionItemLoaded = QStringLiteral("版本 V2.0");

}  // namespace kcon::core::main_texts

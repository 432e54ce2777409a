/*
 * Holds every text of the main window as a pair of a context, always "MainWindow", and a source
 * string, plus a few plain QStrings that are never offered for translation. QT_TRANSLATE_NOOP
 * leaves each string unchanged and only marks it for lupdate, so nothing is translated here; that
 * is left to whoever reads the Text. Placeholders such as %1 and %2 are filled by the code that
 * shows a text, and the clock and date entries are Qt format strings.
 */
#pragma once

// Every text of the main window: captions, tool tips and menu captions.

#include "core/text.h"

#include <QString>

#include <array>

namespace kcon::core::main_texts {

// A plain QString, not a Text, so it is never offered for translation: a font family is looked up
// by this exact name.
inline const QString kSongTi = QStringLiteral("宋体");

// The context is written twice, once as the Text's field and once inside the macro, because
// lupdate reads only the macro; the two must match, or the translation is filed under another
// context than the one it is looked up in.
inline constexpr Text kBanner{"MainWindow",
                              QT_TRANSLATE_NOOP("MainWindow", "K系列数传电台测试软件")};
// The headings of the two areas; each area's tool tip follows below.
inline constexpr Text kReceiveHeading{"MainWindow", QT_TRANSLATE_NOOP("MainWindow", "接收区")};
inline constexpr Text kSendHeading{"MainWindow", QT_TRANSLATE_NOOP("MainWindow", "发送区")};
inline constexpr Text kReceiveTip{"MainWindow",
                                  QT_TRANSLATE_NOOP("MainWindow", "显示模块接收的数据")};
// Unlike the receive tip above, this one fits on one line, but it pairs with kSendHeading in the
// same way.
inline constexpr Text kSendTip{"MainWindow", QT_TRANSLATE_NOOP("MainWindow", "显示模块发送的数据")};
// Caption beside the byte count, which the window hides at load.
inline constexpr Text kByteCountCaption{"MainWindow",
                                        QT_TRANSLATE_NOOP("MainWindow", "数据字节数")};

// Data-test buttons.
inline constexpr Text kMemoryCheck{"MainWindow", QT_TRANSLATE_NOOP("MainWindow", "判断内存")};
// Each data-test button has its caption and then its tool tip; the tips of the memory check and
// the read both speak of passive mode, the only mode those two buttons are for.
inline constexpr Text kMemoryCheckTip{
    "MainWindow", QT_TRANSLATE_NOOP("MainWindow", "判断被动模式下，模块的内存空不空")};
inline constexpr Text kReadData{"MainWindow", QT_TRANSLATE_NOOP("MainWindow", "读数据")};
inline constexpr Text kReadDataTip{"MainWindow",
                                   QT_TRANSLATE_NOOP("MainWindow", "读被动模式下模块中的数据")};
// Caption and tip of the continuous send, a test between two modules.
inline constexpr Text kContinuousSend{"MainWindow", QT_TRANSLATE_NOOP("MainWindow", "连续发送")};
inline constexpr Text kContinuousSendTip{
    "MainWindow", QT_TRANSLATE_NOOP("MainWindow", "两台模块将标准数据以连续形式传输")};
inline constexpr Text kStandardSend{"MainWindow", QT_TRANSLATE_NOOP("MainWindow", "标准发送")};
inline constexpr Text kStandardSendTip{
    "MainWindow", QT_TRANSLATE_NOOP("MainWindow", "将预制在文件中的标准数据发送出去")};
// The plain send works on the user's own data, while the standard send above sends the data
// prepared in a file.
inline constexpr Text kSend{"MainWindow", QT_TRANSLATE_NOOP("MainWindow", "发送")};
inline constexpr Text kSendButtonTip{
    "MainWindow", QT_TRANSLATE_NOOP("MainWindow", "将用户自己建立的数据发送出去")};

// Production buttons.
inline constexpr Text kPatternStart{"MainWindow", QT_TRANSLATE_NOOP("MainWindow", "发射1010")};
// The pattern start and stop buttons are production buttons, hidden until the production test mode
// shows them.
inline constexpr Text kPatternStartTip{"MainWindow",
                                       QT_TRANSLATE_NOOP("MainWindow", "使模块处于常发101010状态")};
inline constexpr Text kPatternStop{"MainWindow", QT_TRANSLATE_NOOP("MainWindow", "停发1010")};
inline constexpr Text kPatternStopTip{"MainWindow",
                                      QT_TRANSLATE_NOOP("MainWindow", "使模块停止常发101010状态")};
// One string serves the five channel buttons and the five test-channel menu items; %1 takes the
// channel number, so channel 3 reads "信道 3".
inline constexpr Text kChannel{
    "MainWindow", QT_TRANSLATE_NOOP("MainWindow", "信道 %1")};  // buttons and menu items
// The tool tip a channel button starts with; %1 is filled by the code that builds the button.
inline constexpr Text kChannelInitialTip{"MainWindow",
                                         QT_TRANSLATE_NOOP("MainWindow", "预设频率 %1")};

// Status panel.
inline constexpr Text kUnknownValue{"MainWindow", QT_TRANSLATE_NOOP("MainWindow", "****")};
// From here on, each status field has a caption and a tip, in the order of the panel; the value
// label beside a caption starts as kUnknownValue.
inline constexpr Text kModeCaption{"MainWindow", QT_TRANSLATE_NOOP("MainWindow", "工作模式")};
inline constexpr Text kModeTip{"MainWindow",
                               QT_TRANSLATE_NOOP("MainWindow", "模块的工作模式，有主动和被动两种")};
// The tip notes that the address exists only in passive mode.
inline constexpr Text kAddressCaption{"MainWindow", QT_TRANSLATE_NOOP("MainWindow", "被动地址")};
inline constexpr Text kAddressTip{
    "MainWindow", QT_TRANSLATE_NOOP("MainWindow", "模块在被动模式身份地址，只有被动模式下才有")};
// Both frequency tips give the unit, MHz.
inline constexpr Text kTransmitCaption{"MainWindow", QT_TRANSLATE_NOOP("MainWindow", "发射频率")};
inline constexpr Text kTransmitTip{"MainWindow",
                                   QT_TRANSLATE_NOOP("MainWindow", "模块的发射频率，单位MHz")};
inline constexpr Text kReceiveCaption{"MainWindow", QT_TRANSLATE_NOOP("MainWindow", "接收频率")};
inline constexpr Text kReceiveFreqTip{"MainWindow",
                                      QT_TRANSLATE_NOOP("MainWindow", "模块的接收频率，单位MHz")};
// The port number field names the computer's port that the module is connected to.
inline constexpr Text kPortCaption{"MainWindow", QT_TRANSLATE_NOOP("MainWindow", "串口编号")};
inline constexpr Text kPortTip{"MainWindow",
                               QT_TRANSLATE_NOOP("MainWindow", "模块所连接的PC机的串口编号")};
inline constexpr Text kVersionCaption{"MainWindow", QT_TRANSLATE_NOOP("MainWindow", "软件版本")};
inline constexpr Text kVersionTip{"MainWindow",
                                  QT_TRANSLATE_NOOP("MainWindow", "标识模块的型号及程序的版本")};
// Unlike the fields around it, this tip describes the parity of this computer's port, not a
// setting of the module.
inline constexpr Text kParityCaption{"MainWindow", QT_TRANSLATE_NOOP("MainWindow", "串口校验")};
inline constexpr Text kParityTip{"MainWindow",
                                 QT_TRANSLATE_NOOP("MainWindow", "本计算机串口的奇偶校验方式")};
// The tip names the two data-bit widths, eight and nine.
inline constexpr Text kDataBitsCaption{"MainWindow", QT_TRANSLATE_NOOP("MainWindow", "数据位数")};
inline constexpr Text kDataBitsTip{"MainWindow",
                                   QT_TRANSLATE_NOOP("MainWindow", "模块的数据位数有八位和九位")};
// The speed tip covers the module's link to a PC or a microcontroller.
inline constexpr Text kSpeedCaption{"MainWindow", QT_TRANSLATE_NOOP("MainWindow", "串口速率")};
inline constexpr Text kSpeedTip{"MainWindow",
                                QT_TRANSLATE_NOOP("MainWindow", "模块与PC机或单片机通讯的波特率")};
// The length caption is filled from kLengthCaptions below.
inline constexpr Text kLengthCaption{"MainWindow", QT_TRANSLATE_NOOP("MainWindow", "数据长度")};
inline constexpr Text kLengthTip{"MainWindow",
                                 QT_TRANSLATE_NOOP("MainWindow", "标准数据的字节数目")};
// Work form and station belong together: the station tip applies only in the power-saving form.
inline constexpr Text kWorkFormCaption{"MainWindow", QT_TRANSLATE_NOOP("MainWindow", "工作形式")};
inline constexpr Text kWorkFormTip{
    "MainWindow", QT_TRANSLATE_NOOP("MainWindow", "模块的工作方式，即省电方式、普通模式")};
inline constexpr Text kStationCaption{"MainWindow", QT_TRANSLATE_NOOP("MainWindow", "主从站点")};
inline constexpr Text kStationTip{
    "MainWindow",
    QT_TRANSLATE_NOOP("MainWindow", "省电模式下，模块处于主站或从站。主站不省电，从站省电")};
// The spaces widen the two-character caption; they are part of the source string, so a translation
// carries its own spacing.
inline constexpr Text kStatusCaption{"MainWindow", QT_TRANSLATE_NOOP("MainWindow", "状    态")};

// Port-info values.
inline constexpr Text kPortPrefix{"MainWindow", QT_TRANSLATE_NOOP("MainWindow", "COM")};
// Latin text, but still marked, so a translation can change the unit shown after the speed.
inline constexpr Text kSpeedUnit{"MainWindow", QT_TRANSLATE_NOOP("MainWindow", "Bps")};
// Captions of the standard data lengths, by `standlen`.
inline constexpr std::array<Text, 3> kLengthCaptions = {
    Text{"MainWindow", QT_TRANSLATE_NOOP("MainWindow", "20字节")},
    Text{"MainWindow", QT_TRANSLATE_NOOP("MainWindow", "48字节")},
    Text{"MainWindow", QT_TRANSLATE_NOOP("MainWindow", "192字节")}};

// Contact block in demo mode: what plays the module, on which port, at which settings.
inline constexpr Text kDemoContactMode{
    "MainWindow", QT_TRANSLATE_NOOP("MainWindow", "演示模式：没有连接真实电台")};
// %1 takes the port the simulator is on.
inline constexpr Text kDemoContactSimulator{
    "MainWindow", QT_TRANSLATE_NOOP("MainWindow", "模块由模拟器 kcon-sim 扮演，接串口 %1")};
// %1 takes the speed and %2 the nine-bit setting that the simulated module answers with.
inline constexpr Text kDemoContactSettings{
    "MainWindow", QT_TRANSLATE_NOOP("MainWindow", "模拟模块应答：串口速率 %1，九位数据 %2")};

// Contact block, lower right: the device in use, where the files are, version and help.
inline constexpr Text kContactPort{"MainWindow", QT_TRANSLATE_NOOP("MainWindow", "串口设备：%1")};
// The port device with a description in brackets; kContactPort is the form without one, and
// kContactNoPort is shown when no port is open.
inline constexpr Text kContactPortDescribed{"MainWindow",
                                            QT_TRANSLATE_NOOP("MainWindow", "串口设备：%1（%2）")};
inline constexpr Text kContactNoPort{"MainWindow",
                                     QT_TRANSLATE_NOOP("MainWindow", "串口设备：未连接")};
// Each contact line has one placeholder at most: %1 takes the data directory here and the version
// number in kContactVersion.
inline constexpr Text kContactDataDirectory{"MainWindow",
                                            QT_TRANSLATE_NOOP("MainWindow", "数据目录：%1")};
inline constexpr Text kContactVersion{"MainWindow",
                                      QT_TRANSLATE_NOOP("MainWindow", "kcon 版本 %1")};
// The help line has no placeholder and is shown as written.
inline constexpr Text kContactHelp{
    "MainWindow", QT_TRANSLATE_NOOP("MainWindow", "帮助：man kcon，/usr/share/doc/kcon")};

// Clock field.
inline constexpr Text kClockTip{"MainWindow", QT_TRANSLATE_NOOP("MainWindow", "时间")};
// A Qt time format: hh and mm are zero-padded, so seven past nine shows as "09:07:…"; the trailing
// space is part of the shown text. It is not translated.
inline const QString kClockFormat = QStringLiteral("hh:mm:ss ");
// "20" + two-digit year, then month and day without leading zeros.
inline constexpr Text kDateFormat{"MainWindow", QT_TRANSLATE_NOOP("MainWindow", "20yy年M月d日")};
// Three spaces between the date and the weekday, never translated.
inline const QString kDateWeekdayGap = QStringLiteral("   ");
// The locale the weekday is named in.
inline constexpr Text kDateLocale{"MainWindow", QT_TRANSLATE_NOOP("MainWindow", "zh_CN")};

// Menus.
inline constexpr Text kDataMenu{"MainWindow", QT_TRANSLATE_NOOP("MainWindow", "数据设置&D")};
// Items of the data menu: creating, changing and showing the user data, and showing the standard
// data.
inline constexpr Text kCreateUserData{"MainWindow",
                                      QT_TRANSLATE_NOOP("MainWindow", "建立用户数据")};
inline constexpr Text kModifyUserData{"MainWindow",
                                      QT_TRANSLATE_NOOP("MainWindow", "修改用户数据")};
inline constexpr Text kShowUserData{"MainWindow", QT_TRANSLATE_NOOP("MainWindow", "用户数据显示")};
inline constexpr Text kShowStandardData{"MainWindow",
                                        QT_TRANSLATE_NOOP("MainWindow", "标准数据显示")};

// In a Qt menu title, "&" makes the next letter the keyboard mnemonic; the same holds for &D, &P
// and &H.
inline constexpr Text kSettingsMenu{"MainWindow", QT_TRANSLATE_NOOP("MainWindow", "参数设置&M")};
inline constexpr Text kFrequencySettings{"MainWindow",
                                         QT_TRANSLATE_NOOP("MainWindow", "频率设置……")};
inline constexpr Text kModuleMode{"MainWindow", QT_TRANSLATE_NOOP("MainWindow", "模块模式设置……")};
inline constexpr Text kModuleSerial{"MainWindow",
                                    QT_TRANSLATE_NOOP("MainWindow", "模块串口设置……")};
// Title of the submenu holding the two work forms that follow.
inline constexpr Text kWorkFormMenu{"MainWindow", QT_TRANSLATE_NOOP("MainWindow", "工作形式设置")};
inline constexpr Text kWorkFormNormal{"MainWindow", QT_TRANSLATE_NOOP("MainWindow", "普通形式")};
inline constexpr Text kWorkFormSaving{"MainWindow", QT_TRANSLATE_NOOP("MainWindow", "省电形式")};
// Both station items are variants of the power-saving form.
inline constexpr Text kStationMenu{"MainWindow", QT_TRANSLATE_NOOP("MainWindow", "主从站点设置")};
inline constexpr Text kStationMaster{"MainWindow",
                                     QT_TRANSLATE_NOOP("MainWindow", "省电形式-主站")};
inline constexpr Text kStationSlave{"MainWindow", QT_TRANSLATE_NOOP("MainWindow", "省电形式-从站")};
inline constexpr Text kModuleBaud{"MainWindow", QT_TRANSLATE_NOOP("MainWindow", "模块波特率……")};
// Title of the address submenu, which the mode reply enables.
inline constexpr Text kAddressMenu{"MainWindow", QT_TRANSLATE_NOOP("MainWindow", "模块地址设置")};
inline constexpr Text kPassiveAddress{"MainWindow",
                                      QT_TRANSLATE_NOOP("MainWindow", "被动地址设置……")};
// Title of the submenu with the three standard lengths: 20, 48 and 192 bytes.
inline constexpr Text kLengthMenu{"MainWindow", QT_TRANSLATE_NOOP("MainWindow", "标准数据长度")};

// The production menu holds the test-state toggle, the test-frequency submenu and the five parity
// choices.
inline constexpr Text kProductionMenu{"MainWindow",
                                      QT_TRANSLATE_NOOP("MainWindow", "生产参数设置&P")};
inline constexpr Text kTestStateToggle{"MainWindow",
                                       QT_TRANSLATE_NOOP("MainWindow", "测试状态转换")};
// Title of the submenu whose items are the five channels, named with kChannel.
inline constexpr Text kTestFrequencyMenu{"MainWindow",
                                         QT_TRANSLATE_NOOP("MainWindow", "测试频率设置")};
// Five parity choices: None, Space and Mark stay as they are, while Odd and Even carry "校验" after
// them.
inline constexpr Text kParityNone{"MainWindow", QT_TRANSLATE_NOOP("MainWindow", "None")};
inline constexpr Text kParityOdd{"MainWindow", QT_TRANSLATE_NOOP("MainWindow", "Odd校验")};
inline constexpr Text kParityEven{"MainWindow", QT_TRANSLATE_NOOP("MainWindow", "Even校验")};
inline constexpr Text kParitySpace{"MainWindow", QT_TRANSLATE_NOOP("MainWindow", "Space")};
inline constexpr Text kParityMark{"MainWindow", QT_TRANSLATE_NOOP("MainWindow", "Mark")};

inline constexpr Text kHelpMenu{"MainWindow", QT_TRANSLATE_NOOP("MainWindow", "帮助&H")};
// The Help item's caption when it is built; load() replaces it with kVersionItemLoaded.
inline constexpr Text kVersionItem{"MainWindow", QT_TRANSLATE_NOOP("MainWindow", "版本")};
// The language menu reads the same in every language, so that anyone finds it.
inline constexpr Text kLanguageMenu{"MainWindow",
                                    QT_TRANSLATE_NOOP("MainWindow", "Language / 语言")};
// Each language is named in its own tongue, so it can be found whatever language is showing.
inline constexpr Text kLanguageChinese{"MainWindow", QT_TRANSLATE_NOOP("MainWindow", "中文")};
inline constexpr Text kLanguageEnglish{"MainWindow", QT_TRANSLATE_NOOP("MainWindow", "English")};
// After a choice, in both languages: it takes effect at the next start.
inline constexpr Text kLanguageChosenChinese{
    "MainWindow", QT_TRANSLATE_NOOP("MainWindow",
                                    "重新启动本软件后，界面将使用中文。\r\r"
                                    "The console will speak Chinese when it is started again.")};
// Both halves are kept whatever the current language, and two carriage returns separate them, so
// the note can be read before and after the restart.
inline constexpr Text kLanguageChosenEnglish{
    "MainWindow", QT_TRANSLATE_NOOP("MainWindow",
                                    "重新启动本软件后，界面将使用英文（English）。\r\r"
                                    "The console will speak English when it is started again.")};
// The choice could not be kept (the settings file cannot be written), in both languages.
inline constexpr Text kLanguageNotSaved{
    "MainWindow",
    QT_TRANSLATE_NOOP("MainWindow",
                      "无法保存语言选择：无法写入 %1。\r\r"
                      "The language choice could not be saved: %1 cannot be written.")};
// The caption load() gives the Help item; it is kept apart from kVersionItem, which has no number.
inline constexpr Text kVersionItemLoaded{"MainWindow",
                                         QT_TRANSLATE_NOOP("MainWindow", "版本 V2.0")};

}  // namespace kcon::core::main_texts

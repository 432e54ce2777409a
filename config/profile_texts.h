#pragma once

// Every text of the module profiles: the refusals of a profile file, what applying one reports,
// and the two menu items with their file pickers and dialog.

#include "core/text.h"

namespace kcon::config::profile_texts {

using core::Text;

// --- The file ---
// A refusal of a profile file. %1: the file; %2: the reason.
inline constexpr Text kFileRefused{"ModuleProfile",
                                   QT_TRANSLATE_NOOP("ModuleProfile", "配置文件 %1：%2")};
// A refusal of one field. %1: the file; %2: the field ("settings.address"); %3: the reason.
inline constexpr Text kFieldRefused{"ModuleProfile",
                                    QT_TRANSLATE_NOOP("ModuleProfile", "配置文件 %1，字段 %2：%3")};
// %1: what the JSON reader said; %2, %3: line and column.
inline constexpr Text kNotJson{
    "ModuleProfile", QT_TRANSLATE_NOOP("ModuleProfile", "不是 JSON：%1（第 %2 行第 %3 列）")};
inline constexpr Text kNotAnObject{"ModuleProfile",
                                   QT_TRANSLATE_NOOP("ModuleProfile", "应为一个 JSON 对象 {…}")};
inline constexpr Text kMissingField{"ModuleProfile",
                                    QT_TRANSLATE_NOOP("ModuleProfile", "缺少此字段")};
// %1: the fields that may stand there.
inline constexpr Text kUnknownField{
    "ModuleProfile", QT_TRANSLATE_NOOP("ModuleProfile", "未知字段（可用的字段：%1）")};
inline constexpr Text kNotProfile{
    "ModuleProfile",
    QT_TRANSLATE_NOOP("ModuleProfile", "不是 kcon 模块配置文件（应为 \"kcon-profile\"）")};
// %1: the version the file names.
inline constexpr Text kUnsupportedFormat{
    "ModuleProfile",
    QT_TRANSLATE_NOOP("ModuleProfile", "不支持格式版本 %1（本程序读写格式版本 1）")};
inline constexpr Text kNotInteger{"ModuleProfile",
                                  QT_TRANSLATE_NOOP("ModuleProfile", "应为整数，不带引号")};
inline constexpr Text kNotLimit{"ModuleProfile",
                                QT_TRANSLATE_NOOP("ModuleProfile", "应为不小于 0 的数，不带引号")};
inline constexpr Text kNotText{"ModuleProfile",
                               QT_TRANSLATE_NOOP("ModuleProfile", "应为带引号的文字")};
inline constexpr Text kNull{
    "ModuleProfile",
    QT_TRANSLATE_NOOP("ModuleProfile", "null 不是设置值；要保持模块原样，请删去此字段")};
// %1: the words that may stand there, each quoted.
inline constexpr Text kNotOneOf{"ModuleProfile",
                                QT_TRANSLATE_NOOP("ModuleProfile", "应为 %1 之一")};
inline constexpr Text kFrequencyRange{
    "ModuleProfile",
    QT_TRANSLATE_NOOP("ModuleProfile", "频率以 kHz 为单位，应为 0 到 999999 之间的六位以内整数")};
// %1: the frequency in kHz.
inline constexpr Text kFrequencyGrid{
    "ModuleProfile", QT_TRANSLATE_NOOP("ModuleProfile", "%1 kHz 不是 25 kHz 的整数倍")};
inline constexpr Text kAddressRange{"ModuleProfile",
                                    QT_TRANSLATE_NOOP("ModuleProfile", "被动地址应为 0 到 255")};
inline constexpr Text kAddressInActiveMode{
    "ModuleProfile",
    QT_TRANSLATE_NOOP("ModuleProfile",
                      "主动模式下模块没有被动地址，而此配置的 mode 为 \"active\"")};
inline constexpr Text kStationInNormalForm{
    "ModuleProfile",
    QT_TRANSLATE_NOOP("ModuleProfile",
                      "普通形式下模块没有主从站点，而此配置的 work_form 为 \"normal\"")};
// The list of words or numbers in kNotOneOf and kUnknownField.
inline constexpr Text kListSeparator{"ModuleProfile", QT_TRANSLATE_NOOP("ModuleProfile", "、")};

// --- Applying ---
// The settings in hand are not all the module's: no status pass has ended since it answered.
inline constexpr Text kNotRead{
    "ModuleProfile",
    QT_TRANSLATE_NOOP("ModuleProfile", "模块的设置还没有全部读出（缺少 %1），没有写入任何设置")};
// %1: the module's version; %2: the profile's.
inline constexpr Text kVersionDiffers{
    "ModuleProfile",
    QT_TRANSLATE_NOOP("ModuleProfile", "模块的软件版本 %1 与配置文件的 %2 不同，没有写入任何设置")};
// %1: what the module reports for its mode.
inline constexpr Text kAddressNeedsPassive{
    "ModuleProfile",
    QT_TRANSLATE_NOOP("ModuleProfile",
                      "配置文件设了被动地址而没有设 mode，模块处于 %1：被动地址只在被动模式下才有，"
                      "没有写入任何设置")};
// %1: what the module reports for its work form.
inline constexpr Text kStationNeedsPowerSaving{
    "ModuleProfile",
    QT_TRANSLATE_NOOP("ModuleProfile",
                      "配置文件设了主从站点而没有设 work_form，模块处于 %1：主从站点只在省电形式下"
                      "才有，没有写入任何设置")};
// %1: the field whose set got no answer ("speed").
inline constexpr Text kNoAnswerAfter{"ModuleProfile",
                                     QT_TRANSLATE_NOOP("ModuleProfile", "写入 %1 后模块没有回答")};
// %1: the field whose query went unanswered in the re-read.
inline constexpr Text kStoppedAnswering{
    "ModuleProfile", QT_TRANSLATE_NOOP("ModuleProfile", "重读设置时模块没有回答 %1 的查询")};

// --- The window ---
inline constexpr Text kSaveItem{"ProfileDialog",
                                QT_TRANSLATE_NOOP("ProfileDialog", "保存模块配置……")};
inline constexpr Text kApplyItem{"ProfileDialog",
                                 QT_TRANSLATE_NOOP("ProfileDialog", "按配置文件设置……")};
// The pickers' titles; saving replaces a file of the same name.
inline constexpr Text kSaveTitle{
    "ProfileDialog", QT_TRANSLATE_NOOP("ProfileDialog", "保存模块配置（同名文件将被替换）")};
inline constexpr Text kOpenTitle{"ProfileDialog",
                                 QT_TRANSLATE_NOOP("ProfileDialog", "按配置文件设置")};
// The kind of file the pickers offer.
inline constexpr Text kFileType{"ProfileDialog",
                                QT_TRANSLATE_NOOP("ProfileDialog", "模块配置文件")};
inline constexpr Text kSaveFailed{
    "ProfileDialog", QT_TRANSLATE_NOOP("ProfileDialog", "无法保存配置文件 %1：\r\r%2")};
inline constexpr Text kSaved{"ProfileDialog",
                             QT_TRANSLATE_NOOP("ProfileDialog", "已保存模块配置到 %1")};
inline constexpr Text kNothingRead{
    "ProfileDialog",
    QT_TRANSLATE_NOOP("ProfileDialog", "模块的设置还没有全部读出（缺少 %1），请先连接模块。")};
inline constexpr Text kBusy{
    "ProfileDialog", QT_TRANSLATE_NOOP("ProfileDialog", "正在按配置文件设置模块，请等设置完毕。")};

// The apply dialog.
inline constexpr Text kCaption{"ProfileDialog",
                               QT_TRANSLATE_NOOP("ProfileDialog", "按配置文件设置")};
// %1: the file.
inline constexpr Text kFileLine{"ProfileDialog",
                                QT_TRANSLATE_NOOP("ProfileDialog", "配置文件：%1")};
// %1: when; %2: which device.
inline constexpr Text kSavedLine{"ProfileDialog",
                                 QT_TRANSLATE_NOOP("ProfileDialog", "保存于 %1，串口设备 %2")};
inline constexpr Text kSettingColumn{"ProfileDialog", QT_TRANSLATE_NOOP("ProfileDialog", "设置")};
inline constexpr Text kModuleColumn{"ProfileDialog",
                                    QT_TRANSLATE_NOOP("ProfileDialog", "模块现在")};
inline constexpr Text kProfileColumn{"ProfileDialog",
                                     QT_TRANSLATE_NOOP("ProfileDialog", "配置文件")};
// Beside a field 确定 writes.
inline constexpr Text kWillWrite{"ProfileDialog", QT_TRANSLATE_NOOP("ProfileDialog", "← 将写入")};
// In the profile's column for a setting the profile leaves alone.
inline constexpr Text kLeftAlone{"ProfileDialog", QT_TRANSLATE_NOOP("ProfileDialog", "（不改）")};
// %1: the module's version; %2: the profile's.
inline constexpr Text kVersionLine{
    "ProfileDialog",
    QT_TRANSLATE_NOOP("ProfileDialog",
                      "软件版本不同：模块 %1，配置文件 %2。确定时不写入任何设置。")};
inline constexpr Text kNothingDiffers{
    "ProfileDialog", QT_TRANSLATE_NOOP("ProfileDialog", "模块与配置文件一致，确定时不写入。")};
inline constexpr Text kAddressValue{"ProfileDialog",
                                    QT_TRANSLATE_NOOP("ProfileDialog", "%1（十六进制 %2）")};
inline constexpr Text kFrequencyValue{"ProfileDialog",
                                      QT_TRANSLATE_NOOP("ProfileDialog", "%1 kHz")};
inline constexpr Text kSpeedValue{"ProfileDialog", QT_TRANSLATE_NOOP("ProfileDialog", "%1 bps")};

// The one box after 确定. %1: the fields, joined.
inline constexpr Text kResultTitle{"ProfileDialog",
                                   QT_TRANSLATE_NOOP("ProfileDialog", "按配置文件设置")};
inline constexpr Text kAllVerified{
    "ProfileDialog", QT_TRANSLATE_NOOP("ProfileDialog", "模块已按配置文件设置，重读核对无误。")};
inline constexpr Text kSomeNotTaken{
    "ProfileDialog", QT_TRANSLATE_NOOP("ProfileDialog", "模块没有全部按配置文件设置上。")};
inline constexpr Text kWrittenLine{"ProfileDialog", QT_TRANSLATE_NOOP("ProfileDialog", "写入：%1")};
inline constexpr Text kNoneWritten{"ProfileDialog", QT_TRANSLATE_NOOP("ProfileDialog", "写入：无")};
inline constexpr Text kVerifiedLine{"ProfileDialog",
                                    QT_TRANSLATE_NOOP("ProfileDialog", "核对无误：%1")};
inline constexpr Text kNoneVerified{"ProfileDialog",
                                    QT_TRANSLATE_NOOP("ProfileDialog", "核对无误：无")};
// %1: the setting; %2: what the module reports; %3: what the profile asks.
// After the console's own message about the lost port, when something had been written.
inline constexpr Text kPortLostMidway{
    "ProfileDialog", QT_TRANSLATE_NOOP("ProfileDialog", "串口中断，没有设置完毕，也没有核对。")};
inline constexpr Text kNotTakenLine{
    "ProfileDialog", QT_TRANSLATE_NOOP("ProfileDialog", "没有设置上：%1（模块 %2，配置文件 %3）")};

}  // namespace kcon::config::profile_texts

#pragma once

// Every text of the production-test window "生产测试": the menu item, the profile and the limits,
// the unit number, the steps, the verdict, the list of attempts and its export.

#include "core/text.h"

namespace kcon::production::production_test_texts {

using core::Text;

// The item at the end of "生产参数设置&P".
inline constexpr Text kMenuItem{"ProductionTest",
                                QT_TRANSLATE_NOOP("ProductionTest", "生产测试……")};
inline constexpr Text kCaption{"ProductionTest", QT_TRANSLATE_NOOP("ProductionTest", "生产测试")};

// --- The profile and the limits, picked once for the order ---
inline constexpr Text kSetupGroup{"ProductionTest",
                                  QT_TRANSLATE_NOOP("ProductionTest", "配置文件与判定限值")};
inline constexpr Text kProfileCaption{"ProductionTest",
                                      QT_TRANSLATE_NOOP("ProductionTest", "配置文件：")};
inline constexpr Text kNoProfile{"ProductionTest",
                                 QT_TRANSLATE_NOOP("ProductionTest", "（未选择）")};
inline constexpr Text kPickProfile{"ProductionTest",
                                   QT_TRANSLATE_NOOP("ProductionTest", "选择配置文件……")};
inline constexpr Text kPickTitle{"ProductionTest",
                                 QT_TRANSLATE_NOOP("ProductionTest", "生产测试：选择配置文件")};
inline constexpr Text kMaxPer{"ProductionTest",
                              QT_TRANSLATE_NOOP("ProductionTest", "误包率上限（%）")};
inline constexpr Text kMaxBer{"ProductionTest", QT_TRANSLATE_NOOP("ProductionTest", "误码率上限")};
inline constexpr Text kMaxRtt{"ProductionTest",
                              QT_TRANSLATE_NOOP("ProductionTest", "往返时间中值上限（ms）")};
// %1: blocks; %2: their interval in ms; %3: bytes a block.
inline constexpr Text kPlanLine{
    "ProductionTest",
    QT_TRANSLATE_NOOP("ProductionTest",
                      "链路测试：%1 个数据块，间隔 %2 ms，每块 %3 字节；限值留空的只记录不判定。")};
// %1: the limit's caption ("误包率上限（%）").
inline constexpr Text kBadLimit{
    "ProductionTest", QT_TRANSLATE_NOOP("ProductionTest", "%1 应为不小于 0 的数，或留空。")};
inline constexpr Text kNeedProfile{"ProductionTest",
                                   QT_TRANSLATE_NOOP("ProductionTest", "请先选择配置文件。")};

// --- The unit ---
inline constexpr Text kUnitCaption{"ProductionTest",
                                   QT_TRANSLATE_NOOP("ProductionTest", "产品编号：")};
inline constexpr Text kStart{"ProductionTest", QT_TRANSLATE_NOOP("ProductionTest", "开始测试")};
inline constexpr Text kAbort{"ProductionTest", QT_TRANSLATE_NOOP("ProductionTest", "中止")};

// --- The steps, as they run ---
inline constexpr Text kStepsGroup{"ProductionTest",
                                  QT_TRANSLATE_NOOP("ProductionTest", "测试步骤")};
inline constexpr Text kStepApply{"ProductionTest",
                                 QT_TRANSLATE_NOOP("ProductionTest", "按配置文件设置")};
inline constexpr Text kStepVerify{"ProductionTest",
                                  QT_TRANSLATE_NOOP("ProductionTest", "重读核对设置")};
inline constexpr Text kStepLinkTest{"ProductionTest",
                                    QT_TRANSLATE_NOOP("ProductionTest", "链路测试")};
inline constexpr Text kStepWaiting{"ProductionTest", QT_TRANSLATE_NOOP("ProductionTest", "——")};
inline constexpr Text kStepRunning{"ProductionTest",
                                   QT_TRANSLATE_NOOP("ProductionTest", "进行中……")};
inline constexpr Text kStepPassed{"ProductionTest", QT_TRANSLATE_NOOP("ProductionTest", "通过")};
inline constexpr Text kStepFailed{"ProductionTest", QT_TRANSLATE_NOOP("ProductionTest", "不通过")};
inline constexpr Text kStepError{"ProductionTest", QT_TRANSLATE_NOOP("ProductionTest", "错误")};
inline constexpr Text kStepAborted{"ProductionTest", QT_TRANSLATE_NOOP("ProductionTest", "中止")};
inline constexpr Text kStepSkipped{"ProductionTest", QT_TRANSLATE_NOOP("ProductionTest", "未进行")};

// --- The verdict, large ---
inline constexpr Text kVerdictIdle{"ProductionTest", QT_TRANSLATE_NOOP("ProductionTest", "待测")};
// Under it while the window waits for a unit.
inline constexpr Text kIdleHint{
    "ProductionTest", QT_TRANSLATE_NOOP("ProductionTest", "请扫描或输入产品编号，回车开始测试")};
inline constexpr Text kVerdictRunning{"ProductionTest",
                                      QT_TRANSLATE_NOOP("ProductionTest", "测试中……")};
inline constexpr Text kVerdictPassed{"ProductionTest", QT_TRANSLATE_NOOP("ProductionTest", "通过")};
inline constexpr Text kVerdictFailed{"ProductionTest",
                                     QT_TRANSLATE_NOOP("ProductionTest", "不通过")};
inline constexpr Text kVerdictError{"ProductionTest", QT_TRANSLATE_NOOP("ProductionTest", "错误")};
inline constexpr Text kVerdictAborted{"ProductionTest",
                                      QT_TRANSLATE_NOOP("ProductionTest", "中止")};
// %1: the unit number; %2: which attempt at it.
inline constexpr Text kUnitLine{"ProductionTest",
                                QT_TRANSLATE_NOOP("ProductionTest", "产品 %1，第 %2 次测试")};
// The same while the store has not numbered the attempt. %1: the unit number.
inline constexpr Text kUnitLineUnnumbered{"ProductionTest",
                                          QT_TRANSLATE_NOOP("ProductionTest", "产品 %1")};
// A figure over its limit. %1: the figure's name; %2: its value; %3: the limit.
inline constexpr Text kOverLimit{"ProductionTest",
                                 QT_TRANSLATE_NOOP("ProductionTest", "%1 %2，超过上限 %3")};
// A limit given for a figure the link test could not know. %1: the figure's name.
inline constexpr Text kNotMeasured{"ProductionTest",
                                   QT_TRANSLATE_NOOP("ProductionTest", "%1 无法测得")};
// A step that ended the proof. %1: the step; %2: why.
inline constexpr Text kStepReason{"ProductionTest", QT_TRANSLATE_NOOP("ProductionTest", "%1：%2")};
// Between the reasons of one verdict.
inline constexpr Text kReasonSeparator{"ProductionTest", QT_TRANSLATE_NOOP("ProductionTest", "；")};
// The figures' names.
inline constexpr Text kFigurePer{"ProductionTest", QT_TRANSLATE_NOOP("ProductionTest", "误包率")};
inline constexpr Text kFigureBer{"ProductionTest", QT_TRANSLATE_NOOP("ProductionTest", "误码率")};
inline constexpr Text kFigureRtt{"ProductionTest",
                                 QT_TRANSLATE_NOOP("ProductionTest", "往返时间中值")};
inline constexpr Text kFigureLoss{"ProductionTest", QT_TRANSLATE_NOOP("ProductionTest", "丢包率")};

// --- The record ---
// Where the records go. %1: the store's file.
inline constexpr Text kStoreLine{"ProductionTest",
                                 QT_TRANSLATE_NOOP("ProductionTest", "测试记录保存在 %1")};
// The store could not be opened. %1: why, naming the file.
inline constexpr Text kStoreUnusable{"ProductionTest",
                                     QT_TRANSLATE_NOOP("ProductionTest", "测试记录无法保存：%1")};
// The error verdict's reason when the record was not kept. %1: the store's file; %2: why;
// %3: what the proof itself found (通过, 不通过, ...).
inline constexpr Text kRecordNotKept{
    "ProductionTest",
    QT_TRANSLATE_NOOP("ProductionTest",
                      "测试记录没有保存到 %1：%2。本次测试结果（%3）没有记录，请重新测试。")};

// --- The attempts so far ---
inline constexpr Text kListGroup{"ProductionTest",
                                 QT_TRANSLATE_NOOP("ProductionTest", "今天的测试")};
inline constexpr Text kColumnUnit{"ProductionTest",
                                  QT_TRANSLATE_NOOP("ProductionTest", "产品编号")};
inline constexpr Text kColumnAttempt{"ProductionTest", QT_TRANSLATE_NOOP("ProductionTest", "次数")};
inline constexpr Text kColumnTime{"ProductionTest", QT_TRANSLATE_NOOP("ProductionTest", "时间")};
inline constexpr Text kColumnVerdict{"ProductionTest", QT_TRANSLATE_NOOP("ProductionTest", "结论")};
inline constexpr Text kColumnPer{"ProductionTest",
                                 QT_TRANSLATE_NOOP("ProductionTest", "误包率（%）")};
inline constexpr Text kColumnBer{"ProductionTest", QT_TRANSLATE_NOOP("ProductionTest", "误码率")};
inline constexpr Text kColumnRtt{"ProductionTest",
                                 QT_TRANSLATE_NOOP("ProductionTest", "往返时间中值（ms）")};
inline constexpr Text kColumnReason{"ProductionTest", QT_TRANSLATE_NOOP("ProductionTest", "原因")};
// %1: the attempts listed; %2: how many of them passed.
inline constexpr Text kListSummary{"ProductionTest",
                                   QT_TRANSLATE_NOOP("ProductionTest", "共 %1 次，通过 %2 次")};

// --- Export ---
inline constexpr Text kExport{"ProductionTest", QT_TRANSLATE_NOOP("ProductionTest", "导出……")};
inline constexpr Text kExportTitle{
    "ProductionTest", QT_TRANSLATE_NOOP("ProductionTest", "导出测试记录（同名文件将被替换）")};
inline constexpr Text kCsvFileType{"ProductionTest",
                                   QT_TRANSLATE_NOOP("ProductionTest", "CSV 文件")};
// %1: the records written; %2: the file.
inline constexpr Text kExported{"ProductionTest",
                                QT_TRANSLATE_NOOP("ProductionTest", "已导出 %1 条测试记录到 %2")};
// %1: the file; %2: why.
inline constexpr Text kExportFailed{
    "ProductionTest", QT_TRANSLATE_NOOP("ProductionTest", "无法导出测试记录到 %1：\r\r%2")};

}  // namespace kcon::production::production_test_texts

#pragma once

// The production-test window "生产测试" (the last item of "生产参数设置&P"): the order's profile
// and limits are picked once, then each unit is proven from its number alone. A barcode scanner
// types the number and Enter into the unit field, which has the focus whenever the window waits
// for a unit; the proof (UnitProof, the same as kcon-cli prove) runs with its steps shown, ends
// in a verdict large enough to read from a step away, and its record goes to the station's
// record store before the next unit. A record that cannot be kept turns the verdict into an
// error that names the store: a unit is never taken as proven without its record.

#include "production/unit_proof.h"
#include "production/unit_record.h"
#include "ui/toolkit.h"

#include <QString>

#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace kcon::production {

class RecordStore;

class ProductionTestWindow {
public:
    // pickerDirectory: where the pickers open (the console's data directory).
    ProductionTestWindow(ProofParts parts, QString pickerDirectory);
    ~ProductionTestWindow();
    ProductionTestWindow(const ProductionTestWindow&) = delete;
    ProductionTestWindow& operator=(const ProductionTestWindow&) = delete;

    // The record store's file; empty (the default) for RecordStore::defaultPath(). Taken at
    // the first opening.
    void setRecordsPath(const QString& path) { m_recordsPath = path; }

    // The menu item: the window is built and the store opened at the first opening and kept
    // for the console's life, so the order's profile, limits and list stay between openings.
    // Without a profile yet, the picker comes first.
    void open();

    bool proving() const { return m_proof.running(); }

    // --- controls (null before the first opening) ---
    ui::Label* Label1 = nullptr;     // the profile file
    ui::Button* Command1 = nullptr;  // 选择配置文件……
    ui::TextBox* Text2 = nullptr;    // the highest packet error rate, %
    ui::TextBox* Text3 = nullptr;    // the highest bit error rate
    ui::TextBox* Text4 = nullptr;    // the highest median round trip, ms
    ui::Label* Label2 = nullptr;     // what the link test sends
    ui::TextBox* Text1 = nullptr;    // the unit number
    ui::Button* Command2 = nullptr;  // 开始测试: the default button, so the scanner's Enter
    ui::Button* Command3 = nullptr;  // 中止
    // A row a step: its name and how it went.
    struct StepRow {
        const char* name;  // step_name
        ui::Label* caption = nullptr;
        ui::Label* state = nullptr;
    };
    std::array<StepRow, 3> steps{
        {{step_name::kApply}, {step_name::kVerify}, {step_name::kLinkTest}}};
    ui::Label* Label3 = nullptr;     // the verdict, large
    ui::Label* Label4 = nullptr;     // the unit and its attempt
    ui::Label* Label5 = nullptr;     // the reason
    ui::Table* Table1 = nullptr;     // the attempts listed, oldest first
    ui::Label* Label6 = nullptr;     // how many listed, how many passed
    ui::Label* Label7 = nullptr;     // where the records go, or why they cannot
    ui::Button* Command4 = nullptr;  // 导出……

private:
    void build();
    void openStore();
    void listToday();
    void pickProfile();
    void startProof();
    void stepChanged(const ProofStep& step);
    void proofDone(const UnitRecord& record);
    void exportList();
    // The limits typed in the three boxes; nothing (and a box that says which) when one is not
    // a number.
    std::optional<ProofLimits> typedLimits();
    void setWaiting(bool waiting);
    void showVerdict(Verdict verdict, const QString& unitLine, const QString& reason);
    void showListSummary();
    QString cellText(int row, int column) const;

    ProofParts m_parts;
    QString m_pickerDirectory;
    QString m_recordsPath;
    UnitProof m_proof;
    std::unique_ptr<ui::Window> m_window;
    std::unique_ptr<RecordStore> m_store;
    QString m_storeError;               // why the store could not be opened
    std::optional<ProofPlan> m_plan;    // once a profile was picked
    std::vector<UnitRecord> m_records;  // the attempts listed
};

}  // namespace kcon::production

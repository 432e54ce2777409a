/*
 * Runs the production-test window. The operator picks a module profile once per order, may type
 * limits, and then enters a unit number for each attempt. Each start hands the profile, the typed
 * limits and the console's current port to m_proof. The rows of the steps follow its step reports
 * through stepChanged, and the finished record goes to proofDone, which stores it in the
 * RecordStore, shows a coloured verdict with its reason and appends it to today's list. The
 * widgets are built on the first open, followed by openStore and listToday. A store that failed to
 * open is tried again when the next attempt ends, and the list can be exported as CSV.
 */
#include "production/production_test_window.h"

#include "config/module_profile.h"
#include "config/profile_texts.h"
#include "core/main_window.h"
#include "core/serial_link.h"
#include "core/texts.h"
#include "core/work_files.h"
#include "datatests/link_statistics_view.h"
#include "production/production_test_texts.h"
#include "production/record_export.h"
#include "production/record_store.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <variant>

namespace kcon::production {

namespace {

namespace t = production_test_texts;

// Read from a step away: the verdict in large bold type on a coloured ground.
const ui::Font kVerdictFont{{}, 44, true};
const ui::Font kUnitFont{{}, 16, true};
const ui::Font kReasonFont{{}, 13};
// The shared minimum width of the verdict label and the reason label under it.
constexpr int kVerdictWidth = 420;

// Backgrounds of the verdict label, one for each verdict; Error and Aborted share kErrorGround,
// and kIdleGround is shown before and during an attempt.
constexpr ui::Color kPassedGround{0, 150, 60};
constexpr ui::Color kFailedGround{200, 0, 0};
constexpr ui::Color kErrorGround{230, 140, 0};
constexpr ui::Color kIdleGround{225, 225, 225};
// Text colours for step states and for error lines; the verdict label itself uses white text on
// the grounds above.
constexpr ui::Color kPassedText{0, 130, 50};
constexpr ui::Color kFailedText{200, 0, 0};
constexpr ui::Color kErrorText{190, 100, 0};

// The bytes of the standard data a link test sends, by ProofPlan::standlen.
constexpr std::array<int, 3> kStandardBytes{20, 48, 192};

// The order must match the captions given to setColumns in build, because cellText and
// setColumnWidth address columns by these values.
enum Column { Unit, Attempt, Time, VerdictColumn, Per, Ber, Rtt, Reason, ColumnCount };

// The figures the list and the reason name, by the record's measurement names.
struct Figure {
    const char* name;
    const core::Text* caption;
};
// Maps a record's measurement names to their captions; figureCaption shows any name missing from
// this table as it stands.
const std::array<Figure, 4> kFigures{{{"per_percent", &t::kFigurePer},
                                      {"ber", &t::kFigureBer},
                                      {"rtt_median_ms", &t::kFigureRtt},
                                      {"loss_percent", &t::kFigureLoss}}};

// A linear search; an unknown name such as "jitter" comes back unchanged.
QString figureCaption(const QString& name) {
    for (const Figure& figure : kFigures) {
        if (name == QLatin1String(figure.name)) {
            return figure.caption->toString();
        }
    }
    return name;
}

// Gives at most four significant digits: 0.000123456 becomes "0.0001235" and 12345.6 becomes
// "1.235e+04".
QString number(double value) {
    return QString::number(value, 'g', 4);
}

// Appends the unit after a space, so 12.5 with "ms" gives "12.5 ms"; an empty unit leaves the
// figure bare.
QString withUnit(const QString& figure, const QString& unit) {
    return unit.isEmpty() ? figure : figure + QLatin1Char(' ') + unit;
}

// Returns the first measurement with the name, pointing into record, so the pointer is valid only
// while the record and its measurement list are unchanged; returns nullptr when there is none.
const Measurement* findMeasurement(const UnitRecord& record, const char* name) {
    for (const Measurement& measurement : record.measurements) {
        if (measurement.name == QLatin1String(name)) {
            return &measurement;
        }
    }
    return nullptr;
}

// The cell stays empty both when the figure is absent and when it was recorded without a value.
QString figureCell(const UnitRecord& record, const char* name) {
    const Measurement* measurement = findMeasurement(record, name);
    return measurement != nullptr && measurement->value ? number(*measurement->value) : QString();
}

QString verdictText(Verdict verdict) {
    switch (verdict) {
        case Verdict::Passed:
            return t::kVerdictPassed;
        case Verdict::Failed:
            return t::kVerdictFailed;
        case Verdict::Error:
            return t::kVerdictError;
        case Verdict::Aborted:
            return t::kVerdictAborted;
    }
    // Reached only for a value outside the four listed verdicts.
    return {};
}

// Turns a step name into its caption; a name that is not one of the three step_name constants is
// shown as it stands.
QString stepCaption(const QString& name) {
    if (name == QLatin1String(step_name::kApply)) {
        return t::kStepApply;
    }
    if (name == QLatin1String(step_name::kVerify)) {
        return t::kStepVerify;
    }
    if (name == QLatin1String(step_name::kLinkTest)) {
        return t::kStepLinkTest;
    }
    return name;
}

// Why the attempt did not pass, in the console's language where the record allows: the
// figures over their limits, else the step that ended it with the proof's own words.
QString reasonText(const UnitRecord& record) {
    // A passed attempt has no reason, so its cell and its reason line stay empty.
    if (record.verdict == Verdict::Passed) {
        return {};
    }
    QStringList reasons;
    for (const Measurement& measurement : record.measurements) {
        // A limit given for a figure the link test could not know fails it too.
        if (measurement.outcome == MeasurementOutcome::NotMeasured && measurement.upper &&
            record.verdict == Verdict::Failed) {
            reasons << t::kNotMeasured.arg(figureCaption(measurement.name));
            continue;
        }
        // Apart from the not-measured case above, only figures that failed and carry a value give
        // a reason.
        if (measurement.outcome != MeasurementOutcome::Failed || !measurement.value) {
            continue;
        }
        // The upper limit is quoted when there is one, else the lower. For example, a value of 2.5
        // with unit "%" and an upper limit of 1 passes "2.5 %" and "1 %"; with neither limit the
        // third argument is empty.
        const std::optional<double> limit =
            measurement.upper ? measurement.upper : measurement.lower;
        reasons << t::kOverLimit.arg(
            figureCaption(measurement.name), withUnit(number(*measurement.value), measurement.unit),
            limit ? withUnit(number(*limit), measurement.unit) : QString());
    }
    // Figure reasons win over step reasons; several are joined with kReasonSeparator.
    if (!reasons.isEmpty()) {
        return reasons.join(t::kReasonSeparator.toString());
    }
    // Otherwise the first step that failed, erred or was aborted explains the attempt, with its
    // message when it has one.
    for (const ProofStep& step : record.steps) {
        if (step.outcome != StepOutcome::Passed && step.outcome != StepOutcome::Skipped) {
            return step.message.isEmpty()
                       ? stepCaption(step.name)
                       : t::kStepReason.arg(stepCaption(step.name), step.message);
        }
    }
    // The record's own reason is the last resort when no figure and no step explains the verdict.
    return record.reason;
}

// An attempt number of 0 or less means the store has not numbered the attempt, so the unnumbered
// line is used.
QString unitLine(const UnitRecord& record) {
    return record.attempt > 0 ? t::kUnitLine.arg(record.unitId).arg(record.attempt)
                              : t::kUnitLineUnnumbered.arg(record.unitId);
}

// A step's state as its row shows it, with its colour.
std::pair<QString, ui::Color> stepState(const ProofStep& step) {
    // Begun and not yet ended; a step never begun stays skipped.
    if (step.startedAt.isValid() && !step.endedAt.isValid()) {
        return {t::kStepRunning, ui::colors::black};
    }
    // Once a step has ended, or if it never began, its outcome decides the text and colour.
    switch (step.outcome) {
        case StepOutcome::Passed:
            return {t::kStepPassed, kPassedText};
        case StepOutcome::Failed:
            return {t::kStepFailed, kFailedText};
        case StepOutcome::Error:
            return {t::kStepError, kErrorText};
        case StepOutcome::Aborted:
            return {t::kStepAborted, kErrorText};
        case StepOutcome::Skipped:
            return {t::kStepSkipped, ui::colors::grey};
    }
    // Reached only for an outcome outside the listed ones.
    return {};
}

// Shows paths with the platform's own separators, for example backslashes on Windows.
QString nativePath(const QString& path) {
    return QDir::toNativeSeparators(path);
}

}  // namespace

// m_parts gets a copy of parts and m_proof the moved original; this relies on m_parts being
// initialised before m_proof, which follows from the order in which they are declared.
ProductionTestWindow::ProductionTestWindow(ProofParts parts, QString pickerDirectory)
    : m_parts(parts), m_pickerDirectory(std::move(pickerDirectory)), m_proof(std::move(parts)) {
    m_proof.onStep([this](const ProofStep& step) { stepChanged(step); });
    // Only the menu entry is created here; the window itself is built when the entry is first
    // triggered.
    ui::Menu& menu = *m_parts.console.main.productionMenu;
    menu.addSeparator();
    menu.addAction("productionTest", t::kMenuItem).onTriggered([this] { open(); });
}

ProductionTestWindow::~ProductionTestWindow() = default;

// The first open builds the widgets, opens the store and lists today's attempts; later opens only
// show the window again.
void ProductionTestWindow::open() {
    if (!m_window) {
        build();
        openStore();
        listToday();
    }
    m_window->show();
    // Asks for a profile on every open until one is accepted, but never while an attempt is
    // running.
    if (!m_plan && !m_proof.running()) {
        pickProfile();
    }
    // During an attempt the unit field is disabled by setWaiting, so it gets the focus only when
    // idle.
    if (!m_proof.running()) {
        Text1->setFocus();
    }
}

void ProductionTestWindow::build() {
    ui::Toolkit& toolkit = m_parts.console.toolkit;
    m_window = toolkit.createWindow("productionTest", ui::WindowKind::Tool,
                                    &m_parts.console.main.window());
    m_window->setCaption(t::kCaption);
    m_window->onClose([this] {
        // The operator walked away from the unit: it is not proven, and the record says so.
        if (m_proof.running()) {
            m_proof.abort();
        }
    });
    ui::Container& content = m_window->content();

    ui::Container& setup = content.addGroup(t::kSetupGroup, ui::Direction::Grid);
    setup.addLabel("profileCaption", t::kProfileCaption, {0, 0});
    // Shows the chosen profile's path, or kNoProfile until one is accepted.
    Label1 = &setup.addLabel("Label1", t::kNoProfile, {0, 1, 1, 4});
    Label1->setBordered(true);
    Command1 = &setup.addButton("Command1", t::kPickProfile, {0, 5});
    Command1->onClicked([this] { pickProfile(); });
    // Puts each limit's caption at the given column of row 1 and its box in the next column, so
    // the three limits fill columns 0 to 5.
    const auto limitBox = [&setup](const std::string& name, const core::Text& caption, int column) {
        setup.addLabel(name + "Caption", caption, {1, column});
        ui::TextBox& box = setup.addTextBox(name, false, {1, column + 1});
        box.setMaxLength(16);
        box.setMinimumWidth(70);
        return &box;
    };
    Text2 = limitBox("Text2", t::kMaxPer, 0);
    Text3 = limitBox("Text3", t::kMaxBer, 2);
    Text4 = limitBox("Text4", t::kMaxRtt, 4);
    // A default ProofPlan is used only to describe the link test in Label2; the plan of each
    // attempt is built from m_plan.
    const ProofPlan plan;
    Label2 =
        &setup.addLabel("Label2",
                        t::kPlanLine.arg(plan.count)
                            .arg(plan.intervalMs)
                            .arg(kStandardBytes[std::size_t(std::clamp<int>(plan.standlen, 0, 2))]),
                        {2, 0, 1, 6});

    ui::Container& unit = content.addContainer(ui::Direction::Row);
    unit.addLabel("unitCaption", t::kUnitCaption).setFont(kUnitFont);
    Text1 = &unit.addTextBox("Text1", false);
    Text1->setFont(kUnitFont);
    Text1->setMaxLength(64);
    Text1->setMinimumWidth(260);
    Command2 = &unit.addButton("Command2", t::kStart);
    Command3 = &unit.addButton("Command3", t::kAbort);
    // The abort button stays disabled until setWaiting(false) at the start of an attempt.
    Command3->setEnabled(false);
    unit.addStretch();
    // With Command2 as the window's default button, Enter after a typed or scanned unit number
    // starts the attempt.
    m_window->setDefaultButton(*Command2);
    Command2->onClicked([this] { startProof(); });
    Command3->onClicked([this] { m_proof.abort(); });

    ui::Container& result = content.addContainer(ui::Direction::Row);
    ui::Container& verdict = result.addContainer(ui::Direction::Column);
    // The large verdict label starts idle on kIdleGround; showVerdict recolours it and startProof
    // resets it.
    Label3 = &verdict.addLabel("Label3", t::kVerdictIdle);
    Label3->setFont(kVerdictFont);
    Label3->setAlignment(ui::Align::Center);
    Label3->setMinimumWidth(kVerdictWidth);
    Label3->setBordered(true);
    Label3->setBackgroundColor(kIdleGround);
    // Label4 shows the hint while idle and the unit line once an attempt starts; Label5 shows the
    // reason.
    Label4 = &verdict.addLabel("Label4", t::kIdleHint);
    Label4->setFont(kUnitFont);
    Label5 = &verdict.addLabel("Label5", {});
    Label5->setFont(kReasonFont);
    Label5->setMinimumWidth(kVerdictWidth);
    ui::Container& stepGroup = result.addGroup(t::kStepsGroup, ui::Direction::Grid);
    int line = 0;
    // Each entry of steps gets a caption label and a state label; stepChanged later finds a row by
    // comparing its name with the reported step's name.
    for (StepRow& row : steps) {
        const std::string name = row.name;
        row.caption = &stepGroup.addLabel(name + ".caption", stepCaption(row.name), {line, 0});
        row.state = &stepGroup.addLabel(name + ".state", t::kStepWaiting, {line, 1});
        row.state->setMinimumWidth(90);
        ++line;
    }

    ui::Container& list = content.addGroup(t::kListGroup, ui::Direction::Column);
    Table1 = &list.addTable("Table1");
    Table1->setColumns({t::kColumnUnit, t::kColumnAttempt, t::kColumnTime, t::kColumnVerdict,
                        t::kColumnPer, t::kColumnBer, t::kColumnRtt, t::kColumnReason});
    Table1->setColumnWidth(Unit, 140);
    Table1->setColumnWidth(Time, 140);
    Table1->setColumnWidth(Rtt, 130);
    Table1->setColumnWidth(Reason, 280);
    // The table holds no copies: cells are fetched through cellText by row and column, and the
    // second callback gives a row's reason text, empty for rows outside m_records.
    Table1->setSource([this](int row, int column) { return cellText(row, column); },
                      [this](int row) {
                          return row >= 0 && std::size_t(row) < m_records.size()
                                     ? reasonText(m_records[std::size_t(row)])
                                     : QString();
                      });
    ui::Container& foot = list.addContainer(ui::Direction::Row);
    Label6 = &foot.addLabel("Label6", {});
    foot.addStretch();
    Command4 = &foot.addButton("Command4", t::kExport);
    Command4->onClicked([this] { exportList(); });
    // Label7 holds the store's status: the path of the record file, or why records cannot be
    // saved.
    Label7 = &content.addLabel("Label7", {});
}

void ProductionTestWindow::openStore() {
    // m_recordsPath, when set, replaces the store's default path; proofDone falls back the same
    // way.
    const QString path = m_recordsPath.isEmpty() ? RecordStore::defaultPath() : m_recordsPath;
    // Cleared before each attempt so that an error from an earlier failed open does not outlive a
    // successful one.
    m_storeError.clear();
    m_store = RecordStore::open(path, &m_storeError);
    if (m_store) {
        Label7->setText(t::kStoreLine.arg(nativePath(path)));
        Label7->setTextColor(ui::colors::black);
    } else {
        Label7->setText(t::kStoreUnusable.arg(m_storeError));
        Label7->setTextColor(kFailedText);
    }
}

void ProductionTestWindow::listToday() {
    m_records.clear();
    if (m_store) {
        RecordFilter today;
        // The filter starts at midnight of the toolkit's current date, so only today's attempts
        // are listed.
        today.from = QDateTime(m_parts.console.toolkit.currentDateTime().date(), QTime(0, 0));
        QString error;
        if (auto listed = m_store->list(today, &error)) {
            m_records = std::move(*listed);
        } else {
            // A failed listing leaves the list empty and replaces the store line with the error.
            Label7->setText(t::kStoreUnusable.arg(error));
            Label7->setTextColor(kFailedText);
        }
    }
    // The row count is reset even when there is no store, leaving an empty table.
    Table1->resetRows(int(m_records.size()));
    showListSummary();
}

void ProductionTestWindow::pickProfile() {
    ui::Toolkit& toolkit = m_parts.console.toolkit;
    const auto path =
        toolkit.openFileName(t::kPickTitle, QDir(m_pickerDirectory).absolutePath(),
                             {config::profile_texts::kFileType, QStringLiteral("json")});
    // Checked after the dialog returns, so a cancelled pick, an empty path or an attempt that has
    // started in the meantime leaves the previous plan as it was.
    if (!path || path->isEmpty() || m_proof.running()) {
        return;
    }
    // The bytes checked are the bytes hashed for the record.
    const core::FileRead read = core::readFile(*path);
    // A failed read becomes a ProfileError, so a missing file, an unreadable one and a refused
    // profile all reach the same warning below.
    const config::ProfileRead profile =
        read.ok()
            ? config::parseProfile(read.bytes, *path)
            : config::ProfileRead{config::ProfileError{
                  *path, {}, read.missing() ? core::texts::kFileMissing.toString() : read.error}};
    if (const auto* refused = std::get_if<config::ProfileError>(&profile)) {
        toolkit.messageBox(refused->message(), core::texts::kTitleWarning,
                           ui::MessageIcon::Warning);
        return;
    }
    ProofPlan plan;
    plan.profile = std::get<config::ModuleProfile>(profile);
    plan.profileFile = *path;
    // The lowercase hex SHA-256 of exactly the bytes that were parsed.
    plan.profileSha256 = QString::fromLatin1(
        QCryptographicHash::hash(read.bytes, QCryptographicHash::Sha256).toHex());
    // The profile's limits are the order's; a limit it leaves out keeps what the box holds.
    const config::ProfileLimits& limits = plan.profile.limits;
    for (const auto& [box, limit] :
         {std::pair{Text2, limits.maxPacketErrorPercent}, std::pair{Text3, limits.maxBitErrorRate},
          std::pair{Text4, limits.maxRoundTripMs}}) {
        if (limit) {
            // Up to twelve significant digits keep a profile limit such as 0.001 exact in the box.
            box->setText(QString::number(*limit, 'g', 12));
        }
    }
    // m_plan and the path label change only after the profile has been accepted.
    m_plan = std::move(plan);
    Label1->setText(nativePath(*path));
    Text1->setFocus();
}

std::optional<ProofLimits> ProductionTestWindow::typedLimits() {
    ProofLimits limits;
    const std::array<std::pair<ui::TextBox*, const core::Text*>, 3> boxes{
        {{Text2, &t::kMaxPer}, {Text3, &t::kMaxBer}, {Text4, &t::kMaxRtt}}};
    std::array<std::optional<double>, 3> values;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        // A box left empty after trimming gives no limit, so that figure is recorded but not
        // judged.
        const QString typed = boxes[i].first->text().trimmed();
        if (typed.isEmpty()) {
            continue;
        }
        bool ok = false;
        // Parsed in the C locale, so "0.5" is taken whatever the system's locale and "0,5" is
        // refused.
        const double value = QLocale::c().toDouble(typed, &ok);
        // !(value >= 0) also rejects NaN, and isfinite rejects "inf"; the first bad box gets the
        // warning, the focus and a selection, and no limits are returned.
        if (!ok || !(value >= 0) || !std::isfinite(value)) {
            m_parts.console.toolkit.messageBox(t::kBadLimit.arg(boxes[i].second->toString()),
                                               core::texts::kTitleWarning,
                                               ui::MessageIcon::Warning);
            boxes[i].first->setFocus();
            boxes[i].first->selectAll();
            return std::nullopt;
        }
        values[i] = value;
    }
    // The order of values follows boxes: packet error, bit error, round trip.
    limits.maxPacketErrorPercent = values[0];
    limits.maxBitErrorRate = values[1];
    limits.maxRoundTripMs = values[2];
    return limits;
}

void ProductionTestWindow::startProof() {
    ui::Toolkit& toolkit = m_parts.console.toolkit;
    if (m_proof.running()) {
        return;
    }
    // The checks run in order (attempt running, unit number, profile, limits), and the first
    // failing one stops the start with nothing changed.
    const QString unitId = Text1->text().trimmed();
    if (unitId.isEmpty()) {
        toolkit.beep();
        Text1->setFocus();
        return;
    }
    if (!m_plan) {
        toolkit.messageBox(t::kNeedProfile, core::texts::kTitleHint, ui::MessageIcon::Warning);
        Command1->setFocus();
        return;
    }
    const auto limits = typedLimits();
    if (!limits) {
        return;
    }
    // A copy, so the typed limits apply to this attempt only and m_plan keeps the profile's own
    // limits.
    ProofPlan plan = *m_plan;
    plan.limits = *limits;
    const core::SerialLink& link = m_parts.console.link;
    // Records the device and the number of the link's port as they are when the attempt starts.
    const ProofPlace place{link.deviceFor(link.commPort()), QString::number(link.commPort())};
    // Disables every input except the abort button until proofDone runs.
    setWaiting(false);
    for (StepRow& row : steps) {
        row.state->setText(t::kStepWaiting);
        row.state->setTextColor(ui::colors::black);
    }
    Label3->setText(t::kVerdictRunning);
    Label3->setTextColor(ui::colors::black);
    Label3->setBackgroundColor(kIdleGround);
    // Shown unnumbered until the store has numbered the attempt; proofDone then shows unitLine of
    // the kept record.
    Label4->setText(t::kUnitLineUnnumbered.arg(unitId));
    Label5->setText({});
    m_proof.start(unitId, plan, place, [this](const UnitRecord& record) { proofDone(record); });
}

void ProductionTestWindow::stepChanged(const ProofStep& step) {
    // A reported step whose name matches no row changes nothing.
    for (StepRow& row : steps) {
        if (step.name == QLatin1String(row.name)) {
            const auto [text, color] = stepState(step);
            row.state->setText(text);
            row.state->setTextColor(color);
        }
    }
}

void ProductionTestWindow::proofDone(const UnitRecord& proven) {
    UnitRecord record = proven;
    // Replays every step of the final record, so each row shows its end state, including steps
    // that were never reported.
    for (const ProofStep& step : record.steps) {
        stepChanged(step);
    }
    // A store that could not be opened may have come back (another program let go of it).
    if (!m_store) {
        openStore();
    }
    // Starts as the store's open error, so that the reason still tells why when the store is still
    // unusable.
    QString error = m_storeError;
    // The attempt counts as kept only when a store exists and add succeeds; only then is it
    // listed.
    const bool kept = m_store && m_store->add(record, &error);
    if (kept) {
        m_records.push_back(record);
        Table1->rowsChanged(int(m_records.size()), 0);
        showListSummary();
        showVerdict(record.verdict, unitLine(record), reasonText(record));
    } else {
        const QString path =
            m_store ? m_store->path()
                    : (m_recordsPath.isEmpty() ? RecordStore::defaultPath() : m_recordsPath);
        // A record that was not kept is shown as an Error whatever the attempt found; its own
        // verdict is quoted in the reason and the list does not change.
        showVerdict(Verdict::Error, unitLine(record),
                    t::kRecordNotKept.arg(nativePath(path), error, verdictText(record.verdict)));
    }
    // Re-enables the inputs and empties the unit field, ready for the next unit number.
    setWaiting(true);
    Text1->setText({});
    // The link test's report window would take the keyboard from the unit field, and the
    // scanner's next number with it: its figures are in the list.
    if (datatests::LinkReport* report = m_parts.linkReport()) {
        report->window().hide();
    }
    // Shown again only if it is still shown, so a window the operator closed stays closed.
    if (m_window->isShown()) {
        m_window->show();
    }
    Text1->setFocus();
}

void ProductionTestWindow::showVerdict(Verdict verdict, const QString& unit,
                                       const QString& reason) {
    Label3->setText(verdictText(verdict));
    // White text on the verdict's ground; the reason is black for a pass and kFailedText
    // otherwise.
    Label3->setTextColor(ui::colors::white);
    switch (verdict) {
        case Verdict::Passed:
            Label3->setBackgroundColor(kPassedGround);
            break;
        case Verdict::Failed:
            Label3->setBackgroundColor(kFailedGround);
            break;
        case Verdict::Error:
        case Verdict::Aborted:
            Label3->setBackgroundColor(kErrorGround);
            break;
    }
    Label4->setText(unit);
    Label5->setText(reason);
    Label5->setTextColor(verdict == Verdict::Passed ? ui::colors::black : kFailedText);
}

// true enables the unit field, the limits, the profile, start and export buttons and disables
// abort; false does the opposite for a running attempt.
void ProductionTestWindow::setWaiting(bool waiting) {
    for (ui::Widget* widget : std::initializer_list<ui::Widget*>{Text1, Text2, Text3, Text4,
                                                                 Command1, Command2, Command4}) {
        widget->setEnabled(waiting);
    }
    Command3->setEnabled(!waiting);
}

void ProductionTestWindow::showListSummary() {
    // Counts the passes among the attempts listed in m_records, which holds today's attempts plus
    // those kept since.
    const auto passed = std::count_if(m_records.begin(), m_records.end(), [](const UnitRecord& r) {
        return r.verdict == Verdict::Passed;
    });
    Label6->setText(t::kListSummary.arg(m_records.size()).arg(passed));
}

QString ProductionTestWindow::cellText(int row, int column) const {
    // Rows outside m_records give empty cells.
    if (row < 0 || std::size_t(row) >= m_records.size()) {
        return {};
    }
    const UnitRecord& record = m_records[std::size_t(row)];
    switch (column) {
        case Unit:
            return record.unitId;
        case Attempt:
            return QString::number(record.attempt);
        case Time:
            // Stored times are shown in local time, to the second.
            return record.startedAt.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        case VerdictColumn:
            return verdictText(record.verdict);
        case Per:
            return figureCell(record, "per_percent");
        case Ber:
            return figureCell(record, "ber");
        case Rtt:
            return figureCell(record, "rtt_median_ms");
        case Reason:
            return reasonText(record);
        default:
            return {};
    }
}

void ProductionTestWindow::exportList() {
    ui::Toolkit& toolkit = m_parts.console.toolkit;
    // The suggested file name carries the toolkit's current date; the export always writes the
    // listed m_records.
    const QString suggested =
        QStringLiteral("records-%1.csv")
            .arg(toolkit.currentDateTime().date().toString(QStringLiteral("yyyy-MM-dd")));
    const auto path =
        toolkit.saveFileName(t::kExportTitle, QDir(m_pickerDirectory).absolutePath(), suggested,
                             ui::FileType{t::kCsvFileType, QStringLiteral("csv")});
    if (!path || path->isEmpty()) {
        return;
    }
    const QString failure = core::saveFileContents(*path, recordsCsv(m_records));
    // An empty failure string means the file was written.
    if (!failure.isEmpty()) {
        toolkit.messageBox(t::kExportFailed.arg(nativePath(*path), failure),
                           core::texts::kTitleWarning, ui::MessageIcon::Warning);
        return;
    }
    toolkit.messageBox(t::kExported.arg(m_records.size()).arg(nativePath(*path)),
                       core::texts::kTitleHint, ui::MessageIcon::Information);
}

}  // namespace kcon::production

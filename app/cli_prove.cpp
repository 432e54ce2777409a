/*
 * Runs the prove command for one unit or for several. runProve picks ProveMany when units are
 * listed, and ProveOne otherwise. ProveOne checks the profile and opens the record store before it
 * touches the port. It then connects, drives a UnitProof on the event pump within a time budget,
 * stores the record, prints a summary and maps the verdict to an exit code. ProveMany starts this
 * same program once per unit with --json and relays each child's standard error under its unit id.
 * It forwards Ctrl+C as SIGTERM and finally builds a table or JSON array from each child's last
 * output line, with one combined exit code.
 */
#include "app/cli_commands.h"
#include "app/cli_console.h"
#include "app/cli_session.h"
#include "app/cli_texts.h"
#include "app/event_pump.h"
#include "config/module_profile.h"
#include "core/status_panel.h"
#include "core/work_files.h"
#include "production/record_export.h"
#include "production/record_store.h"
#include "production/unit_proof.h"
#include "ui/headless/headless_toolkit.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

#include <csignal>
#include <memory>

namespace kcon::app {

namespace {

namespace t = cli_texts;
using namespace std::chrono_literals;
using production::UnitRecord;
using production::Verdict;

// Beyond the link test's own schedule and time-out: the apply's sets and re-reads.
constexpr ui::Millis kProofRoom = 120s;

// Fixed notation with the given number of decimals.
QString number(double value, int decimals) {
    return QString::number(value, 'f', decimals);
}

// The limits: those given on the command line, else the profile's.
production::ProofLimits limitsFor(const ProveOptions& prove, const config::ProfileLimits& profile) {
    // Each limit is chosen on its own, so a command-line value replaces only the matching profile
    // limit.
    return {
        prove.maxPacketErrorPercent ? prove.maxPacketErrorPercent : profile.maxPacketErrorPercent,
        prove.maxBitErrorRate ? prove.maxBitErrorRate : profile.maxBitErrorRate,
        prove.maxRoundTripMs ? prove.maxRoundTripMs : profile.maxRoundTripMs};
}

// Returns the first measurement with that name, or null when there is none. The pointer points
// into record.measurements, so it holds only while the record is unchanged.
const production::Measurement* measurement(const UnitRecord& record, const char* name) {
    for (const production::Measurement& each : record.measurements) {
        if (each.name == QLatin1String(name)) {
            return &each;
        }
    }
    return nullptr;
}

CliValue measuredValue(const UnitRecord& record, const char* name) {
    const production::Measurement* found = measurement(record, name);
    if (found == nullptr || !found->value) {
        return {};
    }
    const double value = *found->value;
    if (found->unit == QLatin1String("%")) {
        return CliValue::number(number(value, 2));
    }
    return CliValue::number(QString::number(value, 'g', found->unit.isEmpty() ? 3 : 10));
}

// Empty when the measurement has no upper bound. Otherwise the bound is shown with ten significant
// digits.
CliValue limitValue(const UnitRecord& record, const char* name) {
    const production::Measurement* found = measurement(record, name);
    if (found == nullptr || !found->upper) {
        return {};
    }
    return CliValue::number(QString::number(*found->upper, 'g', 10));
}

// The first step that did not pass, or an empty string when every step passed.
QString failedStep(const UnitRecord& record) {
    for (const production::ProofStep& step : record.steps) {
        if (step.outcome != production::StepOutcome::Passed) {
            return step.name;
        }
    }
    return {};
}

// One unit on the session's port: the profile and the store checked before the port is
// touched, the proof, its record kept, its summary printed.
class ProveOne {
public:
    // Holds references into the session's request, so the session must outlive this object.
    explicit ProveOne(CliSession& session) : m_session(session), m_prove(session.request().prove) {}

    int run() {
        const QString& file = m_session.request().profile.file;
        const core::FileRead read = core::readFile(file);
        // An unreadable or invalid profile is a usage error, reported before the store or the port
        // is touched.
        if (!read.ok()) {
            m_session.fail(t::kProfileUnreadable.arg(
                file, read.missing() ? t::kFileMissing.toString() : read.error));
            return exit_code::kUsage;
        }
        const config::ProfileRead parsed = config::parseProfile(read.bytes, file);
        if (const auto* error = std::get_if<config::ProfileError>(&parsed)) {
            m_session.fail(error->message());
            return exit_code::kUsage;
        }
        production::ProofPlan plan;
        plan.profile = std::get<config::ModuleProfile>(parsed);
        plan.profileFile = QFileInfo(file).fileName();
        // A hex SHA-256 of the exact bytes read, which ties the record to the profile's content
        // and not only to its file name.
        plan.profileSha256 = QString::fromLatin1(
            QCryptographicHash::hash(read.bytes, QCryptographicHash::Sha256).toHex());
        plan.count = m_prove.count;
        plan.intervalMs = m_prove.intervalMs;
        plan.standlen = m_session.request().data.standlen;
        plan.limits = limitsFor(m_prove, plan.profile.limits);
        plan.anyVersion = m_session.request().profile.anyVersion;

        const QString& recordsFile = m_session.request().records.file;
        // An empty records file name means the store's default path.
        m_storePath = recordsFile.isEmpty() ? production::RecordStore::defaultPath() : recordsFile;
        QString storeError;
        m_store = production::RecordStore::open(m_storePath, &storeError);
        // The store is opened before connecting, so no unit is tested without a place to keep its
        // record.
        if (!m_store) {
            m_session.fail(t::kRecordStoreUnusable.arg(storeError));
            return exit_code::kOutputFailed;
        }
        // connect returns kPassed on success. Otherwise it returns the session's code after
        // recording the failed attempt.
        const int connected = connect();
        if (connected != exit_code::kPassed) {
            return connected;
        }
        return prove(plan);
    }

private:
    // The module found and read; what failed makes an attempt with the error verdict, kept
    // like any other, so that a unit that never answered is on record too.
    int connect() {
        // The session yields an exit code when the connection failed, and nothing when it
        // succeeded.
        const std::optional<int> failed = m_session.connect();
        if (!failed) {
            return exit_code::kPassed;
        }
        UnitRecord record = emptyRecord();
        production::ProofStep apply{
            QString::fromLatin1(production::step_name::kApply), production::StepOutcome::Error,
            QStringLiteral("the module could not be read (exit %1)").arg(*failed), record.startedAt,
            record.endedAt};
        record.steps = {apply};
        // The reason reads as "<step name>: <message>", the same form the summary prints.
        record.reason = apply.name + QStringLiteral(": ") + apply.message;
        // keep's result is not checked here. On failure it has already reported the problem and
        // cleared m_kept, so the summary shows no records_file.
        keep(record);
        printSummary(record);
        return *failed;
    }

    UnitRecord emptyRecord() const {
        UnitRecord record;
        // Each attempt gets a fresh UUID, which the summary prints as "record".
        record.id = QUuid::createUuid();
        record.unitId = m_prove.unitId;
        record.station = production::stationName();
        record.operatorName = production::operatorName();
        record.kconVersion = QStringLiteral(KCON_VERSION);
        record.port = portName();
        record.device = m_session.request().connect.device;
        record.startedAt = m_session.toolkit().currentDateTime();
        record.endedAt = record.startedAt;
        record.profileFile = QFileInfo(m_session.request().profile.file).fileName();
        // The verdict starts as error with equal start and end times. connect relies on these
        // defaults for a unit that never answered.
        record.verdict = Verdict::Error;
        return record;
    }

    QString portName() const {
        const ConnectOptions& connect = m_session.request().connect;
        // A named device takes precedence over the port number.
        return connect.device.isEmpty() ? QString::number(connect.portNumber) : connect.device;
    }

    int prove(const production::ProofPlan& plan) {
        CliConsole& console = m_session.connected();
        headless::HeadlessToolkit& toolkit = m_session.toolkit();
        // The proof is given the console's parts, a callback that clicks the main window's
        // Command13 control, and accessors for the continuous send and the link report.
        production::UnitProof proof(
            {{toolkit, console.state(), console.link(), console.mainWindow(), console.statusQuery(),
              console.commands()},
             [&toolkit] { toolkit.click(kMainWindow, "Command13"); },
             [&console] { return console.continuousSend(); },
             [&console] { return console.linkReport(); }});
        proof.onStep([this](const production::ProofStep& step) {
            // A step is announced only at its start, when endedAt is still null, and not at all in
            // quiet mode.
            if (step.endedAt.isNull() && !m_session.request().connect.quiet) {
                m_session.say(t::kProofStepBegins.arg(step.name));
            }
        });
        std::optional<UnitRecord> record;
        const production::ProofPlace place{valueText(core::statusValue(m_session.values(), "port")),
                                           portName()};
        proof.start(m_prove.unitId, plan, place,
                    [&record](const UnitRecord& done) { record = done; });
        // The time budget is the link test's own length plus kProofRoom. For example, 1000 blocks
        // at 50 ms give 50 s + 120 s = 170 s.
        const ui::Millis schedule = ui::Millis(plan.count) * plan.intervalMs + kProofRoom;
        EventPump& pump = m_session.pump();
        // Returns when the record arrives, when Ctrl+C is seen, or when the budget runs out.
        pump.runUntil([&] { return record.has_value() || pump.interrupted(); }, schedule);
        if (!record) {
            // Ctrl+C or past every schedule: the proof stops and is recorded as it ended.
            proof.abort();
            // An aborted proof still delivers its record, with up to another kProofRoom allowed
            // for it.
            pump.runUntil([&] { return record.has_value(); }, kProofRoom);
        }
        if (!record) {
            m_session.fail(t::kProofUnended);
            return exit_code::kNoModule;
        }
        // keep may turn the verdict into error. The summary is printed either way, and the output
        // failure's code takes precedence over the verdict.
        if (!keep(*record)) {
            printSummary(*record);
            return exit_code::kOutputFailed;
        }
        printSummary(*record);
        if (record->verdict != Verdict::Passed) {
            m_session.fail(t::kProofNotPassed.arg(
                record->unitId, production::verdictWord(record->verdict), record->reason));
        }
        // Passed, failed and aborted map to their own exit codes. Error falls through to kNoModule
        // below.
        switch (record->verdict) {
            case Verdict::Passed:
                return exit_code::kPassed;
            case Verdict::Failed:
                return exit_code::kCheckFailed;
            case Verdict::Aborted:
                return exit_code::kInterrupted;
            case Verdict::Error:
                break;
        }
        // The module stopped answering or the port went: the step's message said which.
        return exit_code::kNoModule;
    }

    // A status value that is not text gives an empty string.
    static QString valueText(const core::StatusValue::Value& value) {
        const auto* text = std::get_if<QString>(&value);
        return text ? *text : QString();
    }

    // The record in the store; otherwise the verdict becomes error and says where it could
    // not go.
    bool keep(UnitRecord& record) {
        // Without an open store nothing is kept, and false is returned.
        if (!m_store) {
            return false;
        }
        QString error;
        if (m_store->add(record, &error)) {
            return true;
        }
        m_session.fail(t::kRecordNotKept.arg(m_storePath, error));
        // The record itself is changed, so the summary printed next shows the error verdict and
        // the reason.
        record.verdict = Verdict::Error;
        record.reason = QStringLiteral("record: not kept in %1: %2").arg(m_storePath, error);
        m_kept = false;
        return false;
    }

    void printSummary(const UnitRecord& record) {
        // In JSON mode the record is one compact line. ProveMany parses this last line of each
        // child's standard output, with records_file null when the record was not kept.
        if (m_session.request().connect.json) {
            QJsonObject object = production::recordJson(record);
            object.insert(QStringLiteral("records_file"),
                          m_kept ? QJsonValue(QFileInfo(m_storePath).absoluteFilePath())
                                 : QJsonValue(QJsonValue::Null));
            m_session.print(
                QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
            return;
        }
        // An empty CliValue marks a field with nothing to show. The attempt appears only when it
        // is positive, and failed_step only when the verdict is not passed.
        m_session.printPairs({
            {QStringLiteral("unit_id"), CliValue::text(record.unitId)},
            {QStringLiteral("attempt"),
             record.attempt > 0 ? CliValue::number(qint64(record.attempt)) : CliValue()},
            {QStringLiteral("verdict"), CliValue::text(production::verdictWord(record.verdict))},
            {QStringLiteral("failed_step"),
             record.verdict == Verdict::Passed ? CliValue() : CliValue::text(failedStep(record))},
            {QStringLiteral("reason"),
             record.reason.isEmpty() ? CliValue() : CliValue::text(record.reason)},
            {QStringLiteral("per_percent"), measuredValue(record, "per_percent")},
            {QStringLiteral("max_per_percent"), limitValue(record, "per_percent")},
            {QStringLiteral("ber"), measuredValue(record, "ber")},
            {QStringLiteral("max_ber"), limitValue(record, "ber")},
            {QStringLiteral("rtt_median_ms"), measuredValue(record, "rtt_median_ms")},
            {QStringLiteral("max_rtt_ms"), limitValue(record, "rtt_median_ms")},
            {QStringLiteral("loss_percent"), measuredValue(record, "loss_percent")},
            {QStringLiteral("sent"), measuredValue(record, "sent")},
            {QStringLiteral("intact"), measuredValue(record, "intact")},
            {QStringLiteral("record"), CliValue::text(record.id.toString(QUuid::WithoutBraces))},
            {QStringLiteral("records_file"),
             m_kept ? CliValue::text(QFileInfo(m_storePath).absoluteFilePath()) : CliValue()},
        });
    }

    CliSession& m_session;
    const ProveOptions& m_prove;
    QString m_storePath;
    std::unique_ptr<production::RecordStore> m_store;
    // Stays true until a keep fails, and only decides whether records_file is shown.
    bool m_kept = true;
};

// Several units side by side: one kcon-cli prove per unit, each on its own port with its own
// console and record, their summaries gathered into one table.
class ProveMany {
public:
    explicit ProveMany(CliSession& session)
        : m_session(session), m_prove(session.request().prove) {}

    int run() {
        // Every child is started before the pump runs, so the units are proved at the same time.
        for (const ProveOptions::Unit& unit : m_prove.units) {
            start(unit);
        }
        EventPump& pump = m_session.pump();
        bool stopped = false;
        pump.runUntil(
            [&] {
                // stopped makes sure SIGTERM goes to the children only once, even though this
                // predicate runs on every pump pass.
                if (pump.interrupted() && !stopped) {
                    // Each unit ends as its own Ctrl+C ends it: aborted, and recorded so.
                    stopped = true;
                    for (const auto& child : m_children) {
                        ::kill(pid_t(child->process->processId()), SIGTERM);
                    }
                }
                // There is no time limit. The loop ends only when every child process has ended.
                return std::all_of(m_children.begin(), m_children.end(), [](const auto& child) {
                    return child->process->state() == QProcess::NotRunning;
                });
            },
            kForever);
        return finish();
    }

private:
    struct Child {
        ProveOptions::Unit unit;
        std::unique_ptr<QProcess> process;
        // Standard error arrives in arbitrary pieces, so it is held here until a newline completes
        // a line.
        QByteArray errors;  // what is not yet a whole line
    };

    void start(const ProveOptions::Unit& unit) {
        auto child = std::make_unique<Child>();
        child->unit = unit;
        child->process = std::make_unique<QProcess>();
        QStringList arguments{QStringLiteral("prove")};
        arguments << m_prove.arguments;
        arguments << QStringLiteral("--port") << unit.port << QStringLiteral("--unit-id")
                  << unit.unitId << QStringLiteral("--json");
        Child* raw = child.get();
        // Only whole lines are said. What follows the last newline stays in errors for the next
        // read.
        QObject::connect(raw->process.get(), &QProcess::readyReadStandardError, [this, raw] {
            raw->errors += raw->process->readAllStandardError();
            qsizetype end = 0;
            while ((end = raw->errors.indexOf('\n')) >= 0) {
                sayFor(raw->unit, raw->errors.left(end));
                raw->errors.remove(0, end + 1);
            }
        });
        // The child is this same executable running prove with the shared arguments plus --port,
        // --unit-id and --json, so its last output line is its record.
        raw->process->start(QCoreApplication::applicationFilePath(), arguments);
        m_children.push_back(std::move(child));
    }

    // A unit's own message, said under its unit id in place of the program's name.
    void sayFor(const ProveOptions::Unit& unit, const QByteArray& line) {
        // Only the leading "kcon-cli: " is replaced, so a line "kcon-cli: port busy" for unit A7
        // is said as "[A7] port busy".
        QString text = QString::fromUtf8(line);
        const QString program = QStringLiteral("kcon-cli: ");
        if (text.startsWith(program)) {
            text.remove(0, program.size());
        }
        m_session.say(QStringLiteral("[%1] ").arg(unit.unitId) + text);
    }

    int finish() {
        QStringList rows;
        QJsonArray all;
        int worst = exit_code::kPassed;
        for (const auto& child : m_children) {
            // A child that crashed or was killed counts as interrupted, whatever its exit code
            // says.
            const int code = child->process->exitStatus() == QProcess::NormalExit
                                 ? child->process->exitCode()
                                 : exit_code::kInterrupted;
            worst = combined(worst, code);
            // Whole standard output is read only after the child has ended. Empty or non-JSON
            // output gives an empty object.
            const QJsonObject record = lastJsonObject(child->process->readAllStandardOutput());
            // A last line with no newline is said now, so it is not lost.
            if (!child->errors.isEmpty()) {
                sayFor(child->unit, child->errors);
            }
            // A child without a record still appears in the JSON array, with its unit id and the
            // error verdict.
            all.append(record.isEmpty()
                           ? QJsonObject{{QStringLiteral("unit_id"), child->unit.unitId},
                                         {QStringLiteral("verdict"), QStringLiteral("error")}}
                           : record);
            rows << row(child->unit, record, code);
        }
        if (m_session.request().connect.json) {
            m_session.print(QString::fromUtf8(QJsonDocument(all).toJson(QJsonDocument::Compact)));
        } else {
            m_session.print(
                QStringLiteral("unit_id\tport\tverdict\tattempt\tper_percent\tber\t"
                               "rtt_median_ms\treason"));
            for (const QString& line : rows) {
                m_session.print(line);
            }
        }
        return worst;
    }

    // 0 when every unit passed; 1 when some failed and none met an error; else the error's.
    static int combined(int so_far, int code) {
        // For example, passed, then failed, then an error code E gives kCheckFailed and then E. A
        // later failed unit leaves E in place, because the first error other than a failed check
        // sticks.
        if (code == exit_code::kPassed) {
            return so_far;
        }
        if (so_far == exit_code::kPassed || so_far == exit_code::kCheckFailed) {
            return code;
        }
        return so_far;
    }

    static QJsonObject lastJsonObject(const QByteArray& output) {
        // Output is trimmed first, so a trailing newline does not leave an empty last line.
        const QList<QByteArray> lines = output.trimmed().split('\n');
        return QJsonDocument::fromJson(lines.isEmpty() ? QByteArray() : lines.last()).object();
    }

    static QString row(const ProveOptions::Unit& unit, const QJsonObject& record, int code) {
        QString per, ber, rtt;
        for (const QJsonValue& value : record.value(QStringLiteral("measurements")).toArray()) {
            const QJsonObject measured = value.toObject();
            const QString name = measured.value(QStringLiteral("name")).toString();
            const QJsonValue figure = measured.value(QStringLiteral("value"));
            // per_percent is shown with two decimals, while ber and rtt_median_ms get three
            // significant digits. A non-numeric value becomes "-".
            const QString text = figure.isDouble()
                                     ? (name == QLatin1String("per_percent")
                                            ? QString::number(figure.toDouble(), 'f', 2)
                                            : QString::number(figure.toDouble(), 'g', 3))
                                     : QStringLiteral("-");
            if (name == QLatin1String("per_percent")) {
                per = text;
            } else if (name == QLatin1String("ber")) {
                ber = text;
            } else if (name == QLatin1String("rtt_median_ms")) {
                rtt = text;
            }
        }
        const QString verdict = record.value(QStringLiteral("verdict")).toString();
        const QJsonValue attempt = record.value(QStringLiteral("attempt"));
        // Without a record, the reason cell carries the child's exit code instead.
        const QString reason = record.isEmpty() ? QStringLiteral("no record (exit %1)").arg(code)
                                                : record.value(QStringLiteral("reason")).toString();
        // Empty cells become "-", so every row keeps its eight tab-separated columns in line with
        // the header.
        const auto shown = [](const QString& text) {
            return text.isEmpty() ? QStringLiteral("-") : text;
        };
        return QStringList{
            unit.unitId,
            unit.port,
            shown(verdict.isEmpty() ? QStringLiteral("error") : verdict),
            attempt.isDouble() ? QString::number(attempt.toInt()) : QStringLiteral("-"),
            shown(per),
            shown(ber),
            shown(rtt),
            shown(reason)}
            .join(QLatin1Char('\t'));
    }

    CliSession& m_session;
    const ProveOptions& m_prove;
    std::vector<std::unique_ptr<Child>> m_children;
};

}  // namespace

int runProve(CliSession& session) {
    // A non-empty units list selects the multi-unit mode, and otherwise the session's own port is
    // proved.
    if (!session.request().prove.units.empty()) {
        return ProveMany(session).run();
    }
    return ProveOne(session).run();
}

}  // namespace kcon::app

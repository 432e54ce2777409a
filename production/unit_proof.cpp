/*
 * Runs one proof of a unit and turns it into a UnitRecord: the profile is applied, read back and
 * checked, then a counted continuous send over a loopback partner is judged against the plan's
 * limits. UnitProof::start builds a Run, whose start() launches the apply; the apply's callback
 * leads to verify(), then to startLinkTest(), after which the Run's own timer drives tick()
 * through the Sending, Closing and Returns phases. Every path ends a step and calls finish(),
 * which derives the verdict from the steps in order and hands the record back. UnitProof then
 * parks the Run in m_ended, so the object whose tick is still running is not destroyed.
 */
#include "production/unit_proof.h"

#include "core/shared_state.h"
#include "core/status_panel.h"
#include "datatests/continuous_send.h"
#include "datatests/link_statistics.h"
#include "datatests/link_statistics_view.h"
#include "ui/toolkit.h"

#include <QJsonValue>
#include <QStringList>
#include <QSysInfo>

#include <cstdlib>

#include <pwd.h>
#include <unistd.h>

namespace kcon::production {

namespace {

using namespace std::chrono_literals;
using ui::Millis;

// How often the proof looks at the link test's window and report.
constexpr Millis kPollInterval = 20ms;
// A continuous send ends 50 ms after its last block; this is the room beyond its schedule.
constexpr Millis kSendEndRoom = 2s;

// Field keys joined with commas for step messages; an empty list yields an empty string, which is
// why verify() words the empty case itself.
QString fieldList(const std::vector<config::ProfileField>& fields) {
    QStringList keys;
    for (const config::ProfileField field : fields) {
        keys << QString::fromLatin1(config::fieldKey(field));
    }
    return keys.join(QStringLiteral(", "));
}

// Only the number and text alternatives have a rendering; anything else reads "unknown", which
// start() turns back into an empty module version.
QString valueText(const core::StatusValue::Value& value) {
    if (const auto* number = std::get_if<qint64>(&value)) {
        return QString::number(*number);
    }
    if (const auto* word = std::get_if<QString>(&value)) {
        return *word;
    }
    return QStringLiteral("unknown");
}

// The module's settings as status --json names them; the port is the record's own field.
QJsonObject settingsJson(const std::vector<core::StatusValue>& values) {
    QJsonObject settings;
    for (const core::StatusValue& status : values) {
        const QString key = QString::fromLatin1(status.key);
        if (key == QLatin1String("port") || key == QLatin1String("port_number")) {
            continue;
        }
        if (const auto* number = std::get_if<qint64>(&status.value)) {
            // JSON holds numbers as doubles, so each integer setting is stored as one.
            settings.insert(key, QJsonValue(double(*number)));
        } else if (const auto* word = std::get_if<QString>(&status.value)) {
            settings.insert(key, *word);
        } else {
            // A setting with no known value still appears, as null, so the record shows that it
            // was looked at.
            settings.insert(key, QJsonValue::Null);
        }
    }
    return settings;
}

// With an upper limit the measurement is compared LessOrEqual, without one it is only Logged; no
// value leaves it NotMeasured. Example: value 0.8 with upper 1.0 passes, 1.2 fails, and any value
// with no upper is Logged.
Measurement judged(QString name, std::optional<double> value, QString unit,
                   std::optional<double> upper) {
    Measurement measurement{std::move(name),
                            value,
                            std::move(unit),
                            std::nullopt,
                            upper,
                            upper ? Comparison::LessOrEqual : Comparison::Logged,
                            MeasurementOutcome::NotMeasured};
    if (!value) {
        return measurement;
    }
    measurement.outcome = !upper             ? MeasurementOutcome::Logged
                          : *value <= *upper ? MeasurementOutcome::Passed
                                             : MeasurementOutcome::Failed;
    return measurement;
}

std::optional<double> percent(std::optional<double> share) {
    // Turns a share into a percentage: 0.0123 becomes 1.23; a missing share stays missing.
    return share ? std::optional(*share * 100) : std::nullopt;
}

QString figure(double value, const QString& unit) {
    // Percentages keep two decimals and other values three significant digits: 1.23456 with "%"
    // gives "1.23 %", and 0.000123456 with no unit gives "0.000123".
    const QString number = unit == QLatin1String("%") ? QString::number(value, 'f', 2)
                                                      : QString::number(value, 'g', 3);
    return unit.isEmpty() ? number : number + QLatin1Char(' ') + unit;
}

}  // namespace

QString stationName() {
    return QSysInfo::machineHostName();
}

QString operatorName() {
    // LOGNAME is tried before USER; an empty value counts as unset.
    for (const char* variable : {"LOGNAME", "USER"}) {
        const QString name = qEnvironmentVariable(variable);
        if (!name.isEmpty()) {
            return name;
        }
    }
    // A service or a container may set neither: the account the process runs as.
    if (const passwd* account = ::getpwuid(::getuid()); account != nullptr) {
        return QString::fromLocal8Bit(account->pw_name);
    }
    return QStringLiteral("unknown");
}

// Always the same eight measurements in the same order; only the packet error rate, bit error rate
// and median round trip carry the plan's limits, and the rest are logged for the record.
std::vector<Measurement> linkMeasurements(const datatests::LinkFigures& figures,
                                          const ProofLimits& limits) {
    // Counts become doubles so that they fit the Measurement's value type.
    const auto count = [](std::int64_t value) { return std::optional(double(value)); };
    const std::optional<double> rtt =
        figures.rttMedian ? std::optional(double(figures.rttMedian->count())) : std::nullopt;
    return {
        judged(QStringLiteral("per_percent"), percent(figures.packetErrorRate()),
               QStringLiteral("%"), limits.maxPacketErrorPercent),
        judged(QStringLiteral("ber"), figures.bitErrorRate(), QString(), limits.maxBitErrorRate),
        judged(QStringLiteral("rtt_median_ms"), rtt, QStringLiteral("ms"), limits.maxRoundTripMs),
        judged(QStringLiteral("loss_percent"), percent(figures.lossRate()), QStringLiteral("%"),
               std::nullopt),
        judged(QStringLiteral("sent"), count(figures.sent), QString(), std::nullopt),
        judged(QStringLiteral("intact"), count(figures.intact), QString(), std::nullopt),
        judged(QStringLiteral("damaged"), count(figures.damaged), QString(), std::nullopt),
        judged(QStringLiteral("lost"), count(figures.lost), QString(), std::nullopt),
    };
}

// One attempt, from start to its record.
class UnitProof::Run {
public:
    Run(ProofParts& parts, const QString& unitId, const ProofPlan& plan, const ProofPlace& place,
        StepChanged& stepChanged, std::function<void(UnitRecord)> finished)
        : m_parts(parts),
          m_plan(plan),
          m_stepChanged(stepChanged),
          m_finished(std::move(finished)),
          m_timer(parts.console.toolkit.createTimer("proofTimer")),
          m_apply(parts.console) {
        // A fresh UUID for each attempt; ServerSync keeps a non-null id, so this one keys the
        // station's row, its queue entry and the server's copy.
        m_record.id = QUuid::createUuid();
        m_record.unitId = unitId;
        m_record.station = stationName();
        m_record.operatorName = operatorName();
        m_record.kconVersion = QStringLiteral(KCON_VERSION);
        m_record.device = place.device;
        m_record.port = place.port;
        m_record.profileFile = plan.profileFile;
        m_record.profileSha256 = plan.profileSha256;
        // The interval is set here, but the timer only runs once the link test is sending.
        m_timer->setInterval(kPollInterval);
        m_timer->onTick([this] { tick(); });
    }

    void start() {
        // The connection open at the start; portLost() later compares against it to notice the
        // port ending mid-proof.
        m_connection = m_parts.console.link.connection();
        m_record.startedAt = now();
        const auto values = statusValues();
        m_record.settingsBefore = settingsJson(values);
        m_record.moduleVersion = valueText(core::statusValue(values, "version"));
        // "unknown" means the module gave no version, so the record leaves the field empty.
        if (m_record.moduleVersion == QLatin1String("unknown")) {
            m_record.moduleVersion.clear();
        }
        // Measurements exist from the start, so a proof that ends before the link test still
        // records each one, judged on default figures.
        m_record.measurements = linkMeasurements({}, m_plan.limits);
        // All three steps start as Skipped; a step that is never reached keeps that outcome in the
        // record.
        for (const char* name : {step_name::kApply, step_name::kVerify, step_name::kLinkTest}) {
            m_record.steps.push_back({QString::fromLatin1(name), StepOutcome::Skipped, {}, {}, {}});
        }
        begin(0);
        config::ApplyOptions options;
        options.anyVersion = m_plan.anyVersion;
        // The apply reports through applied(), which continues the chain; nothing after this line
        // runs the later steps.
        m_apply.start(m_plan.profile, options,
                      [this](const config::ApplyResult& result) { applied(result); });
    }

    void abort() {
        // Ignored once finish() has begun, and after a first abort.
        if (m_aborted || m_ending) {
            return;
        }
        m_aborted = true;
        // Stopping the window ends the sending, and the next tick takes the abort into account.
        if (datatests::ContinuousSend* window = m_parts.continuousSend()) {
            window->stop();
        }
        // When the apply is running, the flag alone is enough: verify() checks it as soon as the
        // apply ends.
        if (!m_apply.running()) {
            return;  // the link test's wait sees it at the next tick
        }
        // The apply cannot be left in the middle of a set: its own end is waited for, and the
        // attempt is then aborted instead of going on.
    }

private:
    QDateTime now() const { return m_parts.console.toolkit.currentDateTime(); }

    std::vector<core::StatusValue> statusValues() const {
        return core::statusValues(m_parts.console.main, m_parts.console.state,
                                  m_parts.console.link);
    }

    // Stamps the start and tells the listener, so a window can show the step as running.
    void begin(std::size_t step) {
        m_record.steps[step].startedAt = now();
        if (m_stepChanged) {
            m_stepChanged(m_record.steps[step]);
        }
    }

    void end(std::size_t step, StepOutcome outcome, const QString& message) {
        ProofStep& ended = m_record.steps[step];
        ended.outcome = outcome;
        ended.message = message;
        ended.endedAt = now();
        if (m_stepChanged) {
            m_stepChanged(ended);
        }
    }

    // Verified and NotTaken both pass the apply step, since writing was attempted as planned;
    // NotTaken then fails in verify(). Every other outcome ends the apply with Failed or Error and
    // finishes, leaving verify and the link test Skipped.
    void applied(const config::ApplyResult& result) {
        using Outcome = config::ApplyResult::Outcome;
        const QString written =
            result.wroteNothing()
                ? QStringLiteral("nothing to write: the module already held the profile")
                : QStringLiteral("wrote %1").arg(fieldList(result.written));
        switch (result.outcome) {
            case Outcome::Verified:
            case Outcome::NotTaken:
                end(kApplyStep, StepOutcome::Passed, written);
                verify(result);
                return;
            case Outcome::VersionRefused:
                end(kApplyStep, StepOutcome::Failed,
                    QStringLiteral("module version %1 is not the profile's %2; nothing written")
                        .arg(valueText(result.version->module), result.version->profile));
                break;
            case Outcome::Refused:
                end(kApplyStep, StepOutcome::Failed,
                    QStringLiteral("nothing written: %1").arg(result.message));
                break;
            case Outcome::NotRead:
                end(kApplyStep, StepOutcome::Error,
                    QStringLiteral("the module's settings are not all known: %1")
                        .arg(result.message));
                break;
            case Outcome::NoAnswer:
                end(kApplyStep, StepOutcome::Error,
                    QStringLiteral("the module stopped answering: %1").arg(result.message));
                break;
            case Outcome::PortLost:
                end(kApplyStep, StepOutcome::Error, QStringLiteral("the port was lost"));
                break;
        }
        finish();
    }

    // The abort check comes first, because an abort during the apply only takes effect here.
    void verify(const config::ApplyResult& result) {
        begin(kVerifyStep);
        if (m_aborted) {
            end(kVerifyStep, StepOutcome::Aborted, QStringLiteral("stopped by the operator"));
            finish();
            return;
        }
        // Each field the module did not take is named with what it reads and what the profile
        // wants, all in one message.
        if (result.outcome == config::ApplyResult::Outcome::NotTaken) {
            QStringList differences;
            for (const config::FieldComparison& field : result.notTaken) {
                differences << QStringLiteral("%1 reads %2, profile %3")
                                   .arg(QString::fromLatin1(config::fieldKey(field.field)),
                                        valueText(field.module), valueText(field.profile));
            }
            end(kVerifyStep, StepOutcome::Failed,
                QStringLiteral("not taken: %1").arg(differences.join(QStringLiteral("; "))));
            finish();
            return;
        }
        end(kVerifyStep, StepOutcome::Passed,
            QStringLiteral("read back as the profile holds them: %1")
                .arg(result.verified.empty() ? QStringLiteral("no settings")
                                             : fieldList(result.verified)));
        startLinkTest();
    }

    // standlen goes into the shared state before the window opens, so the window starts with the
    // plan's block length.
    void startLinkTest() {
        begin(kLinkStep);
        m_parts.console.state.standlen = m_plan.standlen;
        m_parts.openContinuousSend();
        datatests::ContinuousSend* window = m_parts.continuousSend();
        if (window == nullptr) {
            endLinkTest(StepOutcome::Error, QStringLiteral("the continuous send did not open"));
            return;
        }
        window->startCounted(m_plan.count, m_plan.intervalMs);
        // A window that did not begin sending is stopped, so that it does not stay open
        // half-started.
        if (!window->sending()) {
            window->stop();
            endLinkTest(StepOutcome::Error, QStringLiteral("the continuous send refused to start"));
            return;
        }
        // The schedule plus room: 1000 blocks every 10 ms give a deadline 10 s + 2 s after the
        // send starts.
        m_deadline = m_parts.console.toolkit.monotonicTime() +
                     Millis(m_plan.count) * m_plan.intervalMs + kSendEndRoom;
        m_phase = Phase::Sending;
        m_timer->start();
    }

    bool portLost() const { return m_parts.console.link.hasEnded(m_connection); }

    // The link test's progress, looked at on the proof's timer: the sending, its window
    // closing, then the last echoes or their time-out.
    void tick() {
        // Port loss is checked first in every phase and ends the step as an error at once.
        const Millis time = m_parts.console.toolkit.monotonicTime();
        if (portLost()) {
            m_timer->stop();
            endLinkTest(StepOutcome::Error,
                        QStringLiteral("the port was lost during the link test"));
            return;
        }
        datatests::ContinuousSend* window = m_parts.continuousSend();
        if (m_phase == Phase::Sending) {
            // Sending waits while the window is open, within schedule, and not aborted.
            if (window != nullptr && time < m_deadline && !m_aborted) {
                return;
            }
            if (window != nullptr && !m_aborted) {
                // m_stoppedLate marks this stop as the proof's own, so judgeLinkTest() does not
                // read it as the operator's.
                window->stop();  // past its schedule: 停止, as the operator would
                m_stoppedLate = true;
            }
            m_phase = Phase::Closing;
            m_deadline = time + kSendEndRoom;
            return;
        }
        if (m_phase == Phase::Closing) {
            // Closing gives the window kSendEndRoom to end before the figures are read.
            if (window != nullptr && time < m_deadline) {
                return;
            }
            m_phase = Phase::Returns;
            const datatests::LinkReport* report = m_parts.linkReport();
            // Returns waits for the report's own echo time-out plus room; with no report, only the
            // room.
            m_deadline =
                time + (report ? report->statistics().timeout() : Millis{0}) + kSendEndRoom;
            return;
        }
        const datatests::LinkReport* report = m_parts.linkReport();
        // Judged as soon as no echo is awaited, the deadline passes, or an abort arrives.
        if (report != nullptr && report->statistics().awaitingReturns() && time < m_deadline &&
            !m_aborted) {
            return;
        }
        m_timer->stop();
        judgeLinkTest(report);
    }

    void judgeLinkTest(const datatests::LinkReport* report) {
        // 停止 in the continuous-send window (modal while it sends, so the one the operator can
        // reach) ends the sending before its count: a short link test proves nothing.
        if (report != nullptr && report->stoppedEarly() && !m_stoppedLate) {
            // An early stop the proof did not make was the operator's, so the attempt counts as
            // aborted.
            m_aborted = true;
        }
        if (m_aborted) {
            // An aborted test still keeps whatever figures the report gathered.
            if (report != nullptr) {
                m_record.measurements =
                    linkMeasurements(report->statistics().figures(), m_plan.limits);
            }
            endLinkTest(StepOutcome::Aborted, QStringLiteral("stopped by the operator"));
            return;
        }
        // With nothing back, every block counts as lost: a plan count of 500 records 500 sent and
        // 500 lost, and the step fails whatever the limits.
        if (report == nullptr || report->statistics().figures().bytesBack == 0) {
            datatests::LinkFigures figures;
            figures.sent = m_plan.count;
            figures.lost = m_plan.count;
            m_record.measurements = linkMeasurements(figures, m_plan.limits);
            endLinkTest(StepOutcome::Failed,
                        QStringLiteral("nothing came back from the loopback partner"));
            return;
        }
        m_record.measurements = linkMeasurements(report->statistics().figures(), m_plan.limits);
        // Collects each limit that was exceeded, and each limited figure that could not be
        // measured; figures without a limit never appear here.
        QStringList over;
        for (const Measurement& measurement : m_record.measurements) {
            if (measurement.outcome == MeasurementOutcome::Failed) {
                over << QStringLiteral("%1 %2 is above %3")
                            .arg(measurement.name, figure(*measurement.value, measurement.unit),
                                 figure(*measurement.upper, measurement.unit));
            } else if (measurement.upper &&
                       measurement.outcome == MeasurementOutcome::NotMeasured) {
                over << QStringLiteral("%1 could not be measured").arg(measurement.name);
            }
        }
        if (!over.isEmpty()) {
            endLinkTest(StepOutcome::Failed, over.join(QStringLiteral("; ")));
            return;
        }
        const datatests::LinkFigures figures = report->statistics().figures();
        endLinkTest(
            StepOutcome::Passed,
            QStringLiteral("%1 blocks sent, %2 intact").arg(figures.sent).arg(figures.intact));
    }

    void endLinkTest(StepOutcome outcome, const QString& message) {
        end(kLinkStep, outcome, message);
        finish();
    }

    // The verdict from the steps: the first that did not pass decides, and says why.
    void finish() {
        m_ending = true;
        m_record.verdict = Verdict::Passed;
        // The first step that did not pass decides the verdict. Example: apply passed and verify
        // failed, so the verdict is Failed and the reason is the verify step's name followed by
        // its message.
        for (ProofStep& step : m_record.steps) {
            if (step.outcome == StepOutcome::Passed) {
                continue;
            }
            // A Skipped step ends the scan: the steps after it never ran.
            if (step.outcome == StepOutcome::Skipped) {
                break;
            }
            m_record.verdict = step.outcome == StepOutcome::Failed  ? Verdict::Failed
                               : step.outcome == StepOutcome::Error ? Verdict::Error
                                                                    : Verdict::Aborted;
            m_record.reason = step.name + QStringLiteral(": ") + step.message;
            break;
        }
        // An operator's stop never leaves a Passed verdict.
        if (m_aborted && m_record.verdict == Verdict::Passed) {
            m_record.verdict = Verdict::Aborted;
            m_record.reason = QStringLiteral("stopped by the operator");
        }
        // The settings are read again only if the port is still there to read them from.
        if (!portLost()) {
            m_record.settingsAfter = settingsJson(statusValues());
        }
        m_record.endedAt = now();
        m_timer->stop();
        // Always from a timer's tick (the apply's or this run's), never inside start().
        m_finished(m_record);
    }

    // Indices into m_record.steps, in the order start() pushed them.
    static constexpr std::size_t kApplyStep = 0;
    static constexpr std::size_t kVerifyStep = 1;
    static constexpr std::size_t kLinkStep = 2;
    enum class Phase { Sending, Closing, Returns };

    ProofParts& m_parts;
    ProofPlan m_plan;
    // Belongs to UnitProof, which outlives every Run it creates.
    StepChanged& m_stepChanged;
    std::function<void(UnitRecord)> m_finished;
    std::unique_ptr<ui::Timer> m_timer;
    config::ProfileApply m_apply;
    UnitRecord m_record;
    core::Connection m_connection;
    Phase m_phase = Phase::Sending;
    // Monotonic milliseconds; what it bounds changes with the phase.
    Millis m_deadline{0};
    bool m_aborted = false;
    // Set by finish(), so that an abort after that point changes nothing.
    bool m_ending = false;
    bool m_stoppedLate = false;  // the proof stopped a sending past its schedule
};

UnitProof::UnitProof(ProofParts parts) : m_parts(std::move(parts)) {}

UnitProof::~UnitProof() = default;

void UnitProof::start(const QString& unitId, const ProofPlan& plan, const ProofPlace& place,
                      Done done) {
    m_done = std::move(done);
    // The Run is given UnitProof's own step listener and a callback that hands its record back.
    m_run = std::make_unique<Run>(m_parts, unitId, plan, place, m_stepChanged,
                                  [this](UnitRecord record) {
                                      // The run calls this from its own timer's tick: it is
                                      // kept until the next attempt, not destroyed under it.
                                      Done finished = std::move(m_done);
                                      // A moved-from std::function is left in an unspecified
                                      // state, so it is cleared explicitly.
                                      m_done = nullptr;
                                      m_ended = std::move(m_run);
                                      // By now m_done and m_run are empty, so the callback may
                                      // start the next attempt from within.
                                      finished(record);
                                  });
    m_run->start();
}

void UnitProof::abort() {
    // With no run in progress, including after one has finished, abort does nothing.
    if (m_run) {
        m_run->abort();
    }
}

}  // namespace kcon::production

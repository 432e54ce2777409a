#pragma once

// The record of one attempt at proving a unit: who proved which unit where and when, against
// which profile, each step with its outcome, each measurement with its limits, and the verdict.
// A re-test is a further attempt with a number of its own; no attempt is ever overwritten.
// The record store keeps these, `kcon-cli records` and the production-test window list and
// export them.

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

namespace kcon::production {

// The attempt as a whole: passed only when every step passed; failed when the unit did not
// meet the profile or a limit; error when the proof could not be made (no module, a lost
// port, a store that cannot be written); aborted when the operator or a signal ended it.
enum class Verdict { Passed, Failed, Error, Aborted };

// A step's own outcome; skipped when an earlier step ended the attempt.
enum class StepOutcome { Passed, Failed, Error, Aborted, Skipped };

// A measurement against its limits: logged when it has none, not_measured when the step that
// measures it did not get that far or the figure cannot be known (a round trip with blocks in
// flight).
enum class MeasurementOutcome { Passed, Failed, Logged, NotMeasured };

// The words records carry for these, the same in every language (stored, exported, printed).
QString verdictWord(Verdict verdict);
std::optional<Verdict> verdictFromWord(QStringView word);
QString stepOutcomeWord(StepOutcome outcome);
std::optional<StepOutcome> stepOutcomeFromWord(QStringView word);
QString measurementOutcomeWord(MeasurementOutcome outcome);
std::optional<MeasurementOutcome> measurementOutcomeFromWord(QStringView word);

// The steps' names, in the order a proof runs them.
namespace step_name {
inline constexpr char kApply[] = "apply";        // the profile written where the unit differs
inline constexpr char kVerify[] = "verify";      // every field of the profile read back
inline constexpr char kLinkTest[] = "linktest";  // blocks through the loopback partner
}  // namespace step_name

struct ProofStep {
    QString name;  // one of step_name
    StepOutcome outcome = StepOutcome::Skipped;
    QString message;  // why it failed, or what it did; English, as records are read anywhere
    QDateTime startedAt;
    QDateTime endedAt;
};

// The comparison a measurement is judged by.
enum class Comparison {
    LessOrEqual,     // value <= upper
    GreaterOrEqual,  // value >= lower
    Between,         // lower <= value <= upper
    Logged,          // no limit: recorded only
};
QString comparisonWord(Comparison comparison);  // "le", "ge", "between", "log"
std::optional<Comparison> comparisonFromWord(QStringView word);

struct Measurement {
    QString name;                 // per_percent, ber, rtt_median_ms, loss_percent, ...
    std::optional<double> value;  // none when not measured
    QString unit;                 // "%", "ms", "" for a plain ratio or count
    std::optional<double> lower;
    std::optional<double> upper;
    Comparison comparison = Comparison::Logged;
    MeasurementOutcome outcome = MeasurementOutcome::NotMeasured;
};

struct UnitRecord {
    QUuid id;              // the attempt's identity everywhere it is copied to
    QString unitId;        // as scanned or typed
    int attempt = 0;       // 1 for a unit's first attempt; the store numbers them
    QString station;       // the host name
    QString operatorName;  // the login name
    QString kconVersion;   // the console's own version
    QString device;        // the port's device path, /dev/ttyUSB0
    QString port;          // as the operator named it: a number of the list or a path
    QDateTime startedAt;   // with its offset from UTC
    QDateTime endedAt;
    QString profileFile;         // the file's name as given
    QString profileSha256;       // hex, of the file's bytes
    QString moduleVersion;       // the version text the module reported; empty when unread
    QJsonObject settingsBefore;  // the status fields as kcon-cli status --json names them
    QJsonObject settingsAfter;
    std::vector<ProofStep> steps;
    std::vector<Measurement> measurements;
    Verdict verdict = Verdict::Error;
    QString reason;  // the step that decided the verdict and why; empty when passed
};

}  // namespace kcon::production

/*
 * Runs the three profile subcommands on a connected module. save writes the module's status to a
 * profile file, diff compares a profile file with the module, and apply writes what differs and
 * reads it back. Each checks its file before session.connect(), so a bad file ends with status 2
 * before the port is opened. A failure status from connect() is returned as it is. apply drives a
 * ProfileApply through the session's event pump until its callback delivers a result or
 * kApplyLength passes, then turns the outcome into an exit status.
 */
#include "app/cli_commands.h"
#include "app/cli_console.h"
#include "app/cli_session.h"
#include "app/cli_texts.h"
#include "app/event_pump.h"
#include "config/module_profile.h"
#include "config/profile_apply.h"
#include "ui/headless/headless_toolkit.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <variant>

namespace kcon::app {

namespace {

namespace t = cli_texts;
using namespace std::chrono_literals;
using config::ApplyResult;
using config::FieldComparison;
using config::ModuleProfile;

// An apply writes at most seven settings, each followed by its re-read, and the data bits by
// a whole status pass; the console's own pauses and the answer wait bound each step, this only
// the whole.
constexpr ui::Millis kApplyLength = 5min;

// The text form of a status value, as CliValue prints it.
QString plain(const core::StatusValue::Value& value) {
    return CliValue::from(value).plain();
}

QJsonValue json(const core::StatusValue::Value& value) {
    // Integers and strings become JSON numbers and strings; any other alternative of the variant
    // becomes JSON null.
    if (const auto* number = std::get_if<qint64>(&value)) {
        return QJsonValue(*number);
    }
    if (const auto* text = std::get_if<QString>(&value)) {
        return QJsonValue(*text);
    }
    return QJsonValue();
}

// Joins the fields' keys with bare commas; an empty list gives an empty string.
QString keys(const std::vector<config::ProfileField>& fields) {
    QStringList names;
    for (const config::ProfileField field : fields) {
        names << QLatin1String(config::fieldKey(field));
    }
    return names.join(QLatin1Char(','));
}

// The profile file, read and checked before the port is touched; nullopt when it is not one
// (said why).
std::optional<ModuleProfile> readProfileFile(CliSession& session) {
    const config::ProfileRead read = config::readProfile(session.request().profile.file);
    // A read error is reported through session.fail(), and every caller then returns kUsage.
    if (const auto* error = std::get_if<config::ProfileError>(&read)) {
        session.fail(error->message());
        return std::nullopt;
    }
    return std::get<ModuleProfile>(read);
}

// PortLost breaks out to share the trailing return, which also answers any value outside the
// listed cases.
const char* outcomeWord(ApplyResult::Outcome outcome) {
    switch (outcome) {
        case ApplyResult::Outcome::Verified:
            return "verified";
        case ApplyResult::Outcome::NotTaken:
            return "not-taken";
        case ApplyResult::Outcome::VersionRefused:
            return "version-refused";
        case ApplyResult::Outcome::Refused:
            return "refused";
        case ApplyResult::Outcome::NotRead:
            return "not-read";
        case ApplyResult::Outcome::NoAnswer:
            return "no-answer";
        case ApplyResult::Outcome::PortLost:
            break;
    }
    return "port-lost";
}

// Verified gives 0. NotTaken and VersionRefused are failed checks (1), and Refused is a usage
// error (2). The rest, and any unlisted value, give kNoModule (3).
int exitFor(ApplyResult::Outcome outcome) {
    switch (outcome) {
        case ApplyResult::Outcome::Verified:
            return exit_code::kPassed;
        case ApplyResult::Outcome::NotTaken:
        case ApplyResult::Outcome::VersionRefused:
            return exit_code::kCheckFailed;
        case ApplyResult::Outcome::Refused:
            return exit_code::kUsage;
        case ApplyResult::Outcome::NotRead:
        case ApplyResult::Outcome::NoAnswer:
        case ApplyResult::Outcome::PortLost:
            break;
    }
    return exit_code::kNoModule;
}

}  // namespace

// The module read, its settings written to the profile file.
int runProfileSave(CliSession& session) {
    const QString& path = session.request().profile.file;
    // The file is checked before connecting, so an unwritable path ends with status 2 without the
    // port being opened.
    if (const auto problem = unwritableFile(path)) {
        session.fail(t::kProfileFileFailed.arg(path, *problem));
        return exit_code::kUsage;
    }
    if (const auto failed = session.connect()) {
        return *failed;
    }
    const std::vector<core::StatusValue> values = session.values();
    // Every setting must have been read; a profile with gaps is not written, and the status is 3.
    if (const QStringList unread = config::unreadSettings(values); !unread.isEmpty()) {
        session.fail(t::kProfileUnread.arg(unread.join(t::kListSeparator)));
        return exit_code::kNoModule;
    }
    // The profile is stamped with the toolkit's current date and time.
    const ModuleProfile profile =
        config::profileFromStatus(values, session.toolkit().currentDateTime());
    if (const QString failed = config::saveProfile(path, profile); !failed.isEmpty()) {
        session.fail(t::kProfileFileFailed.arg(path, failed));
        return exit_code::kOutputFailed;
    }
    // The absolute path is printed, so a relative --profile is shown resolved.
    session.printPairs(
        {{QStringLiteral("profile_file"), CliValue::text(QFileInfo(path).absoluteFilePath())},
         {QStringLiteral("version"), CliValue::from(session.value("version"))}});
    return exit_code::kPassed;
}

// One line per field that differs, tab-separated: field, the module's value, the profile's;
// the version too when it differs.
int runProfileDiff(CliSession& session) {
    const auto profile = readProfileFile(session);
    if (!profile) {
        return exit_code::kUsage;
    }
    if (const auto failed = session.connect()) {
        return *failed;
    }
    const std::vector<core::StatusValue> values = session.values();
    QJsonArray differences;
    QStringList lines;
    // The text lines and the JSON array are built side by side; only the form --json picks is
    // printed.
    for (const FieldComparison& compared : config::compareProfile(*profile, values)) {
        if (compared.differs()) {
            const QString key = QLatin1String(config::fieldKey(compared.field));
            lines << key + QLatin1Char('\t') + plain(compared.module) + QLatin1Char('\t') +
                         plain(compared.profile);
            differences.append(QJsonObject{{QStringLiteral("field"), key},
                                           {QStringLiteral("module"), json(compared.module)},
                                           {QStringLiteral("profile"), json(compared.profile)}});
        }
    }
    // The version is compared apart from the fields. The profile's version is already text, so it
    // is used without plain().
    const auto version = config::versionDifference(*profile, values);
    if (version) {
        lines << QStringLiteral("version\t") + plain(version->module) + QLatin1Char('\t') +
                     version->profile;
        differences.append(QJsonObject{{QStringLiteral("field"), QStringLiteral("version")},
                                       {QStringLiteral("module"), json(version->module)},
                                       {QStringLiteral("profile"), version->profile}});
    }
    if (session.request().connect.json) {
        const QJsonObject object{{QStringLiteral("matches"), differences.isEmpty()},
                                 {QStringLiteral("differences"), differences}};
        session.print(QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
    } else {
        for (const QString& line : lines) {
            session.print(line);
        }
    }
    // The status follows `lines`, which holds every difference in both output forms: 0 when
    // nothing differs, 1 otherwise.
    return lines.isEmpty() ? exit_code::kPassed : exit_code::kCheckFailed;
}

// Only what differs written, in the order that keeps the line usable, then every field of the
// profile read back and compared.
int runProfileApply(CliSession& session) {
    const auto profile = readProfileFile(session);
    if (!profile) {
        return exit_code::kUsage;
    }
    if (const auto failed = session.connect()) {
        return *failed;
    }
    CliConsole& console = session.connected();
    config::ProfileApply apply({session.toolkit(), console.state(), console.link(),
                                console.mainWindow(), console.statusQuery(), console.commands()});
    config::ApplyOptions options;
    options.anyVersion = session.request().profile.anyVersion;
    // --timeout bounds each wait for an answer; kApplyLength bounds the whole apply.
    options.answerWait = session.request().connect.timeout;
    std::optional<ApplyResult> result;
    // The callback only records the result, and runUntil turns the event loop until it is set or
    // kApplyLength passes. The lambda holds result by reference, so result must outlive the pump
    // loop.
    apply.start(*profile, options, [&result](const ApplyResult& done) { result = done; });
    session.pump().runUntil([&] { return result.has_value(); }, kApplyLength);
    // No result in time is reported as unended, with status 3.
    if (!result) {
        session.fail(t::kProfileApplyUnended);
        return exit_code::kNoModule;
    }

    QStringList notTaken;
    for (const FieldComparison& field : result->notTaken) {
        notTaken << QLatin1String(config::fieldKey(field.field));
    }
    session.printPairs({
        {QStringLiteral("written"), CliValue::text(keys(result->written))},
        {QStringLiteral("verified"), CliValue::text(keys(result->verified))},
        {QStringLiteral("not_taken"), CliValue::text(notTaken.join(QLatin1Char(',')))},
        {QStringLiteral("result"), CliValue::text(QLatin1String(outcomeWord(result->outcome)))},
    });
    // Each field not taken gets its own error line with the profile's wanted value and the value
    // read back from the module.
    for (const FieldComparison& field : result->notTaken) {
        session.fail(t::kVerifyFailed.arg(QLatin1String(config::fieldKey(field.field)),
                                          plain(field.profile), plain(field.module)));
    }
    switch (result->outcome) {
        case ApplyResult::Outcome::VersionRefused:
            // The version texts are passed empty when the result holds no version.
            session.fail(t::kProfileVersionRefused.arg(
                result->version ? plain(result->version->module) : QString(),
                result->version ? result->version->profile : QString()));
            break;
        case ApplyResult::Outcome::Refused:
        case ApplyResult::Outcome::NotRead:
        case ApplyResult::Outcome::NoAnswer:
            session.fail(result->message);
            break;
        case ApplyResult::Outcome::PortLost:
            // PortLost returns the session's own port-lost status instead of exitFor's.
            return session.portLostFailure();
        case ApplyResult::Outcome::Verified:
        case ApplyResult::Outcome::NotTaken:
            break;
    }
    return exitFor(result->outcome);
}

}  // namespace kcon::app

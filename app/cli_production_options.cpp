/*
 * Option tables for the production commands: the record store file, the records list filters,
 * prove's units and limits, and the shared record store's URI. Each entry pairs an option name, a
 * value placeholder (empty for a flag), help text and a reader. The reader checks the value and
 * stores it in the CliRequest, or returns a refusal sentence and stores nothing. The
 * *Contradiction functions check combinations of options that no single reader sees.
 * unitlessArguments builds the command line handed to each unit's own prove run.
 */
#include "app/cli_option_tables.h"

#include "core/work_files.h"
#include "production/record_store.h"
#include "production/server_store.h"

#include <QDate>
#include <QDateTime>

namespace kcon::app::cli_option {

namespace {

// A moment as ISO 8601 (a date alone is its midnight), in local time unless it has an offset.
Refusal readTime(const QString& value, std::optional<QDateTime>& time) {
    // If the value does not parse as a date and time, it is tried as a date alone and taken at
    // that day's local midnight. Example: 2026-12-15 becomes 2026-12-15T00:00 local time.
    QDateTime read = QDateTime::fromString(value, Qt::ISODateWithMs);
    if (!read.isValid()) {
        const QDate date = QDate::fromString(value, Qt::ISODate);
        read = date.isValid() ? date.startOfDay() : QDateTime();
    }
    if (!read.isValid()) {
        return QStringLiteral(
            "a time is ISO 8601, e.g. 2026-12-15, 2026-12-15T08:00 or "
            "2026-12-15T08:00:00+08:00");
    }
    // time is written only on success, so a refused value leaves an earlier --from or --to as it
    // was.
    time = read;
    return std::nullopt;
}

// Counted in QChars, as QString::size() counts them.
constexpr int kLongestUnitId = 64;
// 600000 ms is ten minutes: the highest --max-rtt-ms accepted.
constexpr int kHighestRoundTripMs = 600000;
// The same as ProveOptions::intervalMs's default of 200 ms.
constexpr int kProveInterval = 200;

// A unit's number as a scanner or a person gives it: printable, no spaces at either end.
Refusal checkUnitId(const QString& id) {
    // trimmed() != id refuses whitespace of any kind at either end. Inner spaces pass, since a
    // space counts as printable in the loop below.
    if (id.isEmpty() || id.size() > kLongestUnitId || id.trimmed() != id) {
        return QStringLiteral("a unit id is 1 to %1 characters without spaces at either end")
            .arg(kLongestUnitId);
    }
    for (const QChar c : id) {
        if (!c.isPrint()) {
            return QStringLiteral("a unit id holds printable characters only");
        }
    }
    return std::nullopt;
}

// The id is stored only after the check, so a refused id leaves request.prove.unitId unchanged.
Refusal readUnitId(const QString& id, CliRequest& request) {
    if (const Refusal refused = checkUnitId(id)) {
        return refused;
    }
    request.prove.unitId = id;
    return std::nullopt;
}

// PORT=ID, PORT as --port takes it.
Refusal readUnit(const QString& pair, CliRequest& request) {
    const qsizetype equals = pair.indexOf(QLatin1Char('='));
    // equals <= 0 refuses both a missing '=' (-1) and an empty port ("=ID", 0). The split is at
    // the first '=', so "P=A=B" takes "A=B" as the id, which checkUnitId then judges.
    if (equals <= 0) {
        return QStringLiteral("give PORT=ID, the port as --port takes it");
    }
    const QString port = pair.left(equals);
    // readPort is run on a throwaway request only to check the port text. Whatever it sets stays
    // out of the real request; only the port text as given is kept.
    CliRequest probe;
    if (const Refusal refused = readPort(port, probe)) {
        return refused;
    }
    const QString id = pair.mid(equals + 1);
    if (const Refusal refused = checkUnitId(id)) {
        return refused;
    }
    // Two units on one port are not refused here; proveContradiction catches that.
    request.prove.units.push_back({port, id});
    return std::nullopt;
}

// A file of PORT=ID lines; blank lines and lines starting with # are skipped.
Refusal readUnitsFile(const QString& path, CliRequest& request) {
    // A missing file gets its own short sentence; any other read failure gets the reader's error
    // text. Neither carries a line number.
    const core::FileRead read = core::readFile(path);
    if (!read.ok()) {
        return read.missing() ? QStringLiteral("there is no such file") : read.error;
    }
    int number = 0;
    // Line numbers count from 1 and include skipped lines, so they match the file as an editor
    // shows it. trimmed() also drops the '\r' of CRLF lines. The first bad line ends the read, but
    // units from earlier lines are already on request.prove.units.
    for (const QString& raw : QString::fromUtf8(read.bytes).split(QLatin1Char('\n'))) {
        ++number;
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) {
            continue;
        }
        if (const Refusal refused = readUnit(line, request)) {
            return QStringLiteral("line %1: %2").arg(number).arg(*refused);
        }
    }
    return std::nullopt;
}

// The shared record store's URI, checked here so that a mistyped one is a usage error before
// the port is touched. The refusal is the store's own sentence.
Refusal readRecordsServer(const QString& uri, CliRequest& request) {
    QString error;
    // The parsed result is used only as a check; the URI is stored exactly as given.
    if (!production::parseServerUri(uri, &error)) {
        // In English, as every usage error: the store's sentence is in the messages' language.
        if (uri.contains(QLatin1String("password=")) || uri.section(QLatin1Char('@'), 0, -2)
                                                            .section(QLatin1String("//"), 1)
                                                            .contains(QLatin1Char(':'))) {
            return QStringLiteral(
                "kcon keeps no password: put it in ~/.pgpass, a service file "
                "(?service=NAME) or PGPASSWORD, and leave it out of the URI");
        }
        // Any other refusal by parseServerUri gets this general sentence in place of the store's
        // own.
        return QStringLiteral(
            "give a PostgreSQL connection URI with one host, "
            "postgresql://user@host:port/database, and only parameters libpq "
            "takes (sslmode, connect_timeout, host, port, service, ...)");
    }
    request.recordsServer.uri = uri;
    return std::nullopt;
}

}  // namespace

// The record store, for every command that keeps records or lists them.
const Options& recordsFileOption() {
    // A function-local static: the table is built once, on the first call, and then shared by
    // every command that uses it.
    static const Options options{
        {QStringLiteral("records"), QStringLiteral("FILE"),
         QStringLiteral("The record store (SQLite). Default: kcon/records.sqlite under the "
                        "user's data directory (~/.local/share)."),
         fileName(QStringLiteral("give a file name"),
                  into(&CliRequest::records, &RecordsOptions::file))},
    };
    return options;
}

const Options& recordsListOptions() {
    using L = RecordsListOptions;
    // Picks the filter inside whichever request a reader is given, so every filter entry below
    // writes into request.recordsList.filter.
    const auto filter = [](CliRequest& request) -> production::RecordFilter& {
        return request.recordsList.filter;
    };
    // --json writes connect.json, the flag other commands share, and not a records-list field;
    // recordsContradiction checks it against --csv.
    static const Options options{
        {QStringLiteral("unit-id"), QStringLiteral("ID"),
         QStringLiteral("Only the attempts of this unit."),
         [filter](const QString& value, CliRequest& request) -> Refusal {
             // Only an empty value is refused. Other text is taken without checkUnitId's rules, so
             // any stored id can be searched for.
             if (value.isEmpty()) {
                 return QStringLiteral("give a unit id");
             }
             filter(request).unitId = value;
             return std::nullopt;
         }},
        {QStringLiteral("verdict"), QStringLiteral("passed|failed|error|aborted"),
         QStringLiteral("Only the attempts with this verdict (with --latest: the units whose "
                        "last attempt has it)."),
         [filter](const QString& value, CliRequest& request) -> Refusal {
             // The word's result is stored first and then tested, so an unknown word is refused
             // and leaves the verdict empty.
             filter(request).verdict = production::verdictFromWord(value);
             if (!filter(request).verdict) {
                 return QStringLiteral("the verdicts are passed, failed, error and aborted");
             }
             return std::nullopt;
         }},
        {QStringLiteral("from"), QStringLiteral("TIME"),
         QStringLiteral("Only the attempts started at or after TIME (ISO 8601: 2026-12-15, "
                        "2026-12-15T08:00, 2026-12-15T08:00:00+08:00; local time without an "
                        "offset)."),
         [filter](const QString& value, CliRequest& request) {
             // --from is inclusive and --to exclusive, as their help says; whether --from comes
             // before --to is checked in recordsContradiction.
             return readTime(value, filter(request).from);
         }},
        {QStringLiteral("to"), QStringLiteral("TIME"),
         QStringLiteral("Only the attempts started before TIME (as --from)."),
         [filter](const QString& value, CliRequest& request) {
             return readTime(value, filter(request).to);
         }},
        {QStringLiteral("latest"), QString(),
         QStringLiteral("Only each unit's last attempt (in the time range)."),
         [filter](const QString&, CliRequest& request) -> Refusal {
             filter(request).latestPerUnit = true;
             return std::nullopt;
         }},
        {QStringLiteral("json"), QString(),
         QStringLiteral("One JSON object per attempt, a line each, with its steps and "
                        "measurements."),
         flag(into(&CliRequest::connect, &ConnectOptions::json))},
        {QStringLiteral("csv"), QString(),
         QStringLiteral("CSV: a header line, then one line per attempt with its main figures and "
                        "their limits."),
         flag(into(&CliRequest::recordsList, &L::csv))},
    };
    return options;
}

std::optional<QString> recordsContradiction(const CliRequest& request) {
    if (request.connect.json && request.recordsList.csv) {
        return QStringLiteral("--json and --csv are two forms of the same list; give one");
    }
    const production::RecordFilter& filter = request.recordsList.filter;
    // Equal times are refused too: with --to exclusive, from == to is an empty range.
    if (filter.from && filter.to && *filter.from >= *filter.to) {
        return QStringLiteral("--from is not before --to: no attempt could be in that range");
    }
    // --station only narrows the shared store's listing, so it is refused without --server.
    if (request.recordsServer.station && !request.recordsServer.list) {
        return QStringLiteral("--station picks among every station's attempts: give --server");
    }
    return std::nullopt;
}

const Options& proveOptions() {
    using P = ProveOptions;
    // at(field) makes a writer into the given member of request.prove.
    const auto at = [](auto field) { return into(&CliRequest::prove, field); };
    // --profile and --any-version write request.profile, the same fields the profile commands use;
    // proveContradiction reads the file name from there.
    static const Options options{
        {QStringLiteral("profile"), QStringLiteral("FILE"),
         QStringLiteral("The order's module profile (JSON, as profile save writes it); its "
                        "\"limits\" are the defaults of the --max options."),
         fileName(QStringLiteral("give a file name"),
                  into(&CliRequest::profile, &ProfileOptions::file))},
        {QStringLiteral("unit-id"), QStringLiteral("ID"),
         QStringLiteral("The unit's number (as scanned) for the module on --port."), readUnitId},
        {QStringLiteral("unit"), QStringLiteral("PORT=ID"),
         QStringLiteral("A unit on PORT (a number or a path, as --port takes it); repeat it to "
                        "prove several units side by side."),
         readUnit},
        {QStringLiteral("units"), QStringLiteral("FILE"),
         QStringLiteral("A file of PORT=ID lines, one unit each (# starts a comment)."),
         readUnitsFile},
        countOption(QStringLiteral("Blocks of the link test, 1 to %1. Default 50."), at(&P::count)),
        intervalOption(kProveInterval, at(&P::intervalMs)),
        maxPerOption(
            QStringLiteral("Highest packet error rate that passes, in percent (0 to 100)."),
            at(&P::maxPacketErrorPercent)),
        maxBerOption(QStringLiteral("Highest bit error rate that passes (0 to 1, e.g. 1e-4)."),
                     at(&P::maxBitErrorRate)),
        {QStringLiteral("max-rtt-ms"), QStringLiteral("MS"),
         QStringLiteral("Highest median round trip that passes, in milliseconds."),
         real(0, kHighestRoundTripMs,
              QStringLiteral("a round trip is 0 to %1 ms").arg(kHighestRoundTripMs),
              at(&P::maxRoundTripMs))},
        {QStringLiteral("any-version"), QString(),
         QStringLiteral("Prove a module whose version text differs from the profile's."),
         flag(into(&CliRequest::profile, &ProfileOptions::anyVersion))},
    };
    return options;
}

// Every command that copies records to the shared store or reads it.
const Options& recordsServerOption() {
    static const Options options{
        {QStringLiteral("records-server"), QStringLiteral("URI"),
         QStringLiteral("The line's shared record store, a PostgreSQL connection URI "
                        "(postgresql://user@host:port/database?sslmode=require; a Unix socket's "
                        "directory as ?host=/path). No password: libpq takes it from ~/.pgpass, "
                        "a service file or PGPASSWORD. Default: records_server in "
                        "~/.config/kcon/kcon.conf, else none."),
         readRecordsServer},
    };
    return options;
}

// records --server: the shared store's attempts, every station's or one's.
const Options& recordsServerListOptions() {
    using R = RecordsServerOptions;
    // As in proveOptions: at(field) writes the given member of request.recordsServer.
    const auto at = [](auto field) { return into(&CliRequest::recordsServer, field); };
    static const Options options{
        {QStringLiteral("server"), QString(),
         QStringLiteral("List the shared record store (--records-server) instead of this "
                        "station's: every station's attempts, with the same filters."),
         flag(at(&R::list))},
        {QStringLiteral("station"), QStringLiteral("NAME"),
         QStringLiteral("With --server: only the attempts of this station (its host name)."),
         [](const QString& name, CliRequest& request) -> Refusal {
             // A name of only whitespace is refused; any other name is stored untrimmed.
             if (name.trimmed().isEmpty()) {
                 return QStringLiteral("give a station's host name");
             }
             request.recordsServer.station = name;
             return std::nullopt;
         }},
    };
    return options;
}

// Whom prove proves: one unit on --port by --unit-id, or the units given.
std::optional<QString> proveContradiction(const CliRequest& request) {
    const ProveOptions& prove = request.prove;
    // The checks run in this order and the first one that fails gives the message: the profile,
    // then that some unit is named, then not both forms, then duplicate ports.
    if (request.profile.file.isEmpty()) {
        return QStringLiteral("prove needs --profile FILE");
    }
    if (prove.units.empty() && prove.unitId.isEmpty()) {
        return QStringLiteral("prove needs --unit-id ID (with --port), or --unit PORT=ID");
    }
    if (!prove.units.empty() && !prove.unitId.isEmpty()) {
        return QStringLiteral("give either --unit-id with --port, or --unit PORT=ID, not both");
    }
    // Each unit is compared with every earlier one. The port text is compared as written, so a
    // number and a path naming the same device are not seen as equal.
    for (std::size_t i = 0; i < prove.units.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            if (prove.units[i].port == prove.units[j].port) {
                return QStringLiteral("port %1 is given for two units").arg(prove.units[i].port);
            }
        }
    }
    return std::nullopt;
}

// The arguments without the options that name units, the port and --json.
QStringList unitlessArguments(const QStringList& arguments) {
    // These options take their value as the next argument, so the value is dropped with them.
    static const QStringList withValue{QStringLiteral("--unit"), QStringLiteral("--units"),
                                       QStringLiteral("--port"), QStringLiteral("--unit-id")};
    QStringList kept;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (withValue.contains(argument)) {
            // The value is skipped along with the option. A value-taking option that ends the list
            // simply ends the loop.
            ++i;  // and its value
            continue;
        }
        // The name of the --name=value form is the text before the first '='. Example:
        // "--unit=1=A" gives "--unit", so the whole argument is dropped.
        const QString name = argument.section(QLatin1Char('='), 0, 0);
        if (argument == QStringLiteral("--json") ||
            (argument.contains(QLatin1Char('=')) && withValue.contains(name))) {
            continue;
        }
        kept << argument;
    }
    return kept;
}

}  // namespace kcon::app::cli_option

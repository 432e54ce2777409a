#include "app/cli_options.h"

#include "app/cli_option_values.h"
#include "app/language.h"
#include "core/command_table.h"
#include "core/work_files.h"

#include <QCommandLineParser>
#include <QRegularExpression>

#include <algorithm>
#include <vector>

namespace kcon::app {

namespace {

using namespace cli_option;

constexpr int kHighestPort = 8;  // the set-up dialog's list
constexpr int kChannels = 5;
constexpr int kHighestAddress = 255;
// The continuous-send window's count box holds four digits.
constexpr int kHighestCount = 9999;
// What the platform's timers take.
constexpr int kLowestInterval = 1;
constexpr int kHighestInterval = 65535;
constexpr double kHighestTimeoutSeconds = 3600;
constexpr double kHighestDurationSeconds = 365.0 * 24 * 3600;

const QString kProgram = QStringLiteral("kcon-cli");

Refusal readPort(const QString& port, CliRequest& request) {
    // What starts like a number is taken as one ("-1", "1.0" are no file names a script
    // means); a device is a path or a name such as ttyUSB0.
    static const QRegularExpression numberLike(QStringLiteral("^[-+.]?[0-9]"));
    if (port.isEmpty() || (!port.contains(QLatin1Char('/')) && numberLike.match(port).hasMatch())) {
        const int number = wholeNumber(port).value_or(0);
        if (number < 1 || number > kHighestPort) {
            return QStringLiteral("a port number is 1 to %1, or give a device path")
                .arg(kHighestPort);
        }
        request.connect.portNumber = number;
    } else {
        request.connect.device = port;
        request.connect.portNumber = 1;
    }
    return std::nullopt;
}

Refusal readSpeed(const QString& value, CliRequest& request) {
    if (value == QStringLiteral("auto")) {
        request.connect.autoSpeed = true;
        return std::nullopt;
    }
    static const Read fixed = speed(into(&CliRequest::connect, &ConnectOptions::speed));
    return fixed(value, request);
}

Refusal readLanguage(const QString& name, CliRequest& request) {
    request.connect.language = languageNamed(name);
    if (!request.connect.language) {
        return QStringLiteral("the languages are zh and en");
    }
    return std::nullopt;
}

// A user data file given is user data.
Refusal readUserFile(const QString& file, CliRequest& request) {
    request.data.userFile = file;
    request.data.userData = true;
    return std::nullopt;
}

// "-" is standard output, as no --output.
Refusal readLogOutput(const QString& file, CliRequest& request) {
    if (file == QStringLiteral("-")) {
        return std::nullopt;
    }
    if (file.isEmpty()) {
        return QStringLiteral("give a file name, or - for standard output");
    }
    request.log.output = file;
    return std::nullopt;
}

// How a command that talks to a module reaches it.
const Options& lineOptions() {
    using C = ConnectOptions;
    const auto at = [](auto field) { return into(&CliRequest::connect, field); };
    static const Options options{
        {QStringLiteral("port"), QStringLiteral("DEVICE|N"),
         QStringLiteral("Port number 1 to 8 as in the set-up dialog's list (USB and ACM adapters "
                        "first, then the on-board ports), or a device path. Default 1."),
         readPort},
        {QStringLiteral("speed"), QStringLiteral("BAUD|auto"),
         QStringLiteral("Port speed: %1; or auto: search the speeds and data-bit modes as "
                        "自动检测 does and go on at what answered. Default 1200.")
             .arg(speedList()),
         readSpeed},
        {QStringLiteral("nine-bit"), QString(),
         QStringLiteral("Nine-bit data mode (标记 (Mark) parity)."), flag(at(&C::nineBit))},
        {QStringLiteral("timeout"), QStringLiteral("SECONDS"),
         QStringLiteral("Longest wait for the module where the console has no timer of its own "
                        "(the answer after a set, the speed reply). Default 10."),
         seconds(false, kHighestTimeoutSeconds,
                 QStringLiteral("seconds above 0 and up to %1").arg(kHighestTimeoutSeconds),
                 at(&C::timeout))},
    };
    return options;
}

const Options& jsonOption() {
    static const Options options{
        {QStringLiteral("json"), QString(),
         QStringLiteral("Print one JSON object instead of key=value lines."),
         flag(into(&CliRequest::connect, &ConnectOptions::json))},
    };
    return options;
}

const Options& quietOption() {
    static const Options options{
        {QStringLiteral("quiet"), QString(),
         QStringLiteral("Print no messages of the console on standard error; errors still are."),
         flag(into(&CliRequest::connect, &ConnectOptions::quiet))},
    };
    return options;
}

// The frames on the line, for a command that talks to a module.
const Options& frameOptions() {
    using C = ConnectOptions;
    const auto at = [](auto field) { return into(&CliRequest::connect, field); };
    static const Options options{
        {QStringLiteral("trace"), QString(),
         QStringLiteral("Print every frame sent and received, decoded, on standard error; "
                        "standard output stays as it is."),
         flag(at(&C::trace))},
        {QStringLiteral("pcapng"), QStringLiteral("FILE"),
         QStringLiteral("Also write every frame to FILE as a pcapng capture for Wireshark (the "
                        "kcon dissector)."),
         fileName(QStringLiteral("give a file name"), at(&C::pcapng))},
    };
    return options;
}

const Options& languageOption() {
    static const Options options{
        {QStringLiteral("lang"), QStringLiteral("zh|en"),
         QStringLiteral("The language of the messages on standard error: zh (Chinese) or en "
                        "(English). Default: the console's choice in its help menu, else the "
                        "locale (English unless it is Chinese). Standard output is the same in "
                        "both."),
         readLanguage},
    };
    return options;
}

// The record store, for every command that keeps records or lists them.
const Options& recordsFileOption() {
    static const Options options{
        {QStringLiteral("records"), QStringLiteral("FILE"),
         QStringLiteral("The record store (SQLite). Default: kcon/records.sqlite under the "
                        "user's data directory (~/.local/share)."),
         fileName(QStringLiteral("give a file name"),
                  into(&CliRequest::records, &RecordsOptions::file))},
    };
    return options;
}

// A moment as ISO 8601 (a date alone is its midnight), in local time unless it has an offset.
Refusal readTime(const QString& value, std::optional<QDateTime>& time) {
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
    time = read;
    return std::nullopt;
}

const Options& recordsListOptions() {
    using L = RecordsListOptions;
    const auto filter = [](CliRequest& request) -> production::RecordFilter& {
        return request.recordsList.filter;
    };
    static const Options options{
        {QStringLiteral("unit-id"), QStringLiteral("ID"),
         QStringLiteral("Only the attempts of this unit."),
         [filter](const QString& value, CliRequest& request) -> Refusal {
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
    if (filter.from && filter.to && *filter.from >= *filter.to) {
        return QStringLiteral("--from is not before --to: no attempt could be in that range");
    }
    return std::nullopt;
}

const Options& setOptions() {
    using S = SetOptions;
    const auto at = [](auto field) { return into(&CliRequest::set, field); };
    static const Options options{
        {QStringLiteral("tx"), QStringLiteral("KHZ"),
         QStringLiteral("Transmit frequency in kHz: six digits, a multiple of 25 (433925). The "
                        "other frequency stays as the module reports it unless given too."),
         frequency(at(&S::transmit))},
        {QStringLiteral("rx"), QStringLiteral("KHZ"),
         QStringLiteral("Receive frequency in kHz, as --tx."), frequency(at(&S::receive))},
        {QStringLiteral("channel"), QStringLiteral("N"),
         QStringLiteral("Send preset channel N (1 to 5) of freq.mak, as the production mode's "
                        "channel buttons do."),
         whole(1, kChannels, QStringLiteral("the preset channels are 1 to %1").arg(kChannels),
               at(&S::channel))},
        {QStringLiteral("freq-file"), QStringLiteral("FILE"),
         QStringLiteral("The preset channels file. Default ./freq.mak."), text(at(&S::freqFile))},
        {QStringLiteral("mode"), QStringLiteral("active|passive"),
         QStringLiteral("Working mode: active (主动模式) or passive (被动模式)."),
         oneOf<core::ModuleMode>({{QStringLiteral("active"), core::ModuleMode::Active},
                                  {QStringLiteral("passive"), core::ModuleMode::Passive}},
                                 QStringLiteral("the modes are active and passive"), at(&S::mode))},
        {QStringLiteral("address"), QStringLiteral("N"),
         QStringLiteral("Passive address 0 to 255 (decimal, or hex as 0xC8); only in passive "
                        "mode: with --mode passive, or for a module already in it."),
         whole(0, kHighestAddress,
               QStringLiteral("an address is 0 to %1 (or 0x0 to 0xFF)").arg(kHighestAddress),
               at(&S::address))},
        {QStringLiteral("work-form"), QStringLiteral("normal|power-saving"),
         QStringLiteral("Work form: normal (普通形式) or power-saving (省电形式)."),
         oneOf<core::WorkForm>({{QStringLiteral("normal"), core::WorkForm::Normal},
                                {QStringLiteral("power-saving"), core::WorkForm::PowerSaving}},
                               QStringLiteral("the work forms are normal and power-saving"),
                               at(&S::workForm))},
        {QStringLiteral("station"), QStringLiteral("master|slave"),
         QStringLiteral("Station in the power-saving form: master (主站) or slave (从站); read "
                        "back only in that form: with --work-form power-saving, or for a module "
                        "already in it."),
         oneOf<core::Station>({{QStringLiteral("master"), core::Station::Master},
                               {QStringLiteral("slave"), core::Station::Slave}},
                              QStringLiteral("the stations are master and slave"),
                              at(&S::station))},
        {QStringLiteral("module-speed"), QStringLiteral("BAUD"),
         QStringLiteral("The module's serial speed (%1); the port follows it.").arg(speedList()),
         speed(at(&S::moduleSpeed))},
        {QStringLiteral("data-bits"), QStringLiteral("8|9"),
         QStringLiteral("The module's data bits, 8 or 9. Changes the serial frame format: needs "
                        "--yes."),
         oneOf<core::DataBits>({{QStringLiteral("8"), core::DataBits::Eight},
                                {QStringLiteral("9"), core::DataBits::Nine}},
                               QStringLiteral("the data bits are 8 and 9"), at(&S::dataBits))},
        {QStringLiteral("yes"), QString(), QStringLiteral("Confirm a change of the data bits."),
         flag(at(&S::confirmed))},
    };
    return options;
}

// The data of send and linktest.
const Options& dataOptions() {
    using D = DataOptions;
    const auto at = [](auto field) { return into(&CliRequest::data, field); };
    static const Options options{
        {QStringLiteral("data"), QStringLiteral("standard|user"),
         QStringLiteral("standard (the built-in pattern) or user (a file of hex-colon text, as "
                        "userdata3.mak). Default standard."),
         oneOf<bool>({{QStringLiteral("standard"), false}, {QStringLiteral("user"), true}},
                     QStringLiteral("the data is standard or user"), at(&D::userData))},
        {QStringLiteral("file"), QStringLiteral("FILE"),
         QStringLiteral("User data file. Default ./userdata3.mak."), readUserFile},
    };
    return options;
}

// The standard data's length, for send, linktest and prove.
const Options& lengthOption() {
    using D = DataOptions;
    const auto at = [](auto field) { return into(&CliRequest::data, field); };
    static const Options options{
        // The length menu's names, or the bytes a block holds (kcon-sim's standard:19).
        {QStringLiteral("length"), QStringLiteral("20|48|192"),
         QStringLiteral("Standard data length choice: 20, 48 or 192 (blocks of 19, 47, 191 "
                        "bytes; those numbers are taken too). Default 20."),
         oneOf<std::int16_t>({{QStringLiteral("20"), 0},
                              {QStringLiteral("48"), 1},
                              {QStringLiteral("192"), 2},
                              {QStringLiteral("19"), 0},
                              {QStringLiteral("47"), 1},
                              {QStringLiteral("191"), 2}},
                             QStringLiteral("the standard lengths are 20, 48 and 192 (or the "
                                            "bytes of their blocks, 19, 47 and 191)"),
                             at(&D::standlen))},
    };
    return options;
}

const Options& linkTestOptions() {
    using L = LinkTestOptions;
    const auto at = [](auto field) { return into(&CliRequest::linkTest, field); };
    static const Options options{
        {QStringLiteral("count"), QStringLiteral("N"),
         QStringLiteral("Blocks to send, 1 to %1. Default: until Ctrl+C.").arg(kHighestCount),
         whole(1, kHighestCount, QStringLiteral("a count is 1 to %1").arg(kHighestCount),
               at(&L::count))},
        {QStringLiteral("interval"), QStringLiteral("MS"),
         QStringLiteral("Milliseconds between blocks, %1 to %2. Default 700.")
             .arg(kLowestInterval)
             .arg(kHighestInterval),
         whole(kLowestInterval, kHighestInterval,
               QStringLiteral("an interval is %1 to %2 ms")
                   .arg(kLowestInterval)
                   .arg(kHighestInterval),
               at(&L::intervalMs))},
        {QStringLiteral("max-loss"), QStringLiteral("PERCENT"),
         QStringLiteral("Highest share of lost blocks that passes, in percent (0 to 100). "
                        "Without it the loss is not checked."),
         percent(QStringLiteral("a share of lost blocks is 0 to 100 percent"),
                 at(&L::maxLossPercent))},
        {QStringLiteral("max-per"), QStringLiteral("PERCENT"),
         QStringLiteral("Highest packet error rate that passes, in percent (0 to 100): blocks "
                        "damaged or lost over the blocks whose fate is known. Without it the "
                        "packet error rate is not checked."),
         percent(QStringLiteral("a packet error rate is 0 to 100 percent"),
                 at(&L::maxPacketErrorPercent))},
        {QStringLiteral("max-ber"), QStringLiteral("RATE"),
         QStringLiteral("Highest bit error rate that passes (0 to 1, e.g. 1e-4). Without it the "
                        "bit errors are not checked."),
         real(0, 1, QStringLiteral("a bit error rate is 0 to 1"), at(&L::maxBitErrorRate))},
        {QStringLiteral("progress"), QStringLiteral("SECONDS"),
         QStringLiteral("A progress line on standard error every SECONDS (0 for none). Default: "
                        "every 10 s when standard error is a terminal, else none."),
         seconds(true, kHighestDurationSeconds,
                 QStringLiteral("seconds from 0 (no progress lines) up to a year"),
                 at(&L::progressEvery))},
        {QStringLiteral("blocks"), QStringLiteral("FILE"),
         QStringLiteral("Write one CSV line per block to FILE (sequence, send time, outcome, "
                        "round trip, bit errors)."),
         fileName(QStringLiteral("give a file name"), at(&L::blocksFile))},
    };
    return options;
}

// `log` and `monitor`.
const Options& durationOption() {
    static const Options options{
        {QStringLiteral("duration"), QStringLiteral("SECONDS"),
         QStringLiteral("Seconds to log. Default: until Ctrl+C."),
         seconds(false, kHighestDurationSeconds, QStringLiteral("seconds above 0 and up to a year"),
                 into(&CliRequest::log, &LogOptions::duration))},
    };
    return options;
}

const Options& logOutputOption() {
    static const Options options{
        {QStringLiteral("output"), QStringLiteral("FILE"),
         QStringLiteral("The log file (written on at its end). Default: standard output."),
         readLogOutput},
    };
    return options;
}

// --- what the values of set may not be together ---

// A whole message when they contradict each other; nullopt when they do not.
std::optional<QString> contradiction(const CliRequest& request) {
    const SetOptions& set = request.set;
    if (set.channel && (set.transmit || set.receive)) {
        return QStringLiteral(
            "--channel sends a preset pair of frequencies; give it without --tx and --rx");
    }
    if (set.dataBits && !set.confirmed) {
        return QStringLiteral(
            "--data-bits changes the module's serial frame format; the console has to "
            "reconnect in the new format. Add --yes to do it");
    }
    // What the re-read could never show is refused before anything is sent, rather than sent
    // and then failed: the module would be left changed half-way.
    if (set.address && set.mode == core::ModuleMode::Active) {
        return QStringLiteral(
            "--address with --mode active: a passive address is set only in passive mode; give "
            "--mode passive, or no --mode for a module already in passive mode");
    }
    if (set.station && set.workForm == core::WorkForm::Normal) {
        return QStringLiteral(
            "--station with --work-form normal: the station is read back only in the "
            "power-saving form, so it could not be verified; give --work-form power-saving, or "
            "no --work-form for a module already in that form");
    }
    const bool any = set.transmit || set.receive || set.channel || set.mode || set.address ||
                     set.workForm || set.station || set.moduleSpeed || set.dataBits;
    if (!any) {
        return QStringLiteral(
            "set needs at least one of --tx, --rx, --channel, --mode, --address, --work-form, "
            "--station, --module-speed, --data-bits");
    }
    return std::nullopt;
}

const Options& profileApplyOptions() {
    static const Options options{
        {QStringLiteral("any-version"), QString(),
         QStringLiteral("Apply to a module whose version text differs from the profile's."),
         flag(into(&CliRequest::profile, &ProfileOptions::anyVersion))},
    };
    return options;
}

constexpr int kLongestUnitId = 64;
constexpr int kHighestRoundTripMs = 600000;

// A unit's number as a scanner or a person gives it: printable, no spaces at either end.
Refusal checkUnitId(const QString& id) {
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
    if (equals <= 0) {
        return QStringLiteral("give PORT=ID, the port as --port takes it");
    }
    const QString port = pair.left(equals);
    CliRequest probe;
    if (const Refusal refused = readPort(port, probe)) {
        return refused;
    }
    const QString id = pair.mid(equals + 1);
    if (const Refusal refused = checkUnitId(id)) {
        return refused;
    }
    request.prove.units.push_back({port, id});
    return std::nullopt;
}

// A file of PORT=ID lines; blank lines and lines starting with # are skipped.
Refusal readUnitsFile(const QString& path, CliRequest& request) {
    const core::FileRead read = core::readFile(path);
    if (!read.ok()) {
        return read.missing() ? QStringLiteral("there is no such file") : read.error;
    }
    int number = 0;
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

const Options& proveOptions() {
    using P = ProveOptions;
    const auto at = [](auto field) { return into(&CliRequest::prove, field); };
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
        {QStringLiteral("count"), QStringLiteral("N"),
         QStringLiteral("Blocks of the link test, 1 to %1. Default 50.").arg(kHighestCount),
         whole(1, kHighestCount, QStringLiteral("a count is 1 to %1").arg(kHighestCount),
               at(&P::count))},
        {QStringLiteral("interval"), QStringLiteral("MS"),
         QStringLiteral("Milliseconds between blocks, %1 to %2. Default 200.")
             .arg(kLowestInterval)
             .arg(kHighestInterval),
         whole(kLowestInterval, kHighestInterval,
               QStringLiteral("an interval is %1 to %2 ms")
                   .arg(kLowestInterval)
                   .arg(kHighestInterval),
               at(&P::intervalMs))},
        {QStringLiteral("max-per"), QStringLiteral("PERCENT"),
         QStringLiteral("Highest packet error rate that passes, in percent (0 to 100)."),
         percent(QStringLiteral("a packet error rate is 0 to 100 percent"),
                 at(&P::maxPacketErrorPercent))},
        {QStringLiteral("max-ber"), QStringLiteral("RATE"),
         QStringLiteral("Highest bit error rate that passes (0 to 1, e.g. 1e-4)."),
         real(0, 1, QStringLiteral("a bit error rate is 0 to 1"), at(&P::maxBitErrorRate))},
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

// Whom prove proves: one unit on --port by --unit-id, or the units given.
std::optional<QString> proveContradiction(const CliRequest& request) {
    const ProveOptions& prove = request.prove;
    if (request.profile.file.isEmpty()) {
        return QStringLiteral("prove needs --profile FILE");
    }
    if (prove.units.empty() && prove.unitId.isEmpty()) {
        return QStringLiteral("prove needs --unit-id ID (with --port), or --unit PORT=ID");
    }
    if (!prove.units.empty() && !prove.unitId.isEmpty()) {
        return QStringLiteral("give either --unit-id with --port, or --unit PORT=ID, not both");
    }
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
    static const QStringList withValue{QStringLiteral("--unit"), QStringLiteral("--units"),
                                       QStringLiteral("--port"), QStringLiteral("--unit-id")};
    QStringList kept;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (withValue.contains(argument)) {
            ++i;  // and its value
            continue;
        }
        const QString name = argument.section(QLatin1Char('='), 0, 0);
        if (argument == QStringLiteral("--json") ||
            (argument.contains(QLatin1Char('=')) && withValue.contains(name))) {
            continue;
        }
        kept << argument;
    }
    return kept;
}

// --- the commands ---

struct CommandInfo {
    Command command;
    const char* name;
    const char* summary;
    // The command's own options, beside the connection's.
    std::vector<const Options*> options;
    // Values that contradict each other; null: none can.
    std::optional<QString> (*contradiction)(const CliRequest&) = nullptr;
    // False for a command that works without a module (no port, no frames).
    bool connects = true;
};

// The options a command takes beside its own, in the order its help lists them.
std::vector<const Options*> commonOptions(const CommandInfo& info) {
    if (!info.connects) {
        return {&quietOption(), &languageOption()};
    }
    return {&lineOptions(), &jsonOption(), &quietOption(), &frameOptions(), &languageOption()};
}

const std::vector<CommandInfo>& commands() {
    static const std::vector<CommandInfo> commands{
        {Command::Status,
         "status",
         "Connect as the window does after 确定 and print the 13 status panel fields.",
         {}},
        {Command::Search,
         "search",
         "Search nine speeds in eight- and nine-bit mode (自动检测); print what answered.",
         {}},
        {Command::Set,
         "set",
         "Change module settings, then re-read the status and verify each value.",
         {&setOptions()},
         contradiction},
        {Command::Send,
         "send",
         "Send one block of standard or user data (标准发送 / 发送).",
         {&dataOptions(), &lengthOption()}},
        {Command::LinkTest,
         "linktest",
         "Send blocks again and again (连续发送) and measure what the far end loops back.",
         {&dataOptions(), &lengthOption(), &linkTestOptions()}},
        {Command::Log,
         "log",
         "Write every received byte to a file or standard output.",
         {&durationOption(), &logOutputOption()}},
        {Command::Monitor,
         "monitor",
         "Connect, then print every frame on the line as a decoded row (通信监视) until Ctrl+C.",
         {&durationOption()}},
        {Command::ProfileSave,
         "profile save",
         "Read the module and write its settings to the profile FILE (JSON).",
         {}},
        {Command::ProfileDiff,
         "profile diff",
         "Compare the module with the profile FILE: one line per field that differs.",
         {}},
        {Command::ProfileApply,
         "profile apply",
         "Set the module to the profile FILE (only what differs), then re-read and verify "
         "every field.",
         {&profileApplyOptions()}},
        {Command::Prove,
         "prove",
         "Prove units: apply the profile, verify it, run a link test within the limits, and "
         "keep each attempt in the record store.",
         {&lengthOption(), &proveOptions(), &recordsFileOption()},
         proveContradiction},
        {Command::Records,
         "records",
         "List the records of proven units from the record store, or export them as JSON or "
         "CSV.",
         {&recordsFileOption(), &recordsListOptions()},
         recordsContradiction,
         false},
    };
    return commands;
}

QString usageLine() {
    return QStringLiteral("Usage: %1 COMMAND [options]").arg(kProgram);
}

QString programHelp() {
    QString help = usageLine() + QStringLiteral(
                                     "\nTest and configure a K-series data-radio module "
                                     "from a script.\n\nCommands:\n");
    for (const CommandInfo& info : commands()) {
        help += QStringLiteral("  %1%2\n")
                    .arg(QString::fromLatin1(info.name).leftJustified(15))
                    .arg(QString::fromUtf8(info.summary));
    }
    help +=
        QStringLiteral(
            "\n'%1 COMMAND --help' lists the options of a command.\n\n"
            "Exit status: 0 passed, 1 the module answered but a check failed, 2 usage or bad "
            "value,\n3 no module answered, 4 the port could not be opened, 5 the results or the "
            "log could not be written,\n6 a link test with --count stopped by Ctrl+C, SIGTERM or "
            "SIGHUP before its end,\n7 records could not use the record store.\n")
            .arg(kProgram);
    return help;
}

CliExit usageError(const QString& message) {
    return {exit_code::kUsage,
            QStringLiteral("%1: %2\nTry '%1 --help' for more information.").arg(kProgram, message)};
}

QCommandLineOption qtOption(const Option& option) {
    return QCommandLineOption(option.name, option.help, option.valueName);
}

// Every option given, read in the table's order; the first refusal, in whole words.
std::optional<QString> readOptions(const QCommandLineParser& parser,
                                   const std::vector<const Options*>& tables, CliRequest& request) {
    for (const Options* table : tables) {
        for (const Option& option : *table) {
            if (!parser.isSet(option.name)) {
                continue;
            }
            // Each value in turn: a repeatable option collects them, any other keeps the last.
            // A flag has no value to read.
            const QStringList values =
                option.valueName.isEmpty() ? QStringList{QString()} : parser.values(option.name);
            for (const QString& value : values) {
                if (const Refusal refused = option.read(value, request)) {
                    return QStringLiteral("--%1: '%2' is not allowed; %3")
                        .arg(option.name, value, *refused);
                }
            }
        }
    }
    return std::nullopt;
}

}  // namespace

std::variant<CliRequest, CliExit> parseCliArguments(const QStringList& arguments) {
    const QStringList rest = arguments.mid(1);
    if (rest.isEmpty()) {
        return usageError(QStringLiteral("no command given"));
    }
    const QString& first = rest.front();
    if (first == QStringLiteral("--help") || first == QStringLiteral("-h") ||
        first == QStringLiteral("help")) {
        return CliExit{exit_code::kPassed, programHelp()};
    }
    if (first == QStringLiteral("--version") || first == QStringLiteral("-v")) {
        return CliExit{exit_code::kPassed,
                       QStringLiteral("%1 %2\n").arg(kProgram, QStringLiteral(KCON_VERSION))};
    }
    // profile takes its action as a second word.
    const bool profile = first == QStringLiteral("profile");
    const QString name = profile ? first + QLatin1Char(' ') + rest.value(1) : first;
    const auto info = std::find_if(commands().begin(), commands().end(), [&](const auto& command) {
        return name == QLatin1String(command.name);
    });
    if (profile && info == commands().end()) {
        return usageError(rest.size() < 2 ? QStringLiteral("profile needs save, diff or apply")
                                          : QStringLiteral("unknown profile action '%1'; the "
                                                           "actions are save, diff and apply")
                                                .arg(rest.value(1)));
    }
    if (info == commands().end()) {
        return usageError(
            QStringLiteral("unknown command '%1'; the commands are status, search, set, send, "
                           "linktest, log, monitor, profile, prove, records")
                .arg(first));
    }
    const qsizetype words = profile ? 2 : 1;

    // The connection's options, help, then the command's own: in that order in its help.
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromUtf8(info->summary));
    const std::vector<const Options*> common = commonOptions(*info);
    for (const Options* table : common) {
        for (const Option& option : *table) {
            parser.addOption(qtOption(option));
        }
    }
    const QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help and exit.")};
    parser.addOption(help);
    for (const Options* table : info->options) {
        for (const Option& option : *table) {
            parser.addOption(qtOption(option));
        }
    }
    // The parser takes the program's name first; the command is not an option.
    if (!parser.parse(QStringList{kProgram} + rest.mid(words))) {
        return usageError(parser.errorText());
    }
    if (parser.isSet(help)) {
        // Qt's usage line names the program as it was started, without the command.
        QString text = parser.helpText();
        text.replace(0, text.indexOf(QLatin1Char('\n')),
                     QStringLiteral("Usage: %1 %2 [options]%3")
                         .arg(kProgram, QLatin1String(info->name),
                              profile ? QStringLiteral(" FILE") : QString()));
        return CliExit{exit_code::kPassed, text};
    }
    QStringList positional = parser.positionalArguments();
    CliRequest request;
    request.command = info->command;
    if (profile) {
        if (positional.isEmpty() || positional.front().isEmpty()) {
            return usageError(QStringLiteral("%1 needs the profile FILE").arg(name));
        }
        request.profile.file = positional.takeFirst();
    }
    if (!positional.isEmpty()) {
        return usageError(QStringLiteral("unexpected argument '%1'").arg(positional.constFirst()));
    }
    std::optional<QString> refused = readOptions(parser, common, request);
    if (!refused) {
        refused = readOptions(parser, info->options, request);
    }
    if (!refused && info->contradiction != nullptr) {
        refused = info->contradiction(request);
    }
    if (refused) {
        return usageError(*refused);
    }
    if (request.command == Command::Prove) {
        request.prove.arguments = unitlessArguments(rest.mid(words));
    }
    return request;
}

}  // namespace kcon::app

/*
 * Reads kcon-cli's command line into a CliRequest, or into a finished exit carrying help, the
 * version or a usage error. parseCliArguments finds the command by its first word (two for profile
 * and for records sync and init-server), registers the common option tables and then the command's
 * own with a QCommandLineParser, and after parsing runs each given option's Read in table order.
 * It stops at the first refusal, then runs the command's contradiction check. Each option table is
 * a function-local static built on first use, and every refusal becomes exit code kUsage with a
 * hint to try --help.
 */
#include "app/cli_options.h"

#include "app/cli_option_tables.h"
#include "app/cli_option_values.h"
#include "app/language.h"
#include "core/command_table.h"

#include <QCommandLineParser>
#include <QRegularExpression>

#include <algorithm>
#include <vector>

namespace kcon::app {

namespace {

using namespace cli_option;

// readPort takes port numbers 1 to this value; anything else that looks like a number is refused.
constexpr int kHighestPort = 8;  // the set-up dialog's list
constexpr int kChannels = 5;
constexpr int kHighestAddress = 255;
// --timeout is taken above 0 and up to an hour, then stored in milliseconds.
constexpr double kHighestTimeoutSeconds = 3600;

const QString kProgram = QStringLiteral("kcon-cli");

// "auto" only sets autoSpeed and leaves connect.speed as it was; every other value must be one of
// the nine speeds.
Refusal readSpeed(const QString& value, CliRequest& request) {
    if (value == QStringLiteral("auto")) {
        request.connect.autoSpeed = true;
        return std::nullopt;
    }
    // Built once on the first call and reused; the closure holds only the member pointers, so it
    // carries no request between calls.
    static const Read fixed = speed(into(&CliRequest::connect, &ConnectOptions::speed));
    return fixed(value, request);
}

Refusal readLanguage(const QString& name, CliRequest& request) {
    // The looked-up result is stored first, and it is that stored value testing false that gives
    // the refusal.
    request.connect.language = languageNamed(name);
    if (!request.connect.language) {
        return QStringLiteral("the languages are zh and en");
    }
    return std::nullopt;
}

// "-" is standard output, as no --output.
Refusal readLogOutput(const QString& file, CliRequest& request) {
    // "-" sets nothing, so log.output keeps whatever it already holds; with none, the log goes to
    // standard output.
    if (file == QStringLiteral("-")) {
        return std::nullopt;
    }
    // An empty name is refused rather than taken as standard output.
    if (file.isEmpty()) {
        return QStringLiteral("give a file name, or - for standard output");
    }
    request.log.output = file;
    return std::nullopt;
}

// How a command that talks to a module reaches it.
const Options& lineOptions() {
    using C = ConnectOptions;
    // Wraps a ConnectOptions member so that its Read writes into request.connect.
    const auto at = [](auto field) { return into(&CliRequest::connect, field); };
    // Built once; CommandInfo and commonOptions keep pointers to this static, so it has to outlive
    // every parse.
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
    // The same vector on every call, which is what makes the pointers taken by commonOptions
    // stable.
    return options;
}

// A flag: readOptions hands its Read one empty value, and the Read sets connect.json.
const Options& jsonOption() {
    static const Options options{
        {QStringLiteral("json"), QString(),
         QStringLiteral("Print one JSON object instead of key=value lines."),
         flag(into(&CliRequest::connect, &ConnectOptions::json))},
    };
    return options;
}

// Offered to every command, including those that never connect.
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
    // Same wrapper as in lineOptions: these flags land in request.connect.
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

// Offered to every command, connecting or not, as the last of the common tables.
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

// set's own options; their combinations are checked afterwards by contradiction.
const Options& setOptions() {
    using S = SetOptions;
    // Routes each entry into request.set instead of request.connect.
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
    // Refusals come from each Read as it runs, and the combinations are only judged once every
    // option has been read.
    return options;
}

// `log` and `monitor`.
const Options& durationOption() {
    // zeroTaken is false, so 0 is refused; 1.5 is stored as 1500 ms after rounding by llround.
    static const Options options{
        {QStringLiteral("duration"), QStringLiteral("SECONDS"),
         QStringLiteral("Seconds to log. Default: until Ctrl+C."),
         seconds(false, kHighestDurationSeconds, QStringLiteral("seconds above 0 and up to a year"),
                 into(&CliRequest::log, &LogOptions::duration))},
    };
    return options;
}

// The only Read is readLogOutput, so "-" and the empty name take its special paths.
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
    // Checks run in a fixed order and the first one that matches gives the message; with --channel
    // 2 --tx 433925 --data-bits 9, only the channel message is shown.
    const SetOptions& set = request.set;
    // A channel already sends both frequencies, so it cannot be combined with an explicit --tx or
    // --rx.
    if (set.channel && (set.transmit || set.receive)) {
        return QStringLiteral(
            "--channel sends a preset pair of frequencies; give it without --tx and --rx");
    }
    // --data-bits without --yes is refused before anything reaches the module.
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
    // Same rule as for the address: a station set under the normal form could not be read back, so
    // it is refused before sending.
    if (set.station && set.workForm == core::WorkForm::Normal) {
        return QStringLiteral(
            "--station with --work-form normal: the station is read back only in the "
            "power-saving form, so it could not be verified; give --work-form power-saving, or "
            "no --work-form for a module already in that form");
    }
    // confirmed and freqFile are left out, so --yes or --freq-file alone still counts as asking
    // for nothing.
    const bool any = set.transmit || set.receive || set.channel || set.mode || set.address ||
                     set.workForm || set.station || set.moduleSpeed || set.dataBits;
    // A bare "set" lands here as a usage error instead of a silent success.
    if (!any) {
        return QStringLiteral(
            "set needs at least one of --tx, --rx, --channel, --mode, --address, --work-form, "
            "--station, --module-speed, --data-bits");
    }
    // Returning nullopt here means the options may be used together.
    return std::nullopt;
}

// Only profile apply lists this table; save and diff take just the common options and FILE.
const Options& profileApplyOptions() {
    static const Options options{
        {QStringLiteral("any-version"), QString(),
         QStringLiteral("Apply to a module whose version text differs from the profile's."),
         flag(into(&CliRequest::profile, &ProfileOptions::anyVersion))},
    };
    return options;
}

// --- the commands ---

struct CommandInfo {
    // The value copied into request.command once the name matches.
    Command command;
    // Matched whole against the command words joined by one space, e.g. "profile save".
    const char* name;
    // Shown as the command's line in programHelp and as its help description.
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
    // Commands that do not connect get no --port, --json or frame options, so giving one of them
    // makes the parser fail with an unknown-option error.
    if (!info.connects) {
        return {&quietOption(), &languageOption()};
    }
    // This order, then -h/--help, then the command's own tables, is the order its help lists them.
    return {&lineOptions(), &jsonOption(), &quietOption(), &frameOptions(), &languageOption()};
}

// Order here is the order of the program's help listing; lookups take the first entry whose name
// matches.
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
         {&lengthOption(), &proveOptions(), &recordsFileOption(), &recordsServerOption()},
         proveContradiction},
        {Command::Records,
         "records",
         "List the records of proven units from the record store, or export them as JSON or "
         "CSV.",
         {&recordsFileOption(), &recordsListOptions(), &recordsServerListOptions(),
          &recordsServerOption()},
         recordsContradiction,
         false},
        {Command::RecordsSync,
         "records sync",
         "Copy the attempts waiting in the record store to the shared record store "
         "(--records-server); print how many landed and how many still wait.",
         {&recordsFileOption(), &recordsServerOption()},
         nullptr,
         false},
        {Command::RecordsInitServer,
         "records init-server",
         "Create the record tables in the shared record store's database, or bring them up to "
         "date.",
         {&recordsServerOption()},
         nullptr,
         false},
    };
    return commands;
}

// Also written into each command's help in place of Qt's first line, with the command added.
QString usageLine() {
    return QStringLiteral("Usage: %1 COMMAND [options]").arg(kProgram);
}

// leftJustified pads each name to 15 columns and does not cut a longer one.
QString programHelp() {
    QString help = usageLine() + QStringLiteral(
                                     "\nTest and configure a K-series data-radio module "
                                     "from a script.\n\nCommands:\n");
    for (const CommandInfo& info : commands()) {
        help += QStringLiteral("  %1%2\n")
                    .arg(QString::fromLatin1(info.name).leftJustified(15))
                    .arg(QString::fromUtf8(info.summary));
    }
    // The codes listed here are the exit_code values that commands return.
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

// %1 appears twice, so the program name is used in both the message and the hint.
CliExit usageError(const QString& message) {
    return {exit_code::kUsage,
            QStringLiteral("%1: %2\nTry '%1 --help' for more information.").arg(kProgram, message)};
}

// An empty valueName gives Qt a flag option that takes no value.
QCommandLineOption qtOption(const Option& option) {
    return QCommandLineOption(option.name, option.help, option.valueName);
}

// Every option given, read in the table's order; the first refusal, in whole words.
std::optional<QString> readOptions(const QCommandLineParser& parser,
                                   const std::vector<const Options*>& tables, CliRequest& request) {
    // Tables are read in the order given, and each table in its own order; the first refusal stops
    // everything, e.g. "--count: '0' is not allowed; a count is 1 to 9999".
    for (const Options* table : tables) {
        for (const Option& option : *table) {
            // Options the command does not register never reach here, because the parser has
            // already refused them.
            if (!parser.isSet(option.name)) {
                continue;
            }
            // Each value in turn: a repeatable option collects them, any other keeps the last.
            // A flag has no value to read.
            const QStringList values =
                option.valueName.isEmpty() ? QStringList{QString()} : parser.values(option.name);
            for (const QString& value : values) {
                // A refusal wraps the Read's reason with the option's name and the value as typed.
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

// arguments[0] is the program's path and is dropped; what follows is command words, then options
// and positionals.
std::variant<CliRequest, CliExit> parseCliArguments(const QStringList& arguments) {
    const QStringList rest = arguments.mid(1);
    // Running the program with no arguments at all is a usage error, not help.
    if (rest.isEmpty()) {
        return usageError(QStringLiteral("no command given"));
    }
    const QString& first = rest.front();
    // Help and version are only recognised as the first word; after a command, --help goes to that
    // command's parser.
    if (first == QStringLiteral("--help") || first == QStringLiteral("-h") ||
        first == QStringLiteral("help")) {
        return CliExit{exit_code::kPassed, programHelp()};
    }
    if (first == QStringLiteral("--version") || first == QStringLiteral("-v")) {
        return CliExit{exit_code::kPassed,
                       QStringLiteral("%1 %2\n").arg(kProgram, QStringLiteral(KCON_VERSION))};
    }
    // profile takes its action as a second word; so do the shared store's records commands.
    const bool profile = first == QStringLiteral("profile");
    // "records" followed by any other word stays the one-word records command, and that word later
    // fails as an unexpected argument.
    const bool recordsAction =
        first == QStringLiteral("records") &&
        (rest.value(1) == QStringLiteral("sync") || rest.value(1) == QStringLiteral("init-server"));
    // Gives e.g. "profile diff" for the table lookup; rest.value(1) is empty when there is no
    // second word.
    const QString name =
        profile || recordsAction ? first + QLatin1Char(' ') + rest.value(1) : first;
    const auto info = std::find_if(commands().begin(), commands().end(), [&](const auto& command) {
        return name == QLatin1String(command.name);
    });
    // A profile with a missing or unknown action gets its own message naming save, diff and apply.
    if (profile && info == commands().end()) {
        return usageError(rest.size() < 2 ? QStringLiteral("profile needs save, diff or apply")
                                          : QStringLiteral("unknown profile action '%1'; the "
                                                           "actions are save, diff and apply")
                                                .arg(rest.value(1)));
    }
    // Any other first word that names no table entry ends here.
    if (info == commands().end()) {
        return usageError(
            QStringLiteral("unknown command '%1'; the commands are status, search, set, send, "
                           "linktest, log, monitor, profile, prove, records")
                .arg(first));
    }
    // How many leading words to skip before the options and positionals.
    const qsizetype words = profile || recordsAction ? 2 : 1;

    // The connection's options, help, then the command's own: in that order in its help.
    QCommandLineParser parser;
    // The command's summary becomes the description in its --help text.
    parser.setApplicationDescription(QString::fromUtf8(info->summary));
    const std::vector<const Options*> common = commonOptions(*info);
    for (const Options* table : common) {
        for (const Option& option : *table) {
            parser.addOption(qtOption(option));
        }
    }
    // Added between the common tables and the command's own, so help lists it in that position.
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
    // Help wins over every other option: no value is read or checked when it is given.
    if (parser.isSet(help)) {
        // Qt's usage line names the program as it was started, without the command.
        QString text = parser.helpText();
        // Replaces everything before the first newline (Qt's usage line) with "Usage: kcon-cli
        // profile apply [options] FILE" style text.
        text.replace(0, text.indexOf(QLatin1Char('\n')),
                     QStringLiteral("Usage: %1 %2 [options]%3")
                         .arg(kProgram, QLatin1String(info->name),
                              profile ? QStringLiteral(" FILE") : QString()));
        return CliExit{exit_code::kPassed, text};
    }
    // Whatever the parser did not take as an option or its value.
    QStringList positional = parser.positionalArguments();
    CliRequest request;
    request.command = info->command;
    if (profile) {
        // Both a missing FILE and an empty-string FILE are refused.
        if (positional.isEmpty() || positional.front().isEmpty()) {
            return usageError(QStringLiteral("%1 needs the profile FILE").arg(name));
        }
        request.profile.file = positional.takeFirst();
    }
    // Any positional left over is refused, naming the first one, e.g. "records foo" or a second
    // FILE.
    if (!positional.isEmpty()) {
        return usageError(QStringLiteral("unexpected argument '%1'").arg(positional.constFirst()));
    }
    // The command's own options are read only after the common ones pass, and its contradiction
    // check runs only after both.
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
    // Only prove keeps its argument words, without the command words themselves, for what each
    // unit's own run is given.
    if (request.command == Command::Prove) {
        request.prove.arguments = unitlessArguments(rest.mid(words));
    }
    return request;
}

namespace cli_option {

// A value that looks like a number (optional leading -, + or ., then a digit) and has no '/' is a
// port number; anything else is a device, e.g. "ttyUSB0" or "/dev/ttyS0", while "0x3" is read as
// port 3.
Refusal readPort(const QString& port, CliRequest& request) {
    // What starts like a number is taken as one ("-1", "1.0" are no file names a script
    // means); a device is a path or a name such as ttyUSB0.
    static const QRegularExpression numberLike(QStringLiteral("^[-+.]?[0-9]"));
    // An empty value takes the number path, so it is never stored as a device.
    if (port.isEmpty() || (!port.contains(QLatin1Char('/')) && numberLike.match(port).hasMatch())) {
        // Text that does not read as a whole number becomes 0 and is refused, so "1.0" and "-1"
        // both fail.
        const int number = wholeNumber(port).value_or(0);
        if (number < 1 || number > kHighestPort) {
            return QStringLiteral("a port number is 1 to %1, or give a device path")
                .arg(kHighestPort);
        }
        // device is left untouched here, so it keeps whatever it held before.
        request.connect.portNumber = number;
    } else {
        request.connect.device = port;
        // Naming a device also puts portNumber back to 1.
        request.connect.portNumber = 1;
    }
    return std::nullopt;
}

}  // namespace cli_option

}  // namespace kcon::app

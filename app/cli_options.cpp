#include "app/cli_options.h"

#include "app/language.h"
#include "config/frequency_dialogs.h"
#include "core/serial_settings.h"
#include "core/value_text.h"

#include <QCommandLineParser>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>

namespace kcon::app {

namespace {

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

struct CommandInfo {
    Command command;
    const char* name;
    const char* summary;
};
const CommandInfo kCommands[] = {
    {Command::Status, "status",
     "Connect as the window does after 确定 and print the 13 status panel fields."},
    {Command::Search, "search",
     "Search nine speeds in eight- and nine-bit mode (自动检测); print what answered."},
    {Command::Set, "set", "Change module settings, then re-read the status and verify each value."},
    {Command::Send, "send", "Send one block of standard or user data (标准发送 / 发送)."},
    {Command::LinkTest, "linktest",
     "Send blocks again and again (连续发送) and measure what the far end loops back."},
    {Command::Log, "log", "Write every received byte to a file or standard output."},
    {Command::Monitor, "monitor",
     "Connect, then print every frame on the line as a decoded row (通信监视) until Ctrl+C."},
};

QString usageLine() {
    return QStringLiteral("Usage: %1 COMMAND [options]").arg(kProgram);
}

QString programHelp() {
    QString help = usageLine() + QStringLiteral(
                                     "\nTest and configure a K-series data-radio module "
                                     "from a script.\n\nCommands:\n");
    for (const CommandInfo& info : kCommands) {
        help += QStringLiteral("  %1%2\n")
                    .arg(QString::fromLatin1(info.name).leftJustified(10))
                    .arg(QString::fromUtf8(info.summary));
    }
    help +=
        QStringLiteral(
            "\n'%1 COMMAND --help' lists the options of a command.\n\n"
            "Exit status: 0 passed, 1 the module answered but a check failed, 2 usage or bad "
            "value,\n3 no module answered, 4 the port could not be opened, 5 the results or the "
            "log could not be written,\n6 a link test with --count stopped by Ctrl+C, SIGTERM or "
            "SIGHUP before its end.\n")
            .arg(kProgram);
    return help;
}

CliExit usageError(const QString& message) {
    return {exit_code::kUsage,
            QStringLiteral("%1: %2\nTry '%1 --help' for more information.").arg(kProgram, message)};
}

// A failed check of one value: the message names the option, the value and what is allowed.
struct BadValue {
    QString message;
};

BadValue badValue(const QString& option, const QString& value, const QString& allowed) {
    return {QStringLiteral("--%1: '%2' is not allowed; %3").arg(option, value, allowed)};
}

// Decimal unless written 0x..., as every program here reads a number.
std::optional<int> wholeNumber(const QString& text) {
    const auto value = core::readNumber(text);
    if (!value || *value > std::numeric_limits<int>::max()) {
        return std::nullopt;
    }
    return int(*value);
}

std::optional<double> realNumber(const QString& text) {
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

QString speedList() {
    QStringList speeds;
    for (const int speed : core::kSpeeds) {
        speeds << QString::number(speed);
    }
    return speeds.join(QStringLiteral(", "));
}

std::optional<int> lineSpeed(const QString& text) {
    const auto value = wholeNumber(text);
    if (!value ||
        std::find(core::kSpeeds.begin(), core::kSpeeds.end(), *value) == core::kSpeeds.end()) {
        return std::nullopt;
    }
    return value;
}

// The options every command takes, and what they set.
struct CommonOptions {
    QCommandLineOption port{QStringLiteral("port"),
                            QStringLiteral("Port number 1 to 8 as in the set-up dialog's list "
                                           "(USB and ACM adapters first, then the on-board "
                                           "ports), or a device path. Default 1."),
                            QStringLiteral("DEVICE|N")};
    QCommandLineOption speed{QStringLiteral("speed"),
                             QStringLiteral("Port speed: %1. Default 1200.").arg(speedList()),
                             QStringLiteral("BAUD")};
    QCommandLineOption nineBit{QStringLiteral("nine-bit"),
                               QStringLiteral("Nine-bit data mode (标记 (Mark) parity)."),
                               QString()};
    QCommandLineOption timeout{
        QStringLiteral("timeout"),
        QStringLiteral("Longest wait for the module where the console has no timer of its "
                       "own (the answer after a set, the speed reply). Default 10."),
        QStringLiteral("SECONDS")};
    QCommandLineOption json{QStringLiteral("json"),
                            QStringLiteral("Print one JSON object instead of key=value lines.")};
    QCommandLineOption quiet{QStringLiteral("quiet"),
                             QStringLiteral("Print no messages of the console on standard "
                                            "error; errors still are.")};
    QCommandLineOption trace{QStringLiteral("trace"),
                             QStringLiteral("Print every frame sent and received, decoded, on "
                                            "standard error; standard output stays as it is.")};
    QCommandLineOption pcapng{QStringLiteral("pcapng"),
                              QStringLiteral("Also write every frame to FILE as a pcapng "
                                             "capture for Wireshark (the kcon dissector)."),
                              QStringLiteral("FILE")};
    QCommandLineOption language{
        QStringLiteral("lang"),
        QStringLiteral("The language of the messages on standard error: zh (Chinese) or en "
                       "(English). Default: the console's choice in its help menu, else the "
                       "locale (English unless it is Chinese). Standard output is the same in "
                       "both."),
        QStringLiteral("zh|en")};
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")},
                            QStringLiteral("Show this help and exit.")};
};

std::optional<BadValue> readCommon(const QCommandLineParser& parser, const CommonOptions& o,
                                   ConnectOptions& connect) {
    if (parser.isSet(o.port)) {
        const QString port = parser.value(o.port);
        // What starts like a number is taken as one ("-1", "1.0" are no file names a script
        // means); a device is a path or a name such as ttyUSB0.
        static const QRegularExpression numberLike(QStringLiteral("^[-+.]?[0-9]"));
        if (port.isEmpty() ||
            (!port.contains(QLatin1Char('/')) && numberLike.match(port).hasMatch())) {
            const int number = wholeNumber(port).value_or(0);
            if (number < 1 || number > kHighestPort) {
                return badValue(QStringLiteral("port"), port,
                                QStringLiteral("a port number is 1 to %1, or give a device path")
                                    .arg(kHighestPort));
            }
            connect.portNumber = number;
        } else {
            connect.device = port;
            connect.portNumber = 1;
        }
    }
    if (parser.isSet(o.speed)) {
        const auto speed = lineSpeed(parser.value(o.speed));
        if (!speed) {
            return badValue(QStringLiteral("speed"), parser.value(o.speed),
                            QStringLiteral("the speeds are %1").arg(speedList()));
        }
        connect.speed = *speed;
    }
    connect.nineBit = parser.isSet(o.nineBit);
    if (parser.isSet(o.timeout)) {
        const auto seconds = realNumber(parser.value(o.timeout));
        if (!seconds || *seconds <= 0 || *seconds > kHighestTimeoutSeconds) {
            return badValue(
                QStringLiteral("timeout"), parser.value(o.timeout),
                QStringLiteral("seconds above 0 and up to %1").arg(kHighestTimeoutSeconds));
        }
        connect.timeout = std::chrono::milliseconds(std::llround(*seconds * 1000));
    }
    if (parser.isSet(o.language)) {
        connect.language = languageNamed(parser.value(o.language));
        if (!connect.language) {
            return badValue(QStringLiteral("lang"), parser.value(o.language),
                            QStringLiteral("the languages are zh and en"));
        }
    }
    connect.json = parser.isSet(o.json);
    connect.quiet = parser.isSet(o.quiet);
    connect.trace = parser.isSet(o.trace);
    if (parser.isSet(o.pcapng)) {
        connect.pcapng = parser.value(o.pcapng);
        if (connect.pcapng.isEmpty()) {
            return badValue(QStringLiteral("pcapng"), connect.pcapng,
                            QStringLiteral("give a file name"));
        }
    }
    return std::nullopt;
}

// --- set ---

struct SetParser {
    QCommandLineOption tx{QStringLiteral("tx"),
                          QStringLiteral("Transmit frequency in kHz: six digits, a multiple of "
                                         "25 (433925). The other frequency stays as the module "
                                         "reports it unless given too."),
                          QStringLiteral("KHZ")};
    QCommandLineOption rx{QStringLiteral("rx"),
                          QStringLiteral("Receive frequency in kHz, as --tx."),
                          QStringLiteral("KHZ")};
    QCommandLineOption channel{QStringLiteral("channel"),
                               QStringLiteral("Send preset channel N (1 to 5) of freq.mak, as the "
                                              "production mode's channel buttons do."),
                               QStringLiteral("N")};
    QCommandLineOption freqFile{QStringLiteral("freq-file"),
                                QStringLiteral("The preset channels file. Default ./freq.mak."),
                                QStringLiteral("FILE")};
    QCommandLineOption mode{
        QStringLiteral("mode"),
        QStringLiteral("Working mode: active (主动模式) or passive (被动模式)."),
        QStringLiteral("active|passive")};
    QCommandLineOption address{QStringLiteral("address"),
                               QStringLiteral("Passive address 0 to 255 (decimal, or hex as 0xC8); "
                                              "only in passive mode: with --mode passive, or for "
                                              "a module already in it."),
                               QStringLiteral("N")};
    QCommandLineOption workForm{QStringLiteral("work-form"),
                                QStringLiteral("Work form: normal (普通形式) or power-saving "
                                               "(省电形式)."),
                                QStringLiteral("normal|power-saving")};
    QCommandLineOption station{QStringLiteral("station"),
                               QStringLiteral("Station in the power-saving form: master (主站) or "
                                              "slave (从站); read back only in that form: with "
                                              "--work-form power-saving, or for a module already "
                                              "in it."),
                               QStringLiteral("master|slave")};
    QCommandLineOption moduleSpeed{QStringLiteral("module-speed"),
                                   QStringLiteral("The module's serial speed (%1); the port "
                                                  "follows it.")
                                       .arg(speedList()),
                                   QStringLiteral("BAUD")};
    QCommandLineOption dataBits{QStringLiteral("data-bits"),
                                QStringLiteral("The module's data bits, 8 or 9. Changes the serial "
                                               "frame format: needs --yes."),
                                QStringLiteral("8|9")};
    QCommandLineOption yes{QStringLiteral("yes"),
                           QStringLiteral("Confirm a change of the data bits.")};

    QList<QCommandLineOption> all() const {
        return {tx,       rx,      channel,     freqFile, mode, address,
                workForm, station, moduleSpeed, dataBits, yes};
    }
};

template <class Enum>
std::optional<Enum> choice(const QString& text, const std::map<QString, Enum>& words) {
    const auto found = words.find(text);
    return found == words.end() ? std::nullopt : std::optional<Enum>(found->second);
}

std::optional<BadValue> frequencyText(const QString& option, const QString& text,
                                      std::optional<QString>& into) {
    if (config::checkFrequency(text) != config::FrequencyCheck::Ok) {
        return badValue(option, text,
                        QStringLiteral("a frequency is six digits of kHz and a multiple of 25 "
                                       "(e.g. 433925)"));
    }
    into = text;
    return std::nullopt;
}

std::optional<BadValue> readSet(const QCommandLineParser& parser, const SetParser& o,
                                SetOptions& set) {
    if (parser.isSet(o.tx)) {
        if (auto bad = frequencyText(QStringLiteral("tx"), parser.value(o.tx), set.transmit)) {
            return bad;
        }
    }
    if (parser.isSet(o.rx)) {
        if (auto bad = frequencyText(QStringLiteral("rx"), parser.value(o.rx), set.receive)) {
            return bad;
        }
    }
    if (parser.isSet(o.channel)) {
        const auto channel = wholeNumber(parser.value(o.channel));
        if (!channel || *channel < 1 || *channel > kChannels) {
            return badValue(QStringLiteral("channel"), parser.value(o.channel),
                            QStringLiteral("the preset channels are 1 to %1").arg(kChannels));
        }
        if (set.transmit || set.receive) {
            return BadValue{
                QStringLiteral("--channel sends a preset pair of frequencies; give "
                               "it without --tx and --rx")};
        }
        set.channel = channel;
    }
    if (parser.isSet(o.freqFile)) {
        set.freqFile = parser.value(o.freqFile);
    }
    if (parser.isSet(o.mode)) {
        set.mode = choice<core::ModuleMode>(
            parser.value(o.mode), {{QStringLiteral("active"), core::ModuleMode::Active},
                                   {QStringLiteral("passive"), core::ModuleMode::Passive}});
        if (!set.mode) {
            return badValue(QStringLiteral("mode"), parser.value(o.mode),
                            QStringLiteral("the modes are active and passive"));
        }
    }
    if (parser.isSet(o.address)) {
        const QString text = parser.value(o.address);
        const std::optional<int> address = wholeNumber(text);
        if (!address || *address < 0 || *address > kHighestAddress) {
            return badValue(
                QStringLiteral("address"), text,
                QStringLiteral("an address is 0 to %1 (or 0x0 to 0xFF)").arg(kHighestAddress));
        }
        set.address = address;
    }
    if (parser.isSet(o.workForm)) {
        set.workForm =
            choice<core::WorkForm>(parser.value(o.workForm),
                                   {{QStringLiteral("normal"), core::WorkForm::Normal},
                                    {QStringLiteral("power-saving"), core::WorkForm::PowerSaving}});
        if (!set.workForm) {
            return badValue(QStringLiteral("work-form"), parser.value(o.workForm),
                            QStringLiteral("the work forms are normal and power-saving"));
        }
    }
    if (parser.isSet(o.station)) {
        set.station = choice<core::Station>(parser.value(o.station),
                                            {{QStringLiteral("master"), core::Station::Master},
                                             {QStringLiteral("slave"), core::Station::Slave}});
        if (!set.station) {
            return badValue(QStringLiteral("station"), parser.value(o.station),
                            QStringLiteral("the stations are master and slave"));
        }
    }
    if (parser.isSet(o.moduleSpeed)) {
        set.moduleSpeed = lineSpeed(parser.value(o.moduleSpeed));
        if (!set.moduleSpeed) {
            return badValue(QStringLiteral("module-speed"), parser.value(o.moduleSpeed),
                            QStringLiteral("the speeds are %1").arg(speedList()));
        }
    }
    if (parser.isSet(o.dataBits)) {
        set.dataBits = choice<core::DataBits>(parser.value(o.dataBits),
                                              {{QStringLiteral("8"), core::DataBits::Eight},
                                               {QStringLiteral("9"), core::DataBits::Nine}});
        if (!set.dataBits) {
            return badValue(QStringLiteral("data-bits"), parser.value(o.dataBits),
                            QStringLiteral("the data bits are 8 and 9"));
        }
        if (!parser.isSet(o.yes)) {
            return BadValue{QStringLiteral(
                "--data-bits changes the module's serial frame format; the console has to "
                "reconnect in the new format. Add --yes to do it")};
        }
    }
    // What the re-read could never show is refused before anything is sent, rather than sent
    // and then failed: the module would be left changed half-way.
    if (set.address && set.mode == core::ModuleMode::Active) {
        return BadValue{QStringLiteral(
            "--address with --mode active: a passive address is set only in passive mode; give "
            "--mode passive, or no --mode for a module already in passive mode")};
    }
    if (set.station && set.workForm == core::WorkForm::Normal) {
        return BadValue{QStringLiteral(
            "--station with --work-form normal: the station is read back only in the "
            "power-saving form, so it could not be verified; give --work-form power-saving, or "
            "no --work-form for a module already in that form")};
    }
    const bool any = set.transmit || set.receive || set.channel || set.mode || set.address ||
                     set.workForm || set.station || set.moduleSpeed || set.dataBits;
    if (!any) {
        return BadValue{
            QStringLiteral("set needs at least one of --tx, --rx, --channel, --mode, "
                           "--address, --work-form, --station, --module-speed, "
                           "--data-bits")};
    }
    return std::nullopt;
}

// --- send and linktest: the data ---

struct DataParser {
    QCommandLineOption data{QStringLiteral("data"),
                            QStringLiteral("standard (the built-in pattern) or user (a file of "
                                           "hex-colon text, as userdata3.mak). Default standard."),
                            QStringLiteral("standard|user")};
    QCommandLineOption length{QStringLiteral("length"),
                              QStringLiteral("Standard data length choice: 20, 48 or 192 (blocks "
                                             "of 19, 47, 191 bytes; those numbers are taken "
                                             "too). Default 20."),
                              QStringLiteral("20|48|192")};
    QCommandLineOption file{QStringLiteral("file"),
                            QStringLiteral("User data file. Default ./userdata3.mak."),
                            QStringLiteral("FILE")};
    QList<QCommandLineOption> all() const { return {data, length, file}; }
};

std::optional<BadValue> readData(const QCommandLineParser& parser, const DataParser& o,
                                 DataOptions& data) {
    if (parser.isSet(o.data)) {
        const auto user = choice<bool>(parser.value(o.data), {{QStringLiteral("standard"), false},
                                                              {QStringLiteral("user"), true}});
        if (!user) {
            return badValue(QStringLiteral("data"), parser.value(o.data),
                            QStringLiteral("the data is standard or user"));
        }
        data.userData = *user;
    }
    if (parser.isSet(o.length)) {
        const auto standlen = choice<std::int16_t>(
            parser.value(o.length),
            // The length menu's names, or the bytes a block holds (kcon-sim's standard:19).
            {{QStringLiteral("20"), 0},
             {QStringLiteral("48"), 1},
             {QStringLiteral("192"), 2},
             {QStringLiteral("19"), 0},
             {QStringLiteral("47"), 1},
             {QStringLiteral("191"), 2}});
        if (!standlen) {
            return badValue(QStringLiteral("length"), parser.value(o.length),
                            QStringLiteral("the standard lengths are 20, 48 and 192 (or the "
                                           "bytes of their blocks, 19, 47 and 191)"));
        }
        data.standlen = *standlen;
    }
    if (parser.isSet(o.file)) {
        data.userFile = parser.value(o.file);
        data.userData = true;
    }
    return std::nullopt;
}

struct LinkTestParser {
    QCommandLineOption count{
        QStringLiteral("count"),
        QStringLiteral("Blocks to send, 1 to %1. Default: until Ctrl+C.").arg(kHighestCount),
        QStringLiteral("N")};
    QCommandLineOption interval{QStringLiteral("interval"),
                                QStringLiteral("Milliseconds between blocks, %1 to %2. Default "
                                               "700.")
                                    .arg(kLowestInterval)
                                    .arg(kHighestInterval),
                                QStringLiteral("MS")};
    QCommandLineOption maxLoss{QStringLiteral("max-loss"),
                               QStringLiteral("Highest share of lost blocks that passes, in "
                                              "percent (0 to 100). Without it the loss is not "
                                              "checked."),
                               QStringLiteral("PERCENT")};
    QCommandLineOption maxPer{QStringLiteral("max-per"),
                              QStringLiteral("Highest packet error rate that passes, in percent "
                                             "(0 to 100): blocks damaged or lost over the blocks "
                                             "whose fate is known. Without it the packet error "
                                             "rate is not checked."),
                              QStringLiteral("PERCENT")};
    QCommandLineOption maxBer{QStringLiteral("max-ber"),
                              QStringLiteral("Highest bit error rate that passes (0 to 1, e.g. "
                                             "1e-4). Without it the bit errors are not "
                                             "checked."),
                              QStringLiteral("RATE")};
    QCommandLineOption progress{QStringLiteral("progress"),
                                QStringLiteral("A progress line on standard error every SECONDS "
                                               "(0 for none). Default: every 10 s when standard "
                                               "error is a terminal, else none."),
                                QStringLiteral("SECONDS")};
    QCommandLineOption blocks{QStringLiteral("blocks"),
                              QStringLiteral("Write one CSV line per block to FILE (sequence, "
                                             "send time, outcome, round trip, bit errors)."),
                              QStringLiteral("FILE")};
    QList<QCommandLineOption> all() const {
        return {count, interval, maxLoss, maxPer, maxBer, progress, blocks};
    }
};

std::optional<double> percentage(QString text) {
    if (text.endsWith(QLatin1Char('%'))) {
        text.chop(1);
    }
    const auto percent = realNumber(text);
    if (!percent || *percent < 0 || *percent > 100) {
        return std::nullopt;
    }
    return percent;
}

std::optional<BadValue> readLinkTest(const QCommandLineParser& parser, const LinkTestParser& o,
                                     LinkTestOptions& test) {
    if (parser.isSet(o.count)) {
        const auto count = wholeNumber(parser.value(o.count));
        if (!count || *count < 1 || *count > kHighestCount) {
            return badValue(QStringLiteral("count"), parser.value(o.count),
                            QStringLiteral("a count is 1 to %1").arg(kHighestCount));
        }
        test.count = count;
    }
    if (parser.isSet(o.interval)) {
        const auto interval = wholeNumber(parser.value(o.interval));
        if (!interval || *interval < kLowestInterval || *interval > kHighestInterval) {
            return badValue(QStringLiteral("interval"), parser.value(o.interval),
                            QStringLiteral("an interval is %1 to %2 ms")
                                .arg(kLowestInterval)
                                .arg(kHighestInterval));
        }
        test.intervalMs = *interval;
    }
    if (parser.isSet(o.maxLoss)) {
        test.maxLossPercent = percentage(parser.value(o.maxLoss));
        if (!test.maxLossPercent) {
            return badValue(QStringLiteral("max-loss"), parser.value(o.maxLoss),
                            QStringLiteral("a share of lost blocks is 0 to 100 percent"));
        }
    }
    if (parser.isSet(o.maxPer)) {
        test.maxPacketErrorPercent = percentage(parser.value(o.maxPer));
        if (!test.maxPacketErrorPercent) {
            return badValue(QStringLiteral("max-per"), parser.value(o.maxPer),
                            QStringLiteral("a packet error rate is 0 to 100 percent"));
        }
    }
    if (parser.isSet(o.blocks)) {
        test.blocksFile = parser.value(o.blocks);
        if (test.blocksFile.isEmpty()) {
            return badValue(QStringLiteral("blocks"), test.blocksFile,
                            QStringLiteral("give a file name"));
        }
    }
    if (parser.isSet(o.progress)) {
        const auto seconds = realNumber(parser.value(o.progress));
        if (!seconds || *seconds < 0 || *seconds > kHighestDurationSeconds) {
            return badValue(QStringLiteral("progress"), parser.value(o.progress),
                            QStringLiteral("seconds from 0 (no progress lines) up to a year"));
        }
        test.progressEvery = std::chrono::milliseconds(std::llround(*seconds * 1000));
    }
    if (parser.isSet(o.maxBer)) {
        const auto rate = realNumber(parser.value(o.maxBer));
        if (!rate || *rate < 0 || *rate > 1) {
            return badValue(QStringLiteral("max-ber"), parser.value(o.maxBer),
                            QStringLiteral("a bit error rate is 0 to 1"));
        }
        test.maxBitErrorRate = *rate;
    }
    return std::nullopt;
}

struct LogParser {
    QCommandLineOption duration{QStringLiteral("duration"),
                                QStringLiteral("Seconds to log. Default: until Ctrl+C."),
                                QStringLiteral("SECONDS")};
    QCommandLineOption output{QStringLiteral("output"),
                              QStringLiteral("The log file (written on at its end). Default: "
                                             "standard output."),
                              QStringLiteral("FILE")};
    QList<QCommandLineOption> all() const { return {duration, output}; }
};

std::optional<BadValue> readDuration(const QCommandLineParser& parser, const LogParser& o,
                                     LogOptions& log) {
    if (parser.isSet(o.duration)) {
        const auto seconds = realNumber(parser.value(o.duration));
        if (!seconds || *seconds <= 0 || *seconds > kHighestDurationSeconds) {
            return badValue(QStringLiteral("duration"), parser.value(o.duration),
                            QStringLiteral("seconds above 0 and up to a year"));
        }
        log.duration = std::chrono::milliseconds(std::llround(*seconds * 1000));
    }
    return std::nullopt;
}

std::optional<BadValue> readLog(const QCommandLineParser& parser, const LogParser& o,
                                LogOptions& log) {
    if (auto bad = readDuration(parser, o, log)) {
        return bad;
    }
    if (parser.isSet(o.output) && parser.value(o.output) != QStringLiteral("-")) {
        log.output = parser.value(o.output);
        if (log.output.isEmpty()) {
            return badValue(QStringLiteral("output"), log.output,
                            QStringLiteral("give a file name, or - for standard output"));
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
    const CommandInfo* info = nullptr;
    for (const CommandInfo& candidate : kCommands) {
        if (first == QLatin1String(candidate.name)) {
            info = &candidate;
        }
    }
    if (info == nullptr) {
        return usageError(
            QStringLiteral("unknown command '%1'; the commands are status, search, set, send, "
                           "linktest, log, monitor")
                .arg(first));
    }

    CliRequest request;
    request.command = info->command;
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromUtf8(info->summary));
    const CommonOptions common;
    const SetParser setOptions;
    const DataParser dataOptions;
    const LinkTestParser linkTestOptions;
    const LogParser logOptions;
    parser.addOptions({common.port, common.speed, common.nineBit, common.timeout, common.json,
                       common.quiet, common.trace, common.pcapng, common.language, common.help});
    switch (info->command) {
        case Command::Set:
            parser.addOptions(setOptions.all());
            break;
        case Command::Send:
            parser.addOptions(dataOptions.all());
            break;
        case Command::LinkTest:
            parser.addOptions(dataOptions.all());
            parser.addOptions(linkTestOptions.all());
            break;
        case Command::Log:
            parser.addOptions(logOptions.all());
            break;
        case Command::Monitor:
            parser.addOption(logOptions.duration);
            break;
        case Command::Status:
        case Command::Search:
            break;
    }
    // The parser takes the program's name first; the command is not an option.
    if (!parser.parse(QStringList{kProgram} + rest.mid(1))) {
        return usageError(parser.errorText());
    }
    if (parser.isSet(common.help)) {
        // Qt's usage line names the program as it was started, without the command.
        QString help = parser.helpText();
        help.replace(
            0, help.indexOf(QLatin1Char('\n')),
            QStringLiteral("Usage: %1 %2 [options]").arg(kProgram, QLatin1String(info->name)));
        return CliExit{exit_code::kPassed, help};
    }
    if (!parser.positionalArguments().isEmpty()) {
        return usageError(QStringLiteral("unexpected argument '%1'")
                              .arg(parser.positionalArguments().constFirst()));
    }

    std::optional<BadValue> bad = readCommon(parser, common, request.connect);
    if (!bad) {
        switch (info->command) {
            case Command::Set:
                bad = readSet(parser, setOptions, request.set);
                break;
            case Command::Send:
                bad = readData(parser, dataOptions, request.data);
                break;
            case Command::LinkTest:
                bad = readData(parser, dataOptions, request.data);
                if (!bad) {
                    bad = readLinkTest(parser, linkTestOptions, request.linkTest);
                }
                break;
            case Command::Log:
                bad = readLog(parser, logOptions, request.log);
                break;
            case Command::Monitor:
                bad = readDuration(parser, logOptions, request.log);
                break;
            case Command::Status:
            case Command::Search:
                break;
        }
    }
    if (bad) {
        return usageError(bad->message);
    }
    return request;
}

}  // namespace kcon::app

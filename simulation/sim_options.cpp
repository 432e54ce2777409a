/*
 * Turns kcon-sim's command-line arguments into a SimOptions, or into an error text that stops the
 * run. parseSimOptions registers every option with QCommandLineParser and copies the plain flags
 * first. It then runs a table of per-option setters that parse values into the module's starting
 * state or into the timing and impairment fields, stopping at the first invalid one. Checks across
 * options come last. parseSendBlock resolves the --send value to bytes, either from a standard
 * block or from a size-capped hex-colon file, and simUsage gives the help text whose defaults
 * match the ones set here.
 */
#include "simulation/sim_options.h"

#include "core/value_text.h"
#include "datatests/data_files.h"

#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>

#include <functional>
#include <limits>
#include <utility>

namespace kcon::sim {

namespace {

// Starting speed when neither --speed nor --only-at is given; parseSimOptions turns it into a
// speed code before parsing, so those options can overwrite it.
constexpr int kDefaultBaud = 1200;
// Upper bound for each of the two --freq values: 433925 passes, 1000000 is refused.
constexpr int kMaxKhz = 999999;

// Top of the passive address range, which is also the largest value two hexadecimal digits hold
// ("FF").
constexpr qint64 kHighestAddress = 255;

// A whole number as kcon-cli reads one: decimal unless written 0x..., from lowest up.
std::optional<int> parseNumber(const QString& text, int lowest = 0,
                               qint64 highest = std::numeric_limits<int>::max()) {
    // The bounds are checked on the value readNumber gives, before it is narrowed to int on
    // return.
    const auto value = core::readNumber(text);
    // With the default lowest of 0, a negative value is refused; --interval passes 1, so there 0
    // is refused too.
    if (!value || *value < lowest || *value > highest) {
        return std::nullopt;
    }
    return int(*value);
}

// An address 0 to 255 as kcon-cli and its status print it ("10", or "0x0A") into the two
// hexadecimal characters the module keeps and reports ("0A").
std::optional<QByteArray> parseAddress(const QString& text) {
    const auto value = parseNumber(text, 0, kHighestAddress);
    if (!value) {
        return std::nullopt;
    }
    // Width 2, base 16 and '0' fill, then upper case: 10 gives "a", then "0a", then "0A"; 0 gives
    // "00"; 255 gives "FF".
    return QStringLiteral("%1").arg(*value, 2, 16, QLatin1Char('0')).toUpper().toLatin1();
}

// Accepts exactly two comma-separated parts, each trimmed, so "433925, 433875" passes and "1,2,3"
// is refused. Unlike parseNumber, each part is read as plain decimal, so "0x10" fails. Each value
// must lie from 0 to kMaxKhz.
std::optional<std::pair<int, int>> parseFrequencies(const QString& text) {
    const QStringList parts = text.split(u',');
    if (parts.size() != 2) {
        return std::nullopt;
    }
    bool txOk = false;
    bool rxOk = false;
    const int tx = parts[0].trimmed().toInt(&txOk);
    const int rx = parts[1].trimmed().toInt(&rxOk);
    if (!txOk || !rxOk || tx < 0 || rx < 0 || tx > kMaxKhz || rx > kMaxKhz) {
        return std::nullopt;
    }
    return std::pair{tx, rx};
}

// A block file is a user data file: the console's own files stay far below this.
constexpr qint64 kMaxBlockFileBytes = 1 << 20;

// Error text for any valued option whose setter refused its value; the option name is given
// without dashes.
QString invalid(const QString& option, const QString& value) {
    return QStringLiteral("invalid value for --%1: %2").arg(option, value);
}

}  // namespace

// Returns an empty array for every failure: an unknown standard length, a path that is not a
// regular file, a file that cannot be opened, a file over the size limit, or a file with no bytes
// in it.
QByteArray parseSendBlock(const QString& value) {
    static const QString kStandard = QStringLiteral("standard:");
    if (value.startsWith(kStandard)) {
        const QString length = value.mid(kStandard.size());
        // The first standard block whose byte count matches the suffix, or is one less than it,
        // wins. For example, "standard:20" and "standard:19" both select the 19-byte block.
        for (const auto& standard : datatests::standardData()) {
            const QByteArray bytes = datatests::lineReadBytes(standard.text);
            // The console's length menu names each block one byte longer than it is ("20字节"
            // for 19 bytes); either name is the same block.
            if (length == QString::number(bytes.size()) ||
                length == QString::number(bytes.size() + 1)) {
                return bytes;
            }
        }
        // A value starting with "standard:" never falls through to the file branch, so no file
        // with such a name is read.
        return {};
    }
    // A device such as /dev/zero or a pipe has no size to check and may never end.
    if (!QFileInfo(value).isFile()) {
        return {};
    }
    QFile file(value);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    // Read no further than the limit, whatever the file has grown to since it was looked at.
    const QByteArray content = file.read(kMaxBlockFileBytes + 1);
    // Reading one byte past the limit lets a file of exactly 1048576 bytes pass. A longer file
    // yields 1048577 bytes here and is refused.
    if (content.size() > kMaxBlockFileBytes) {
        return {};
    }
    // The content is parsed as hex-colon text and then converted to bytes; text that yields no
    // byte gives an empty block, which the --send setter reports as invalid.
    return datatests::lineReadBytes(datatests::lineRead(content));
}

// The defaults it quotes in parentheses agree with those set in this file and in SimOptions: 1200
// bps, an echo delay of 100 ms and a send interval of 700 ms.
QString simUsage() {
    return QStringLiteral(
        "Usage: kcon-sim [options]\n"
        "Simulates one K-series radio module on a serial line.\n"
        "\n"
        "Line:\n"
        "  --pty                    serve a new pseudo-terminal (the default); its slave path is\n"
        "                           printed as the first line on stdout\n"
        "  --device PATH            serve a real serial device instead\n"
        "  --link PATH              also create a symlink PATH to the pseudo-terminal's slave\n"
        "  --exit-on-stdin-eof      end when stdin is closed\n"
        "\n"
        "Module state at start:\n"
        "  --mode active|passive    working mode (active)\n"
        "  --address N              passive address 0 to 255, decimal unless written 0x...\n"
        "                           (10, the module's \"0A\")\n"
        "  --freq TX,RX             transmit and receive frequency in kHz (433925,433875)\n"
        "  --speed BAUD             serial speed, 1200 to 57600 (1200)\n"
        "  --nine-bit               nine-bit data mode: the module listens at mark parity\n"
        "  --work-form normal|power-saving\n"
        "                           work form (normal)\n"
        "  --station master|slave   station role (master)\n"
        "  --version TEXT           version text, exactly 11 characters (K47-V2.10-A); without\n"
        "                           TEXT, as the last argument: print kcon-sim's version\n"
        "  --only-at SETTINGS       speed and data-bit mode as a settings string, e.g. "
        "4800,m,8,1\n"
        "\n"
        "Behaviour:\n"
        "  --any-settings           answer whatever speed and parity the console uses\n"
        "  --silent                 never answer: as if no module were attached\n"
        "  --echo                   send data back, as a far station looping it would: plain\n"
        "                           data in active mode, the data part of a passive write\n"
        "                           frame (\"$\" A1 A2 \"W\" N data CR) in passive mode\n"
        "  --echo-delay MS          echoed data comes back MS milliseconds after it arrived "
        "(100)\n"
        "  --loss P                 lose each echoed block with probability P (0 to 1)\n"
        "  --ber P                  flip each echoed bit with probability P (0 to 1)\n"
        "  --seed N                 seed the loss and bit errors: the same N, the same run\n"
        "  --send BLOCK             send BLOCK on its own, as the far module's transmissions\n"
        "                           arriving here: standard:19, standard:47, standard:191\n"
        "                           (or as the length menu names them, standard:20, :48,\n"
        "                           :192) or a file of hex-colon text like userdata3.mak; in\n"
        "                           passive mode each block waits in the module's memory\n"
        "                           for a read\n"
        "  --interval MS            one block every MS milliseconds (700)\n"
        "  --jitter MS              hold each block up by a random 0 to MS milliseconds\n"
        "                           (--loss, --ber and --seed act on sent blocks too)\n"
        "  --delay MS               answer MS milliseconds after a frame arrives\n"
        "  --noise RATE             send RATE random bytes per second on average\n"
        "  --verbose                log frames and settings to stderr\n"
        "  --pcapng FILE            record what was received and sent as a capture for\n"
        "                           Wireshark (written as it comes)\n"
        "  --help                   show this text\n");
}

ParsedOptions parseSimOptions(const QStringList& arguments) {
    QCommandLineParser parser;
    // Makes "-speed 4800" read as --speed 4800 rather than as a cluster of single-letter options.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // Giving a value name makes the option expect a value; options added through flag take none.
    const auto valued = [&parser](const char* name) {
        parser.addOption(QCommandLineOption(QString::fromLatin1(name), {}, QStringLiteral("v")));
    };
    const auto flag = [&parser](const char* name) {
        parser.addOption(QCommandLineOption(QString::fromLatin1(name)));
    };
    // An option missing from these two lists makes parse fail with an unknown-option error.
    for (const char* name :
         {"device",  "link",    "mode",    "address",  "freq",       "speed", "work-form",
          "station", "version", "only-at", "delay",    "echo-delay", "noise", "loss",
          "ber",     "seed",    "send",    "interval", "jitter",     "pcapng"}) {
        valued(name);
    }
    for (const char* name : {"pty", "exit-on-stdin-eof", "nine-bit", "any-settings", "silent",
                             "echo", "verbose", "help"}) {
        flag(name);
    }

    ParsedOptions parsed;
    SimOptions& options = parsed.options;
    // Set before parsing, so the default holds whenever --speed and --only-at are absent, even in
    // a result that carries an error.
    options.module.speedCode = codeForBaud(kDefaultBaud);
    // parse, unlike QCommandLineParser::process, does not exit on unknown options or missing
    // values; it returns false and leaves the text in errorText.
    if (!parser.parse(arguments)) {
        parsed.error = parser.errorText();
        return parsed;
    }
    // Positional arguments are never accepted; only the first one is named in the error.
    if (!parser.positionalArguments().isEmpty()) {
        parsed.error =
            QStringLiteral("unexpected argument: %1").arg(parser.positionalArguments()[0]);
        return parsed;
    }
    // --help is only recorded here; the options are still checked, and acting on it is left to the
    // caller.
    options.help = parser.isSet(QStringLiteral("help"));
    options.devicePath = parser.value(QStringLiteral("device"));
    options.linkPath = parser.value(QStringLiteral("link"));
    options.exitOnStdinEof = parser.isSet(QStringLiteral("exit-on-stdin-eof"));
    options.anySettings = parser.isSet(QStringLiteral("any-settings"));
    options.silent = parser.isSet(QStringLiteral("silent"));
    options.echoData = parser.isSet(QStringLiteral("echo"));
    options.verbose = parser.isSet(QStringLiteral("verbose"));
    options.pcapng = parser.value(QStringLiteral("pcapng"));
    // Catches "--pcapng=" with an empty value, which would otherwise be indistinguishable from
    // asking for no capture at all.
    if (parser.isSet(QStringLiteral("pcapng")) && options.pcapng.isEmpty()) {
        parsed.error = QStringLiteral("--pcapng needs a file name");
        return parsed;
    }

    // --pty sets no field of its own: a pseudo-terminal is chosen by devicePath staying empty, so
    // the flag only needs checking against --device.
    if (parser.isSet(QStringLiteral("pty")) && !options.devicePath.isEmpty()) {
        parsed.error = QStringLiteral("--pty and --device exclude each other");
        return parsed;
    }
    if (!options.linkPath.isEmpty() && !options.devicePath.isEmpty()) {
        parsed.error = QStringLiteral("--link needs a pseudo-terminal, not --device");
        return parsed;
    }

    // The entries below run in this order, and the first invalid one is the error reported,
    // whatever order the options had on the command line. For example, "--speed 5 --mode x"
    // reports --mode.
    ModuleState& module = options.module;
    // Each entry: option name, and a setter returning false when the value is not valid.
    const std::initializer_list<std::pair<const char*, std::function<bool(const QString&)>>>
        valuedOptions = {
            {"mode",
             [&](const QString& v) {
                 // The field is written before the value is validated; an invalid value leaves
                 // Active, but the error returned stops the run anyway.
                 module.mode = v == u"passive" ? Mode::Passive : Mode::Active;
                 return v == u"passive" || v == u"active";
             }},
            {"address",
             [&](const QString& v) {
                 const auto address = parseAddress(v);
                 // A refused address keeps the previous one, and the false return turns it into an
                 // error.
                 module.address = address.value_or(module.address);
                 return address.has_value();
             }},
            {"freq",
             [&](const QString& v) {
                 const auto freq = parseFrequencies(v);
                 if (freq) {
                     // Both frequencies are written only when the pair parsed, so they are never
                     // half-updated.
                     std::tie(module.txKhz, module.rxKhz) = *freq;
                 }
                 return freq.has_value();
             }},
            {"speed",
             [&](const QString& v) {
                 // Unparsable text is mapped to rate 0 and, like any rate without a code, fails
                 // the != 0 check. For example, "4800" passes, while "4801" and "fast" are
                 // refused.
                 module.speedCode = codeForBaud(parseNumber(v).value_or(0));
                 return module.speedCode != 0;
             }},
            {"work-form",
             [&](const QString& v) {
                 module.workForm = v == u"power-saving" ? WorkForm::PowerSaving : WorkForm::Normal;
                 return v == u"power-saving" || v == u"normal";
             }},
            {"station",
             [&](const QString& v) {
                 module.station = v == u"slave" ? Station::Slave : Station::Master;
                 return v == u"slave" || v == u"master";
             }},
            {"version",
             [&](const QString& v) {
                 module.version = v.toLatin1();
                 // Requires exactly 11 characters, as in "K47-V2.10-A". The Latin-1 round trip
                 // refuses characters that toLatin1 cannot keep.
                 return v.size() == 11 && QString::fromLatin1(module.version) == v;
             }},
            {"delay",
             [&](const QString& v) {
                 const auto ms = parseNumber(v);
                 options.delayMs = ms.value_or(options.delayMs);
                 return ms.has_value();
             }},
            {"echo-delay",
             [&](const QString& v) {
                 const auto ms = parseNumber(v);
                 options.echoDelayMs = ms.value_or(options.echoDelayMs);
                 return ms.has_value();
             }},
            {"loss",
             [&](const QString& v) {
                 bool ok = false;
                 // Accepts any number from 0 to 1 inclusive; the same rule applies to --ber.
                 options.echoLoss = v.toDouble(&ok);
                 return ok && options.echoLoss >= 0 && options.echoLoss <= 1;
             }},
            {"ber",
             [&](const QString& v) {
                 bool ok = false;
                 options.echoBitErrorRate = v.toDouble(&ok);
                 return ok && options.echoBitErrorRate >= 0 && options.echoBitErrorRate <= 1;
             }},
            {"seed",
             [&](const QString& v) {
                 bool ok = false;
                 // Reads unsigned decimal, so "-1" is refused; any 64-bit unsigned value is
                 // stored, and merely giving --seed makes the optional set.
                 options.seed = v.toULongLong(&ok);
                 return ok;
             }},
            {"send",
             [&](const QString& v) {
                 // An empty block stands for no sending in SimOptions, so an empty parse result
                 // counts as invalid rather than as a request for no sending.
                 options.sendBlock = parseSendBlock(v);
                 return !options.sendBlock.isEmpty();
             }},
            {"interval",
             [&](const QString& v) {
                 // The interval is at least 1 ms, while --jitter and --delay may be 0.
                 const auto ms = parseNumber(v, 1);
                 options.sendIntervalMs = ms.value_or(options.sendIntervalMs);
                 return ms.has_value();
             }},
            {"jitter",
             [&](const QString& v) {
                 const auto ms = parseNumber(v);
                 options.sendJitterMs = ms.value_or(options.sendJitterMs);
                 return ms.has_value();
             }},
            {"noise",
             [&](const QString& v) {
                 bool ok = false;
                 options.noisePerSecond = v.toDouble(&ok);
                 // Any non-negative rate passes; there is no upper bound.
                 return ok && options.noisePerSecond >= 0;
             }},
        };
    // The value is read again from the parser for the error message, so the message shows the text
    // as it was typed.
    for (const auto& [name, apply] : valuedOptions) {
        const QString option = QString::fromLatin1(name);
        if (parser.isSet(option) && !apply(parser.value(option))) {
            parsed.error = invalid(option, parser.value(option));
            return parsed;
        }
    }
    // Computed after the table, because --send is only resolved to bytes there.
    const bool sending = !options.sendBlock.isEmpty();
    // Only a non-zero rate counts, so "--loss 0" alone is accepted.
    if ((options.echoLoss > 0 || options.echoBitErrorRate > 0) && !options.echoData && !sending) {
        parsed.error = QStringLiteral(
            "--loss and --ber act on echoed or sent data: give --echo or --send too");
        return parsed;
    }
    // Tested on whether the options are present, not on their values, so "--jitter 0" without
    // --send is still refused.
    if ((parser.isSet(QStringLiteral("interval")) || parser.isSet(QStringLiteral("jitter"))) &&
        !sending) {
        parsed.error = QStringLiteral("--interval and --jitter time sent blocks: give --send too");
        return parsed;
    }
    // Applied after the table; when --only-at is given as well, the check below refuses the
    // combination.
    if (parser.isSet(QStringLiteral("nine-bit"))) {
        module.dataBits = DataBits::Nine;
    }

    if (parser.isSet(QStringLiteral("only-at"))) {
        if (parser.isSet(QStringLiteral("speed")) || parser.isSet(QStringLiteral("nine-bit"))) {
            parsed.error = QStringLiteral("--only-at already sets the speed and data bits");
            return parsed;
        }
        const QString value = parser.value(QStringLiteral("only-at"));
        // The value has the form of a settings string such as "4800,m,8,1"; anything
        // parseLineSettings rejects is reported as invalid.
        const auto settings = parseLineSettings(value);
        // The module has two line formats only: eight-bit (no parity) and nine-bit (mark).
        if (!settings || codeForBaud(settings->baudRate) == 0 ||
            (settings->parity != Parity::None && settings->parity != Parity::Mark)) {
            parsed.error = invalid(QStringLiteral("only-at"), value);
            return parsed;
        }
        // Overwrites the 1200 bps default. For example, "4800,m,8,1" gives the code for 4800 with
        // nine-bit data, and "9600,n,8,1" gives the code for 9600 with eight-bit data.
        module.speedCode = codeForBaud(settings->baudRate);
        module.dataBits = settings->parity == Parity::Mark ? DataBits::Nine : DataBits::Eight;
    }
    // Reaching this point leaves the error empty, which marks the command line as valid.
    return parsed;
}

}  // namespace kcon::sim

/*
 * Builds the option tables for the data, length and link-test settings. Each table is a
 * function-local static, built on the first call and returned by the same reference afterwards.
 * Each entry pairs an option name, a value placeholder, help text and a parser. The parser writes
 * into one member of a CliRequest sub-struct, reached through `into`: data for the data and length
 * options, linkTest for the link-test ones.
 */
#include "app/cli_option_tables.h"

namespace kcon::app::cli_option {

namespace {

// Default for the interval option, stored in LinkTestOptions::intervalMs.
constexpr int kLinkTestInterval = 700;

// A user data file given is user data.
Refusal readUserFile(const QString& file, CliRequest& request) {
    // Giving a file is enough to choose user data; --data user is not needed as well. The file is
    // not checked here; the command checks it when it runs (checkUserFile).
    request.data.userFile = file;
    request.data.userData = true;
    return std::nullopt;
}

}  // namespace

// The data of send and linktest.
const Options& dataOptions() {
    using D = DataOptions;
    // Binds the data sub-struct, so each parser touches only its own member of CliRequest::data.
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
    // Both the menu names and the block sizes map to the same menu index in standlen. For example,
    // "48" and "47" both store 1. Any other text is refused with the message given.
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
    // An unset count runs the test until a signal. An unset max-loss, max-per or max-ber leaves
    // that figure unchecked. With none of them set, the link test reports its result as measured
    // rather than passed. A progress value of 0 means no progress lines.
    static const Options options{
        countOption(QStringLiteral("Blocks to send, 1 to %1. Default: until Ctrl+C."),
                    at(&L::count)),
        intervalOption(kLinkTestInterval, at(&L::intervalMs)),
        {QStringLiteral("max-loss"), QStringLiteral("PERCENT"),
         QStringLiteral("Highest share of lost blocks that passes, in percent (0 to 100). "
                        "Without it the loss is not checked."),
         percent(QStringLiteral("a share of lost blocks is 0 to 100 percent"),
                 at(&L::maxLossPercent))},
        maxPerOption(QStringLiteral("Highest packet error rate that passes, in percent (0 to "
                                    "100): blocks damaged or lost over the blocks whose fate is "
                                    "known. Without it the packet error rate is not checked."),
                     at(&L::maxPacketErrorPercent)),
        maxBerOption(QStringLiteral("Highest bit error rate that passes (0 to 1, e.g. 1e-4). "
                                    "Without it the bit errors are not checked."),
                     at(&L::maxBitErrorRate)),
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

}  // namespace kcon::app::cli_option

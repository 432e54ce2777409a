#pragma once

// The option tables of kcon-cli's commands beyond app/cli_options.cpp's own: the data tests'
// (app/cli_data_options.cpp), the production commands' (app/cli_production_options.cpp), and
// the link test's options that linktest and prove both take, each command with its own help
// and default.

#include "app/cli_option_values.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace kcon::app::cli_option {

// The continuous-send window's count box holds four digits.
inline constexpr int kHighestCount = 9999;
// What the platform's timers take.
inline constexpr int kLowestInterval = 1;
inline constexpr int kHighestInterval = 65535;
// A run of a year is the longest any option asks for.
inline constexpr double kHighestDurationSeconds = 365.0 * 24 * 3600;

// --port: a number of the set-up dialog's list, or a device.
Refusal readPort(const QString& port, CliRequest& request);

// --count; `help` has %1 for the highest count.
template <class Field>
Option countOption(const QString& help, Field field) {
    return {
        QStringLiteral("count"), QStringLiteral("N"), help.arg(kHighestCount),
        whole(1, kHighestCount, QStringLiteral("a count is 1 to %1").arg(kHighestCount), field)};
}

template <class Field>
Option intervalOption(int defaultMs, Field field) {
    return {
        QStringLiteral("interval"), QStringLiteral("MS"),
        QStringLiteral("Milliseconds between blocks, %1 to %2. Default %3.")
            .arg(kLowestInterval)
            .arg(kHighestInterval)
            .arg(defaultMs),
        whole(
            kLowestInterval, kHighestInterval,
            QStringLiteral("an interval is %1 to %2 ms").arg(kLowestInterval).arg(kHighestInterval),
            field)};
}

template <class Field>
Option maxPerOption(const QString& help, Field field) {
    return {QStringLiteral("max-per"), QStringLiteral("PERCENT"), help,
            percent(QStringLiteral("a packet error rate is 0 to 100 percent"), field)};
}

template <class Field>
Option maxBerOption(const QString& help, Field field) {
    return {QStringLiteral("max-ber"), QStringLiteral("RATE"), help,
            real(0, 1, QStringLiteral("a bit error rate is 0 to 1"), field)};
}

// send and linktest: standard or user data (app/cli_data_options.cpp).
const Options& dataOptions();
// The standard data's length, for send, linktest and prove.
const Options& lengthOption();
// linktest: the count, the interval, the thresholds, progress and the per-block file.
const Options& linkTestOptions();

// The record store, for every command that keeps records or lists them.
const Options& recordsFileOption();
// records: the filters and the forms of the list.
const Options& recordsListOptions();
std::optional<QString> recordsContradiction(const CliRequest& request);
// prove: the profile, the units, the link test and its limits.
const Options& proveOptions();
std::optional<QString> proveContradiction(const CliRequest& request);
// Every command that copies records to the shared store or reads it.
const Options& recordsServerOption();
// records --server and --station.
const Options& recordsServerListOptions();
// prove's arguments without the options that name units, the port and --json: what each
// unit's own kcon-cli prove is given.
QStringList unitlessArguments(const QStringList& arguments);

}  // namespace kcon::app::cli_option

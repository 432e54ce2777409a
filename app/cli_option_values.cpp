/*
 * Turns option text into numbers and checks them against the nine speeds or the 0 to 100 range,
 * each returning nullopt for anything it will not take. wholeNumber feeds lineSpeed and realNumber
 * feeds percentage, and the readers of cli_option_values.h turn a nullopt into their refusal.
 */
#include "app/cli_option_values.h"

#include "core/serial_settings.h"
#include "core/value_text.h"

#include <algorithm>
#include <limits>

namespace kcon::app::cli_option {

// Decimal unless written 0x..., as every program here reads a number.
std::optional<int> wholeNumber(const QString& text) {
    const auto value = core::readNumber(text);
    // A value above int's highest is refused here rather than cut down by the cast below.
    if (!value || *value > std::numeric_limits<int>::max()) {
        return std::nullopt;
    }
    return int(*value);
}

std::optional<double> realNumber(const QString& text) {
    bool ok = false;
    const double value = text.toDouble(&ok);
    // Infinity and NaN are refused: a NaN would pass every range check below, since all
    // comparisons with it are false.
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

std::optional<double> percentage(QString text) {
    // Only one trailing sign is dropped, so "50%" reads as 50 and "50%%" is refused.
    if (text.endsWith(QLatin1Char('%'))) {
        text.chop(1);
    }
    const auto percent = realNumber(text);
    if (!percent || *percent < 0 || *percent > 100) {
        return std::nullopt;
    }
    return percent;
}

}  // namespace kcon::app::cli_option

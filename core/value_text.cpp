/*
 * Parses a whole number typed as decimal or as hexadecimal after a 0x prefix, and formats a
 * QDateTime as ISO 8601 text to the millisecond with a signed hours:minutes UTC offset.
 */
#include "core/value_text.h"

#include <QRegularExpression>

#include <cstdlib>

namespace kcon::core {

std::optional<qint64> readNumber(const QString& text) {
    // Within qint64 either way: 18 decimal digits, 15 hexadecimal ones.
    static const QRegularExpression decimal(QStringLiteral("^[0-9]{1,18}$"));
    static const QRegularExpression hexadecimal(QStringLiteral("^0[xX]([0-9A-Fa-f]{1,15})$"));
    if (decimal.match(text).hasMatch()) {
        return text.toLongLong(nullptr, 10);
    }
    if (const auto match = hexadecimal.match(text); match.hasMatch()) {
        return match.captured(1).toLongLong(nullptr, 16);
    }
    return std::nullopt;
}

QString isoTime(const QDateTime& time) {
    // The offset in seconds becomes minutes with its sign, which picks '+' or '-'. Its magnitude
    // is then split into hours and minutes, so -5400 s gives -90 and "-01:30".
    const int offsetMinutes = time.offsetFromUtc() / 60;
    const int minutes = std::abs(offsetMinutes);
    return time.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz")) +
           QLatin1Char(offsetMinutes < 0 ? '-' : '+') +
           QStringLiteral("%1:%2")
               .arg(minutes / 60, 2, 10, QLatin1Char('0'))
               .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace kcon::core

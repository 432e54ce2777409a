/*
 * Turns status values into what the command line prints: numbers keep their written digits, texts
 * become JSON strings, and any other value becomes nothing, which JSON prints as null.
 */
#include "app/cli_value.h"

#include <QRegularExpression>

namespace kcon::app {

CliValue CliValue::number(const QString& written) {
    // What JSON takes as a number, and nothing more.
    static const QRegularExpression jsonNumber(
        QStringLiteral("^-?(0|[1-9][0-9]*)(\\.[0-9]+)?([eE][+-]?[0-9]+)?$"));
    // Anything else gives nothing. "1.2e-05" passes, while "01", "+3" and ".5" fail.
    if (!jsonNumber.match(written).hasMatch()) {
        return {};
    }
    return {Kind::Number, written};
}

CliValue CliValue::from(const core::StatusValue::Value& value) {
    if (const auto* number = std::get_if<qint64>(&value)) {
        return CliValue::number(*number);
    }
    if (const auto* text = std::get_if<QString>(&value)) {
        return CliValue::text(*text);
    }
    // A variant holding neither a qint64 nor a QString also ends here.
    return {};
}

QString CliValue::json() const {
    switch (m_kind) {
        case Kind::Number:
            return m_text;
        case Kind::Text:
            return jsonString(m_text);
        case Kind::Nothing:
            break;
    }
    return QStringLiteral("null");
}

QString jsonString(const QString& text) {
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        if (c == u'"' || c == u'\\') {
            out += QLatin1Char('\\') + c;
        } else if (c.unicode() < 0x20) {
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        } else {
            out += c;
        }
    }
    return out + QLatin1Char('"');
}

}  // namespace kcon::app

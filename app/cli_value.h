#pragma once

// A value kcon-cli prints: a number, a text, or nothing. A number is a JSON number and bare
// digits in key=value; a text is a JSON string; nothing is JSON null and an empty value.

#include "core/status_panel.h"

#include <QString>

namespace kcon::app {

class CliValue {
public:
    CliValue() = default;  // nothing

    static CliValue number(qint64 value) { return {Kind::Number, QString::number(value)}; }
    // A number already written out ("0.25", "1.2e-05"); nothing when it is not one.
    static CliValue number(const QString& written);
    static CliValue text(const QString& text) { return {Kind::Text, text}; }
    static CliValue from(const core::StatusValue::Value& value);

    QString json() const;
    QString plain() const { return m_text; }
    bool isNothing() const { return m_kind == Kind::Nothing; }

private:
    enum class Kind { Nothing, Number, Text };
    CliValue(Kind kind, QString text) : m_kind(kind), m_text(std::move(text)) {}

    Kind m_kind = Kind::Nothing;
    QString m_text;
};

// A JSON string literal of the text.
QString jsonString(const QString& text);

}  // namespace kcon::app

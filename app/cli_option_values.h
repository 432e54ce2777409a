#pragma once

// What a kcon-cli option is: its name, the name of its value, its help, and how its value is
// read, with its range and its refusal. app/cli_options.cpp (and the files of
// app/cli_option_tables.h) declare each option in a table of these and reads them all alike; the
// kinds of value below make a new option one entry there.

#include "app/cli_options.h"
#include "config/frequency_dialogs.h"

#include <QString>

#include <chrono>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace kcon::app::cli_option {

// Decimal unless written 0x..., as every program here reads a number.
std::optional<int> wholeNumber(const QString& text);
std::optional<double> realNumber(const QString& text);
// The nine speeds, as a list in a message.
QString speedList();
// One of the nine speeds.
std::optional<int> lineSpeed(const QString& text);
// 0 to 100, with or without a "%".
std::optional<double> percentage(QString text);

// What an option's value may be, said when it is not: "--NAME: 'VALUE' is not allowed;
// ALLOWED". nullopt: the value is taken.
using Refusal = std::optional<QString>;
// Reads an option's value into the request.
using Read = std::function<Refusal(const QString& value, CliRequest& request)>;

// One option: its name, the name of its value (none: a flag), its help, how its value is read.
struct Option {
    QString name;
    QString valueName;
    QString help;
    Read read;
};

// Where a value goes: a field of a part of the request.
template <class Part, class T>
struct Into {
    Part CliRequest::*part;
    T Part::*field;
    T& operator()(CliRequest& request) const { return request.*part.*field; }
};

template <class Part, class T>
Into<Part, T> into(Part CliRequest::*part, T Part::*field) {
    return {part, field};
}

template <class Field>
Read flag(Field field) {
    return [field](const QString&, CliRequest& request) -> Refusal {
        field(request) = true;
        return std::nullopt;
    };
}

template <class Field>
Read text(Field field) {
    return [field](const QString& value, CliRequest& request) -> Refusal {
        field(request) = value;
        return std::nullopt;
    };
}

// A name that may not be empty.
template <class Field>
Read fileName(QString allowed, Field field) {
    return [=](const QString& value, CliRequest& request) -> Refusal {
        if (value.isEmpty()) {
            return allowed;
        }
        field(request) = value;
        return std::nullopt;
    };
}

template <class Field>
Read whole(int lowest, int highest, QString allowed, Field field) {
    return [=](const QString& value, CliRequest& request) -> Refusal {
        const auto number = wholeNumber(value);
        if (!number || *number < lowest || *number > highest) {
            return allowed;
        }
        field(request) = *number;
        return std::nullopt;
    };
}

template <class Field>
Read real(double lowest, double highest, QString allowed, Field field) {
    return [=](const QString& value, CliRequest& request) -> Refusal {
        const auto number = realNumber(value);
        if (!number || *number < lowest || *number > highest) {
            return allowed;
        }
        field(request) = *number;
        return std::nullopt;
    };
}

template <class Field>
Read percent(QString allowed, Field field) {
    return [=](const QString& value, CliRequest& request) -> Refusal {
        const auto share = percentage(value);
        if (!share) {
            return allowed;
        }
        field(request) = *share;
        return std::nullopt;
    };
}

// Seconds up to highest, above 0 (or from 0 with zeroTaken), kept as milliseconds.
template <class Field>
Read seconds(bool zeroTaken, double highest, QString allowed, Field field) {
    return [=](const QString& value, CliRequest& request) -> Refusal {
        const auto number = realNumber(value);
        if (!number || *number < 0 || (*number == 0 && !zeroTaken) || *number > highest) {
            return allowed;
        }
        field(request) = std::chrono::milliseconds(std::llround(*number * 1000));
        return std::nullopt;
    };
}

template <class Field>
Read speed(Field field) {
    return [field](const QString& value, CliRequest& request) -> Refusal {
        const auto baud = lineSpeed(value);
        if (!baud) {
            return QStringLiteral("the speeds are %1").arg(speedList());
        }
        field(request) = *baud;
        return std::nullopt;
    };
}

// One of a few words, each standing for a value.
template <class T, class Field>
Read oneOf(std::map<QString, T> words, QString allowed, Field field) {
    return [=](const QString& value, CliRequest& request) -> Refusal {
        const auto found = words.find(value);
        if (found == words.end()) {
            return allowed;
        }
        field(request) = found->second;
        return std::nullopt;
    };
}

template <class Field>
Read frequency(Field field) {
    return [field](const QString& value, CliRequest& request) -> Refusal {
        if (config::checkFrequency(value) != config::FrequencyCheck::Ok) {
            return QStringLiteral(
                "a frequency is six digits of kHz and a multiple of 25 (e.g. "
                "433925)");
        }
        field(request) = value;
        return std::nullopt;
    };
}

using Options = std::vector<Option>;

}  // namespace kcon::app::cli_option

#pragma once

// Numbers and times as the programs read and write them for a person or a script: one form in
// kcon, kcon-cli and kcon-sim, so a value copied from one program's output is taken by another.

#include <QDateTime>
#include <QString>

#include <optional>

namespace kcon::core {

// A whole number as written on a command line: decimal digits ("21" is twenty-one, "010" is
// ten), or hexadecimal digits after "0x" or "0X" ("0x15"). nullopt for anything else (a sign,
// spaces, a fraction, another base) and for more digits than any setting here needs.
std::optional<qint64> readNumber(const QString& text);

// A moment in ISO 8601 to the millisecond with its offset from UTC, in the time zone the
// moment carries: "2026-12-14T21:18:08.688+01:00" ("+00:00" for UTC, never "Z"). Text sorts
// in time order within one offset, and a reader anywhere knows the instant.
QString isoTime(const QDateTime& time);

}  // namespace kcon::core

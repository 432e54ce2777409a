#pragma once

// Records as kcon-cli records and the production-test window export them: JSON with one
// object per attempt (its steps and measurements inside), CSV with one line per attempt and
// its main figures. The words are the same in every language.

#include "production/unit_record.h"

#include <QByteArray>
#include <QJsonObject>

#include <vector>

namespace kcon::production {

QJsonObject recordJson(const UnitRecord& record);
// A JSON array of recordJson, indented.
QByteArray recordsJson(const std::vector<UnitRecord>& records);
// A header line, then one line per attempt.
QByteArray recordsCsv(const std::vector<UnitRecord>& records);
// The header line and one attempt's line of recordsCsv (each with its line end), for an export
// written as the records are read.
QByteArray recordsCsvHeader();
QByteArray recordCsvLine(const UnitRecord& record);

}  // namespace kcon::production

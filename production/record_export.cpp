/*
 * Turns unit records into exported bytes. recordJson maps an attempt's fields to a JSON object,
 * with its steps and measurements as nested arrays, and recordsJson wraps those objects in one
 * indented array. The CSV side flattens each attempt to a fixed row: eleven attempt columns, then
 * four columns for each name in kCsvMeasurements, so the header and every line have 27 fields.
 * recordsCsv is the header followed by recordCsvLine for each record. A time that is not valid, or
 * a number that is absent, becomes JSON null or an empty CSV field.
 */
#include "production/record_export.h"

#include "core/value_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QStringList>

#include <algorithm>

namespace kcon::production {

namespace {

// An invalid QDateTime becomes JSON null rather than an empty string, so a reader can tell "no
// time" from text.
QJsonValue timeJson(const QDateTime& time) {
    return time.isValid() ? QJsonValue(core::isoTime(time)) : QJsonValue(QJsonValue::Null);
}

// An absent number is null, never 0, so a value that was not measured cannot be read as a measured
// zero.
QJsonValue numberJson(const std::optional<double>& number) {
    return number ? QJsonValue(*number) : QJsonValue(QJsonValue::Null);
}

// The measurements a CSV line carries, each as value, lower and upper limit, outcome.
constexpr const char* kCsvMeasurements[] = {"per_percent", "ber", "rtt_median_ms", "loss_percent"};

QString csvTime(const QDateTime& time) {
    return time.isValid() ? core::isoTime(time) : QString();
}

QString csvNumber(const std::optional<double>& number) {
    // FloatingPointShortest writes the fewest digits that read back to the same double, so 0.1
    // stays 0.1; 'g' may switch to exponent form for very small values such as a bit error rate.
    return number ? QString::number(*number, 'g', QLocale::FloatingPointShortest) : QString();
}

// RFC 4180: a field with a separator, a quote or a line break goes in quotes.
QString csvField(const QString& field) {
    // Only these four characters force quotes; any other field, including an empty one, is written
    // bare.
    if (!field.contains(QLatin1Char(',')) && !field.contains(QLatin1Char('"')) &&
        !field.contains(QLatin1Char('\n')) && !field.contains(QLatin1Char('\r'))) {
        return field;
    }
    QString quoted = field;
    // Inner quotes are doubled before the field is wrapped, so the field 5" cable becomes "5""
    // cable".
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QByteArray csvLine(const QStringList& fields) {
    QStringList quoted;
    quoted.reserve(fields.size());
    for (const QString& field : fields) {
        quoted << csvField(field);
    }
    // Fields are joined first and the line encoded as UTF-8 once, ending in a single \n.
    return quoted.join(QLatin1Char(',')).toUtf8() + "\n";
}

}  // namespace

// The uuid is written without braces, the same form the store and the CSV use, so an exported
// object can be matched to its row.
QJsonObject recordJson(const UnitRecord& record) {
    QJsonArray steps;
    for (const ProofStep& step : record.steps) {
        steps.append(QJsonObject{{QStringLiteral("name"), step.name},
                                 {QStringLiteral("outcome"), stepOutcomeWord(step.outcome)},
                                 {QStringLiteral("message"), step.message},
                                 {QStringLiteral("started_at"), timeJson(step.startedAt)},
                                 {QStringLiteral("ended_at"), timeJson(step.endedAt)}});
    }
    QJsonArray measurements;
    for (const Measurement& m : record.measurements) {
        measurements.append(
            QJsonObject{{QStringLiteral("name"), m.name},
                        {QStringLiteral("value"), numberJson(m.value)},
                        {QStringLiteral("unit"), m.unit},
                        {QStringLiteral("lower"), numberJson(m.lower)},
                        {QStringLiteral("upper"), numberJson(m.upper)},
                        {QStringLiteral("comparison"), comparisonWord(m.comparison)},
                        {QStringLiteral("outcome"), measurementOutcomeWord(m.outcome)}});
    }
    return QJsonObject{
        {QStringLiteral("uuid"), record.id.toString(QUuid::WithoutBraces)},
        {QStringLiteral("unit_id"), record.unitId},
        {QStringLiteral("attempt"), record.attempt},
        {QStringLiteral("verdict"), verdictWord(record.verdict)},
        {QStringLiteral("reason"), record.reason},
        {QStringLiteral("station"), record.station},
        {QStringLiteral("operator"), record.operatorName},
        {QStringLiteral("kcon_version"), record.kconVersion},
        {QStringLiteral("device"), record.device},
        {QStringLiteral("port"), record.port},
        {QStringLiteral("started_at"), timeJson(record.startedAt)},
        {QStringLiteral("ended_at"), timeJson(record.endedAt)},
        {QStringLiteral("profile_file"), record.profileFile},
        {QStringLiteral("profile_sha256"), record.profileSha256},
        {QStringLiteral("module_version"), record.moduleVersion},
        {QStringLiteral("settings_before"), record.settingsBefore},
        {QStringLiteral("settings_after"), record.settingsAfter},
        {QStringLiteral("steps"), steps},
        {QStringLiteral("measurements"), measurements},
    };
}

QByteArray recordsJson(const std::vector<UnitRecord>& records) {
    QJsonArray array;
    for (const UnitRecord& record : records) {
        array.append(recordJson(record));
    }
    return QJsonDocument(array).toJson(QJsonDocument::Indented);
}

QByteArray recordsCsvHeader() {
    QStringList fields{
        QStringLiteral("uuid"),     QStringLiteral("unit_id"), QStringLiteral("attempt"),
        QStringLiteral("verdict"),  QStringLiteral("reason"),  QStringLiteral("started_at"),
        QStringLiteral("ended_at"), QStringLiteral("station"), QStringLiteral("operator"),
        QStringLiteral("device"),   QStringLiteral("profile")};
    // Each measurement adds its value, lower, upper and outcome columns in this order;
    // recordCsvLine appends its fields in the same order, or values would land under the wrong
    // heading.
    for (const char* name : kCsvMeasurements) {
        const QString measurement = QString::fromLatin1(name);
        fields << measurement << measurement + QStringLiteral("_lower")
               << measurement + QStringLiteral("_upper")
               << measurement + QStringLiteral("_outcome");
    }
    return csvLine(fields);
}

QByteArray recordCsvLine(const UnitRecord& record) {
    QStringList fields{record.id.toString(QUuid::WithoutBraces),
                       record.unitId,
                       QString::number(record.attempt),
                       verdictWord(record.verdict),
                       record.reason,
                       csvTime(record.startedAt),
                       csvTime(record.endedAt),
                       record.station,
                       record.operatorName,
                       record.device,
                       record.profileFile};
    // Measurements are found by name rather than by position, so a record that lacks one or lists
    // them in another order still fills the right columns; with two of one name, the first is
    // used.
    for (const char* name : kCsvMeasurements) {
        const auto found =
            std::find_if(record.measurements.begin(), record.measurements.end(),
                         [&](const Measurement& m) { return m.name == QLatin1String(name); });
        if (found == record.measurements.end()) {
            // Four empty fields keep the line at the header's 27 columns when the record has no
            // such measurement.
            fields << QString() << QString() << QString() << QString();
        } else {
            fields << csvNumber(found->value) << csvNumber(found->lower) << csvNumber(found->upper)
                   << measurementOutcomeWord(found->outcome);
        }
    }
    return csvLine(fields);
}

// With no records the result is the header line alone.
QByteArray recordsCsv(const std::vector<UnitRecord>& records) {
    QByteArray csv = recordsCsvHeader();
    for (const UnitRecord& record : records) {
        csv += recordCsvLine(record);
    }
    return csv;
}

}  // namespace kcon::production

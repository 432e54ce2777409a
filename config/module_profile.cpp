/*
 * Turns module profile files into ModuleProfile values and back, and sets profiles beside a
 * module's status values. parseProfile walks the JSON object through one Reader, which keeps only
 * the first refusal, so format and version are judged before settings and limits, and once a check
 * fails later ones cannot replace it. profileJson writes the same layout as hand-built text so
 * keys come out in a fixed order. profileFromStatus, unreadSettings, compareProfile and
 * versionDifference look status values up by the keys fieldKey gives and match the fixed words
 * value() prints, so a profile's values line up with the module's.
 */
#include "config/module_profile.h"

#include "config/profile_texts.h"
#include "core/serial_settings.h"
#include "core/texts.h"
#include "core/value_text.h"
#include "core/work_files.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kcon::config {

namespace {

namespace t = profile_texts;
using Value = core::StatusValue::Value;

// A frequency must be a multiple of this: 915025 kHz passes, while 915010 kHz is refused with the
// grid reason because 915010 % 25 is 10.
constexpr int kRasterKhz = 25;
constexpr int kLargestKhz = 999999;  // six digits, as the frequency field carries them
constexpr int kLargestAddress = 255;

const QString kSettings = QStringLiteral("settings");
// Put before a settings key in a refusal, so the reader sees "settings.address" rather than
// "address".
const QString kSettingsPrefix = QStringLiteral("settings.");

// The fixed words of a field, as status prints them, for the set frame's value 0 and 1.
struct Words {
    const char* zero;
    const char* one;
};
// wordOf prints zero for the enum's value 0 and one for anything else. Reader::choice maps the
// words back to 0 and 1, and asEnum casts those to the enum.
constexpr Words kModeWords{"active", "passive"};
constexpr Words kFormWords{"normal", "power-saving"};
constexpr Words kStationWords{"master", "slave"};

Value word(const char* text) {
    return QString::fromLatin1(text);
}

// Gives a default Value when the field is absent, which holds() reads as left out.
template <class Enum>
Value wordOf(const std::optional<Enum>& value, Words words) {
    if (!value) {
        return {};
    }
    return word(static_cast<std::uint8_t>(*value) == 0 ? words.zero : words.one);
}

Value numberOf(const std::optional<int>& value) {
    return value ? Value(qint64(*value)) : Value();
}

QString quoted(const QString& text) {
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// A JSON string literal.
QString jsonString(const QString& text) {
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

// Line and column (from 1) of a byte offset, for a person looking at the file in an editor.
std::pair<int, int> lineAndColumn(const QByteArray& bytes, int offset) {
    const QByteArray before = bytes.left(std::clamp(offset, 0, int(bytes.size())));
    const qsizetype lastBreak = before.lastIndexOf('\n');
    const int line = int(before.count('\n')) + 1;
    const int column = int(QString::fromUtf8(before.mid(lastBreak + 1)).size()) + 1;
    return {line, column};
}

// Reads one file's object; the first refusal it meets is kept, and later checks do nothing.
class Reader {
public:
    explicit Reader(QString file) : m_file(std::move(file)) {}

    bool failed() const { return m_error.has_value(); }
    // Valid only after failed() is true, since it dereferences the optional.
    ProfileError error() const { return *m_error; }

    // Callers need not stop after a refusal: later checks still run and may return values, but
    // they cannot replace the error already kept.
    void refuse(const QString& field, const QString& reason) {
        if (!m_error) {
            m_error = ProfileError{m_file, field, reason};
        }
    }

    // Every key of `object` is one of `known`.
    void onlyKnown(const QJsonObject& object, const QStringList& known, const QString& prefix) {
        // Only the first unknown key counts, in QJsonObject's key order, and the reason lists
        // every allowed key.
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (!known.contains(it.key())) {
                refuse(prefix + it.key(),
                       t::kUnknownField.arg(known.join(t::kListSeparator.toString())));
            }
        }
    }

    // An absent key gives nullopt with no refusal. A null value and a non-text value are refused
    // with different reasons.
    std::optional<QString> text(const QJsonObject& object, const QString& key,
                                const QString& prefix) {
        const QJsonValue value = object.value(key);
        if (value.isUndefined()) {
            return std::nullopt;
        }
        if (!value.isString()) {
            refuse(prefix + key, value.isNull() ? t::kNull.toString() : t::kNotText.toString());
            return std::nullopt;
        }
        return value.toString();
    }

    std::optional<qint64> integer(const QJsonObject& object, const QString& key,
                                  const QString& prefix) {
        const QJsonValue value = object.value(key);
        if (value.isUndefined()) {
            return std::nullopt;
        }
        const double number = value.toDouble();
        // Beyond 2^53 a double no longer tells neighbouring integers apart.
        constexpr double kExact = 9007199254740992.0;
        // 2^53 itself passes, and anything larger is refused before the qint64 conversion.
        if (!value.isDouble() || std::floor(number) != number || std::fabs(number) > kExact) {
            refuse(prefix + key, value.isNull() ? t::kNull.toString() : t::kNotInteger.toString());
            return std::nullopt;
        }
        return qint64(number);
    }

    // A number of zero or more, with or without a fraction.
    std::optional<double> nonNegative(const QJsonObject& object, const QString& key,
                                      const QString& prefix) {
        const QJsonValue value = object.value(key);
        if (value.isUndefined()) {
            return std::nullopt;
        }
        // 0 and 0.5 pass, while -1 and non-numbers are refused.
        if (!value.isDouble() || value.toDouble() < 0) {
            refuse(prefix + key, value.isNull() ? t::kNull.toString() : t::kNotLimit.toString());
            return std::nullopt;
        }
        return value.toDouble();
    }

    // A word of `words` (zero, then one); nullopt when absent or refused.
    std::optional<std::uint8_t> choice(const QJsonObject& object, const char* key, Words words) {
        const QString name = QString::fromLatin1(key);
        const auto given = text(object, name, kSettingsPrefix);
        if (!given) {
            return std::nullopt;
        }
        if (*given == QLatin1String(words.zero)) {
            return 0;
        }
        if (*given == QLatin1String(words.one)) {
            return 1;
        }
        refuse(kSettingsPrefix + name,
               t::kNotOneOf.arg(quoted(QLatin1String(words.zero)) + t::kListSeparator +
                                quoted(QLatin1String(words.one))));
        return std::nullopt;
    }

    // The range is checked before the grid, so 1000000 gets the range reason and 13 gets the grid
    // reason.
    std::optional<int> frequency(const QJsonObject& object, const char* key) {
        const QString name = QString::fromLatin1(key);
        const auto khz = integer(object, name, kSettingsPrefix);
        if (!khz) {
            return std::nullopt;
        }
        if (*khz < 0 || *khz > kLargestKhz) {
            refuse(kSettingsPrefix + name, t::kFrequencyRange);
            return std::nullopt;
        }
        if (*khz % kRasterKhz != 0) {
            refuse(kSettingsPrefix + name, t::kFrequencyGrid.arg(*khz));
            return std::nullopt;
        }
        return int(*khz);
    }

private:
    QString m_file;
    std::optional<ProfileError> m_error;
};

// Casts 0 or 1 to the enum value with that number; nullopt passes through unchanged.
template <class Enum>
std::optional<Enum> asEnum(std::optional<std::uint8_t> code) {
    return code ? std::optional(static_cast<Enum>(*code)) : std::nullopt;
}

// The allowed keys under settings come from fieldKey over kProfileFields, so the two lists stay
// the same.
QStringList settingKeys() {
    QStringList keys;
    for (const ProfileField field : kProfileFields) {
        keys << QString::fromLatin1(fieldKey(field));
    }
    return keys;
}

// Each setting is read on its own, and a refused one stays nullopt. Only the first refusal reaches
// the caller, in the order of the reads below.
void readSettings(Reader& reader, const QJsonObject& settings, ModuleProfile& profile) {
    reader.onlyKnown(settings, settingKeys(), kSettingsPrefix);
    profile.mode = asEnum<core::ModuleMode>(reader.choice(settings, "mode", kModeWords));
    if (const auto address = reader.integer(settings, QStringLiteral("address"), kSettingsPrefix)) {
        // 256 or -1 is refused, and the address is then left unset.
        if (*address < 0 || *address > kLargestAddress) {
            reader.refuse(kSettingsPrefix + QStringLiteral("address"), t::kAddressRange);
        } else {
            profile.address = int(*address);
        }
    }
    profile.txKhz = reader.frequency(settings, "tx_frequency");
    profile.rxKhz = reader.frequency(settings, "rx_frequency");
    if (const auto bits = reader.integer(settings, QStringLiteral("data_bits"), kSettingsPrefix)) {
        // Only 8 and 9 are accepted; 7 is refused with a reason listing both.
        if (*bits != 8 && *bits != 9) {
            reader.refuse(
                kSettingsPrefix + QStringLiteral("data_bits"),
                t::kNotOneOf.arg(QStringLiteral("8") + t::kListSeparator + QStringLiteral("9")));
        } else {
            profile.dataBits = *bits == 9 ? core::DataBits::Nine : core::DataBits::Eight;
        }
    }
    if (const auto speed = reader.integer(settings, QStringLiteral("speed"), kSettingsPrefix)) {
        // The speed must equal one of core::kSpeeds exactly, and the refusal lists them in that
        // order.
        if (std::find(core::kSpeeds.begin(), core::kSpeeds.end(), *speed) == core::kSpeeds.end()) {
            QStringList speeds;
            for (const int listed : core::kSpeeds) {
                speeds << QString::number(listed);
            }
            reader.refuse(kSettingsPrefix + QStringLiteral("speed"),
                          t::kNotOneOf.arg(speeds.join(t::kListSeparator.toString())));
        } else {
            profile.speed = int(*speed);
        }
    }
    profile.workForm = asEnum<core::WorkForm>(reader.choice(settings, "work_form", kFormWords));
    profile.station = asEnum<core::Station>(reader.choice(settings, "station", kStationWords));
    // Values the module could take, but never together: the re-read could not show them, and
    // the module would be left with a setting nobody sees.
    if (profile.address && profile.mode == core::ModuleMode::Active) {
        // Only an explicit active mode conflicts, so an address given with the mode left out
        // passes; the same holds for a station with no work form.
        reader.refuse(kSettingsPrefix + QStringLiteral("address"), t::kAddressInActiveMode);
    }
    if (profile.station && profile.workForm == core::WorkForm::Normal) {
        reader.refuse(kSettingsPrefix + QStringLiteral("station"), t::kStationInNormalForm);
    }
}

const QString kLimits = QStringLiteral("limits");
const QString kMaxPer = QStringLiteral("max_per_percent");
const QString kMaxBer = QStringLiteral("max_ber");
const QString kMaxRtt = QStringLiteral("max_rtt_ms");

// Limits may be absent. When present it must be an object, and each of its three keys is optional
// and non-negative, named under the limits prefix in refusals.
void readLimits(Reader& reader, const QJsonValue& limits, ProfileLimits& into) {
    if (limits.isUndefined()) {
        return;
    }
    if (!limits.isObject()) {
        reader.refuse(kLimits, t::kNotAnObject);
        return;
    }
    const QJsonObject object = limits.toObject();
    const QString prefix = kLimits + QLatin1Char('.');
    reader.onlyKnown(object, {kMaxPer, kMaxBer, kMaxRtt}, prefix);
    into.maxPacketErrorPercent = reader.nonNegative(object, kMaxPer, prefix);
    into.maxBitErrorRate = reader.nonNegative(object, kMaxBer, prefix);
    into.maxRoundTripMs = reader.nonNegative(object, kMaxRtt, prefix);
}

}  // namespace

// The keys match what readSettings accepts. The trailing empty string is reached only for a value
// outside the listed cases.
const char* fieldKey(ProfileField field) {
    switch (field) {
        case ProfileField::Mode:
            return "mode";
        case ProfileField::Address:
            return "address";
        case ProfileField::TxFrequency:
            return "tx_frequency";
        case ProfileField::RxFrequency:
            return "rx_frequency";
        case ProfileField::DataBits:
            return "data_bits";
        case ProfileField::Speed:
            return "speed";
        case ProfileField::WorkForm:
            return "work_form";
        case ProfileField::Station:
            return "station";
    }
    return "";
}

// Numbers come back as qint64 and words as QString, so compareProfile and FieldComparison can
// compare them with == against status values. Data bits are stored as the enum and printed as 9 or
// 8.
core::StatusValue::Value ModuleProfile::value(ProfileField field) const {
    switch (field) {
        case ProfileField::Mode:
            return wordOf(mode, kModeWords);
        case ProfileField::Address:
            return numberOf(address);
        case ProfileField::TxFrequency:
            return numberOf(txKhz);
        case ProfileField::RxFrequency:
            return numberOf(rxKhz);
        case ProfileField::DataBits:
            return dataBits ? Value(qint64(*dataBits == core::DataBits::Nine ? 9 : 8)) : Value();
        case ProfileField::Speed:
            return numberOf(speed);
        case ProfileField::WorkForm:
            return wordOf(workForm, kFormWords);
        case ProfileField::Station:
            return wordOf(station, kStationWords);
    }
    return {};
}

std::vector<ProfileField> ModuleProfile::fields() const {
    std::vector<ProfileField> held;
    for (const ProfileField field : kProfileFields) {
        if (holds(field)) {
            held.push_back(field);
        }
    }
    return held;
}

// An empty field means the whole file was refused (unreadable, not JSON, or not an object), so the
// shorter message is used. The path is shown with native separators.
QString ProfileError::message() const {
    const QString shown = QDir::toNativeSeparators(file);
    return field.isEmpty() ? t::kFileRefused.arg(shown, reason)
                           : t::kFieldRefused.arg(shown, field, reason);
}

ProfileRead readProfile(const QString& path) {
    const core::FileRead read = core::readFile(path);
    if (!read.ok()) {
        // A missing file gets the shared missing-file text rather than the read's own error, with
        // the field left empty.
        return ProfileError{
            path, {}, read.missing() ? core::texts::kFileMissing.toString() : read.error};
    }
    return parseProfile(read.bytes, path);
}

ProfileRead parseProfile(const QByteArray& bytes, const QString& file) {
    Reader reader(file);
    QJsonParseError parsed;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parsed);
    // A parse error is refused with a line and column computed from its byte offset and returned
    // at once, since nothing else can be checked.
    if (parsed.error != QJsonParseError::NoError) {
        const auto [line, column] = lineAndColumn(bytes, parsed.offset);
        reader.refuse({}, t::kNotJson.arg(parsed.errorString()).arg(line).arg(column));
        return reader.error();
    }
    if (!document.isObject()) {
        reader.refuse({}, t::kNotAnObject);
        return reader.error();
    }
    const QJsonObject object = document.object();
    ModuleProfile profile;
    // What the file is comes first: a refusal of anything else would mislead about another
    // kind of file.
    const auto format = reader.text(object, QStringLiteral("format"), {});
    // Each of these checks runs only if nothing has failed yet. This also keeps *format and
    // *version from being read when the key is absent or not of the right type.
    if (!reader.failed() && !format) {
        reader.refuse(QStringLiteral("format"), t::kMissingField);
    }
    if (!reader.failed() && *format != kProfileFormat) {
        reader.refuse(QStringLiteral("format"), t::kNotProfile);
    }
    const auto version = reader.integer(object, QStringLiteral("format_version"), {});
    if (!reader.failed() && !version) {
        reader.refuse(QStringLiteral("format_version"), t::kMissingField);
    }
    if (!reader.failed() && *version != kProfileFormatVersion) {
        // A version other than kProfileFormatVersion, such as 2, is refused with that number in
        // the reason.
        reader.refuse(QStringLiteral("format_version"), t::kUnsupportedFormat.arg(*version));
    }
    // Unknown top-level keys are checked only after format and version, so a file of another kind
    // is refused for its format, not for its keys.
    reader.onlyKnown(
        object,
        {QStringLiteral("format"), QStringLiteral("format_version"), QStringLiteral("version"),
         QStringLiteral("saved_at"), QStringLiteral("device"), kSettings, kLimits},
        {});
    // These three are optional and kept as given, with no check of their content.
    profile.version = reader.text(object, QStringLiteral("version"), {});
    profile.savedAt = reader.text(object, QStringLiteral("saved_at"), {});
    profile.device = reader.text(object, QStringLiteral("device"), {});
    // Settings is required even if it is empty: an absent key or a non-object is refused.
    const QJsonValue settings = object.value(kSettings);
    if (settings.isUndefined()) {
        reader.refuse(kSettings, t::kMissingField);
    } else if (!settings.isObject()) {
        reader.refuse(kSettings, t::kNotAnObject);
    } else {
        readSettings(reader, settings.toObject(), profile);
    }
    // Limits are read even after a settings refusal. The Reader keeps the first refusal, so the
    // order of these calls decides which problem is reported.
    readLimits(reader, object.value(kLimits), profile.limits);
    // Only a file with no refusal at all yields a profile; values read before a refusal are
    // discarded.
    if (reader.failed()) {
        return reader.error();
    }
    return profile;
}

// Built as text rather than through QJsonObject, which orders keys alphabetically. This keeps
// format first and the settings in kProfileFields order, indented by four spaces per level.
QByteArray profileJson(const ModuleProfile& profile) {
    const QString indent = QStringLiteral("    ");
    QStringList top;
    top << indent + QStringLiteral("\"format\": ") + jsonString(kProfileFormat);
    top << indent + QStringLiteral("\"format_version\": %1").arg(kProfileFormatVersion);
    // Optional text fields are written only when present, so a profile read without them writes
    // back without them.
    const auto add = [&](const char* key, const std::optional<QString>& value) {
        if (value) {
            top << indent + QStringLiteral("\"%1\": ").arg(QLatin1String(key)) + jsonString(*value);
        }
    };
    add("version", profile.version);
    add("saved_at", profile.savedAt);
    add("device", profile.device);
    QStringList settings;
    for (const ProfileField field : profile.fields()) {
        const Value value = profile.value(field);
        // The value is never empty here, because fields() lists only held fields. Numbers are
        // written bare and words as JSON strings.
        const QString written = std::holds_alternative<qint64>(value)
                                    ? QString::number(std::get<qint64>(value))
                                    : jsonString(std::get<QString>(value));
        settings << indent + indent +
                        QStringLiteral("\"%1\": ").arg(QLatin1String(fieldKey(field))) + written;
    }
    // Settings is always written because parseProfile requires it; with no fields it is written on
    // one line as {}.
    const QString settingsText =
        settings.isEmpty() ? QStringLiteral("{}")
                           : QStringLiteral("{\n") + settings.join(QStringLiteral(",\n")) +
                                 QLatin1Char('\n') + indent + QLatin1Char('}');
    top << indent + QStringLiteral("\"settings\": ") + settingsText;
    QStringList limits;
    // Seventeen significant digits let any double read back as the same value, so 0.1 is written
    // as 0.10000000000000001 and parses to the same double.
    const auto limit = [&](const QString& key, const std::optional<double>& value) {
        if (value) {
            limits << indent + indent +
                          QStringLiteral("\"%1\": %2").arg(key).arg(*value, 0, 'g', 17);
        }
    };
    limit(kMaxPer, profile.limits.maxPacketErrorPercent);
    limit(kMaxBer, profile.limits.maxBitErrorRate);
    limit(kMaxRtt, profile.limits.maxRoundTripMs);
    // The whole limits object is left out when no limit is set.
    if (!limits.isEmpty()) {
        top << indent + QStringLiteral("\"limits\": {\n") + limits.join(QStringLiteral(",\n")) +
                   QLatin1Char('\n') + indent + QLatin1Char('}');
    }
    return (QStringLiteral("{\n") + top.join(QStringLiteral(",\n")) + QStringLiteral("\n}\n"))
        .toUtf8();
}

QString saveProfile(const QString& path, const ModuleProfile& profile) {
    return core::saveFileContents(path, profileJson(profile));
}

QStringList unreadSettings(const std::vector<core::StatusValue>& values) {
    // A key counts as known when statusValue gives anything but the empty alternative.
    const auto known = [&](const char* key) {
        return !std::holds_alternative<std::monostate>(core::statusValue(values, key));
    };
    const Value mode = core::statusValue(values, "mode");
    const Value form = core::statusValue(values, "work_form");
    QStringList missing;
    for (const char* key : {"mode", "address", "tx_frequency", "rx_frequency", "version",
                            "data_bits", "speed", "work_form", "station"}) {
        // The address counts as asked only when mode is the word passive, and the station only
        // when work_form is power-saving. With mode active and no address known, address is not
        // listed. Version is checked too, although it is not a profile field.
        const bool asked = (std::strcmp(key, "address") != 0 || mode == word("passive")) &&
                           (std::strcmp(key, "station") != 0 || form == word("power-saving"));
        if (asked && !known(key)) {
            missing << QString::fromLatin1(key);
        }
    }
    return missing;
}

ModuleProfile profileFromStatus(const std::vector<core::StatusValue>& values,
                                const QDateTime& now) {
    const auto text = [&](const char* key) -> std::optional<QString> {
        const Value value = core::statusValue(values, key);
        return std::holds_alternative<QString>(value) ? std::optional(std::get<QString>(value))
                                                      : std::nullopt;
    };
    // Each lambda returns nullopt when the key is absent or holds the other alternative.
    const auto number = [&](const char* key) -> std::optional<int> {
        const Value value = core::statusValue(values, key);
        return std::holds_alternative<qint64>(value) ? std::optional(int(std::get<qint64>(value)))
                                                     : std::nullopt;
    };
    // Unlike Reader::choice, any word other than the one word maps to 0.
    const auto choice = [&](const char* key, Words words) -> std::optional<std::uint8_t> {
        const auto given = text(key);
        if (!given) {
            return std::nullopt;
        }
        return *given == QLatin1String(words.one) ? 1 : 0;
    };
    ModuleProfile profile;
    profile.version = text("version");
    profile.savedAt = core::isoTime(now);
    // The device is taken from the status key "port".
    profile.device = text("port");
    profile.mode = asEnum<core::ModuleMode>(choice("mode", kModeWords));
    profile.txKhz = number("tx_frequency");
    profile.rxKhz = number("rx_frequency");
    if (const auto bits = number("data_bits")) {
        profile.dataBits = *bits == 9 ? core::DataBits::Nine : core::DataBits::Eight;
    }
    profile.speed = number("speed");
    profile.workForm = asEnum<core::WorkForm>(choice("work_form", kFormWords));
    // The panel keeps the last address and station it was told; the module has them only in
    // passive mode and in the power-saving form.
    if (profile.mode == core::ModuleMode::Passive) {
        profile.address = number("address");
    }
    if (profile.workForm == core::WorkForm::PowerSaving) {
        profile.station = asEnum<core::Station>(choice("station", kStationWords));
    }
    return profile;
}

std::vector<FieldComparison> compareProfile(const ModuleProfile& profile,
                                            const std::vector<core::StatusValue>& values) {
    std::vector<FieldComparison> comparison;
    // One entry per field in kProfileFields, whether or not the profile holds it;
    // FieldComparison::differs skips the fields the profile leaves out.
    for (const ProfileField field : kProfileFields) {
        comparison.push_back(
            {field, core::statusValue(values, fieldKey(field)), profile.value(field)});
    }
    return comparison;
}

std::optional<VersionDifference> versionDifference(const ModuleProfile& profile,
                                                   const std::vector<core::StatusValue>& values) {
    if (!profile.version) {
        return std::nullopt;
    }
    // The profile's text is compared as a QString Value. A module version that is not known is an
    // empty Value, never equal to it, so it is reported as a difference.
    const Value module = core::statusValue(values, "version");
    if (module == Value(*profile.version)) {
        return std::nullopt;
    }
    return VersionDifference{module, *profile.version};
}

}  // namespace kcon::config

#pragma once

// A module profile: one module's settings kept in a file, to compare another module with and
// to set it by. The file is JSON that a person can edit, one object:
//
//   "format": "kcon-profile", "format_version": 1,
//   "version": the module's version text it was saved from (optional when written by hand:
//              without it no version is compared),
//   "saved_at", "device": when and from which port device (optional, for the reader),
//   "settings": the settings under the names, in the units and with the typed values that
//              `kcon-cli status --json` prints (frequencies in kHz, words in lower case),
//   "limits":   optional, what proving a unit against this profile allows of its link test:
//              "max_per_percent", "max_ber", "max_rtt_ms", each optional, none negative.
//
// Every setting is optional: one left out is left alone. A file is checked whole before
// anything is done with it; a refusal names the file, the field and the reason.

#include "core/command_table.h"
#include "core/status_panel.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <variant>
#include <vector>

namespace kcon::config {

inline const QString kProfileFormat = QStringLiteral("kcon-profile");
inline constexpr int kProfileFormatVersion = 1;

// The settings a profile can hold, in the status panel's order.
enum class ProfileField {
    Mode,
    Address,
    TxFrequency,
    RxFrequency,
    DataBits,
    Speed,
    WorkForm,
    Station
};
inline constexpr std::array<ProfileField, 8> kProfileFields = {
    ProfileField::Mode,        ProfileField::Address,  ProfileField::TxFrequency,
    ProfileField::RxFrequency, ProfileField::DataBits, ProfileField::Speed,
    ProfileField::WorkForm,    ProfileField::Station};

// The name status prints a field under: "tx_frequency".
const char* fieldKey(ProfileField field);

// The link-test limits a profile carries for proving units by it; the command line or the
// window may give others.
struct ProfileLimits {
    std::optional<double> maxPacketErrorPercent;
    std::optional<double> maxBitErrorRate;
    std::optional<double> maxRoundTripMs;

    bool empty() const { return !maxPacketErrorPercent && !maxBitErrorRate && !maxRoundTripMs; }
    friend bool operator==(const ProfileLimits&, const ProfileLimits&) = default;
};

struct ModuleProfile {
    std::optional<QString> version;  // the module's eleven characters
    std::optional<QString> savedAt;  // ISO 8601, as the file holds it
    std::optional<QString> device;   // the port device it was saved through

    std::optional<core::ModuleMode> mode;
    std::optional<int> address;  // 0 to 255; only in passive mode
    std::optional<int> txKhz;    // 0 to 999975, on the 25 kHz grid
    std::optional<int> rxKhz;
    std::optional<core::DataBits> dataBits;
    std::optional<int> speed;  // one of core::kSpeeds
    std::optional<core::WorkForm> workForm;
    std::optional<core::Station> station;  // only in the power-saving form

    ProfileLimits limits;

    // A setting as `kcon-cli status` prints it: a number or a fixed word; nothing when the
    // profile leaves it out.
    core::StatusValue::Value value(ProfileField field) const;
    bool holds(ProfileField field) const {
        return !std::holds_alternative<std::monostate>(value(field));
    }
    // The fields it holds, in the panel's order.
    std::vector<ProfileField> fields() const;

    friend bool operator==(const ModuleProfile&, const ModuleProfile&) = default;
};

// Why a file is not a profile: the file, the field ("settings.address"; empty for the file as a
// whole) and the reason, each for the reader.
struct ProfileError {
    QString file;
    QString field;
    QString reason;

    QString message() const;
};

using ProfileRead = std::variant<ModuleProfile, ProfileError>;

// The file at `path`, read whole (at most core::kMaxFileBytes) and checked.
ProfileRead readProfile(const QString& path);
// The same over bytes already read; `file` names them in a refusal.
ProfileRead parseProfile(const QByteArray& bytes, const QString& file);

// The profile as the file holds it: indented, the settings in the panel's order.
QByteArray profileJson(const ModuleProfile& profile);
// Replaces the file at `path` through QSaveFile. Empty on success, otherwise the reason; the
// old file is then untouched.
QString saveProfile(const QString& path, const ModuleProfile& profile);

// The settings a finished status pass has read that are not known: the keys, in the panel's
// order ("version", "speed" too). Empty once everything the pass asks for has answered (the
// address only in passive mode, the station only in the power-saving form).
QStringList unreadSettings(const std::vector<core::StatusValue>& values);

// The profile of the module whose status these are: every setting it reports (no address in
// active mode, no station in the normal form), its version, the port's device and `now`.
ModuleProfile profileFromStatus(const std::vector<core::StatusValue>& values, const QDateTime& now);

// One setting of the module beside the profile's.
struct FieldComparison {
    ProfileField field;
    core::StatusValue::Value module;   // as the module reports it; nothing when not known
    core::StatusValue::Value profile;  // nothing: the profile leaves it alone

    bool inProfile() const { return !std::holds_alternative<std::monostate>(profile); }
    bool differs() const { return inProfile() && module != profile; }
};
// Every field, in the panel's order, those the profile leaves out too.
std::vector<FieldComparison> compareProfile(const ModuleProfile& profile,
                                            const std::vector<core::StatusValue>& values);

// The module's version beside the profile's, when the profile names one and the module's is
// another (or not known); nullopt when they agree or the profile names none.
struct VersionDifference {
    core::StatusValue::Value module;
    QString profile;
};
std::optional<VersionDifference> versionDifference(const ModuleProfile& profile,
                                                   const std::vector<core::StatusValue>& values);

}  // namespace kcon::config

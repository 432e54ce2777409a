/*
 * Builds the profile-apply dialog and the report shown after applying. The constructor lays out a
 * grid from compareProfile and versionDifference, one row per compared setting, with the module's
 * value beside the profile's; fieldCaption and fieldValueText give the row texts. The dialog
 * remembers the connection that was open when it was built, and its OK button runs the accept
 * callback only while that connection lasts. resultText and resultIcon turn an ApplyResult into
 * the text and icon of one message box.
 */
#include "config/profile_dialog.h"

#include "config/profile_texts.h"
#include "core/command_table.h"
#include "core/main_window_texts.h"
#include "core/texts.h"

#include <QDir>
#include <QStringList>

#include <string>

namespace kcon::config {

namespace {

namespace t = profile_texts;
using Value = core::StatusValue::Value;

// Differing values stand out in the profile's column, as the ROM note's green does in the
// settings dialogs.
constexpr ui::Color kDiffers{192, 0, 0};
// Minimum width of the module and profile value cells, so the two columns line up.
constexpr int kValueWidth = 120;

// Object names made of the field key and the column part stay distinct for every row and column of
// the grid.
std::string rowName(ProfileField field, const char* part) {
    return std::string(fieldKey(field)) + "." + part;
}

// Joins the captions with the translated list separator; an empty list gives an empty string.
QString captions(const std::vector<ProfileField>& fields) {
    QStringList names;
    for (const ProfileField field : fields) {
        names << fieldCaption(field);
    }
    return names.join(t::kListSeparator.toString());
}

// Only a string value is shown as it is; any other alternative of the value shows the
// unknown-value text.
QString versionText(const Value& value) {
    const auto* text = std::get_if<QString>(&value);
    return text != nullptr ? *text : core::main_texts::kUnknownValue.toString();
}

}  // namespace

// Every enumerator returns from the switch; the empty return after it is reached only by a value
// outside the enumerators.
QString fieldCaption(ProfileField field) {
    namespace mt = core::main_texts;
    switch (field) {
        case ProfileField::Mode:
            return mt::kModeCaption;
        case ProfileField::Address:
            return mt::kAddressCaption;
        case ProfileField::TxFrequency:
            return mt::kTransmitCaption;
        case ProfileField::RxFrequency:
            return mt::kReceiveCaption;
        case ProfileField::DataBits:
            return mt::kDataBitsCaption;
        case ProfileField::Speed:
            return mt::kSpeedCaption;
        case ProfileField::WorkForm:
            return mt::kWorkFormCaption;
        case ProfileField::Station:
            return mt::kStationCaption;
    }
    return {};
}

// Strings and integers are handled separately; any other alternative of the value falls through to
// the unknown-value text at the end.
QString fieldValueText(ProfileField field, const Value& value) {
    namespace ct = core::texts;
    if (const auto* word = std::get_if<QString>(&value)) {
        // Compares with one fixed word and treats every other word as the opposite choice, so for
        // Mode "passive" gives the passive text and any other word gives the active one.
        const auto pick = [word](const char* one, const core::Text& ifOne,
                                 const core::Text& ifNot) {
            return *word == QLatin1String(one) ? ifOne.toString() : ifNot.toString();
        };
        switch (field) {
            case ProfileField::Mode:
                return pick("passive", ct::kModePassive, ct::kModeActive);
            case ProfileField::WorkForm:
                return pick("power-saving", ct::kFormPowerSaving, ct::kFormNormal);
            case ProfileField::Station:
                return pick("slave", ct::kStationSlave, ct::kStationMaster);
            default:
                // Word fields without a fixed pair of choices show the word as it stands.
                return *word;
        }
    }
    if (const auto* number = std::get_if<qint64>(&value)) {
        switch (field) {
            case ProfileField::Address:
                // Shows the address in decimal and in hex, for example 200 with C8. The cast to
                // int truncates an out-of-range qint64.
                return t::kAddressValue.arg(*number).arg(core::addressText(int(*number)));
            case ProfileField::TxFrequency:
            case ProfileField::RxFrequency:
                return t::kFrequencyValue.arg(*number);
            case ProfileField::DataBits:
                // Only 9 reads as nine data bits; every other number, 8 or not, shows the
                // eight-bit text.
                return *number == 9 ? ct::kDataBitsNine.toString() : ct::kDataBitsEight.toString();
            case ProfileField::Speed:
                return t::kSpeedValue.arg(*number);
            default:
                return QString::number(*number);
        }
    }
    return core::main_texts::kUnknownValue;
}

// The connection is captured here, while the dialog is built, so that Command1_Click can later
// tell whether the port it was shown for has since closed.
ProfileDialog::ProfileDialog(ui::Toolkit& toolkit, ui::Window& parent,
                             core::ModuleCommands& commands, const QString& file,
                             const ModuleProfile& profile,
                             const std::vector<core::StatusValue>& module,
                             std::function<void()> accept)
    : m_commands(commands),
      m_connection(commands.connection()),
      m_accept(std::move(accept)),
      m_window(toolkit.createWindow("profileApply", ui::WindowKind::Dialog, &parent)) {
    m_window->setCaption(t::kCaption);
    ui::Container& content = m_window->content();
    Label1 = &content.addLabel("Label1", t::kFileLine.arg(QDir::toNativeSeparators(file)));
    Label2 = &content.addLabel(
        "Label2", t::kSavedLine.arg(profile.savedAt.value_or(core::main_texts::kUnknownValue),
                                    profile.device.value_or(core::main_texts::kUnknownValue)));
    // The saved line appears when either part is known; a missing part shows the unknown-value
    // text.
    Label2->setVisible(profile.savedAt || profile.device);

    ui::Container& grid = content.addContainer(ui::Direction::Grid);
    grid.addLabel("settingHeading", t::kSettingColumn, {0, 0});
    grid.addLabel("moduleHeading", t::kModuleColumn, {0, 1});
    grid.addLabel("profileHeading", t::kProfileColumn, {0, 2});
    bool anyDiffers = false;
    // Grid row 0 holds the headings, so settings start at row 1, and rows[line - 1] maps them back
    // to index 0. This requires compareProfile to return no more comparisons than rows has
    // entries.
    int line = 1;
    for (const FieldComparison& compared : compareProfile(profile, module)) {
        const ProfileField field = compared.field;
        Row& row = rows[std::size_t(line - 1)];
        row.caption = &grid.addLabel(rowName(field, "caption"), fieldCaption(field), {line, 0});
        row.module = &grid.addLabel(rowName(field, "module"),
                                    fieldValueText(field, compared.module), {line, 1});
        // A setting the profile does not carry shows the left-alone text instead of a value.
        row.profile = &grid.addLabel(rowName(field, "profile"),
                                     compared.inProfile() ? fieldValueText(field, compared.profile)
                                                          : t::kLeftAlone.toString(),
                                     {line, 2});
        // The mark column stays empty for a setting that already matches, so only the fields that
        // OK will write are marked.
        row.mark =
            &grid.addLabel(rowName(field, "mark"),
                           compared.differs() ? t::kWillWrite.toString() : QString(), {line, 3});
        for (ui::Label* value : {row.module, row.profile}) {
            value->setBordered(true);
            value->setAlignment(ui::Align::Center);
            value->setMinimumWidth(kValueWidth);
        }
        // Only differing rows are coloured, and any one of them keeps the nothing-differs line
        // hidden.
        if (compared.differs()) {
            row.profile->setTextColor(kDiffers);
            row.mark->setTextColor(kDiffers);
            anyDiffers = true;
        }
        ++line;
    }
    // The module's version goes through versionText because its value may not be a string; the
    // profile's version is used as it is.
    const auto version = versionDifference(profile, module);
    Label3 = &content.addLabel(
        "Label3",
        version ? t::kVersionLine.arg(versionText(version->module), version->profile) : QString());
    Label3->setTextColor(kDiffers);
    Label3->setVisible(version.has_value());
    Label4 = &content.addLabel("Label4", t::kNothingDiffers);
    // The nothing-differs line shows only when no setting differs and the versions agree.
    Label4->setVisible(!anyDiffers && !version);

    ui::Container& buttons = content.addContainer(ui::Direction::Row);
    buttons.addStretch();
    Command1 = &buttons.addButton("Command1", core::texts::kOk);
    Command2 = &buttons.addButton("Command2", core::texts::kCancel);
    m_window->setDefaultButton(*Command1);
    m_window->setCancelButton(*Command2);
    Command1->onClicked([this] { Command1_Click(); });
    // Cancel only hides the window; m_accept never runs, so nothing is written.
    Command2->onClicked([this] { m_window->hide(); });
}

// The window is hidden before the check, so it closes whether or not the profile is then applied.
void ProfileDialog::Command1_Click() {
    m_window->hide();
    // The port it was opened for is gone: a port opened since may lead to another module.
    if (m_commands.hasEnded(m_connection)) {
        return;
    }
    m_accept();
}

// A lost port with nothing written gives an empty string, which leaves the message to the console.
// Otherwise the first line names the outcome, or for refusals carries result.message.
QString resultText(const ApplyResult& result) {
    using Outcome = ApplyResult::Outcome;
    if (result.outcome == Outcome::PortLost && result.written.empty()) {
        return {};
    }
    QStringList lines;
    switch (result.outcome) {
        case Outcome::Verified:
            lines << t::kAllVerified;
            break;
        case Outcome::NotTaken:
            lines << t::kSomeNotTaken;
            break;
        case Outcome::PortLost:
            lines << t::kPortLostMidway;
            break;
        case Outcome::VersionRefused:
        case Outcome::Refused:
        case Outcome::NotRead:
        case Outcome::NoAnswer:
            lines << result.message;
            break;
    }
    // Only Verified and NotTaken come from a re-read, so only these list the verified and
    // not-taken fields.
    const bool compared =
        result.outcome == Outcome::Verified || result.outcome == Outcome::NotTaken;
    // The written line appears after a re-read, even as "none", or when something was written
    // before the apply stopped, for example a port lost midway.
    if (compared || !result.written.empty()) {
        lines << (result.written.empty() ? t::kNoneWritten.toString()
                                         : t::kWrittenLine.arg(captions(result.written)));
    }
    if (compared) {
        lines << (result.verified.empty() ? t::kNoneVerified.toString()
                                          : t::kVerifiedLine.arg(captions(result.verified)));
        // Each field the module did not take gets its own line with the module's value and the
        // profile's value.
        for (const FieldComparison& field : result.notTaken) {
            lines << t::kNotTakenLine.arg(fieldCaption(field.field),
                                          fieldValueText(field.field, field.module),
                                          fieldValueText(field.field, field.profile));
        }
    }
    // Lines are joined with a bare carriage return.
    return lines.join(QStringLiteral("\r"));
}

// Every outcome except Verified, including NotTaken, shows a warning icon.
ui::MessageIcon resultIcon(const ApplyResult& result) {
    return result.outcome == ApplyResult::Outcome::Verified ? ui::MessageIcon::Information
                                                            : ui::MessageIcon::Warning;
}

}  // namespace kcon::config

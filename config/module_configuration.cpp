/*
 * Wires the main window's settings menu to the configuration dialogs and to profile saving and
 * applying. Each menu lambda goes through openFresh, which replaces the previous dialog of that
 * kind with a new one and shows it, so no dialog state lasts between openings. Saving and applying
 * both refuse while the link is closed or any setting is unread. Both capture the link's
 * connection before the file picker opens and drop the action if that connection ends meanwhile.
 * Applying reads and checks the whole file first, then opens ProfileDialog with a callback that
 * starts m_profileApply, whose result comes back through profileApplied.
 */
#include "config/module_configuration.h"

#include "config/frequency_dialogs.h"
#include "config/module_dialogs.h"
#include "config/module_profile.h"
#include "config/production_mode.h"
#include "config/profile_dialog.h"
#include "config/profile_texts.h"
#include "config/work_form_menus.h"
#include "core/main_window.h"
#include "core/serial_link.h"
#include "core/status_panel.h"
#include "core/texts.h"
#include "core/work_files.h"

#include <QDir>

#include <utility>
#include <variant>

namespace kcon::config {

namespace {

namespace pt = profile_texts;

// The default name offered in the save picker.
const QString kSuggestedProfileName = QStringLiteral("module-profile.json");

ui::FileType profileFileType() {
    return {pt::kFileType, QStringLiteral("json")};
}

// The status panel shows a frequency as "229.100"; the dialog wants its six digits.
QString frequencyDigits(const QString& panelText) {
    // Assumes a dot at index 3: "229.100" gives left(3) = "229" plus mid(4, 3) = "100", which is
    // "229100".
    return panelText.left(3) + panelText.mid(4, 3);
}

// Builds a fresh dialog in `slot` and shows it.
template <class Dialog, class... Args>
void openFresh(std::unique_ptr<Dialog>& slot, Args&&... args) {
    // make_unique runs before the assignment, so the new dialog exists before the old one is
    // destroyed.
    slot = std::make_unique<Dialog>(std::forward<Args>(args)...);
    slot->showModal();
}

}  // namespace

ModuleConfiguration::ModuleConfiguration(const ConsoleParts& parts, const core::WorkFiles& files)
    : m_parts(parts),
      m_toolkit(parts.toolkit),
      m_main(parts.main),
      m_commands(parts.commands),
      m_files(files),
      m_production(
          std::make_unique<ProductionMode>(parts.toolkit, parts.main, files, parts.commands)),
      m_profileApply(parts) {
    core::MainWindow& main = m_main;
    connectWorkFormMenus(main, m_commands);
    main.frequencySettings->onTriggered([this] { cssetfreq_Click(); });
    main.moduleSerial->onTriggered(
        [this] { openFresh(m_form3, m_toolkit, m_main.window(), m_commands); });
    main.moduleBaud->onTriggered(
        [this] { openFresh(m_form4, m_toolkit, m_main.window(), m_commands); });
    main.moduleMode->onTriggered(
        [this] { openFresh(m_addressdr, m_toolkit, m_main.window(), m_commands); });
    main.passiveAddress->onTriggered(
        [this] { openFresh(m_addressme, m_toolkit, m_main, m_commands); });
    main.settingsMenu->addSeparator();
    main.settingsMenu->addAction("saveProfile", pt::kSaveItem).onTriggered([this] {
        saveProfile();
    });
    main.settingsMenu->addAction("applyProfile", pt::kApplyItem).onTriggered([this] {
        openProfile();
    });
}

ModuleConfiguration::~ModuleConfiguration() = default;

void ModuleConfiguration::cssetfreq_Click() {
    // Label22 goes in as the transmit argument and Label21 as the receive argument, matching
    // Form2's parameter order.
    openFresh(m_form2, m_toolkit, m_main.window(), m_commands,
              frequencyDigits(m_main.Label22->text()), frequencyDigits(m_main.Label21->text()));
}

void ModuleConfiguration::saveProfile() {
    const core::Connection connection = m_parts.link.connection();
    // Returns true after warning. When the link is closed and nothing is listed as missing, the
    // message is shown with an empty list.
    const auto unread = [this] {
        const QStringList missing =
            unreadSettings(core::statusValues(m_main, m_parts.state, m_parts.link));
        if (m_parts.link.isOpen() && missing.isEmpty()) {
            return false;
        }
        m_toolkit.messageBox(pt::kNothingRead.arg(missing.join(pt::kListSeparator.toString())),
                             core::texts::kTitleHint, ui::MessageIcon::Warning);
        return true;
    };
    // This first check runs before the picker, so nothing is asked while the settings are
    // incomplete.
    if (unread()) {
        return;
    }
    const auto path =
        m_toolkit.saveFileName(pt::kSaveTitle, QDir(m_files.directory()).absolutePath(),
                               kSuggestedProfileName, profileFileType());
    // A port lost while the picker was open has its own message; a re-read that has begun
    // meanwhile leaves nothing whole to save.
    if (!path || path->isEmpty() || m_parts.link.hasEnded(connection) || unread()) {
        return;
    }
    // The status is read again after the picker, so the profile holds the values current at save
    // time, stamped with the toolkit's clock.
    const ModuleProfile profile = profileFromStatus(
        core::statusValues(m_main, m_parts.state, m_parts.link), m_toolkit.currentDateTime());
    // An empty string means success; any other text is the reason, shown with the path.
    const QString failure = config::saveProfile(*path, profile);
    if (!failure.isEmpty()) {
        m_toolkit.messageBox(pt::kSaveFailed.arg(QDir::toNativeSeparators(*path), failure),
                             core::texts::kTitleWarning, ui::MessageIcon::Warning);
        return;
    }
    m_toolkit.messageBox(pt::kSaved.arg(QDir::toNativeSeparators(*path)), core::texts::kTitleHint,
                         ui::MessageIcon::Information);
}

void ModuleConfiguration::openProfile() {
    // Only one application runs at a time; a second request during a run is refused before any
    // picker opens.
    if (m_profileApply.running()) {
        m_toolkit.messageBox(pt::kBusy, core::texts::kTitleHint, ui::MessageIcon::Warning);
        return;
    }
    const core::Connection connection = m_parts.link.connection();
    const auto path = m_toolkit.openFileName(
        pt::kOpenTitle, QDir(m_files.directory()).absolutePath(), profileFileType());
    if (!path || path->isEmpty() || m_parts.link.hasEnded(connection)) {
        return;
    }
    // The whole file is checked before the module is looked at.
    const ProfileRead read = readProfile(*path);
    // ProfileRead holds either a ProfileError or a ModuleProfile. The error branch returns before
    // the module's status is read.
    if (const auto* refused = std::get_if<ProfileError>(&read)) {
        m_toolkit.messageBox(refused->message(), core::texts::kTitleWarning,
                             ui::MessageIcon::Warning);
        return;
    }
    const auto module = core::statusValues(m_main, m_parts.state, m_parts.link);
    const QStringList missing = unreadSettings(module);
    // The same condition the save path checks in its unread lambda.
    if (!m_parts.link.isOpen() || !missing.isEmpty()) {
        m_toolkit.messageBox(pt::kNothingRead.arg(missing.join(pt::kListSeparator.toString())),
                             core::texts::kTitleHint, ui::MessageIcon::Warning);
        return;
    }
    // The lambda captures this copy by value, so the callback keeps its own profile after
    // openProfile returns.
    const ModuleProfile profile = std::get<ModuleProfile>(read);
    openFresh(m_profileDialog, m_toolkit, m_main.window(), m_commands, *path, profile, module,
              [this, profile] {
                  m_profileApply.start(
                      profile, {}, [this](const ApplyResult& result) { profileApplied(result); });
              });
}

void ModuleConfiguration::profileApplied(const ApplyResult& result) {
    // An empty result text shows no box at all.
    const QString text = resultText(result);
    if (!text.isEmpty()) {
        m_toolkit.messageBox(text, pt::kResultTitle, resultIcon(result));
    }
}

}  // namespace kcon::config

#include "config/module_configuration.h"

#include "config/frequency_dialogs.h"
#include "config/module_dialogs.h"
#include "config/production_mode.h"
#include "config/work_form_menus.h"
#include "core/main_window.h"

#include <utility>

namespace kcon::config {

namespace {

// The status panel shows a frequency as "229.100"; the dialog wants its six digits.
QString frequencyDigits(const QString& panelText) {
    return panelText.left(3) + panelText.mid(4, 3);
}

// Builds a fresh dialog in `slot` and shows it.
template <class Dialog, class... Args>
void openFresh(std::unique_ptr<Dialog>& slot, Args&&... args) {
    slot = std::make_unique<Dialog>(std::forward<Args>(args)...);
    slot->showModal();
}

}  // namespace

ModuleConfiguration::ModuleConfiguration(ui::Toolkit& toolkit, core::MainWindow& main,
                                         const core::WorkFiles& files,
                                         core::ModuleCommands& commands)
    : m_toolkit(toolkit),
      m_main(main),
      m_commands(commands),
      m_production(std::make_unique<ProductionMode>(toolkit, main, files, commands)) {
    connectWorkFormMenus(main, commands);
    main.frequencySettings->onTriggered([this] { cssetfreq_Click(); });
    main.moduleSerial->onTriggered(
        [this] { openFresh(m_form3, m_toolkit, m_main.window(), m_commands); });
    main.moduleBaud->onTriggered(
        [this] { openFresh(m_form4, m_toolkit, m_main.window(), m_commands); });
    main.moduleMode->onTriggered(
        [this] { openFresh(m_addressdr, m_toolkit, m_main.window(), m_commands); });
    main.passiveAddress->onTriggered(
        [this] { openFresh(m_addressme, m_toolkit, m_main, m_commands); });
}

ModuleConfiguration::~ModuleConfiguration() = default;

void ModuleConfiguration::cssetfreq_Click() {
    openFresh(m_form2, m_toolkit, m_main.window(), m_commands,
              frequencyDigits(m_main.Label22->text()), frequencyDigits(m_main.Label21->text()));
}

}  // namespace kcon::config

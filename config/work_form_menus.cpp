/*
 * Wires the four work-form and station menu items to ModuleCommands, each sending one fixed set
 * value. The lambdas capture commands by reference, so it must outlive the menu items.
 */
#include "config/work_form_menus.h"

#include "core/command_table.h"
#include "core/main_window.h"

namespace kcon::config {

void connectWorkFormMenus(core::MainWindow& main, core::ModuleCommands& commands) {
    main.workFormNormal->onTriggered(
        [&commands] { commands.sendWorkFormSet(core::WorkForm::Normal); });
    main.workFormSaving->onTriggered(
        [&commands] { commands.sendWorkFormSet(core::WorkForm::PowerSaving); });
    main.stationMaster->onTriggered(
        [&commands] { commands.sendStationSet(core::Station::Master); });
    main.stationSlave->onTriggered([&commands] { commands.sendStationSet(core::Station::Slave); });
}

}  // namespace kcon::config

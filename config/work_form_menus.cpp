#include "config/work_form_menus.h"

#include "config/command_table.h"
#include "core/main_window.h"

namespace kcon::config {

void connectWorkFormMenus(core::MainWindow& main, ModuleCommands& commands) {
    main.workFormNormal->onTriggered([&commands] { commands.sendWorkFormSet(WorkForm::Normal); });
    main.workFormSaving->onTriggered(
        [&commands] { commands.sendWorkFormSet(WorkForm::PowerSaving); });
    main.stationMaster->onTriggered([&commands] { commands.sendStationSet(Station::Master); });
    main.stationSlave->onTriggered([&commands] { commands.sendStationSet(Station::Slave); });
}

}  // namespace kcon::config

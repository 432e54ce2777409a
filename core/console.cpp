/*
 * Builds all the console's parts in one heap block and wires the two links between them that no
 * single part owns: the parity menu, and Timer25's address follow-up. The order of the members in
 * Parts is the order of construction, so each part receives references only to parts that already
 * exist, and destruction runs in reverse. start() loads the main window and then the startup part.
 * The accessors hand out the shared state, the link and the main window to callers outside.
 */
#include "core/console.h"

#include "config/command_table.h"
#include "core/main_window.h"
#include "core/parity_menu.h"
#include "core/receive_handler.h"
#include "core/serial_link.h"
#include "core/shared_state.h"
#include "core/startup.h"
#include "core/status_query.h"

namespace kcon::core {

// Members in construction order: each part may use the ones above it.
struct Console::Parts {
    // state has no initialiser, so it is default-constructed first, being declared first. Whatever
    // order the list is written in, members are built in declaration order.
    Parts(ui::Toolkit& toolkit, platform::SerialPort& port, platform::Sleeper& sleeper)
        : link(port, toolkit),
          main(toolkit, state),
          statusQuery(state, link, main),
          receiveHandler(state, link, main, toolkit, statusQuery),
          startup(state, link, main, toolkit, sleeper),
          commands(link, sleeper, state, statusQuery) {
        connectParityMenu(main, link, state);
        // Stopping the timer before sending makes each start of Timer25 give exactly one follow-up
        // presence query.
        main.Timer25->onTick([this] {
            this->main.Timer25->stop();
            commands.sendAddressFollowUp();
        });
    }

    SharedState state;
    SerialLink link;
    MainWindow main;
    StatusQuery statusQuery;
    ReceiveHandler receiveHandler;
    Startup startup;
    config::ModuleCommands commands;
};

// Parts lives on the heap, so its address never changes, and the `this` captured in Timer25's
// handler stays valid for as long as the console holds it.
Console::Console(ui::Toolkit& toolkit, platform::SerialPort& port, platform::Sleeper& sleeper)
    : m_parts(std::make_unique<Parts>(toolkit, port, sleeper)) {}

Console::~Console() = default;

void Console::start() {
    m_parts->main.load();
    m_parts->startup.load();
}

SharedState& Console::state() {
    return m_parts->state;
}

SerialLink& Console::link() {
    return m_parts->link;
}

MainWindow& Console::mainWindow() {
    return m_parts->main;
}

}  // namespace kcon::core

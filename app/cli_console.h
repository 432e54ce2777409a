#pragma once

// kcon-cli's composition: the console's logic without anyone at its window. The same shared
// state, serial link, receive handler with the reply parser, status-query chain, start-up with
// the set-up dialog and automatic search, command senders, data sends, continuous send with its
// link statistics and receive log as the window program builds (app/console.h), wired the same
// way, on a toolkit whose windows nobody sees. kcon-cli works it as an operator works the
// window: it answers the set-up dialog, clicks the data buttons, reads the status panel.
//
// What it leaves out is what only a person at the window uses: the configuration dialogs (the
// command line checks values with the same rules and calls the same senders), the production
// mode and the parity menu.

#include "platform/port_enumeration.h"
#include "platform/port_map.h"

#include <QString>

#include <memory>

namespace kcon::ui {
class Toolkit;
}
namespace kcon::platform {
class SerialPort;
class Sleeper;
}  // namespace kcon::platform
namespace kcon::core {
struct SharedState;
class SerialLink;
class MainWindow;
class Startup;
class StatusQuery;
class ModuleCommands;
class WorkFiles;
}  // namespace kcon::core
namespace kcon::datatests {
class ContinuousSend;
class LinkReport;
class ReceiveLog;
}  // namespace kcon::datatests

namespace kcon::app {

class CliConsole {
public:
    // dataDirectory holds the console's files: the standard data files it writes at start and
    // the user data it sends. pinned: port numbers given a device on the command line; the
    // other numbers follow the devices `enumeration` lists, as in the set-up dialog (none:
    // /dev/ttyS{N-1}).
    CliConsole(ui::Toolkit& toolkit, platform::SerialPort& port, platform::Sleeper& sleeper,
               const QString& dataDirectory, platform::PortMap pinned = {},
               const platform::PortEnumeration* enumeration = nullptr);
    ~CliConsole();
    CliConsole(const CliConsole&) = delete;
    CliConsole& operator=(const CliConsole&) = delete;

    // Program start, as the window program's: the standard data files, the main window loaded
    // (every status value "****"), the set-up dialog 50 ms later. False, with the reason, when
    // the standard data files could not be written.
    bool start(QString& failure);

    core::SharedState& state();
    core::SerialLink& link();
    core::MainWindow& mainWindow();
    core::Startup& startup();
    core::StatusQuery& statusQuery();
    core::ModuleCommands& commands();
    const core::WorkFiles& files() const;
    datatests::ReceiveLog& receiveLog();
    // The continuous-send window while it is open; null otherwise.
    datatests::ContinuousSend* continuousSend();
    // The last continuous send's final link statistics, when anything came back; null
    // otherwise.
    datatests::LinkReport* linkReport();

    // The open port failed for good (adapter unplugged, far end gone); every timer that talks
    // to the port has stopped.
    bool portLost() const;

private:
    struct Parts;
    std::unique_ptr<Parts> m_parts;
};

}  // namespace kcon::app

#pragma once

// The running console: the shared state, the serial link, the main window and every window and
// timer the main window owns, wired together. Both backends build one of these.

#include "core/language_menu.h"
#include "platform/port_map.h"

#include <QString>

#include <array>
#include <functional>
#include <memory>

namespace kcon::ui {
class Toolkit;
}
namespace kcon::platform {
class PortEnumeration;
class SerialPort;
class Sleeper;
}  // namespace kcon::platform

namespace kcon::core {
struct SharedState;
class SerialLink;
class MainWindow;
class WorkFiles;
class MonitorWindow;
}  // namespace kcon::core

namespace kcon::app {

// What the set-up dialog's port numbers stand for.
struct PortSetup {
    // The machine's serial devices, numbered from 1. None: the numbers are whatever the port
    // makes of them.
    const platform::PortEnumeration* enumeration = nullptr;
    // Numbers given their device on the command line (and the simulator's in demo mode).
    platform::PortMap pinned;
};

class Console {
public:
    // dataDirectory holds the console's files (the data files, freq.mak): the current
    // directory of the program, a temporary one in tests.
    Console(ui::Toolkit& toolkit, platform::SerialPort& port, platform::Sleeper& sleeper,
            const QString& dataDirectory = QStringLiteral("."), PortSetup ports = {});
    ~Console();
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    // Program start: writes the standard data files, loads the main window and arms the first
    // set-up dialog.
    void start();
    // Demo mode: the contact block says the module is simulated, in these three lines.
    void showDemoNotice(const std::array<QString, 3>& lines);
    // The help menu's language items: current is checked; remember keeps the operator's choice
    // for the next start (core::RememberLanguage).
    void offerLanguages(core::Language current, core::RememberLanguage remember);

    // The production test's record store, in place of the one under the user's data directory;
    // before the window first opens.
    void setRecordsPath(const QString& path);

    core::SharedState& state();
    core::SerialLink& link();
    core::MainWindow& mainWindow();
    core::MonitorWindow& monitorWindow();
    const core::WorkFiles& files() const;

private:
    struct Parts;
    std::unique_ptr<Parts> m_parts;
};

}  // namespace kcon::app

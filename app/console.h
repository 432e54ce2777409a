#pragma once

// The running console: the shared state, the serial link, the main window and every window and
// timer the main window owns, wired together. Both backends build one of these.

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
class WorkFiles;
}  // namespace kcon::core

namespace kcon::app {

class Console {
public:
    // dataDirectory holds the console's files (the data files, freq.mak): the current
    // directory of the program, a temporary one in tests.
    Console(ui::Toolkit& toolkit, platform::SerialPort& port, platform::Sleeper& sleeper,
            const QString& dataDirectory = QStringLiteral("."));
    ~Console();
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    // Program start: writes the standard data files, loads the main window and arms the first
    // set-up dialog.
    void start();

    core::SharedState& state();
    core::SerialLink& link();
    core::MainWindow& mainWindow();
    const core::WorkFiles& files() const;

private:
    struct Parts;
    std::unique_ptr<Parts> m_parts;
};

}  // namespace kcon::app

#pragma once

// The whole console on the headless backend, started, with an optional simulated module
// answering on port 1. Tests act as the operator through `toolkit` and move time with `clock`.

#include "app/console.h"
#include "core/main_window.h"
#include "core/serial_link.h"
#include "core/shared_state.h"
#include "simulation/module_model.h"
#include "ui/headless/fake_port_enumeration.h"
#include "ui/headless/fake_serial_port.h"
#include "ui/headless/headless_toolkit.h"
#include "ui/headless/virtual_clock.h"
#include "ui/headless/virtual_sleeper.h"

#include <QByteArray>
#include <QTemporaryDir>

#include "tests/qstring_printer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

namespace kcon::testing {

using namespace std::chrono_literals;

// The module's side of the line: the console's line settings decide whether it hears a frame.
inline sim::LineSettings simSettings(const platform::LineSettings& settings) {
    return {settings.baudRate, static_cast<sim::Parity>(settings.parity)};
}

struct ConsoleFixture {
    ConsoleFixture() {
        toolkit.onError([](const std::string& error) { ADD_FAILURE() << error; });
    }
    // The port numbers follow the devices `enumeration` lists, around the pinned ones.
    struct ListedPorts {
        platform::PortMap pinned;
    };
    explicit ConsoleFixture(ListedPorts listed)
        : console{
              toolkit, port, sleeper, dataDir.path(), {&enumeration, std::move(listed.pinned)}} {
        toolkit.onError([](const std::string& error) { ADD_FAILURE() << error; });
    }

    // A module on port 1 that answers each frame `delay` after it was written.
    void attachModule(sim::ModuleState initial = {}, std::chrono::milliseconds delay = 20ms) {
        module = std::make_unique<sim::ModuleModel>(initial);
        port.setResponder([this, delay](const headless::FakeSerialPort::Write& write) {
            module->setLineSettings(simSettings(write.settings));
            const QByteArray reply = module->feed(write.bytes);
            if (!reply.isEmpty()) {
                port.injectAt(delay, reply);
            }
        });
    }

    void start() {
        console.start();
        clock.advance(50ms);  // the first set-up dialog
    }

    // Picks a port number in the set-up dialog, whatever its item says beside the number.
    bool pickPort(int number) { return toolkit.pickRow("canshuset", "Combo3", number - 1); }

    bool setupShown() const {
        const auto* dialog = toolkit.window("canshuset");
        return dialog && dialog->isShown();
    }
    QString caption() { return console.mainWindow().caption(); }
    core::SharedState& state() { return console.state(); }
    QString mainText(const std::string& label) { return toolkit.label("main", label)->text(); }

    // Declared first: everything on the clock goes before it.
    headless::VirtualClock clock;
    // The console's files (data files, freq.mak) live here, one directory per test.
    QTemporaryDir dataDir;
    headless::HeadlessToolkit toolkit{clock};
    headless::FakeSerialPort port{clock};
    headless::VirtualSleeper sleeper{clock};
    headless::FakePortEnumeration enumeration;  // listed only by a console given ListedPorts
    app::Console console{toolkit, port, sleeper, dataDir.path()};
    std::unique_ptr<sim::ModuleModel> module;
};

inline QByteArray hexBytes(const char* spaced) {
    return QByteArray::fromHex(QByteArray(spaced));
}

}  // namespace kcon::testing

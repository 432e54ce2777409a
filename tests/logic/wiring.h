#pragma once

// The console's core parts wired by hand, without Console and without the set-up dialog: the
// main window loaded, DTR and RTS asserted as at load, and the link open on port 1 at
// 9600,N,8,1. Tests drive the module's side through `port` and time through `clock`.

#include "core/command_table.h"
#include "core/main_window.h"
#include "core/receive_handler.h"
#include "core/serial_link.h"
#include "core/shared_state.h"
#include "core/status_query.h"
#include "ui/headless/fake_serial_port.h"
#include "ui/headless/headless_toolkit.h"
#include "ui/headless/virtual_clock.h"
#include "ui/headless/virtual_sleeper.h"

#include <QByteArray>
#include <QString>

#include "tests/qstring_printer.h"

#include <gtest/gtest.h>

#include <string>

namespace kcon::testing {

// "D7 FF 02" to bytes.
inline QByteArray hex(const char* spaced) {
    return QByteArray::fromHex(QByteArray(spaced));
}

struct Wiring {
    Wiring() {
        toolkit.onError([](const std::string& error) { ADD_FAILURE() << error; });
        main.load();
        link.setDtr(true);
        link.setRts(true);
        link.setCommPort(1);
        link.setSettings(QStringLiteral("9600,N,8,1"));
        EXPECT_EQ(link.open(), core::LinkError::None);
    }

    // The bytes arrive now and the event loop hands them to the receive handler.
    void receive(const QByteArray& bytes) {
        port.inject(bytes);
        clock.runDue();
    }

    ui::Label& label(const std::string& name) { return *toolkit.label("main", name); }
    QString text(const std::string& name) { return label(name).text(); }
    QString text3() { return main.Text3->text(); }

    // Declared first: everything on the clock goes before it.
    headless::VirtualClock clock;
    headless::HeadlessToolkit toolkit{clock};
    headless::FakeSerialPort port{clock};
    headless::VirtualSleeper sleeper{clock};
    core::SharedState state;
    core::SerialLink link{port, toolkit};
    core::MainWindow main{toolkit, state};
    core::StatusQuery statusQuery{state, link, main};
    core::ReceiveHandler receiveHandler{state, link, main, toolkit, statusQuery};
    core::ModuleCommands commands{link, sleeper, state, statusQuery};
};

}  // namespace kcon::testing

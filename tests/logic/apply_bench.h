#pragma once

// kcon-cli's console on the headless backend, connected to a module model, with a profile
// applier on its parts: what applying a profile writes when kcon-cli does it.

#include "app/cli_console.h"
#include "config/module_profile.h"
#include "config/profile_apply.h"
#include "core/main_window.h"
#include "core/serial_link.h"
#include "core/status_panel.h"
#include "tests/logic/console_fixture.h"

#include <optional>

namespace kcon::testing {

// kcon-cli's console connected at 9600 bit/s, eight-bit, to a module model on port 1.
struct ApplyBench {
    explicit ApplyBench(sim::ModuleState initial = {}) {
        toolkit.onError([](const std::string& error) { ADD_FAILURE() << error; });
        module = std::make_unique<sim::ModuleModel>(initial);
        port.setResponder([this](const headless::FakeSerialPort::Write& write) {
            if (!ignored.isEmpty() && write.bytes.startsWith(ignored)) {
                return;
            }
            module->setLineSettings(simSettings(write.settings));
            const QByteArray reply = module->feed(write.bytes);
            if (!reply.isEmpty()) {
                port.injectAt(20ms, reply);
            }
        });
        QString failure;
        EXPECT_TRUE(console.start(failure)) << failure.toStdString();
        clock.advance(50ms);
        EXPECT_TRUE(toolkit.pickRow("canshuset", "Combo3", 0));
        EXPECT_TRUE(toolkit.pick("canshuset", "Combo2", QStringLiteral("9600")));
        EXPECT_TRUE(toolkit.click("canshuset", "Command1"));
        clock.advance(5s);
        EXPECT_TRUE(config::unreadSettings(values()).isEmpty());
    }

    std::vector<core::StatusValue> values() {
        return core::statusValues(console.mainWindow(), console.state(), console.link());
    }
    // The module's own profile: applying it changes nothing.
    config::ModuleProfile own() { return config::profileFromStatus(values(), QDateTime()); }

    config::ApplyResult apply(const config::ModuleProfile& profile,
                              config::ApplyOptions options = {}) {
        writesBefore = port.writes().size();
        std::optional<config::ApplyResult> result;
        applier.start(profile, options, [&](const config::ApplyResult& done) {
            EXPECT_FALSE(result) << "a second result";
            result = done;
        });
        for (int i = 0; i < 600 && !result; ++i) {
            clock.advance(100ms);
        }
        EXPECT_TRUE(result) << "no result after a minute";
        clock.advance(2s);  // nothing more follows the result
        return result.value_or(config::ApplyResult{});
    }

    // The set frames written by the apply, in order.
    QStringList setFrames() const {
        QStringList frames;
        for (std::size_t i = writesBefore; i < port.writes().size(); ++i) {
            const QByteArray& bytes = port.writes()[i].bytes;
            if (bytes.size() >= 4 && bytes[2] == char(core::kOpSet)) {
                frames << QString::fromLatin1(bytes.toHex(' ').toUpper());
            }
        }
        return frames;
    }
    std::size_t writesSince() const { return port.writes().size() - writesBefore; }
    // Every frame written by the apply, in order.
    std::vector<QByteArray> framesSince() const {
        std::vector<QByteArray> frames;
        for (std::size_t i = writesBefore; i < port.writes().size(); ++i) {
            frames.push_back(port.writes()[i].bytes);
        }
        return frames;
    }

    headless::VirtualClock clock;
    QTemporaryDir dataDir;
    headless::HeadlessToolkit toolkit{clock};
    headless::FakeSerialPort port{clock};
    headless::VirtualSleeper sleeper{clock};
    std::unique_ptr<sim::ModuleModel> module;
    QByteArray ignored;  // frames beginning so never reach the module
    app::CliConsole console{toolkit, port, sleeper, dataDir.path()};
    config::ProfileApply applier{{toolkit, console.state(), console.link(), console.mainWindow(),
                                  console.statusQuery(), console.commands()}};
    std::size_t writesBefore = 0;
};

}  // namespace kcon::testing

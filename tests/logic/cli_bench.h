#pragma once

// kcon-cli's program on the headless backend: the session on virtual time, a module model
// answering on the fake port (with the data echoed as from a far station, when asked), and
// what the program printed.

#include "tests/logic/console_fixture.h"

#include "app/cli_console.h"
#include "app/cli_options.h"
#include "app/cli_session.h"
#include "app/event_pump.h"
#include "app/language.h"
#include "core/monitor_texts.h"
#include "simulation/link_impairment.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTranslator>

#include <gmock/gmock.h>

#include <memory>
#include <optional>
#include <variant>

namespace kcon::testing {

using namespace std::chrono_literals;

inline sim::ModuleState moduleAt(int speedCode) {
    sim::ModuleState state;
    state.speedCode = speedCode;
    return state;
}

inline constexpr int kCode1200 = 3;
inline constexpr int kCode4800 = 5;
inline constexpr int kCode9600 = 6;

// kcon-cli's messages in English, as a script under the C locale reads them, for as long as
// a test runs (the link monitor's rows stay as they are, as in the program).
struct EnglishMessages {
    static std::unique_ptr<QCoreApplication> application() {
        static int argc = 1;
        static char name[] = "kcon-cli";
        static char* argv[] = {name};
        return QCoreApplication::instance() != nullptr
                   ? nullptr
                   : std::make_unique<QCoreApplication>(argc, argv);
    }

    EnglishMessages()
        : translator(app::englishTranslation({QLatin1String(core::monitor_texts::kRowContext)})) {
        EXPECT_NE(translator, nullptr);
        if (translator) {
            QCoreApplication::installTranslator(translator.get());
        }
    }
    ~EnglishMessages() {
        if (translator) {
            QCoreApplication::removeTranslator(translator.get());
        }
    }
    // The source's Chinese from here on.
    void speakChinese() {
        if (translator) {
            QCoreApplication::removeTranslator(translator.get());
            translator.reset();
        }
    }
    EnglishMessages(const EnglishMessages&) = delete;
    EnglishMessages& operator=(const EnglishMessages&) = delete;

    std::unique_ptr<QCoreApplication> ownApplication = application();
    std::unique_ptr<QTranslator> translator;
};

// The command line's program on the headless backend. A port that does not open ends the
// program (the toolkit quits), so a test that meets one needs a bench of its own for more.
struct CliBench {
    CliBench() {
        toolkit.onError([](const std::string& error) { ADD_FAILURE() << error; });
    }

    // A module on port 1 answering each frame 20 ms after it was written; with echo, data
    // comes back 100 ms after it was written, as from a far station looping it.
    void attachModule(sim::ModuleState initial = moduleAt(kCode1200), bool echo = false) {
        module = std::make_unique<sim::ModuleModel>(initial);
        module->setEchoData(echo);
        port.setResponder([this](const headless::FakeSerialPort::Write& write) {
            if (silentAfter && framesAnswered >= *silentAfter) {
                return;
            }
            if (!ignored.isEmpty() && write.bytes.startsWith(ignored)) {
                return;
            }
            ++framesAnswered;
            module->setLineSettings(simSettings(write.settings));
            QByteArray echoed;
            const QByteArray reply = module->feed(write.bytes, echoed);
            if (!reply.isEmpty()) {
                port.injectAt(20ms, reply);
            }
            if (!echoed.isEmpty() && impairment) {
                echoed = impairment->pass(echoed).value_or(QByteArray());
            }
            if (!echoed.isEmpty()) {
                port.injectAt(echoDelay, echoed);
            }
        });
    }

    int run(const QStringList& arguments) {
        const auto parsed =
            app::parseCliArguments(QStringList{QStringLiteral("kcon-cli")} + arguments);
        if (const auto* exit = std::get_if<app::CliExit>(&parsed)) {
            err << exit->text;
            return exit->code;
        }
        return session.run(std::get<app::CliRequest>(parsed));
    }

    // The value printed under a key; empty when there is no such line.
    QString printed(const QString& key) const {
        for (const QString& line : out) {
            if (line.startsWith(key + QLatin1Char('='))) {
                return line.mid(key.size() + 1);
            }
        }
        return {};
    }
    std::string errors() const { return err.join(QLatin1Char('\n')).toStdString(); }

    EnglishMessages english;
    headless::VirtualClock clock;
    QTemporaryDir dataDir;
    headless::HeadlessToolkit toolkit{clock};
    headless::FakeSerialPort port{clock};
    headless::VirtualSleeper sleeper{clock};
    app::VirtualPump pump{clock};
    std::unique_ptr<sim::ModuleModel> module;
    std::optional<int> silentAfter;  // frames the module answers before it falls silent
    QByteArray ignored;              // frames beginning so never reach the module
    std::chrono::milliseconds echoDelay = 100ms;
    std::optional<sim::LinkImpairment> impairment;  // what the link does to echoed data
    int framesAnswered = 0;
    QStringList out;
    QStringList err;
    app::CliSession session{toolkit,
                            pump,
                            [this] {
                                return std::make_unique<app::CliConsole>(toolkit, port, sleeper,
                                                                         dataDir.path());
                            },
                            {[this](const QString& line) { out << line; },
                             [this](const QString& line) { err << line; }}};
};

}  // namespace kcon::testing

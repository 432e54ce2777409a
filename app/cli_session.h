#pragma once

// kcon-cli's session: the steps its commands share (start the console, pick the port, connect
// at a speed, wait for the status pass, name the missing answer, print pairs and JSON), and the
// console's boxes, the link monitor and the capture around every command. The commands
// themselves are one file each (app/cli_commands.h), each a sequence of these steps. They work
// the console's logic (app/cli_console.h) as an operator works the window, and wait on an
// EventPump for what the window would show: the same code runs in the program on real time and
// in tests on virtual time.

#include "app/cli_options.h"
#include "app/cli_value.h"
#include "core/status_panel.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace kcon::headless {
class HeadlessToolkit;
}
namespace kcon::core {
class LinkMonitor;
class PcapngRecorder;
struct MonitorRow;
}  // namespace kcon::core

namespace kcon::app {

class CliConsole;
class EventPump;

struct CliOutput {
    std::function<void(const QString&)> out;  // results, one line at a time
    std::function<void(const QString&)> err;  // messages
    bool errIsTerminal = false;               // someone watches: progress lines by default
};

class CliSession {
public:
    // Builds a fresh console on the toolkit: one at start, another when the module's serial
    // frame format changed and the console has to start again.
    using ConsoleFactory = std::function<std::unique_ptr<CliConsole>()>;
    using Pairs = std::vector<std::pair<QString, CliValue>>;

    CliSession(headless::HeadlessToolkit& toolkit, EventPump& pump, ConsoleFactory makeConsole,
               CliOutput output);
    ~CliSession();
    CliSession(const CliSession&) = delete;
    CliSession& operator=(const CliSession&) = delete;

    // Runs the command; the exit status.
    int run(const CliRequest& request);

    // The console of the last connection; null before the first.
    CliConsole* console() { return m_console.get(); }

    // --- What the commands work with ---

    const CliRequest& request() const { return m_request; }
    headless::HeadlessToolkit& toolkit() { return m_toolkit; }
    EventPump& pump() { return m_pump; }
    const CliOutput& output() const { return m_output; }
    // The console connected: only after a connect or startConsole that succeeded.
    CliConsole& connected() const { return *m_console; }

    // --- Connecting ---

    // Start-up as the window: the set-up dialog answered with the port, speed and data-bit
    // mode, the presence query, the status pass. nullopt once the pass has ended with every
    // answer in; otherwise the exit status, said why. Without arguments: as the request asks.
    std::optional<int> connect();
    std::optional<int> connect(int speed, bool nineBit);
    // 自动检测 in the set-up dialog of a fresh console, up to the module's presence reply (its
    // status pass follows); otherwise the exit status, said why.
    std::optional<int> findModule();
    // A fresh console with the set-up dialog shown and the request's port picked in it.
    std::optional<int> startConsole();
    // The console goes (a data-bits change starts a fresh one); the monitor lets go of it first.
    void dropConsole();
    // The port did not open, or went before the module could answer: said why.
    int openFailure();
    // Waits for a status pass that a presence query has started or is about to start; `after`
    // names what the module did not answer after, when nothing came.
    std::optional<int> awaitStatusPass(const QString& after);
    // The line went: said, with its exit status.
    int portLostFailure();

    bool setupShown() const;
    bool moduleWorking() const;
    bool portLost() const;
    QString device() const;

    // --- The module's values ---

    QString panelValue(const char* key) const;
    // The status as data, from what the module reported and the port holds.
    std::vector<core::StatusValue> values() const;
    core::StatusValue::Value value(const char* key) const;
    Pairs panelPairs() const;

    // --- The data of send and linktest ---

    // Before connecting: the user data file is there (exit status 2 otherwise).
    std::optional<int> checkUserFile();
    // The user data file becomes the console's userdata3.mak.
    std::optional<int> useUserData();
    // The standard data length asked for, picked in the menu.
    void pickLength();
    // The console said why it did not do what it was asked, in a message box since
    // messagesBefore: said again, with exit status 1.
    std::optional<int> refusal(std::size_t messagesBefore);

    // --- Output ---

    // Key=value lines, or one JSON object with --json.
    void printPairs(const Pairs& pairs);
    void printPanel();
    // A result line on standard output.
    void print(const QString& line);
    // A message on standard error.
    void say(const QString& message);
    // Why the command failed, on standard error, in place of the console's boxes up to here.
    void fail(const QString& message);

private:
    int runCommand();
    bool pickPortNumber(int number);
    bool waitForSetupDialog();
    void failMissingPort();
    // The first query of the pass whose answer is missing from the panel.
    std::optional<std::pair<QString, QByteArray>> missingAnswer() const;

    // --trace, --pcapng and `monitor`: the link monitor on every console's link. The exit
    // status (said why) when the capture file cannot be opened (2) or written (5).
    std::optional<int> startMonitor();
    void printRow(const core::MonitorRow& row);
    // The capture closed; the exit status, made 5 when the capture could not be written whole.
    int finishMonitor(int exitCode);

    headless::HeadlessToolkit& m_toolkit;
    EventPump& m_pump;
    ConsoleFactory m_makeConsole;
    CliOutput m_output;
    CliRequest m_request;
    std::unique_ptr<CliConsole> m_console;
    // After the console: it lets go of the console's link before the console goes.
    std::unique_ptr<core::LinkMonitor> m_monitor;
    std::unique_ptr<core::PcapngRecorder> m_capture;
    bool m_captureFailed = false;  // a write failed, and it has been said
    QStringList m_heldWarnings;    // the console's warning boxes, not said yet
};

}  // namespace kcon::app

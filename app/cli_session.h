#pragma once

// kcon-cli's commands: each works the console's logic (app/cli_console.h) as an operator works
// the window, and waits on an EventPump for what the window would show. The same code runs in
// the program on real time and in tests on virtual time.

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
namespace kcon::datatests {
struct LinkFigures;
class LinkStatistics;
}  // namespace kcon::datatests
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

    CliSession(headless::HeadlessToolkit& toolkit, EventPump& pump, ConsoleFactory makeConsole,
               CliOutput output);
    ~CliSession();
    CliSession(const CliSession&) = delete;
    CliSession& operator=(const CliSession&) = delete;

    // Runs the command; the exit status.
    int run(const CliRequest& request);

    // The console of the last connection; null before the first.
    CliConsole* console() { return m_console.get(); }

private:
    using Pairs = std::vector<std::pair<QString, CliValue>>;
    // A value a set asked for, and what the module reported after it.
    struct Check {
        QString key;
        core::StatusValue::Value expected;
        std::optional<core::StatusValue::Value> reported;  // nullopt: not read back yet
        bool passed() const { return reported && *reported == expected; }
    };

    int runCommand();
    int status();
    int search();
    int set();
    int send();
    int linkTest();
    // What kcon-cli prints as the result of a link test, and why it failed.
    struct LinkVerdict {
        QString result;  // passed, failed, measured or interrupted
        QStringList reasons;
    };
    // The continuous-send window opened, filled in and started; otherwise the exit status.
    std::optional<int> startSending();
    LinkVerdict judge(const datatests::LinkFigures& figures, bool interrupted) const;
    void printLinkFigures(const datatests::LinkFigures& figures, const QString& result);
    // --blocks: the per-block series written; otherwise exit status 5, said why.
    std::optional<int> writeBlocks(const datatests::LinkStatistics& statistics);
    int log();
    int monitor();

    // --trace, --pcapng and `monitor`: the link monitor on every console's link. The exit
    // status (said why) when the capture file cannot be opened (2) or written (5).
    std::optional<int> startMonitor();
    void printRow(const core::MonitorRow& row);
    // The capture closed; the exit status, made 5 when the capture could not be written whole.
    int finishMonitor(int exitCode);
    // The console goes (a data-bits change starts a fresh one); the monitor lets go of it first.
    void dropConsole();

    // Start-up as the window: the set-up dialog answered with the port, speed and data-bit
    // mode, the presence query, the status pass. nullopt once the pass has ended with every
    // answer in; otherwise the exit status, said why.
    std::optional<int> connect(int speed, bool nineBit);
    bool pickPortNumber(int number);
    std::optional<int> startConsole();
    bool waitForSetupDialog();
    // The port did not open, or went before the module could answer: said why.
    std::optional<int> openFailure();
    void failMissingPort();
    // Waits for a status pass that a presence query has started or is about to start.
    std::optional<int> awaitStatusPass(const QString& after);
    // The first query of the pass whose answer is missing from the panel.
    std::optional<std::pair<QString, QByteArray>> missingAnswer() const;

    // done: the sets sent and read back; sent: a set sent whose effect was not read back yet.
    std::optional<int> applySets(const SetOptions& set, std::vector<Check>& checks,
                                 QStringList& done, QStringList& sent);
    std::optional<int> setFrequencies(const SetOptions& set, std::vector<Check>& checks);
    std::optional<int> setModuleSpeed(int speed, std::vector<Check>& checks);
    std::optional<int> setDataBits(core::DataBits bits, std::vector<Check>& checks,
                                   QStringList& sent);
    int reportChecks(const std::vector<Check>& checks);

    // Before connecting: the user data file is there (exit status 2 otherwise).
    std::optional<int> checkUserFile(const DataOptions& data);
    // The user data file becomes the console's userdata3.mak.
    std::optional<int> useUserData(const DataOptions& data);
    // The console said why it did not do what it was asked, in a message box since
    // messagesBefore: said again, with exit status 1.
    std::optional<int> refusal(std::size_t messagesBefore);
    int logFailure(const QString& path);

    bool setupShown() const;
    bool moduleWorking() const;
    bool portLost() const;
    QString device() const;
    QString panelValue(const char* key) const;
    // The status as data, from what the module reported and the port holds.
    std::vector<core::StatusValue> values() const;
    core::StatusValue::Value value(const char* key) const;
    Pairs panelPairs() const;
    void printPanel();
    void printPairs(const Pairs& pairs);
    // A message on standard error.
    void say(const QString& message);
    // Why the command failed, on standard error, in place of the console's boxes up to here.
    void fail(const QString& message);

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

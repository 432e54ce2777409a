/*
 * Carries out one kcon-cli command by working a console as an operator works the window. run
 * installs a message-box hook, starts the link monitor and capture when asked, dispatches the
 * command through a table, then closes the capture and prints the held warnings. Commands reach
 * the module through connect or findModule, which start a fresh console, pick the port in the
 * set-up dialog, open it and wait on the event pump for the presence reply and a full status pass.
 * Each failing step says why through fail, which drops the held warnings, and returns an exit
 * code; nullopt means go on.
 */
#include "app/cli_session.h"

#include "app/cli_commands.h"
#include "app/cli_console.h"
#include "app/cli_texts.h"
#include "app/event_pump.h"
#include "core/command_table.h"
#include "core/link_monitor.h"
#include "core/main_window.h"
#include "core/monitor_files.h"
#include "core/open_port.h"
#include "core/serial_link.h"
#include "core/serial_settings.h"
#include "core/shared_state.h"
#include "core/status_panel.h"
#include "core/status_query.h"
#include "core/texts.h"
#include "core/timings.h"
#include "core/value_text.h"
#include "core/work_files.h"
#include "datatests/data_files.h"
#include "ui/headless/headless_toolkit.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace kcon::app {

namespace {

namespace t = cli_texts;
using namespace std::chrono_literals;
using ui::Millis;

// The first set-up dialog comes 50 ms after start; this is only a bound.
constexpr Millis kSetupDialogWait = 1s;
using core::timings::kStatusPassLength;
// The search: 2000 ms before the port opens, then 19 steps of 500 ms.
constexpr Millis kSearchLength = 12s;

// A message box's text on one line.
QString oneLine(QString text) {
    // The two-character line end goes first so it becomes one space; simplified() then folds
    // whitespace runs and trims the ends, so "a\r\n\r\nb" ends up "a b".
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text.simplified();
}

// A monitor row as one JSON object (kcon-cli monitor --json prints one per line).
QString rowJson(const core::MonitorRow& row) {
    // Indexed by the enum values of direction and kind, so these names must stay in the enums'
    // order.
    static const char* const kDirections[] = {"to_module", "from_module", "line"};
    static const char* const kKinds[] = {"command", "reply", "data", "line"};
    QJsonObject object;
    object.insert(QStringLiteral("number"), qint64(row.number));
    object.insert(QStringLiteral("millis"), row.millis);
    object.insert(QStringLiteral("gap_millis"), row.gapMillis);
    object.insert(QStringLiteral("time"),
                  core::isoTime(QDateTime::fromMSecsSinceEpoch(row.epochMillis)));
    object.insert(QStringLiteral("direction"),
                  QLatin1String(kDirections[static_cast<int>(row.direction)]));
    object.insert(QStringLiteral("kind"), QLatin1String(kKinds[static_cast<int>(row.kind)]));
    object.insert(QStringLiteral("dtr"), row.dtr);
    object.insert(QStringLiteral("rts"), row.rts);
    object.insert(QStringLiteral("hex"), hexFrame(row.bytes));
    object.insert(QStringLiteral("meaning"), row.meaning);
    // Compact keeps each row's object on a single line.
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

using CommandRun = int (*)(CliSession&);
// The dispatch table: runCommand walks it in order and runs the first entry whose command matches;
// a command with no entry ends as a usage error.
struct CommandEntry {
    Command command;
    CommandRun run;
};
const CommandEntry kCommandRuns[] = {
    {Command::Status, runStatus},
    {Command::Search, runSearch},
    {Command::Set, runSet},
    {Command::Send, runSend},
    {Command::LinkTest, runLinkTest},
    {Command::Log, runLog},
    {Command::Monitor, runMonitor},
    {Command::ProfileSave, runProfileSave},
    {Command::ProfileDiff, runProfileDiff},
    {Command::ProfileApply, runProfileApply},
    {Command::Prove, runProve},
    {Command::Records, runRecords},
};

}  // namespace

// Upper-case hex bytes separated by single spaces, e.g. bytes 0x0a 0xff give "0A FF"; an empty
// frame gives an empty string.
QString hexFrame(const QByteArray& frame) {
    return QString::fromLatin1(frame.toHex(' ').toUpper());
}

// Only existence and type are tested, broadest first: missing, a directory, then anything that is
// not a regular file. nullopt for an existing regular file.
std::optional<QString> unreadableFile(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists()) {
        return t::kFileMissing;
    }
    if (info.isDir()) {
        return t::kFileIsDirectory;
    }
    if (!info.isFile()) {
        return t::kFileNotRegular;
    }
    return std::nullopt;
}

// An existing path must be a writable non-directory; a path that does not exist yet is judged by
// its parent directory, which must exist and be writable, since the file would be created there.
std::optional<QString> unwritableFile(const QString& path) {
    const QFileInfo info(path);
    if (info.isDir()) {
        return t::kFileIsDirectory;
    }
    if (info.exists()) {
        return info.isWritable() ? std::nullopt : std::optional(t::kFileNotWritable);
    }
    const QFileInfo directory(info.absolutePath());
    if (!directory.isDir()) {
        return t::kDirectoryMissing.arg(directory.filePath());
    }
    return directory.isWritable() ? std::nullopt : std::optional(t::kFileNotWritable);
}

CliSession::CliSession(headless::HeadlessToolkit& toolkit, EventPump& pump,
                       ConsoleFactory makeConsole, CliOutput output)
    : m_toolkit(toolkit),
      m_pump(pump),
      m_makeConsole(std::move(makeConsole)),
      m_output(std::move(output)) {}

CliSession::~CliSession() {
    dropConsole();
}

void CliSession::dropConsole() {
    if (m_monitor) {
        m_monitor->detach();
    }
    m_console.reset();
}

int CliSession::run(const CliRequest& request) {
    // Stored first: the hook below and every step of the command read the request through
    // m_request.
    m_request = request;
    // What the window would show in a message box goes to standard error: a notice as it
    // happens; a warning once the command has ended, unless the command has said the same in
    // its own words by then (a port that would not open, a refused send).
    m_toolkit.setMessageBoxHook([this](const headless::MessageBoxRecord& box) {
        const QString said = t::kConsoleSays.arg(box.title, oneLine(box.text));
        // Information and icon-less boxes count as notices; a box with any other icon is held as a
        // warning.
        if (box.icon == ui::MessageIcon::Information || box.icon == ui::MessageIcon::None) {
            if (!m_request.connect.quiet) {
                say(said);
            }
        } else {
            m_heldWarnings << said;
        }
    });
    if (const auto failed = startMonitor()) {
        return *failed;
    }
    // finishMonitor gets the command's status so it can turn a pass into an output failure when
    // the capture broke; held warnings are printed after that, last.
    const int status = finishMonitor(runCommand());
    // Iterates over the taken list and leaves m_heldWarnings empty.
    for (const QString& warning : std::exchange(m_heldWarnings, {})) {
        say(warning);
    }
    return status;
}

int CliSession::runCommand() {
    for (const CommandEntry& entry : kCommandRuns) {
        if (entry.command == m_request.command) {
            return entry.run(*this);
        }
    }
    return exit_code::kUsage;
}

// --- the link monitor and the capture ---

std::optional<int> CliSession::startMonitor() {
    const ConnectOptions& options = m_request.connect;
    // Nothing is watched unless --trace, --pcapng or the monitor command asks; m_monitor then
    // stays null, and startConsole and finishMonitor skip it.
    if (!options.trace && options.pcapng.isEmpty() && m_request.command != Command::Monitor) {
        return std::nullopt;
    }
    if (!options.pcapng.isEmpty()) {
        // The capture is labelled with the device path when one was given, else with the port
        // number as text.
        m_capture = std::make_unique<core::PcapngRecorder>(
            options.pcapng, QStringLiteral("kcon-cli"),
            options.device.isEmpty() ? QString::number(options.portNumber) : options.device);
        if (!m_capture->ok()) {
            fail(t::kCaptureFailed.arg(options.pcapng, m_capture->error()));
            // A name that cannot be opened is a bad value, as for --output; a file that opens
            // and takes nothing (a full disk, /dev/full) is a capture that cannot be written.
            return m_capture->opened() ? exit_code::kOutputFailed : exit_code::kUsage;
        }
    }
    // Built once per session; startConsole attaches it to each new console's link.
    m_monitor = std::make_unique<core::LinkMonitor>(m_toolkit);
    m_monitor->setRowHandler([this](const core::MonitorRow& row) { printRow(row); });
    return std::nullopt;
}

void CliSession::printRow(const core::MonitorRow& row) {
    // After the first failed add the file gets no more rows, but rows still go to the output.
    if (m_capture && !m_captureFailed && !m_capture->add(row)) {
        // Said as it happens, once: the command goes on (a set is not left half done for its
        // capture), and its exit status says at the end that the capture is incomplete.
        m_captureFailed = true;
        say(t::kCaptureStopped.arg(m_request.connect.pcapng, m_capture->error()));
    }
    // For monitor the rows are the result on standard output, as JSON lines with --json; otherwise
    // --trace puts them on standard error, apart from the command's results.
    if (m_request.command == Command::Monitor) {
        m_output.out(m_request.connect.json ? rowJson(row) : core::rowText(row));
    } else if (m_request.connect.trace) {
        m_output.err(core::rowText(row));
    }
}

int CliSession::finishMonitor(int exitCode) {
    if (m_monitor) {
        m_monitor->detach();
    }
    // A failure when finishing is said only when no earlier write failure was.
    if (m_capture && !m_capture->finish() && !m_captureFailed) {
        m_captureFailed = true;
        say(t::kCaptureStopped.arg(m_request.connect.pcapng, m_capture->error()));
    }
    // Only a passing command becomes kOutputFailed; a command that already failed keeps its own
    // exit status.
    if (m_captureFailed && exitCode == exit_code::kPassed) {
        return exit_code::kOutputFailed;
    }
    return exitCode;
}

// --- connecting ---

bool CliSession::setupShown() const {
    const auto* dialog = m_toolkit.window(kSetupWindow);
    return dialog != nullptr && dialog->isShown();
}

// These accessors dereference m_console, so they hold only after startConsole has made a console.
bool CliSession::moduleWorking() const {
    return m_console->mainWindow().reported.working;
}

bool CliSession::portLost() const {
    return m_console->portLost();
}

QString CliSession::device() const {
    // The device the link names for its current port number.
    return m_console->link().deviceFor(m_console->link().commPort());
}

// A lost line ends with the same exit status as a module that does not answer.
int CliSession::portLostFailure() {
    fail(t::kPortLost.arg(device()));
    return exit_code::kNoModule;
}

std::optional<int> CliSession::startConsole() {
    // One console at a time holds the port.
    dropConsole();
    m_console = m_makeConsole();
    if (m_monitor) {
        // Attached before start, so the new console's link is watched from its first traffic.
        m_monitor->attach(m_console->link());
    }
    QString failure;
    if (!m_console->start(failure)) {
        // The console's start failure is made one line; like a set-up dialog that never shows, it
        // ends as kCheckFailed.
        fail(oneLine(failure));
        return exit_code::kCheckFailed;
    }
    if (!waitForSetupDialog()) {
        return exit_code::kCheckFailed;
    }
    // The request's port number must be among the dialog's items; if not, kPortFailed with a
    // message naming the number or the device path.
    if (!pickPortNumber(m_request.connect.portNumber)) {
        failMissingPort();
        return exit_code::kPortFailed;
    }
    return std::nullopt;
}

// The set-up dialog's items name the device beside the number ("1  ttyUSB0  CP2102 ..."): the
// item is found by its number, as the dialog reads it.
bool CliSession::pickPortNumber(int number) {
    const ui::ComboBox* ports = m_toolkit.comboBox(kSetupWindow, "Combo3");
    // A missing combo box counts as no match; the first row whose text gives the number is picked,
    // and pickRow's result returned.
    for (int row = 0; ports != nullptr && row < ports->count(); ++row) {
        if (core::portNumberFromAnswer(ports->itemText(row)) == number) {
            return m_toolkit.pickRow(kSetupWindow, "Combo3", row);
        }
    }
    return false;
}

bool CliSession::waitForSetupDialog() {
    // false only if the dialog is still hidden when kSetupDialogWait has passed.
    if (!m_pump.runUntil([this] { return setupShown(); }, kSetupDialogWait)) {
        fail(t::kSetupDialogMissing);
        return false;
    }
    return true;
}

std::optional<int> CliSession::connect() {
    // With autoSpeed the dialog's search finds speed and data bits; otherwise the requested ones
    // are set. Both paths end with a waited status pass.
    if (m_request.connect.autoSpeed) {
        if (auto failed = findModule()) {
            return failed;
        }
        return awaitStatusPass(QString());
    }
    return connect(m_request.connect.speed, m_request.connect.nineBit);
}

std::optional<int> CliSession::findModule() {
    if (auto failed = startConsole()) {
        return failed;
    }
    m_toolkit.click(kSetupWindow, "Command3");
    // If the port did not open at the click, openFailure says why.
    if (!m_console->link().isOpen()) {
        return openFailure();
    }
    // Stops early on any of three outcomes, but only a working module counts: a shown set-up
    // dialog or the 12 s bound both end as not found, and a lost port is named as such.
    m_pump.runUntil([&] { return moduleWorking() || setupShown() || portLost(); }, kSearchLength);
    if (!moduleWorking()) {
        fail(portLost() ? t::kPortLost.arg(device()) : t::kNotFound.arg(device()));
        return exit_code::kNoModule;
    }
    return std::nullopt;
}

std::optional<int> CliSession::connect(int speed, bool nineBit) {
    if (auto failed = startConsole()) {
        return failed;
    }
    // The speed is picked by its decimal text; nine-bit mode is the mark parity choice, eight-bit
    // the none choice.
    m_toolkit.pick(kSetupWindow, "Combo2", QString::number(speed));
    m_toolkit.pick(kSetupWindow, "Combo4",
                   nineBit ? core::texts::kChoiceMark : core::texts::kChoiceNone);
    // A port that does not open is not tried under another number: the prompt is cancelled,
    // as an operator who has no other port would.
    m_toolkit.answerNextInput(std::nullopt);
    m_toolkit.click(kSetupWindow, "Command1");
    if (!m_console->link().isOpen()) {
        return openFailure();
    }
    // Bounded by the presence wait plus the request's timeout.
    m_pump.runUntil([this] { return moduleWorking() || setupShown() || portLost(); },
                    core::timings::kPresenceWait + m_request.connect.timeout);
    // Checked before moduleWorking, so a device that went is not reported as a silent module.
    if (portLost()) {
        return portLostFailure();
    }
    if (!moduleWorking()) {
        // The message gives the device, the serial settings, the presence query in hex and the
        // wait in ms.
        fail(t::kNoModule.arg(device(), m_console->state().comset, hexFrame(core::presenceQuery()))
                 .arg(core::timings::kPresenceWait.count()));
        return exit_code::kNoModule;
    }
    return awaitStatusPass(QString());
}

void CliSession::failMissingPort() {
    // A numbered port is named by its number and the device it maps to; a device path given by the
    // request is named alone.
    if (m_request.connect.device.isEmpty()) {
        fail(t::kInvalidPort.arg(QString::number(m_request.connect.portNumber), device()));
    } else {
        fail(t::kDeviceMissing.arg(device()));
    }
}

int CliSession::openFailure() {
    const core::SerialLink& link = m_console->link();
    // It opened, and went during the pause before the presence query: the module is not
    // there to answer, as with a line lost later.
    if (portLost() || link.lastOpenError() == core::LinkError::None) {
        return portLostFailure();
    }
    const QString number = QString::number(link.commPort());
    // Whether a device path was given decides the wording; with one, a port in use names only the
    // device.
    const bool path = !m_request.connect.device.isEmpty();
    switch (link.lastOpenError()) {
        case core::LinkError::InvalidPort:
            failMissingPort();
            break;
        case core::LinkError::PortInUse:
            fail(path ? t::kDeviceInUse.arg(device()) : t::kPortInUse.arg(number, device()));
            break;
        case core::LinkError::AccessDenied:
            fail(t::kAccessDenied.arg(device()));
            break;
        case core::LinkError::None:  // said above
        case core::LinkError::BadSettings:
        case core::LinkError::Other:
            fail(t::kOpenFailed.arg(device()));
            break;
    }
    return exit_code::kPortFailed;
}

std::optional<int> CliSession::awaitStatusPass(const QString& after) {
    const core::StatusQuery& chain = m_console->statusQuery();
    // started latches: query_step leaves 0 when the pass begins and returns to 0 when it ends, so
    // both changes must be seen. It starts true when the pass is already underway, as in runSearch
    // after the presence reply.
    bool started = chain.query_step != 0;
    const bool ended = m_pump.runUntil(
        [&] {
            started = started || chain.query_step != 0;
            return (started && chain.query_step == 0) || portLost();
        },
        core::timings::kRequery + kStatusPassLength + m_request.connect.timeout);
    // Lost port first, then never started, then not finished, then a missing answer: each later
    // check presumes the earlier ones passed.
    if (portLost()) {
        return portLostFailure();
    }
    if (!started) {
        fail(t::kNoAnswerAfter.arg(hexFrame(core::presenceQuery()), after));
        return exit_code::kNoModule;
    }
    if (!ended) {
        fail(t::kStatusPassUnended);
        return exit_code::kNoModule;
    }
    if (const auto missing = missingAnswer()) {
        fail(t::kStoppedAnswering.arg(missing->first, hexFrame(missing->second)));
        return exit_code::kNoModule;
    }
    return std::nullopt;
}

std::optional<std::pair<QString, QByteArray>> CliSession::missingAnswer() const {
    const core::ModuleReport& module = m_console->mainWindow().reported;
    struct Step {
        bool answered;
        core::Text query;
        QByteArray frame;
        bool asked;
    };
    // In the order of the pass. The address is expected only when the mode answer says passive,
    // the station only when the work form says power saving; an unknown mode or form counts as not
    // asked through value_or(false).
    const Step steps[] = {
        {module.frequencies.has_value(), t::kFrequencyQuery, core::frequencyQuery(), true},
        {module.passive.has_value(), t::kModeQuery, core::modeQuery(), true},
        {module.address.has_value(), t::kAddressQuery, core::addressQuery(),
         module.passive.value_or(false)},
        {module.version.has_value(), t::kVersionQuery, core::versionQuery(), true},
        {module.nineBit.has_value(), t::kDataBitsQuery, core::dataBitsQuery(), true},
        {module.powerSaving.has_value(), t::kWorkFormQuery, core::workFormQuery(), true},
        {module.slave.has_value(), t::kStationQuery, core::stationQuery(),
         module.powerSaving.value_or(false)},
    };
    // The first query asked but unanswered is named, with its frame for the message.
    for (const Step& step : steps) {
        if (step.asked && !step.answered) {
            return std::pair{step.query, step.frame};
        }
    }
    return std::nullopt;
}

// --- the module's values ---

QString CliSession::panelValue(const char* key) const {
    // A fresh panel is built from the main window on each call.
    return core::statusPanel(m_console->mainWindow()).value(key);
}

std::vector<core::StatusValue> CliSession::values() const {
    auto values =
        core::statusValues(m_console->mainWindow(), m_console->state(), m_console->link());
    if (!m_request.connect.numberListed) {
        for (core::StatusValue& value : values) {
            if (std::string_view(value.key) == "port_number") {
                value.value = {};
            }
        }
    }
    return values;
}

core::StatusValue::Value CliSession::value(const char* key) const {
    // Rebuilds the whole value list for each key asked.
    return core::statusValue(values(), key);
}

CliSession::Pairs CliSession::panelPairs() const {
    Pairs pairs;
    for (const core::StatusValue& field : values()) {
        pairs.emplace_back(QString::fromLatin1(field.key), CliValue::from(field.value));
    }
    return pairs;
}

// --- the data of send and linktest ---

std::optional<int> CliSession::checkUserFile() {
    const DataOptions& data = m_request.data;
    // Only user data needs a file; a missing or non-regular file is a usage error before any port
    // is opened.
    if (!data.userData) {
        return std::nullopt;
    }
    if (const auto problem = unreadableFile(data.userFile)) {
        fail(t::kUserFileFailed.arg(data.userFile, *problem));
        return exit_code::kUsage;
    }
    return std::nullopt;
}

std::optional<int> CliSession::useUserData() {
    const DataOptions& data = m_request.data;
    if (!data.userData) {
        // The continuous-send window creates the default user data, with a message, when there
        // is none; with standard data that message would only puzzle a script's reader.
        m_console->files().writeLine(
            datatests::kUserDataFile,
            QByteArray(datatests::kDefaultUserData.data(), datatests::kDefaultUserData.size()));
        return std::nullopt;
    }
    // The console sends what its own userdata3.mak holds, read by its own rules.
    const QString target = m_console->files().path(datatests::kUserDataFile);
    // The old copy goes first because QFile::copy does not overwrite an existing file.
    QFile::remove(target);
    QFile source(data.userFile);
    if (!source.copy(target)) {
        fail(t::kUserFileFailed.arg(data.userFile, source.errorString()));
        return exit_code::kUsage;
    }
    return std::nullopt;
}

void CliSession::pickLength() {
    // standlen indexes kLengthItems directly, so its value must lie within that list.
    m_toolkit.trigger(kLengthItems[static_cast<std::size_t>(m_request.data.standlen)]);
}

std::optional<int> CliSession::refusal(std::size_t messagesBefore) {
    const auto& messages = m_toolkit.messages();
    // Any box raised since messagesBefore counts; the latest box's text is given as the reason.
    if (messages.size() <= messagesBefore) {
        return std::nullopt;
    }
    fail(t::kConsoleRefused.arg(oneLine(messages.back().text)));
    return exit_code::kCheckFailed;
}

// --- output ---

void CliSession::printPairs(const Pairs& pairs) {
    // One line: keys quoted by jsonString, values by CliValue::json, joined by ", ", e.g. {"mode":
    // …, "sent": …}. Without --json, one key=value line per pair.
    if (m_request.connect.json) {
        QStringList members;
        for (const auto& [key, value] : pairs) {
            members << jsonString(key) + QStringLiteral(": ") + value.json();
        }
        print(QStringLiteral("{") + members.join(QStringLiteral(", ")) + QStringLiteral("}"));
        return;
    }
    for (const auto& [key, value] : pairs) {
        print(key + QLatin1Char('=') + value.plain());
    }
}

void CliSession::printPanel() {
    printPairs(panelPairs());
}

void CliSession::print(const QString& line) {
    m_output.out(line);
}

void CliSession::say(const QString& message) {
    // Every message carries the program-name prefix, so it stands apart from the console's own
    // text.
    m_output.err(QStringLiteral("kcon-cli: ") + message);
}

void CliSession::fail(const QString& message) {
    // The console's boxes up to here are what this message tells.
    m_heldWarnings.clear();
    say(message);
}

}  // namespace kcon::app

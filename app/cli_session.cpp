#include "app/cli_session.h"

#include "app/cli_console.h"
#include "app/cli_progress.h"
#include "app/cli_texts.h"
#include "app/event_pump.h"
#include "config/frequency_dialogs.h"
#include "config/preset_channels.h"
#include "core/command_table.h"
#include "core/hex_text.h"
#include "core/link_monitor.h"
#include "core/main_window.h"
#include "core/monitor_files.h"
#include "core/open_port.h"
#include "core/serial_link.h"
#include "core/serial_settings.h"
#include "core/shared_state.h"
#include "core/startup.h"
#include "core/status_panel.h"
#include "core/status_query.h"
#include "core/texts.h"
#include "core/timings.h"
#include "core/value_text.h"
#include "core/work_files.h"
#include "datatests/block_series.h"
#include "datatests/continuous_send.h"
#include "datatests/data_files.h"
#include "datatests/link_statistics.h"
#include "datatests/link_statistics_view.h"
#include "datatests/receive_log.h"
#include "ui/headless/headless_toolkit.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <array>
#include <cmath>

namespace kcon::app {

namespace {

namespace t = cli_texts;
using namespace std::chrono_literals;
using ui::Millis;

const std::string kSetupWindow = "canshuset";
const std::string kMainWindow = "main";
const std::string kContinuousWindow = "dataset";
const std::string kReceiveLogItem = "receiveLog";
const std::array<std::string, 3> kLengthItems = {"length20", "length48", "length192"};

// The first set-up dialog comes 50 ms after start; this is only a bound.
constexpr Millis kSetupDialogWait = 1s;
// A status pass after its presence reply: the first query after 1000 ms, then eight steps of
// 300 ms; with room for the machine.
constexpr Millis kStatusPassLength = 4s;
// The search: 2000 ms before the port opens, then 19 steps of 500 ms.
constexpr Millis kSearchLength = 12s;
// A send: the DTR pulse, the send timer, the display timer.
constexpr Millis kSendLength = 2s;
// A continuous send ends 50 ms after its last block; this is the room beyond the schedule.
constexpr Millis kContinuousEndRoom = 2s;
// After the data-bits set, before the port closes: the frame, five characters, takes under
// 60 ms at the slowest speed; the rest is room for the driver and the module's memory.
constexpr Millis kFrameFormatChange = 500ms;
// A run without an end of its own.
constexpr Millis kForever = std::chrono::hours(24 * 366);

QString hexFrame(const QByteArray& frame) {
    return QString::fromLatin1(frame.toHex(' ').toUpper());
}

// Why a file to be read is not one; nullopt when it is.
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

// Why the log could not be written to a path; nullopt when it could. Standard output, a pipe
// or a device that is there is written as a file is.
std::optional<QString> unwritableLog(const QString& path) {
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

// A message box's text on one line.
QString oneLine(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text.simplified();
}

// A frequency of six decimal digits of kHz, as a status value.
core::StatusValue::Value kilohertz(const QString& digits) {
    bool decimal = false;
    const qint64 khz = digits.toLongLong(&decimal, 10);
    return decimal ? core::StatusValue::Value(khz) : core::StatusValue::Value();
}

// A value in a message.
QString describe(const core::StatusValue::Value& value) {
    const CliValue printed = CliValue::from(value);
    return printed.isNothing() ? t::kNoValue.toString() : printed.plain();
}

// The six digits `Form2` takes from a frequency field of the panel ("433.925").
QString frequencyDigits(const QString& shown) {
    return shown.left(3) + shown.mid(4, 3);
}

QString number(double value, int decimals) {
    return QString::number(value, 'f', decimals);
}

// A monitor row as one JSON object (kcon-cli monitor --json prints one per line).
QString rowJson(const core::MonitorRow& row) {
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
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// A set whose re-read could not show it, given what the status pass read: why, naming the
// rule; nullopt when every value can be verified. (Contradictions between the options
// themselves are refused before the port opens.)
std::optional<QString> unverifiable(const SetOptions& set,
                                    const std::vector<core::StatusValue>& reported) {
    const core::StatusValue::Value mode = core::statusValue(reported, "mode");
    if (set.address && !set.mode && mode != core::StatusValue::Value(QStringLiteral("passive"))) {
        return t::kAddressNeedsPassive.arg(describe(mode));
    }
    const core::StatusValue::Value form = core::statusValue(reported, "work_form");
    if (set.station && !set.workForm &&
        form != core::StatusValue::Value(QStringLiteral("power-saving"))) {
        return t::kStationNeedsPowerSaving.arg(describe(form));
    }
    return std::nullopt;
}

}  // namespace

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
    m_request = request;
    // What the window would show in a message box goes to standard error: a notice as it
    // happens; a warning once the command has ended, unless the command has said the same in
    // its own words by then (a port that would not open, a refused send).
    m_toolkit.setMessageBoxHook([this](const headless::MessageBoxRecord& box) {
        const QString said = t::kConsoleSays.arg(box.title, oneLine(box.text));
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
    const int status = finishMonitor(runCommand());
    for (const QString& warning : std::exchange(m_heldWarnings, {})) {
        say(warning);
    }
    return status;
}

std::optional<int> CliSession::startMonitor() {
    const ConnectOptions& options = m_request.connect;
    if (!options.trace && options.pcapng.isEmpty() && m_request.command != Command::Monitor) {
        return std::nullopt;
    }
    if (!options.pcapng.isEmpty()) {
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
    m_monitor = std::make_unique<core::LinkMonitor>(m_toolkit);
    m_monitor->setRowHandler([this](const core::MonitorRow& row) { printRow(row); });
    return std::nullopt;
}

void CliSession::printRow(const core::MonitorRow& row) {
    if (m_capture && !m_captureFailed && !m_capture->add(row)) {
        // Said as it happens, once: the command goes on (a set is not left half done for its
        // capture), and its exit status says at the end that the capture is incomplete.
        m_captureFailed = true;
        say(t::kCaptureStopped.arg(m_request.connect.pcapng, m_capture->error()));
    }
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
    if (m_capture && !m_capture->finish() && !m_captureFailed) {
        m_captureFailed = true;
        say(t::kCaptureStopped.arg(m_request.connect.pcapng, m_capture->error()));
    }
    if (m_captureFailed && exitCode == exit_code::kPassed) {
        return exit_code::kOutputFailed;
    }
    return exitCode;
}

int CliSession::runCommand() {
    switch (m_request.command) {
        case Command::Status:
            return status();
        case Command::Search:
            return search();
        case Command::Set:
            return set();
        case Command::Send:
            return send();
        case Command::LinkTest:
            return linkTest();
        case Command::Log:
            return log();
        case Command::Monitor:
            return monitor();
    }
    return exit_code::kUsage;
}

// --- connecting ---

bool CliSession::setupShown() const {
    const auto* dialog = m_toolkit.window(kSetupWindow);
    return dialog != nullptr && dialog->isShown();
}

bool CliSession::moduleWorking() const {
    return m_console->mainWindow().reported.working;
}

bool CliSession::portLost() const {
    return m_console->portLost();
}

QString CliSession::device() const {
    return m_console->link().deviceFor(m_console->link().commPort());
}

QString CliSession::panelValue(const char* key) const {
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
    return core::statusValue(values(), key);
}

void CliSession::say(const QString& message) {
    m_output.err(QStringLiteral("kcon-cli: ") + message);
}

void CliSession::fail(const QString& message) {
    // The console's boxes up to here are what this message tells.
    m_heldWarnings.clear();
    say(message);
}

std::optional<int> CliSession::startConsole() {
    // One console at a time holds the port.
    dropConsole();
    m_console = m_makeConsole();
    if (m_monitor) {
        m_monitor->attach(m_console->link());
    }
    QString failure;
    if (!m_console->start(failure)) {
        fail(oneLine(failure));
        return exit_code::kCheckFailed;
    }
    if (!waitForSetupDialog()) {
        return exit_code::kCheckFailed;
    }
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
    for (int row = 0; ports != nullptr && row < ports->count(); ++row) {
        if (core::portNumberFromAnswer(ports->itemText(row)) == number) {
            return m_toolkit.pickRow(kSetupWindow, "Combo3", row);
        }
    }
    return false;
}

bool CliSession::waitForSetupDialog() {
    if (!m_pump.runUntil([this] { return setupShown(); }, kSetupDialogWait)) {
        fail(t::kSetupDialogMissing);
        return false;
    }
    return true;
}

std::optional<int> CliSession::connect(int speed, bool nineBit) {
    if (auto failed = startConsole()) {
        return failed;
    }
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
    m_pump.runUntil([this] { return moduleWorking() || setupShown() || portLost(); },
                    core::timings::kPresenceWait + m_request.connect.timeout);
    if (portLost()) {
        fail(t::kPortLost.arg(device()));
        return exit_code::kNoModule;
    }
    if (!moduleWorking()) {
        fail(t::kNoModule.arg(device(), m_console->state().comset, hexFrame(core::presenceQuery()))
                 .arg(core::timings::kPresenceWait.count()));
        return exit_code::kNoModule;
    }
    return awaitStatusPass(QString());
}

void CliSession::failMissingPort() {
    if (m_request.connect.device.isEmpty()) {
        fail(t::kInvalidPort.arg(QString::number(m_request.connect.portNumber), device()));
    } else {
        fail(t::kDeviceMissing.arg(device()));
    }
}

std::optional<int> CliSession::openFailure() {
    const core::SerialLink& link = m_console->link();
    // It opened, and went during the pause before the presence query: the module is not
    // there to answer, as with a line lost later.
    if (portLost() || link.lastOpenError() == core::LinkError::None) {
        fail(t::kPortLost.arg(device()));
        return exit_code::kNoModule;
    }
    const QString number = QString::number(link.commPort());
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
    bool started = chain.query_step != 0;
    const bool ended = m_pump.runUntil(
        [&] {
            started = started || chain.query_step != 0;
            return (started && chain.query_step == 0) || portLost();
        },
        core::timings::kRequery + kStatusPassLength + m_request.connect.timeout);
    if (portLost()) {
        fail(t::kPortLost.arg(device()));
        return exit_code::kNoModule;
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
    for (const Step& step : steps) {
        if (step.asked && !step.answered) {
            return std::pair{step.query, step.frame};
        }
    }
    return std::nullopt;
}

// --- output ---

void CliSession::printPairs(const Pairs& pairs) {
    if (m_request.connect.json) {
        QStringList members;
        for (const auto& [key, value] : pairs) {
            members << jsonString(key) + QStringLiteral(": ") + value.json();
        }
        m_output.out(QStringLiteral("{") + members.join(QStringLiteral(", ")) +
                     QStringLiteral("}"));
        return;
    }
    for (const auto& [key, value] : pairs) {
        m_output.out(key + QLatin1Char('=') + value.plain());
    }
}

CliSession::Pairs CliSession::panelPairs() const {
    Pairs pairs;
    for (const core::StatusValue& field : values()) {
        pairs.emplace_back(QString::fromLatin1(field.key), CliValue::from(field.value));
    }
    return pairs;
}

void CliSession::printPanel() {
    printPairs(panelPairs());
}

// --- status and search ---

int CliSession::status() {
    if (const auto failed = connect(m_request.connect.speed, m_request.connect.nineBit)) {
        return *failed;
    }
    printPanel();
    return exit_code::kPassed;
}

int CliSession::search() {
    if (const auto failed = startConsole()) {
        return *failed;
    }
    m_toolkit.click(kSetupWindow, "Command3");
    if (!m_console->link().isOpen()) {
        return *openFailure();
    }
    m_pump.runUntil([this] { return moduleWorking() || setupShown() || portLost(); },
                    kSearchLength);
    if (!moduleWorking()) {
        fail(portLost() ? t::kPortLost.arg(device()) : t::kNotFound.arg(device()));
        return exit_code::kNoModule;
    }
    // What answered, under the names and in the words of the status fields, read from the
    // port as status reads them (a line lost in the status pass below would leave nothing to
    // read); the settings string beside them is what kcon-sim's --only-at takes.
    const core::StatusValue::Value parity = value("parity");
    const bool nineBit = parity == core::StatusValue::Value(QStringLiteral("mark"));
    const Pairs found = {
        {QStringLiteral("speed"), CliValue::from(value("speed"))},
        {QStringLiteral("parity"), CliValue::from(parity)},
        {QStringLiteral("data_bits"), CliValue::number(qint64(nineBit ? 9 : 8))},
        {QStringLiteral("settings"), CliValue::text(m_console->link().settings())}};
    // The presence reply has started the status pass, as in the window; it ends with DTR
    // released.
    const auto failed = awaitStatusPass(QString());
    printPairs(found);
    return failed.value_or(exit_code::kPassed);
}

// --- set ---

int CliSession::set() {
    const SetOptions& set = m_request.set;
    if (set.channel) {
        QFile file(set.freqFile);
        if (const auto problem = unreadableFile(set.freqFile)) {
            fail(t::kFreqFileFailed.arg(set.freqFile, *problem));
            return exit_code::kUsage;
        }
        if (!file.open(QIODevice::ReadOnly)) {
            fail(t::kFreqFileFailed.arg(set.freqFile, file.errorString()));
            return exit_code::kUsage;
        }
        switch (config::checkChannelRecord(file.read(core::kMaxFileBytes), *set.channel)) {
            case config::RecordCheck::Ok:
                break;
            case config::RecordCheck::Short:
                fail(t::kFreqFileShort.arg(set.freqFile).arg(*set.channel));
                return exit_code::kUsage;
            case config::RecordCheck::NotDecimal:
                fail(t::kFreqFileNotDecimal.arg(set.freqFile).arg(*set.channel));
                return exit_code::kUsage;
        }
    }
    if (const auto failed = connect(m_request.connect.speed, m_request.connect.nineBit)) {
        return *failed;
    }
    if (const auto refused = unverifiable(set, values())) {
        fail(*refused);
        return exit_code::kUsage;
    }
    std::vector<Check> checks;
    QStringList done;
    QStringList sent;
    if (const auto failed = applySets(set, checks, done, sent)) {
        const QString separator = t::kListSeparator;
        if (!done.isEmpty()) {
            fail(t::kDoneSoFar.arg(done.join(separator)));
        }
        if (!sent.isEmpty()) {
            fail(t::kSentNotReadBack.arg(sent.join(separator)));
        }
        if (done.isEmpty() && sent.isEmpty()) {
            fail(t::kNothingDone);
        }
        return *failed;
    }
    return reportChecks(checks);
}

std::optional<int> CliSession::applySets(const SetOptions& set, std::vector<Check>& checks,
                                         QStringList& done, QStringList& sent) {
    core::ModuleCommands& commands = m_console->commands();
    // Each set as its dialog's OK or its menu item sends it, then the re-read that follows it
    // in the window.
    const auto reread = [&](const QString& what) -> std::optional<int> {
        if (auto failed = awaitStatusPass(what)) {
            return failed;
        }
        done << what;
        return std::nullopt;
    };
    if (set.transmit || set.receive || set.channel) {
        if (auto failed = setFrequencies(set, checks)) {
            return failed;
        }
        if (auto failed = reread(t::kFrequencySet)) {
            return failed;
        }
    }
    if (set.mode) {
        const bool passive = *set.mode == core::ModuleMode::Passive;
        commands.sendModeSet(*set.mode);
        checks.push_back(
            {QStringLiteral("mode"), QString::fromLatin1(passive ? "passive" : "active"), {}});
        if (auto failed = reread(t::kModeSet)) {
            return failed;
        }
    }
    if (set.address) {
        // The menu item is there only while the module reports passive mode.
        const core::StatusValue::Value mode = value("mode");
        if (mode != core::StatusValue::Value(QStringLiteral("passive"))) {
            fail(t::kAddressNeedsPassive.arg(describe(mode)));
            return exit_code::kCheckFailed;
        }
        const core::AddressCharacters address = core::addressCharacters(*set.address);
        commands.sendAddressSet(address);
        m_console->mainWindow().Timer25->start();
        checks.push_back({QStringLiteral("address"), qint64(*set.address), {}});
        if (auto failed = reread(t::kAddressSet)) {
            return failed;
        }
    }
    if (set.workForm) {
        const bool saving = *set.workForm == core::WorkForm::PowerSaving;
        commands.sendWorkFormSet(*set.workForm);
        checks.push_back({QStringLiteral("work_form"),
                          QString::fromLatin1(saving ? "power-saving" : "normal"),
                          {}});
        if (auto failed = reread(t::kWorkFormSet)) {
            return failed;
        }
    }
    if (set.station) {
        const bool slave = *set.station == core::Station::Slave;
        commands.sendStationSet(*set.station);
        checks.push_back(
            {QStringLiteral("station"), QString::fromLatin1(slave ? "slave" : "master"), {}});
        if (auto failed = reread(t::kStationSet)) {
            return failed;
        }
    }
    if (set.moduleSpeed) {
        if (auto failed = setModuleSpeed(*set.moduleSpeed, checks)) {
            return failed;
        }
        done << t::kSpeedSet.toString();
    }
    // After every set, the panel is read once more and every value checked against it.
    m_console->statusQuery().startRequery();
    if (auto failed = awaitStatusPass(t::kAllSets)) {
        return failed;
    }
    const std::vector<core::StatusValue> reported = values();
    for (Check& check : checks) {
        if (!check.reported) {
            check.reported = core::statusValue(reported, check.key.toLatin1().constData());
        }
    }
    if (set.dataBits) {
        if (auto failed = setDataBits(*set.dataBits, checks, sent)) {
            return failed;
        }
        done << sent;
        sent.clear();
    }
    return std::nullopt;
}

std::optional<int> CliSession::setFrequencies(const SetOptions& set, std::vector<Check>& checks) {
    core::ModuleCommands& commands = m_console->commands();
    QString transmit;
    QString receive;
    if (set.channel) {
        QFile file(set.freqFile);
        if (!file.open(QIODevice::ReadOnly)) {
            fail(t::kFreqFileFailed.arg(set.freqFile, file.errorString()));
            return exit_code::kUsage;
        }
        const QByteArray bytes = file.read(core::kMaxFileBytes);
        const auto fields = config::channelFields(bytes, *set.channel);
        const auto digits = config::channelDigits(config::freqText(bytes), *set.channel);
        if (!fields || !digits) {
            fail(t::kFreqFileShort.arg(set.freqFile).arg(*set.channel));
            return exit_code::kUsage;
        }
        commands.sendFrequencySet(fields->first, fields->second);
        transmit = digits->transmit;
        receive = digits->receive;
    } else {
        // As `Form2`: what is not given stays as the panel shows it.
        transmit = set.transmit.value_or(frequencyDigits(panelValue("tx_frequency")));
        receive = set.receive.value_or(frequencyDigits(panelValue("rx_frequency")));
        commands.sendFrequencySet(core::frequencyField(transmit), core::frequencyField(receive));
    }
    checks.push_back({QStringLiteral("tx_frequency"), kilohertz(transmit), {}});
    checks.push_back({QStringLiteral("rx_frequency"), kilohertz(receive), {}});
    return std::nullopt;
}

std::optional<int> CliSession::setModuleSpeed(int speed, std::vector<Check>& checks) {
    const core::SharedState& state = m_console->state();
    const QString before = m_console->link().settings();
    const std::uint8_t code = *core::baudCodeForSpeed(speed);
    m_console->commands().sendBaudSet(code);
    // The module answers at its old speed; the reply parser shows the new one, clears the flag
    // and moves the port to it.
    m_pump.runUntil([&] { return !state.reply_flag || portLost(); }, m_request.connect.timeout);
    if (state.reply_flag || portLost()) {
        fail(t::kNoSpeedReply.arg(hexFrame(core::baudSet(code)))
                 .arg(m_request.connect.timeout.count())
                 .arg(before));
        return exit_code::kNoModule;
    }
    checks.push_back({QStringLiteral("speed"), qint64(speed), value("speed")});
    return std::nullopt;
}

std::optional<int> CliSession::setDataBits(core::DataBits bits, std::vector<Check>& checks,
                                           QStringList& sent) {
    const bool nineBit = bits == core::DataBits::Nine;
    const int speed = m_console->link().settings().section(QLatin1Char(','), 0, 0).toInt();
    m_console->commands().sendDataBitsSet(bits);
    sent << t::kDataBitsSet.arg(hexFrame(core::dataBitsSet(bits)));
    // Here the window says "您已经改变的串口的通信格式，请重新启动本软件" and ends once the
    // operator has read it: the frame leaves in the old format meanwhile. Closing at once would
    // put the port's own settings back while the frame is still on its way.
    m_pump.runUntil([this] { return portLost(); }, kFrameFormatChange);
    if (portLost()) {
        fail(t::kPortLost.arg(device()));
        return exit_code::kNoModule;
    }
    // The console starts afresh and connects in the new format.
    m_console->link().close();
    dropConsole();
    if (auto failed = connect(speed, nineBit)) {
        return failed;
    }
    checks.push_back({QStringLiteral("data_bits"), qint64(nineBit ? 9 : 8), value("data_bits")});
    return std::nullopt;
}

int CliSession::reportChecks(const std::vector<Check>& checks) {
    bool passed = true;
    for (const Check& check : checks) {
        if (!check.passed()) {
            passed = false;
            QString message =
                t::kVerifyFailed.arg(check.key, describe(check.expected),
                                     describe(check.reported.value_or(core::StatusValue::Value())));
            if (check.key == QStringLiteral("station") &&
                value("work_form") != core::StatusValue::Value(QStringLiteral("power-saving"))) {
                message += QLatin1Char(' ') + t::kStationOnlyPowerSaving;
            }
            fail(message);
        }
    }
    if (m_request.connect.json) {
        QStringList members;
        for (const auto& [key, value] : panelPairs()) {
            members << jsonString(key) + QStringLiteral(": ") + value.json();
        }
        QStringList verified;
        for (const Check& check : checks) {
            verified << jsonString(check.key) +
                            QStringLiteral(": {\"expected\": %1, \"reported\": %2, \"ok\": %3}")
                                .arg(CliValue::from(check.expected).json(),
                                     CliValue::from(
                                         check.reported.value_or(core::StatusValue::Value()))
                                         .json(),
                                     check.passed() ? QStringLiteral("true")
                                                    : QStringLiteral("false"));
        }
        members << QStringLiteral("\"verified\": {") + verified.join(QStringLiteral(", ")) +
                       QLatin1Char('}');
        m_output.out(QLatin1Char('{') + members.join(QStringLiteral(", ")) + QLatin1Char('}'));
    } else {
        printPanel();
        for (const Check& check : checks) {
            m_output.out(QStringLiteral("verified.%1=%2")
                             .arg(check.key, check.passed() ? QStringLiteral("ok")
                                                            : QStringLiteral("failed")));
        }
    }
    return passed ? exit_code::kPassed : exit_code::kCheckFailed;
}

// --- send and linktest ---

std::optional<int> CliSession::checkUserFile(const DataOptions& data) {
    if (!data.userData) {
        return std::nullopt;
    }
    if (const auto problem = unreadableFile(data.userFile)) {
        fail(t::kUserFileFailed.arg(data.userFile, *problem));
        return exit_code::kUsage;
    }
    return std::nullopt;
}

std::optional<int> CliSession::useUserData(const DataOptions& data) {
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
    QFile::remove(target);
    QFile source(data.userFile);
    if (!source.copy(target)) {
        fail(t::kUserFileFailed.arg(data.userFile, source.errorString()));
        return exit_code::kUsage;
    }
    return std::nullopt;
}

std::optional<int> CliSession::refusal(std::size_t messagesBefore) {
    const auto& messages = m_toolkit.messages();
    if (messages.size() <= messagesBefore) {
        return std::nullopt;
    }
    fail(t::kConsoleRefused.arg(oneLine(messages.back().text)));
    return exit_code::kCheckFailed;
}

int CliSession::send() {
    const DataOptions& data = m_request.data;
    if (const auto bad = checkUserFile(data)) {
        return *bad;
    }
    if (const auto failed = connect(m_request.connect.speed, m_request.connect.nineBit)) {
        return *failed;
    }
    if (const auto failed = useUserData(data)) {
        return *failed;
    }
    m_toolkit.trigger(kLengthItems[static_cast<std::size_t>(data.standlen)]);
    core::MainWindow& main = m_console->mainWindow();
    ui::Timer& sendTimer = data.userData ? *main.Timer11 : *main.Timer10;
    ui::Timer& displayTimer = data.userData ? *main.Timer5 : *main.Timer4;
    const std::size_t before = m_toolkit.messages().size();
    m_toolkit.click(kMainWindow, data.userData ? "Command15" : "Command14");
    m_pump.runUntil(
        [&] { return (!sendTimer.isActive() && !displayTimer.isActive()) || portLost(); },
        kSendLength);
    if (portLost()) {
        fail(t::kPortLost.arg(device()));
        return exit_code::kNoModule;
    }
    if (const auto refused = refusal(before)) {
        return *refused;
    }
    printPairs({{QStringLiteral("mode"), CliValue::from(value("mode"))},
                {QStringLiteral("sent"), CliValue::text(main.Text4->text())}});
    return exit_code::kPassed;
}

int CliSession::linkTest() {
    const DataOptions& data = m_request.data;
    const LinkTestOptions& test = m_request.linkTest;
    if (const auto bad = checkUserFile(data)) {
        return *bad;
    }
    if (!test.blocksFile.isEmpty()) {
        if (const auto problem = unwritableLog(test.blocksFile)) {
            fail(t::kBlocksFailed.arg(test.blocksFile, *problem));
            return exit_code::kUsage;
        }
    }
    if (const auto failed = connect(m_request.connect.speed, m_request.connect.nineBit)) {
        return *failed;
    }
    if (const auto failed = useUserData(data)) {
        return *failed;
    }
    if (const auto refused = startSending()) {
        return *refused;
    }
    LinkProgress progress(m_toolkit, test, m_output.errIsTerminal, m_output.err);
    progress.start([this]() -> const datatests::LinkStatistics* {
        if (datatests::ContinuousSend* window = m_console->continuousSend()) {
            return window->statistics();
        }
        if (datatests::LinkReport* report = m_console->linkReport()) {
            return &report->statistics();
        }
        return nullptr;
    });
    const auto sentSoFar = [this] {
        datatests::ContinuousSend* window = m_console->continuousSend();
        return window != nullptr ? window->Label9->text().toLongLong() : 0;
    };

    qint64 sent = 0;
    const auto open = [&] {
        if (m_console->continuousSend() != nullptr) {
            sent = sentSoFar();
            return true;
        }
        return false;
    };
    // Without a count the run ends at Ctrl+C (or SIGTERM, SIGHUP), as 停止 ends it in the
    // window: the blocks on their way are still waited for. A counted run stopped by a signal
    // is cut short, and says so.
    const Millis schedule =
        test.count ? Millis(*test.count) * test.intervalMs + kContinuousEndRoom : kForever;
    m_pump.runUntil([&] { return !open() || m_pump.interrupted() || portLost(); }, schedule);
    if (open() && !portLost()) {
        // 停止: no further block, DTR asserted as the window closes.
        m_toolkit.click(kContinuousWindow, "Command3");
    }
    // A lost line stops the window as 停止 does; either way it closes a moment later and
    // leaves its figures in the report.
    m_pump.runUntil([&] { return !open(); }, kContinuousEndRoom);
    const auto cutShort = [&] { return test.count && m_pump.interrupted(); };
    datatests::LinkReport* report = m_console->linkReport();
    if (report != nullptr && !cutShort() && !portLost()) {
        // The last blocks come back, or time out, before the figures are final.
        m_pump.runUntil(
            [&] { return !report->statistics().awaitingReturns() || cutShort() || portLost(); },
            report->statistics().timeout() + kContinuousEndRoom);
    }
    progress.stop();

    datatests::LinkFigures figures;
    if (report != nullptr) {
        figures = report->statistics().figures();
    } else {
        figures.sent = sent;
    }
    const LinkVerdict verdict = judge(figures, cutShort());
    printLinkFigures(figures, verdict.result);
    if (report != nullptr && !test.blocksFile.isEmpty()) {
        if (const auto failed = writeBlocks(report->statistics())) {
            return *failed;
        }
    }
    if (portLost()) {
        fail(t::kPortLost.arg(device()));
        return exit_code::kNoModule;
    }
    if (cutShort()) {
        fail(t::kRunInterrupted.arg(figures.sent).arg(*test.count));
        return exit_code::kInterrupted;
    }
    for (const QString& reason : verdict.reasons) {
        fail(reason);
    }
    return verdict.reasons.isEmpty() ? exit_code::kPassed : exit_code::kCheckFailed;
}

std::optional<int> CliSession::startSending() {
    const DataOptions& data = m_request.data;
    const LinkTestOptions& test = m_request.linkTest;
    m_toolkit.trigger(kLengthItems[static_cast<std::size_t>(data.standlen)]);
    const std::size_t before = m_toolkit.messages().size();
    m_toolkit.click(kMainWindow, "Command13");
    datatests::ContinuousSend* window = m_console->continuousSend();
    if (window == nullptr) {
        return refusal(before).value_or(exit_code::kCheckFailed);
    }
    // The settings view, as the operator fills it in.
    if (data.userData) {
        m_toolkit.click(kContinuousWindow, "Option2");
    }
    if (!test.blocksFile.isEmpty()) {
        window->keepBlocks();
    }
    if (test.count) {
        m_toolkit.click(kContinuousWindow, "Option5");
        window->Text3->setText(QString::number(*test.count));
    }
    window->Combo1->setText(QString::number(test.intervalMs));
    m_toolkit.click(kContinuousWindow, "Command1");
    if (!window->progressPanel->isVisible()) {
        const int refused = refusal(before).value_or(exit_code::kCheckFailed);
        m_toolkit.click(kContinuousWindow, "Command2");
        return refused;
    }
    return std::nullopt;
}

CliSession::LinkVerdict CliSession::judge(const datatests::LinkFigures& figures,
                                          bool interrupted) const {
    const LinkTestOptions& test = m_request.linkTest;
    if (portLost()) {
        return {QStringLiteral("failed"), {}};
    }
    if (interrupted) {
        return {QStringLiteral("interrupted"), {}};
    }
    LinkVerdict verdict;
    if (figures.bytesBack == 0) {
        verdict.reasons << t::kNothingBack;
    }
    const auto above = [&](std::optional<double> share, std::optional<double> limitPercent,
                           const core::Text& reason) {
        if (share && limitPercent && *share * 100 > *limitPercent) {
            verdict.reasons << reason.arg(number(*share * 100, 2), number(*limitPercent, 2));
        }
    };
    above(figures.lossRate(), test.maxLossPercent, t::kLossAbove);
    above(figures.packetErrorRate(), test.maxPacketErrorPercent, t::kPerAbove);
    const auto ber = figures.bitErrorRate();
    if (ber && test.maxBitErrorRate && *ber > *test.maxBitErrorRate) {
        verdict.reasons << t::kBerAbove.arg(QString::number(*ber, 'g', 3),
                                            QString::number(*test.maxBitErrorRate, 'g', 3));
    }
    // Passed and failed judge the thresholds given; without any the figures are only measured.
    verdict.result = !verdict.reasons.isEmpty() ? QStringLiteral("failed")
                     : test.hasThresholds()     ? QStringLiteral("passed")
                                                : QStringLiteral("measured");
    return verdict;
}

std::optional<int> CliSession::writeBlocks(const datatests::LinkStatistics& statistics) {
    const QString& path = m_request.linkTest.blocksFile;
    const std::vector<datatests::BlockOutcome>& blocks = statistics.blocks();
    const Millis sinceFirst =
        blocks.empty() ? Millis{0} : m_toolkit.monotonicTime() - blocks.front().sentAt;
    const QDateTime firstSentAt = m_toolkit.currentDateTime().addMSecs(-sinceFirst.count());
    const QString failed =
        core::saveFileContents(path, datatests::blockSeriesCsv(blocks, firstSentAt));
    if (!failed.isEmpty()) {
        fail(t::kBlocksFailed.arg(path, failed));
        return exit_code::kOutputFailed;
    }
    return std::nullopt;
}

void CliSession::printLinkFigures(const datatests::LinkFigures& figures, const QString& result) {
    const auto percent = [](std::optional<double> share) {
        return share ? CliValue::number(number(*share * 100, 2)) : CliValue();
    };
    const auto millis = [](const std::optional<Millis>& value) {
        return value ? CliValue::number(qint64(value->count())) : CliValue();
    };
    const auto ber = figures.bitErrorRate();
    Pairs pairs{
        {QStringLiteral("sent"), CliValue::number(figures.sent)},
        {QStringLiteral("intact"), CliValue::number(figures.intact)},
        {QStringLiteral("damaged"), CliValue::number(figures.damaged)},
        {QStringLiteral("lost"), CliValue::number(figures.lost)},
        {QStringLiteral("outstanding"), CliValue::number(figures.outstanding)},
        {QStringLiteral("unmatched"), CliValue::number(figures.unmatched)},
        {QStringLiteral("bit_errors"), CliValue::number(figures.bitErrors)},
        {QStringLiteral("bits_compared"), CliValue::number(figures.bitsCompared)},
        {QStringLiteral("loss_percent"), percent(figures.lossRate())},
        {QStringLiteral("per_percent"), percent(figures.packetErrorRate())},
        {QStringLiteral("ber"), ber ? CliValue::number(QString::number(*ber, 'g', 3)) : CliValue()},
        {QStringLiteral("rtt_last_ms"), millis(figures.rttLast)},
        {QStringLiteral("rtt_median_ms"), millis(figures.rttMedian)},
        {QStringLiteral("rtt_p99_ms"), millis(figures.rttP99)},
        {QStringLiteral("blocks_in_flight"),
         figures.rttUnknown() ? CliValue::number(figures.inFlight) : CliValue()},
    };
    if (!m_request.linkTest.blocksFile.isEmpty()) {
        pairs.emplace_back(
            QStringLiteral("blocks_file"),
            CliValue::text(QFileInfo(m_request.linkTest.blocksFile).absoluteFilePath()));
    }
    pairs.emplace_back(QStringLiteral("result"), CliValue::text(result));
    printPairs(pairs);
}

int CliSession::logFailure(const QString& path) {
    fail(t::kLogFailed.arg(path, m_console->receiveLog().lastError()));
    return exit_code::kOutputFailed;
}

int CliSession::log() {
    const LogOptions& options = m_request.log;
    const QString path = options.output.isEmpty() ? QStringLiteral("/dev/stdout")
                                                  : QFileInfo(options.output).absoluteFilePath();
    if (const auto problem = unwritableLog(path)) {
        fail(t::kLogOutputFailed.arg(options.output, *problem));
        return exit_code::kUsage;
    }
    if (const auto failed = connect(m_request.connect.speed, m_request.connect.nineBit)) {
        return *failed;
    }
    datatests::ReceiveLog& receiveLog = m_console->receiveLog();
    receiveLog.setJsonLines(m_request.connect.json);
    const std::size_t before = m_toolkit.messages().size();
    m_toolkit.answerNextFilePick(path);
    m_toolkit.trigger(kReceiveLogItem);
    if (!receiveLog.isLogging()) {
        return logFailure(path);
    }
    m_pump.runUntil([&] { return m_pump.interrupted() || portLost() || !receiveLog.isLogging(); },
                    options.duration.value_or(kForever));
    const bool stoppedByItself = !receiveLog.isLogging();
    if (receiveLog.isLogging()) {
        // Writes what has come in and closes the file.
        m_toolkit.trigger(kReceiveLogItem);
    }
    if (portLost()) {
        fail(t::kPortLost.arg(device()));
        return exit_code::kNoModule;
    }
    if (stoppedByItself) {
        // A failed write is reported by the log a moment later.
        m_pump.runUntil([&] { return m_toolkit.messages().size() > before; },
                        m_request.connect.timeout);
    }
    if (m_toolkit.messages().size() > before) {
        return logFailure(path);
    }
    return exit_code::kPassed;
}

// Connected as for a status, it listens: the rows come out as they are made (printRow).
int CliSession::monitor() {
    if (const auto failed = connect(m_request.connect.speed, m_request.connect.nineBit)) {
        return *failed;
    }
    m_pump.runUntil([&] { return m_pump.interrupted() || portLost(); },
                    m_request.log.duration.value_or(kForever));
    if (portLost()) {
        fail(t::kPortLost.arg(device()));
        return exit_code::kNoModule;
    }
    return exit_code::kPassed;
}

}  // namespace kcon::app

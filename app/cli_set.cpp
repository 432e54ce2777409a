#include "app/cli_commands.h"
#include "app/cli_console.h"
#include "app/cli_session.h"
#include "app/cli_texts.h"
#include "app/event_pump.h"
#include "config/frequency_dialogs.h"
#include "config/preset_channels.h"
#include "core/command_table.h"
#include "core/main_window.h"
#include "core/serial_link.h"
#include "core/serial_settings.h"
#include "core/shared_state.h"
#include "core/status_query.h"
#include "core/timings.h"
#include "core/work_files.h"

#include <QFile>

namespace kcon::app {

namespace {

namespace t = cli_texts;
using namespace std::chrono_literals;
using Value = core::StatusValue::Value;

using core::timings::kFrameFormatChange;

// A frequency of six decimal digits of kHz, as a status value.
Value kilohertz(const QString& digits) {
    bool decimal = false;
    const qint64 khz = digits.toLongLong(&decimal, 10);
    return decimal ? Value(khz) : Value();
}

// A value in a message.
QString describe(const Value& value) {
    const CliValue printed = CliValue::from(value);
    return printed.isNothing() ? t::kNoValue.toString() : printed.plain();
}

// The six digits `Form2` takes from a frequency field of the panel ("433.925").
QString frequencyDigits(const QString& shown) {
    return shown.left(3) + shown.mid(4, 3);
}

// A set whose re-read could not show it, given what the status pass read: why, naming the
// rule; nullopt when every value can be verified. (Contradictions between the options
// themselves are refused before the port opens.)
std::optional<QString> unverifiable(const SetOptions& set,
                                    const std::vector<core::StatusValue>& reported) {
    const Value mode = core::statusValue(reported, "mode");
    if (set.address && !set.mode && mode != Value(QStringLiteral("passive"))) {
        return t::kAddressNeedsPassive.arg(describe(mode));
    }
    const Value form = core::statusValue(reported, "work_form");
    if (set.station && !set.workForm && form != Value(QStringLiteral("power-saving"))) {
        return t::kStationNeedsPowerSaving.arg(describe(form));
    }
    return std::nullopt;
}

// `set`: each value sent as its dialog's OK or its menu item sends it, the re-read that follows
// it in the window, one more read at the end, and every value checked against it.
class SetCommand {
public:
    explicit SetCommand(CliSession& session) : m_session(session), m_set(session.request().set) {}

    int run() {
        if (const auto bad = checkChannelFile()) {
            return *bad;
        }
        if (const auto failed = m_session.connect()) {
            return *failed;
        }
        if (const auto refused = unverifiable(m_set, m_session.values())) {
            m_session.fail(*refused);
            return exit_code::kUsage;
        }
        if (const auto failed = apply()) {
            sayWhatWasDone();
            return *failed;
        }
        return reportChecks();
    }

private:
    // A value a set asked for, and what the module reported after it.
    struct Check {
        QString key;
        Value expected;
        std::optional<Value> reported;  // nullopt: not read back yet
        bool passed() const { return reported && *reported == expected; }
    };

    core::ModuleCommands& commands() { return m_session.connected().commands(); }

    // Before connecting: the preset channel is there in the file.
    std::optional<int> checkChannelFile() {
        if (!m_set.channel) {
            return std::nullopt;
        }
        QFile file(m_set.freqFile);
        if (const auto problem = unreadableFile(m_set.freqFile)) {
            m_session.fail(t::kFreqFileFailed.arg(m_set.freqFile, *problem));
            return exit_code::kUsage;
        }
        if (!file.open(QIODevice::ReadOnly)) {
            m_session.fail(t::kFreqFileFailed.arg(m_set.freqFile, file.errorString()));
            return exit_code::kUsage;
        }
        switch (config::checkChannelRecord(file.read(core::kMaxFileBytes), *m_set.channel)) {
            case config::RecordCheck::Ok:
                break;
            case config::RecordCheck::Short:
                m_session.fail(t::kFreqFileShort.arg(m_set.freqFile).arg(*m_set.channel));
                return exit_code::kUsage;
            case config::RecordCheck::NotDecimal:
                m_session.fail(t::kFreqFileNotDecimal.arg(m_set.freqFile).arg(*m_set.channel));
                return exit_code::kUsage;
        }
        return std::nullopt;
    }

    std::optional<int> apply() {
        if (m_set.transmit || m_set.receive || m_set.channel) {
            if (auto failed = setFrequencies()) {
                return failed;
            }
            if (auto failed = reread(t::kFrequencySet)) {
                return failed;
            }
        }
        if (m_set.mode) {
            const bool passive = *m_set.mode == core::ModuleMode::Passive;
            commands().sendModeSet(*m_set.mode);
            expect("mode", QString::fromLatin1(passive ? "passive" : "active"));
            if (auto failed = reread(t::kModeSet)) {
                return failed;
            }
        }
        if (m_set.address) {
            if (auto failed = setAddress(*m_set.address)) {
                return failed;
            }
            if (auto failed = reread(t::kAddressSet)) {
                return failed;
            }
        }
        if (m_set.workForm) {
            const bool saving = *m_set.workForm == core::WorkForm::PowerSaving;
            commands().sendWorkFormSet(*m_set.workForm);
            expect("work_form", QString::fromLatin1(saving ? "power-saving" : "normal"));
            if (auto failed = reread(t::kWorkFormSet)) {
                return failed;
            }
        }
        if (m_set.station) {
            const bool slave = *m_set.station == core::Station::Slave;
            commands().sendStationSet(*m_set.station);
            expect("station", QString::fromLatin1(slave ? "slave" : "master"));
            if (auto failed = reread(t::kStationSet)) {
                return failed;
            }
        }
        if (m_set.moduleSpeed) {
            if (auto failed = setModuleSpeed(*m_set.moduleSpeed)) {
                return failed;
            }
            m_done << t::kSpeedSet.toString();
        }
        if (auto failed = readBackAll()) {
            return failed;
        }
        if (m_set.dataBits) {
            if (auto failed = setDataBits(*m_set.dataBits)) {
                return failed;
            }
            m_done << m_sent;
            m_sent.clear();
        }
        return std::nullopt;
    }

    void expect(const char* key, const Value& value) {
        m_checks.push_back({QString::fromLatin1(key), value, {}});
    }

    // The re-read that follows a set in the window.
    std::optional<int> reread(const QString& what) {
        if (auto failed = m_session.awaitStatusPass(what)) {
            return failed;
        }
        m_done << what;
        return std::nullopt;
    }

    // After every set, the panel is read once more and every value checked against it.
    std::optional<int> readBackAll() {
        m_session.connected().statusQuery().startRequery();
        if (auto failed = m_session.awaitStatusPass(t::kAllSets)) {
            return failed;
        }
        const std::vector<core::StatusValue> reported = m_session.values();
        for (Check& check : m_checks) {
            if (!check.reported) {
                check.reported = core::statusValue(reported, check.key.toLatin1().constData());
            }
        }
        return std::nullopt;
    }

    std::optional<int> setFrequencies() {
        QString transmit;
        QString receive;
        if (m_set.channel) {
            QFile file(m_set.freqFile);
            if (!file.open(QIODevice::ReadOnly)) {
                m_session.fail(t::kFreqFileFailed.arg(m_set.freqFile, file.errorString()));
                return exit_code::kUsage;
            }
            const QByteArray bytes = file.read(core::kMaxFileBytes);
            const auto fields = config::channelFields(bytes, *m_set.channel);
            const auto digits = config::channelDigits(config::freqText(bytes), *m_set.channel);
            if (!fields || !digits) {
                m_session.fail(t::kFreqFileShort.arg(m_set.freqFile).arg(*m_set.channel));
                return exit_code::kUsage;
            }
            commands().sendFrequencySet(fields->first, fields->second);
            transmit = digits->transmit;
            receive = digits->receive;
        } else {
            // As `Form2`: what is not given stays as the panel shows it.
            transmit =
                m_set.transmit.value_or(frequencyDigits(m_session.panelValue("tx_frequency")));
            receive = m_set.receive.value_or(frequencyDigits(m_session.panelValue("rx_frequency")));
            commands().sendFrequencySet(core::frequencyField(transmit),
                                        core::frequencyField(receive));
        }
        expect("tx_frequency", kilohertz(transmit));
        expect("rx_frequency", kilohertz(receive));
        return std::nullopt;
    }

    std::optional<int> setAddress(int address) {
        // The menu item is there only while the module reports passive mode.
        const Value mode = m_session.value("mode");
        if (mode != Value(QStringLiteral("passive"))) {
            m_session.fail(t::kAddressNeedsPassive.arg(describe(mode)));
            return exit_code::kCheckFailed;
        }
        commands().sendAddressSet(core::addressCharacters(address));
        m_session.connected().mainWindow().Timer25->start();
        expect("address", qint64(address));
        return std::nullopt;
    }

    std::optional<int> setModuleSpeed(int speed) {
        CliConsole& console = m_session.connected();
        const core::SharedState& state = console.state();
        const QString before = console.link().settings();
        const std::uint8_t code = *core::baudCodeForSpeed(speed);
        console.commands().sendBaudSet(code);
        // The module answers at its old speed; the reply parser shows the new one, clears the
        // flag and moves the port to it.
        const auto timeout = m_session.request().connect.timeout;
        m_session.pump().runUntil([&] { return !state.reply_flag || m_session.portLost(); },
                                  timeout);
        if (state.reply_flag || m_session.portLost()) {
            m_session.fail(t::kNoSpeedReply.arg(hexFrame(core::baudSet(code)))
                               .arg(timeout.count())
                               .arg(before));
            return exit_code::kNoModule;
        }
        m_checks.push_back({QStringLiteral("speed"), qint64(speed), m_session.value("speed")});
        return std::nullopt;
    }

    std::optional<int> setDataBits(core::DataBits bits) {
        const bool nineBit = bits == core::DataBits::Nine;
        CliConsole& console = m_session.connected();
        const int speed = console.link().settings().section(QLatin1Char(','), 0, 0).toInt();
        console.commands().sendDataBitsSet(bits);
        m_sent << t::kDataBitsSet.arg(hexFrame(core::dataBitsSet(bits)));
        // Here the window says "您已经改变的串口的通信格式，请重新启动本软件" and ends once
        // the operator has read it: the frame leaves in the old format meanwhile. Closing at
        // once would put the port's own settings back while the frame is still on its way.
        m_session.pump().runUntil([this] { return m_session.portLost(); }, kFrameFormatChange);
        if (m_session.portLost()) {
            return m_session.portLostFailure();
        }
        // The console starts afresh and connects in the new format.
        console.link().close();
        m_session.dropConsole();
        if (auto failed = m_session.connect(speed, nineBit)) {
            return failed;
        }
        m_checks.push_back(
            {QStringLiteral("data_bits"), qint64(nineBit ? 9 : 8), m_session.value("data_bits")});
        return std::nullopt;
    }

    // A set that failed part way: what it had done, and what it had sent without reading back.
    void sayWhatWasDone() {
        const QString separator = t::kListSeparator;
        if (!m_done.isEmpty()) {
            m_session.fail(t::kDoneSoFar.arg(m_done.join(separator)));
        }
        if (!m_sent.isEmpty()) {
            m_session.fail(t::kSentNotReadBack.arg(m_sent.join(separator)));
        }
        if (m_done.isEmpty() && m_sent.isEmpty()) {
            m_session.fail(t::kNothingDone);
        }
    }

    int reportChecks() {
        bool passed = true;
        for (const Check& check : m_checks) {
            if (!check.passed()) {
                passed = false;
                QString message = t::kVerifyFailed.arg(check.key, describe(check.expected),
                                                       describe(check.reported.value_or(Value())));
                if (check.key == QStringLiteral("station") &&
                    m_session.value("work_form") != Value(QStringLiteral("power-saving"))) {
                    message += QLatin1Char(' ') + t::kStationOnlyPowerSaving;
                }
                m_session.fail(message);
            }
        }
        if (m_session.request().connect.json) {
            printJson();
        } else {
            m_session.printPanel();
            for (const Check& check : m_checks) {
                m_session.print(QStringLiteral("verified.%1=%2")
                                    .arg(check.key, check.passed() ? QStringLiteral("ok")
                                                                   : QStringLiteral("failed")));
            }
        }
        return passed ? exit_code::kPassed : exit_code::kCheckFailed;
    }

    // The panel's pairs and, under "verified", each check.
    void printJson() {
        QStringList members;
        for (const auto& [key, value] : m_session.panelPairs()) {
            members << jsonString(key) + QStringLiteral(": ") + value.json();
        }
        QStringList verified;
        for (const Check& check : m_checks) {
            verified << jsonString(check.key) +
                            QStringLiteral(": {\"expected\": %1, \"reported\": %2, \"ok\": %3}")
                                .arg(CliValue::from(check.expected).json(),
                                     CliValue::from(check.reported.value_or(Value())).json(),
                                     check.passed() ? QStringLiteral("true")
                                                    : QStringLiteral("false"));
        }
        members << QStringLiteral("\"verified\": {") + verified.join(QStringLiteral(", ")) +
                       QLatin1Char('}');
        m_session.print(QLatin1Char('{') + members.join(QStringLiteral(", ")) + QLatin1Char('}'));
    }

    CliSession& m_session;
    const SetOptions& m_set;
    std::vector<Check> m_checks;
    QStringList m_done;  // the sets sent and read back
    QStringList m_sent;  // a set sent whose effect was not read back yet
};

}  // namespace

int runSet(CliSession& session) {
    return SetCommand(session).run();
}

}  // namespace kcon::app

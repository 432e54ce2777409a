#include "config/profile_apply.h"

#include "config/profile_texts.h"
#include "core/command_table.h"
#include "core/main_window.h"
#include "core/serial_settings.h"
#include "core/shared_state.h"
#include "core/status_query.h"
#include "core/texts.h"
#include "core/timings.h"
#include "ui/toolkit.h"

#include <memory>
#include <utility>

namespace kcon::config {

namespace {

namespace t = profile_texts;
using namespace std::chrono_literals;
using Millis = std::chrono::milliseconds;
using Value = core::StatusValue::Value;

// How often the run looks at the console's state. A status pass takes seconds; this only
// delays the next set a little after one has ended.
constexpr Millis kWatchInterval = 50ms;
using core::timings::kFrameFormatChange;
using core::timings::kStatusPassLength;

QString six(int khz) {
    return QStringLiteral("%1").arg(khz, 6, 10, QLatin1Char('0'));
}

QString key(ProfileField field) {
    return QString::fromLatin1(fieldKey(field));
}

// A status value in a message: the number or word status prints, "null" for nothing.
QString shown(const Value& value) {
    if (const auto* number = std::get_if<qint64>(&value)) {
        return QString::number(*number);
    }
    if (const auto* text = std::get_if<QString>(&value)) {
        return *text;
    }
    return QStringLiteral("null");
}

}  // namespace

ProfileApply::ProfileApply(ConsoleParts parts)
    : m_parts(parts), m_timer(parts.toolkit.createTimer("profileApply.watch")) {
    m_timer->setInterval(kWatchInterval);
    m_timer->onTick([this] { tick(); });
}

ProfileApply::~ProfileApply() = default;

std::vector<core::StatusValue> ProfileApply::values() const {
    return core::statusValues(m_parts.main, m_parts.state, m_parts.link);
}

bool ProfileApply::busy() const {
    const core::MainWindow& main = m_parts.main;
    return m_parts.statusQuery.query_step != 0 || main.Timer25->isActive() ||
           main.Timer27->isActive() || main.Timer28->isActive();
}

void ProfileApply::start(const ModuleProfile& profile, const ApplyOptions& options, Done done) {
    m_profile = profile;
    m_options = options;
    m_done = std::move(done);
    m_result = {};
    m_readSinceWrite = true;
    m_connection = m_parts.link.connection();
    // What the module reported in a pass still running is not yet the whole of it.
    wait([this] { return !busy(); },
         core::timings::kRequery + kStatusPassLength + m_options.answerWait, [this] { begin(); },
         [this] { begin(); });
}

void ProfileApply::begin() {
    const std::vector<core::StatusValue> now = values();
    const QStringList missing = unreadSettings(now);
    if (!m_parts.link.isOpen() || !missing.isEmpty()) {
        finish(ApplyResult::Outcome::NotRead,
               t::kNotRead.arg(missing.join(t::kListSeparator.toString())));
        return;
    }
    m_result.version = versionDifference(m_profile, now);
    if (m_result.version && !m_options.anyVersion) {
        finish(ApplyResult::Outcome::VersionRefused,
               t::kVersionDiffers.arg(shown(m_result.version->module), m_result.version->profile));
        return;
    }
    // An address for a module in active mode, or a station for one in the normal form, that
    // the profile does not change first: the re-read could not show it.
    const Value mode = core::statusValue(now, "mode");
    if (m_profile.address && !m_profile.mode && mode != Value(QStringLiteral("passive"))) {
        finish(ApplyResult::Outcome::Refused, t::kAddressNeedsPassive.arg(shown(mode)));
        return;
    }
    const Value form = core::statusValue(now, "work_form");
    if (m_profile.station && !m_profile.workForm && form != Value(QStringLiteral("power-saving"))) {
        finish(ApplyResult::Outcome::Refused, t::kStationNeedsPowerSaving.arg(shown(form)));
        return;
    }
    run(Step::Frequencies);
}

void ProfileApply::next(Step step) {
    run(static_cast<Step>(static_cast<int>(step) + 1));
}

void ProfileApply::run(Step step) {
    const std::vector<core::StatusValue> now = values();
    const auto differs = [&](ProfileField field) {
        return m_profile.holds(field) &&
               core::statusValue(now, fieldKey(field)) != m_profile.value(field);
    };
    const auto sent = [this](ProfileField field) {
        m_result.written.push_back(field);
        m_readSinceWrite = false;
    };
    core::ModuleCommands& commands = m_parts.commands;
    const auto thenNext = [this, step] { next(step); };
    switch (step) {
        case Step::Frequencies: {
            const bool tx = differs(ProfileField::TxFrequency);
            const bool rx = differs(ProfileField::RxFrequency);
            if (!tx && !rx) {
                break;
            }
            // One frame carries both, as `Form2` sends them: the one the profile leaves alone
            // goes as the module has it.
            const auto khz = [&](const std::optional<int>& wanted, const char* field) {
                return wanted ? *wanted : int(std::get<qint64>(core::statusValue(now, field)));
            };
            commands.sendFrequencySet(
                core::frequencyField(six(khz(m_profile.txKhz, "tx_frequency"))),
                core::frequencyField(six(khz(m_profile.rxKhz, "rx_frequency"))));
            if (tx) {
                sent(ProfileField::TxFrequency);
            }
            if (rx) {
                sent(ProfileField::RxFrequency);
            }
            awaitPass(tx ? ProfileField::TxFrequency : ProfileField::RxFrequency, true, thenNext);
            return;
        }
        case Step::Mode:
            if (!differs(ProfileField::Mode)) {
                break;
            }
            commands.sendModeSet(*m_profile.mode);
            sent(ProfileField::Mode);
            awaitPass(ProfileField::Mode, true, thenNext);
            return;
        case Step::Address:
            // The module keeps an address only in passive mode: when the mode did not take,
            // the comparison at the end says so for both.
            if (!differs(ProfileField::Address) ||
                core::statusValue(now, "mode") != Value(QStringLiteral("passive"))) {
                break;
            }
            commands.sendAddressSet(core::addressCharacters(*m_profile.address));
            m_parts.main.Timer25->start();
            sent(ProfileField::Address);
            awaitPass(ProfileField::Address, false, thenNext);
            return;
        case Step::WorkForm:
            if (!differs(ProfileField::WorkForm)) {
                break;
            }
            commands.sendWorkFormSet(*m_profile.workForm);
            sent(ProfileField::WorkForm);
            awaitPass(ProfileField::WorkForm, true, thenNext);
            return;
        case Step::Station:
            if (!differs(ProfileField::Station) ||
                core::statusValue(now, "work_form") != Value(QStringLiteral("power-saving"))) {
                break;
            }
            commands.sendStationSet(*m_profile.station);
            sent(ProfileField::Station);
            awaitPass(ProfileField::Station, true, thenNext);
            return;
        case Step::Speed: {
            if (!differs(ProfileField::Speed)) {
                break;
            }
            commands.sendBaudSet(*core::baudCodeForSpeed(*m_profile.speed));
            sent(ProfileField::Speed);
            // The speed reply releases DTR, then its box waits for the operator, then the port
            // takes the new speed and the flag is cleared: only the first has a time limit.
            wait([this] { return !m_parts.link.dtr() || !m_parts.state.reply_flag; },
                 m_options.answerWait,
                 [this, thenNext] {
                     wait([this] { return !m_parts.state.reply_flag; }, std::nullopt, thenNext, {});
                 },
                 [this] {
                     finish(ApplyResult::Outcome::NoAnswer,
                            t::kNoAnswerAfter.arg(key(ProfileField::Speed)));
                 });
            return;
        }
        case Step::DataBits: {
            if (!differs(ProfileField::DataBits)) {
                break;
            }
            const core::DataBits bits = *m_profile.dataBits;
            commands.sendDataBitsSet(bits);
            sent(ProfileField::DataBits);
            // The frame leaves in the old format while the port keeps it.
            wait([] { return false; }, kFrameFormatChange, {},
                 [this, bits] { takeFrameFormat(bits); });
            return;
        }
        case Step::Check:
            if (m_readSinceWrite) {
                check();
                return;
            }
            m_parts.statusQuery.startRequery();
            awaitPass(m_result.written.back(), true, [this] { check(); });
            return;
    }
    next(step);
}

// The port follows the module into its new frame format, as it follows a new speed, and the
// data-bits reply of every later pass keeps it there (it applies the saved settings). A module
// that does not answer in the new format did not take it: the port goes back to the old one,
// and the comparison says so.
void ProfileApply::takeFrameFormat(core::DataBits bits) {
    core::SerialLink& link = m_parts.link;
    core::SharedState& state = m_parts.state;
    struct Format {
        QString settings;
        QString comset;
        QString portjiou;
    };
    const Format old{link.settings(), state.comset, state.portjiou};
    const auto use = [this](const Format& format) {
        m_parts.link.setSettings(format.settings);
        m_parts.state.comset = format.comset;
        m_parts.state.portjiou = format.portjiou;
    };
    const bool nine = bits == core::DataBits::Nine;
    const QString settings = link.settings().section(QLatin1Char(','), 0, 0) +
                             (nine ? core::kTailMarkUpper : core::kTailNoneUpper);
    use({settings, settings,
         nine ? core::texts::kChoiceMark.toString() : core::texts::kChoiceNone.toString()});
    m_parts.statusQuery.startRequery();
    awaitPass(
        ProfileField::DataBits, true, [this] { run(Step::Check); },
        [this, use, old] {
            use(old);
            m_parts.statusQuery.startRequery();
            awaitPass(ProfileField::DataBits, true, [this] { run(Step::Check); });
        });
}

void ProfileApply::awaitPass(ProfileField after, bool cleared, std::function<void()> then,
                             std::function<void()> late) {
    auto started = std::make_shared<bool>(m_parts.statusQuery.query_step != 0);
    if (!late) {
        late = [this, after] {
            finish(ApplyResult::Outcome::NoAnswer, t::kNoAnswerAfter.arg(key(after)));
        };
    }
    wait(
        [this, started] {
            const std::int16_t step = m_parts.statusQuery.query_step;
            *started = *started || step != 0;
            return *started && step == 0;
        },
        core::timings::kRequery + kStatusPassLength + m_options.answerWait,
        [this, cleared, then = std::move(then)] {
            const QStringList missing = unreadSettings(values());
            if (!missing.isEmpty()) {
                finish(ApplyResult::Outcome::NoAnswer, t::kStoppedAnswering.arg(missing.first()));
                return;
            }
            m_readSinceWrite = m_readSinceWrite || cleared;
            then();
        },
        std::move(late));
}

void ProfileApply::check() {
    for (const FieldComparison& field : compareProfile(m_profile, values())) {
        if (field.differs()) {
            m_result.notTaken.push_back(field);
        } else if (field.inProfile()) {
            m_result.verified.push_back(field.field);
        }
    }
    finish(m_result.notTaken.empty() ? ApplyResult::Outcome::Verified
                                     : ApplyResult::Outcome::NotTaken);
}

void ProfileApply::finish(ApplyResult::Outcome outcome, const QString& message) {
    m_timer->stop();
    m_wait = {};
    m_result.outcome = outcome;
    m_result.message = message;
    const ApplyResult result = m_result;
    const Done done = std::exchange(m_done, nullptr);
    if (done) {
        done(result);
    }
}

void ProfileApply::wait(std::function<bool()> ready, std::optional<Millis> limit,
                        std::function<void()> then, std::function<void()> late) {
    m_wait = {std::move(ready),
              limit ? std::optional(m_parts.toolkit.monotonicTime() + *limit) : std::nullopt,
              std::move(then), std::move(late)};
    m_timer->start();
}

void ProfileApply::tick() {
    if (!m_done) {
        m_timer->stop();
        return;
    }
    // The console has said that the port went, and leads back to the set-up dialog.
    if (m_parts.link.hasEnded(m_connection)) {
        finish(ApplyResult::Outcome::PortLost);
        return;
    }
    if (m_wait.ready && m_wait.ready()) {
        m_timer->stop();
        const auto then = std::exchange(m_wait.then, nullptr);
        if (then) {
            then();
        }
        return;
    }
    if (m_wait.deadline && m_parts.toolkit.monotonicTime() >= *m_wait.deadline) {
        m_timer->stop();
        const auto late = std::exchange(m_wait.late, nullptr);
        if (late) {
            late();
        }
    }
}

}  // namespace kcon::config

#include "core/startup.h"

#include "core/command_table.h"
#include "core/main_window.h"
#include "core/open_port.h"
#include "core/receive_handler.h"
#include "core/serial_link.h"
#include "core/serial_settings.h"
#include "core/shared_state.h"
#include "core/texts.h"
#include "core/timings.h"
#include "platform/sleep.h"
#include "ui/toolkit.h"

#include <utility>

namespace kcon::core {

const std::array<SearchRow, 18>& searchTable() {
    static const std::array<SearchRow, 18> table = [] {
        std::array<SearchRow, 18> rows;
        for (std::size_t i = 0; i < kSpeeds.size(); ++i) {
            const QString speed = QString::number(kSpeeds[i]);
            rows[i] = {speed + kTailNone, speed, texts::kSearchChoiceNone};
            rows[i + kSpeeds.size()] = {speed + kTailMark, speed, texts::kChoiceMark};
        }
        return rows;
    }();
    return table;
}

Startup::Startup(SharedState& state, SerialLink& link, MainWindow& main, ui::Toolkit& toolkit,
                 platform::Sleeper& sleeper, PortList& ports)
    : m_state(state), m_link(link), m_main(main), m_toolkit(toolkit), m_sleeper(sleeper) {
    m_dialog = std::make_unique<SetupDialog>(
        toolkit, main.window(),
        SetupDialog::Handlers{[this] { okClicked(); }, [this] { autoDetectClicked(); },
                              [this] { cancelClicked(); }},
        ports);
    m_main.Timer1->onTick([this] { Timer1_Timer(); });
    m_main.Timer26->onTick([this] { Timer26_Timer(); });
}

Startup::~Startup() = default;

void Startup::load() {
    m_link.setDtr(true);
    m_link.setRts(true);
    m_state.comrate.clear();
    m_state.portnum.clear();
    m_state.mode.reset();
    m_state.search_com = false;
    m_main.Timer1->setInterval(timings::kFirstDialogDelay);
    m_main.Timer1->start();
}

void Startup::Timer1_Timer() {
    m_main.Timer1->stop();
    m_state.reply_flag = false;
    m_main.commfalse();
    m_link.close();
    // The dialog vanished at 确定 and comes back: it says why, or the operator is left to guess.
    m_dialog->setNoAnswer(std::exchange(m_unanswered, QString()));
    m_dialog->showModal();
}

void Startup::okClicked() {
    m_dialog->setNoAnswer(QString());
    m_state.comrate = m_dialog->speedText();
    m_state.portnum = m_dialog->portText();
    m_state.portjiou = m_dialog->dataBitsText();
    m_state.mode = kConsoleModeReady;
    m_dialog->hide();
    sset();
}

void Startup::cancelClicked() {
    m_toolkit.quit(0);
}

void Startup::sset() {
    m_unanswered.clear();
    const bool opened =
        opencomport(m_link, m_state, m_toolkit, m_state.portnum, m_state.comrate, m_state.portjiou);
    if (m_toolkit.isQuitting()) {
        return;
    }
    pauseBeforePresenceQuery();
    if (opened) {
        m_state.reply_flag = true;
        // Noise met on an earlier connection must not hide this presence reply.
        resetReplyParser(m_state, m_link);
        m_link.write(presenceQuery());
        m_unanswered =
            texts::kNoModuleAnswered.arg(QString::number(m_link.commPort()),
                                         m_link.deviceFor(m_link.commPort()), m_state.comrate);
        m_main.Timer1->setInterval(timings::kPresenceWait);
    } else {
        // Missing and busy ports were answered at the prompt; any other failure would bring
        // the dialog back without a word, so say it once (not during a search, which skips
        // every failure by design).
        const LinkError error = m_link.lastOpenError();
        if (!m_state.search_com && error != LinkError::None && error != LinkError::InvalidPort &&
            error != LinkError::PortInUse && error != LinkError::AccessDenied) {
            reportOpenFailure();
        }
        m_main.Timer1->setInterval(timings::kFailedOpenRetry);
    }
    m_main.Timer1->start();
}

void Startup::autoDetectClicked() {
    m_dialog->setNoAnswer(QString());
    m_state.search_com = true;
    m_state.mode = kConsoleModeReady;
    m_dialog->hide();
    m_link.close();

    m_link.setCommPort(m_dialog->portText().toInt());
    m_link.setSettings(searchTable().front().settings);
    m_link.setDtr(true);
    pauseBeforePresenceQuery();
    switch (m_link.open()) {
        case LinkError::None:
            break;
        case LinkError::InvalidPort:
            m_toolkit.messageBox(texts::kSearchInvalidPort +
                                     texts::kMissingDevice.arg(m_link.deviceFor(m_link.commPort())),
                                 texts::kTitleWarning, ui::MessageIcon::Warning);
            showSetupAgain();
            return;
        case LinkError::PortInUse:
            m_toolkit.messageBox(texts::kSearchPortInUse, texts::kTitleWarning,
                                 ui::MessageIcon::Warning);
            showSetupAgain();
            return;
        case LinkError::AccessDenied:
            m_toolkit.messageBox(texts::kAccessDenied.arg(m_link.deviceFor(m_link.commPort())),
                                 texts::kTitleWarning, ui::MessageIcon::Warning);
            showSetupAgain();
            return;
        case LinkError::BadSettings:
        case LinkError::Other:
            // Left without the dialog the operator could do nothing at all, so say what
            // happened and offer the dialog again.
            reportOpenFailure();
            showSetupAgain();
            return;
    }

    m_main.Timer26->setInterval(timings::kSearchStep);
    m_main.Timer26->start();
    m_state.portnum = m_dialog->portText();
    m_state.comrate = m_link.settings();
    m_state.portjiou = texts::kSearchChoiceNone;
    m_state.search_step = 0;
}

void Startup::Timer26_Timer() {
    const auto& table = searchTable();
    if (m_state.search_step < 0 || m_state.search_step >= static_cast<int>(table.size())) {
        m_main.setCaption(texts::kSearchFailedCaption);
        // Stopped before the message box so that no second tick can come while it is open.
        m_main.Timer26->stop();
        const Connection connection = m_link.connection();
        m_toolkit.messageBox(texts::kModuleNotFound, texts::kTitleHintInfo,
                             ui::MessageIcon::Warning);
        // A port lost while the box was open brings the dialog back itself, after its message.
        if (!m_link.hasEnded(connection)) {
            showSetupAgain();
        }
        return;
    }
    const SearchRow& row = table[static_cast<std::size_t>(m_state.search_step)];
    m_link.setSettings(row.settings);
    m_state.comrate = row.comrate;
    m_state.portjiou = row.portjiou;
    ++m_state.search_step;
    m_main.setCaption(m_link.settings());
    m_state.reply_flag = true;
    m_link.setDtr(true);
    m_link.write(presenceQuery());
    resetReplyParser(m_state, m_link);
}

void Startup::connectionLost() {
    m_state.search_com = false;
    m_unanswered.clear();
    // A search that found nothing leaves its port open under the dialog.
    m_dialog->hide();
    // One thing at a time on the screen: the dialogs opened on the lost line go as by their
    // cancel, the boxes still open are the operator's to answer, and only then come the message
    // and the way back.
    m_toolkit.cancelModalWindows();
    if (m_lossPending) {
        return;
    }
    m_lossPending = true;
    m_toolkit.whenNothingModal([this] {
        m_lossPending = false;
        m_toolkit.messageBox(m_link.connectionLostMessage(), texts::kTitleWarning,
                             ui::MessageIcon::Critical);
        showSetupAgain();
    });
}

void Startup::pauseBeforePresenceQuery() {
    // The set-up dialog is gone from the screen, not left drawn through the pause.
    m_toolkit.setBusy(true);
    m_sleeper.sleep(timings::kPresencePause);
    m_toolkit.setBusy(false);
}

void Startup::reportOpenFailure() {
    m_toolkit.messageBox(texts::kOpenFailed.arg(m_link.deviceFor(m_link.commPort())),
                         texts::kTitleWarning, ui::MessageIcon::Warning);
}

void Startup::showSetupAgain() {
    if (!m_toolkit.isQuitting()) {
        m_dialog->showModal();
    }
}

}  // namespace kcon::core

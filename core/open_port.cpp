#include "core/open_port.h"

#include "core/serial_link.h"
#include "core/shared_state.h"
#include "core/texts.h"
#include "ui/toolkit.h"

namespace kcon::core {

namespace {

// Port numbers beyond this cannot name a port; longer answers are read as this.
constexpr int kLargestPortNumber = 32767;

}  // namespace

int portNumberFromAnswer(const QString& answer) {
    qint64 number = 0;
    for (const QChar c : answer.trimmed()) {
        if (!c.isDigit() || c.unicode() > u'9') {
            break;
        }
        number = std::min<qint64>(number * 10 + (c.unicode() - u'0'), kLargestPortNumber);
    }
    return static_cast<int>(number);
}

bool opencomport(SerialLink& link, SharedState& state, ui::Toolkit& toolkit, QString& portNumber,
                 const QString& speed, const QString& parityChoice) {
    // Runs one step of the opening; an invalid or busy port brings the prompt and the step is
    // tried again with the operator's answer. Returns false once the program is ending.
    const auto runStep = [&](const auto& step) {
        for (;;) {
            const LinkError error = step();
            const bool prompts = error == LinkError::InvalidPort || error == LinkError::PortInUse ||
                                 error == LinkError::AccessDenied;
            if (!prompts || state.search_com) {
                return true;  // any other failure is skipped; the result tells
            }
            if (error == LinkError::AccessDenied) {
                // Another number is the way on, as for a busy port, but only once the operator
                // knows why this one failed.
                toolkit.messageBox(texts::kAccessDenied.arg(link.deviceFor(link.commPort())),
                                   texts::kTitleWarning, ui::MessageIcon::Warning);
            }
            const QString& prompt = error == LinkError::InvalidPort ? texts::kPromptInvalidPort
                                                                    : texts::kPromptPortInUse;
            const auto answer = toolkit.inputBox(prompt, texts::kAppTitle, portNumber);
            if (!answer || answer->isEmpty()) {
                toolkit.quit(0);
                return false;
            }
            const int number = portNumberFromAnswer(*answer);
            portNumber = QString::number(number);
            state.portnum = portNumber;
            if (number != 0) {
                link.setCommPort(number);
            }
        }
    };

    QString settings;
    if (parityChoice == texts::kChoiceMark) {
        settings = speed + kTailMarkUpper;
    } else if (parityChoice == texts::kChoiceNone) {
        settings = speed + kTailNoneUpper;
    }
    if (!runStep([&] { return link.setCommPort(portNumberFromAnswer(portNumber)); })) {
        return false;
    }
    if (!settings.isEmpty()) {
        state.comset = settings;
    }
    if (!runStep([&] { return link.setSettings(settings); }) ||
        !runStep([&] { return link.open(); })) {
        return false;
    }
    return link.isOpen();
}

}  // namespace kcon::core

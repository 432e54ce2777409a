/*
 * Sends once from the main window. The user file is checked before any port opens, then the
 * console is connected, its user data is put in place and the standard length is picked. The
 * matching send button is clicked, and the pump runs until both the send and display timers are
 * idle, the line goes, or 2 s pass. A message box raised since the click counts as a refusal;
 * otherwise the mode and the sent text are printed.
 */
#include "app/cli_commands.h"
#include "app/cli_console.h"
#include "app/cli_session.h"
#include "app/event_pump.h"
#include "core/main_window.h"
#include "ui/headless/headless_toolkit.h"

namespace kcon::app {

namespace {

using namespace std::chrono_literals;

// A send: the DTR pulse, the send timer, the display timer.
constexpr ui::Millis kSendLength = 2s;

}  // namespace

// 标准发送 or 发送 (user data) in the main window, once; then the mode and what was sent.
int runSend(CliSession& session) {
    const DataOptions& data = session.request().data;
    if (const auto bad = session.checkUserFile()) {
        return *bad;
    }
    if (const auto failed = session.connect()) {
        return *failed;
    }
    if (const auto failed = session.useUserData()) {
        return *failed;
    }
    session.pickLength();
    headless::HeadlessToolkit& toolkit = session.toolkit();
    core::MainWindow& main = session.connected().mainWindow();
    ui::Timer& sendTimer = data.userData ? *main.Timer11 : *main.Timer10;
    ui::Timer& displayTimer = data.userData ? *main.Timer5 : *main.Timer4;
    // Boxes already raised while connecting are not counted against this send.
    const std::size_t before = toolkit.messages().size();
    toolkit.click(kMainWindow, data.userData ? "Command15" : "Command14");
    session.pump().runUntil(
        [&] { return (!sendTimer.isActive() && !displayTimer.isActive()) || session.portLost(); },
        kSendLength);
    if (session.portLost()) {
        return session.portLostFailure();
    }
    if (const auto refused = session.refusal(before)) {
        return *refused;
    }
    session.printPairs({{QStringLiteral("mode"), CliValue::from(session.value("mode"))},
                        {QStringLiteral("sent"), CliValue::text(main.Text4->text())}});
    return exit_code::kPassed;
}

}  // namespace kcon::app

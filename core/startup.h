#pragma once

// From program start to the module's presence reply: the no-answer timer `Timer1` with the
// set-up dialog, `sset` (open, pause, presence query) and the automatic search `Timer26` over
// nine speeds in eight- and nine-bit mode.

#include "core/setup_dialog.h"

#include <QString>

#include <array>
#include <memory>

namespace kcon::ui {
class Toolkit;
}
namespace kcon::platform {
class Sleeper;
}

namespace kcon::core {

struct SharedState;
class SerialLink;
class MainWindow;
class PortList;

// One row of the automatic search.
struct SearchRow {
    QString settings;  // applied to the port
    QString comrate;
    QString portjiou;
};

// The eighteen settings the automatic search tries, in order.
const std::array<SearchRow, 18>& searchTable();

class Startup {
public:
    Startup(SharedState& state, SerialLink& link, MainWindow& main, ui::Toolkit& toolkit,
            platform::Sleeper& sleeper, PortList& ports);
    ~Startup();

    // The start-up's share of loading the main window: lines asserted, shared state emptied,
    // Timer1 armed to bring the set-up dialog 50 ms later.
    void load();

    SetupDialog& setupDialog() { return *m_dialog; }

    // The open port was lost: said once, then the set-up dialog comes back so the operator can
    // reconnect, on the same port or another, as after a fresh start. Both wait until nothing
    // opened before the loss is still open.
    void connectionLost();

private:
    void Timer1_Timer();
    void okClicked();
    void cancelClicked();
    void autoDetectClicked();
    void sset();
    void Timer26_Timer();
    void reportOpenFailure();
    // The module needs this long after the port opens before it listens; the window shows the
    // busy cursor meanwhile.
    void pauseBeforePresenceQuery();
    void showSetupAgain();

    SharedState& m_state;
    SerialLink& m_link;
    MainWindow& m_main;
    ui::Toolkit& m_toolkit;
    platform::Sleeper& m_sleeper;
    std::unique_ptr<SetupDialog> m_dialog;
    bool m_lossPending = false;  // a lost port's message and dialog wait for open boxes
    // What the dialog says when Timer1 brings it back because the presence query written by
    // 确定 got no answer; empty while no such query is out.
    QString m_unanswered;
};

}  // namespace kcon::core

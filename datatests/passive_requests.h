#pragma once

// "判断内存" and "读数据": the two requests to a module in passive mode, whether its memory
// holds data and the data it holds. Each writes one passive frame addressed with the status
// panel's passive address and shows it in the send area; the answer is the receive handler's
// business, told by `command` which request it answers.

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
}  // namespace kcon::core

namespace kcon::datatests {

class SendQueue;

class PassiveRequests {
public:
    // Installs the handlers of Command1, Command12 and Timer29.
    PassiveRequests(core::MainWindow& main, core::SharedState& state, core::SerialLink& link,
                    ui::Toolkit& toolkit, platform::Sleeper& sleeper, SendQueue& queue);

private:
    void Command1_Click();   // "判断内存"
    void Command12_Click();  // "读数据"
    void Timer29_Timer();    // "读数据" back
    void pulseDtr();
    // The caption "发送区" red for a moment, so the operator sees a request go out; false when
    // the console is closing or the port was lost meanwhile.
    bool flashCaption();

    core::MainWindow& m_main;
    core::SharedState& m_state;
    core::SerialLink& m_link;
    ui::Toolkit& m_toolkit;
    platform::Sleeper& m_sleeper;
    SendQueue& m_queue;
};

}  // namespace kcon::datatests

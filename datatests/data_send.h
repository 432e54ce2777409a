#pragma once

// "标准发送" and "发送": one block of standard or user data across the radio link. Each send is
// a chain of three steps: the button pulses DTR and clears the send area, the send timer
// (`Timer10`, `Timer11`) writes the bytes, the display timer (`Timer4`, `Timer5`) shows what
// was sent. In active mode the bytes go out bare; in passive mode they are wrapped in a passive
// write frame addressed with the status panel's passive address.

#include <QString>

namespace kcon::ui {
class Timer;
class Toolkit;
}  // namespace kcon::ui
namespace kcon::platform {
class Sleeper;
}
namespace kcon::core {
struct SharedState;
class SerialLink;
struct Connection;
class MainWindow;
class WorkFiles;
}  // namespace kcon::core

namespace kcon::datatests {

class SendQueue;

class DataSend {
public:
    // Installs the handlers of Command14, Command15 and the four timers.
    DataSend(core::MainWindow& main, core::SharedState& state, core::SerialLink& link,
             ui::Toolkit& toolkit, platform::Sleeper& sleeper, const core::WorkFiles& files,
             SendQueue& queue);

private:
    enum class Kind { Standard, User };

    void Command14_Click();  // "标准发送"
    void Command15_Click();  // "发送"
    void start(ui::Timer& sendTimer);
    void sendTick(Kind kind);
    void displayTick(Kind kind);
    QString fileName(Kind kind) const;
    // One write per byte on `connection`; false when it ended (or the program is ending) before
    // the last byte.
    bool writeEachByte(const QByteArray& bytes, core::Connection connection);

    core::MainWindow& m_main;
    core::SharedState& m_state;
    core::SerialLink& m_link;
    ui::Toolkit& m_toolkit;
    platform::Sleeper& m_sleeper;
    const core::WorkFiles& m_files;
    SendQueue& m_queue;
};

}  // namespace kcon::datatests

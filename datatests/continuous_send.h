#pragma once

// The continuous-send window `dataset`: the same data block sent again and again at a fixed
// interval, a given number of times or until the operator stops it, for a transmission test
// between two modules. Blocks are framed like the single sends: bare in active mode, as passive
// write frames in passive mode, by the main window's mode field at each block.
//
// The window has two faces: the settings view when it opens, the progress view from 确定 until
// it closes itself. It is modal: the main window takes no input meanwhile, but its receive area
// keeps showing what comes back. Each opening is a new window; `closed` runs when it has closed
// and may destroy this object.

#include "core/serial_link.h"
#include "datatests/link_statistics_view.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace kcon::ui {
class Toolkit;
class Window;
class Container;
class Label;
class Button;
class OptionButton;
class ComboBox;
class TextBox;
class Timer;
enum class MessageIcon;
}  // namespace kcon::ui

namespace kcon::core {
struct SharedState;
class SerialLink;
class MainWindow;
class WorkFiles;
}  // namespace kcon::core

namespace kcon::datatests {

class LinkStatistics;
class LinkStatisticsView;
class LinkReport;

// The send count is a 16-bit counter: an endless run ends here instead of wrapping.
inline constexpr std::int16_t kMaxSendCount = 32767;

// The number at the start of a text, as the count and interval boxes are read: leading spaces,
// an optional sign, digits with an optional decimal fraction; 0 when the text starts with none.
double leadingNumber(QStringView text);

class ContinuousSend {
public:
    ContinuousSend(ui::Toolkit& toolkit, core::SharedState& state, core::SerialLink& link,
                   core::MainWindow& main, const core::WorkFiles& files,
                   std::function<void()> closed);
    ~ContinuousSend();
    ContinuousSend(const ContinuousSend&) = delete;
    ContinuousSend& operator=(const ContinuousSend&) = delete;

    // Window load: takes the standard data `standlen` selects and the user data of the moment
    // (creating the default user data when there is no file), then shows the settings view
    // modally.
    void load();

    ui::Window& window() { return *m_window; }

    // The port is gone: no further block, and the window closes as after 停止 (without
    // touching DTR, which belongs to the next connection).
    void portLost() { Command3_Click(); }

    // Once the window has closed: the final link statistics in a window of their own, when
    // anything came back during the sending; null otherwise.
    std::unique_ptr<LinkReport> takeReport();
    // The settings view filled in as an operator fills it in (standard data, 发射次数 `count`,
    // the interval in milliseconds), then 确定: for a caller that runs a link test itself.
    void startCounted(int count, int intervalMs);
    // 停止, as the operator presses it.
    void stop() { Command3_Click(); }
    bool sending() const;
    // What came back of the blocks so far; null before 确定 and once the window has closed.
    const LinkStatistics* statistics() const { return m_statistics.get(); }
    // The progress line above the figures: blocks sent of the count, time taken and left.
    QString progress() const;

    // --- settings view ---
    ui::Container* settingsPanel = nullptr;
    ui::OptionButton* Option2 = nullptr;  // user data
    ui::Label* Label2 = nullptr;          // "用户数据", selects Option2
    ui::OptionButton* Option3 = nullptr;  // standard data
    ui::Label* Label3 = nullptr;          // "标准数据", selects Option3
    ui::OptionButton* Option4 = nullptr;  // until the operator stops
    ui::Label* Label4 = nullptr;          // "直到被用户中断", selects Option4
    ui::OptionButton* Option5 = nullptr;  // a given number of times
    ui::Label* Label5 = nullptr;          // "发射次数", selects Option5
    ui::TextBox* Text3 = nullptr;         // count box
    ui::ComboBox* Combo1 = nullptr;       // interval box, milliseconds
    ui::Button* Command1 = nullptr;       // 确定
    ui::Button* Command2 = nullptr;       // 取消
    // --- progress view ---
    ui::Container* progressPanel = nullptr;
    ui::Label* Label7 = nullptr;     // port settings box
    ui::Label* Label9 = nullptr;     // send-count box
    ui::Button* Command3 = nullptr;  // 停止
    ui::Button* Command5 = nullptr;  // 标记……: a marker at the block last sent, with a note
    std::unique_ptr<LinkStatisticsView> statisticsView;  // below the progress view's controls

    std::unique_ptr<ui::Timer> Timer1;  // repeat timer: one block per tick
    std::unique_ptr<ui::Timer> Timer2;  // close timer
    std::unique_ptr<ui::Timer> Timer3;  // brings the link statistics on screen up to date

private:
    void buildView();
    void readUserData();
    void showSettingsView();
    void showProgressView();

    void Option5_Click();   // 发射次数
    void Option4_Click();   // 直到被用户中断
    void Command1_Click();  // 确定
    void Command2_Click();  // 取消
    void Command3_Click();  // 停止
    void Command5_Click();  // 标记……
    // The copy's header: what was measured, how and when.
    QString header() const;
    void Timer1_Timer();
    void Timer2_Timer();
    void Timer3_Timer();
    void startStatistics();
    void stopStatistics();
    // Re-arms the repeat timer for the next block's slot.
    void keepToSchedule();
    // Ends the sending early: no further block, the reason shown, then the close timer.
    void stopWith(const QString& message, const QString& title, ui::MessageIcon icon);
    void close();
    // Sent fewer blocks than 发射次数 asked for: 停止, a refusal or a lost port.
    std::optional<StoppedEarly> stoppedEarly() const;

    ui::Toolkit& m_toolkit;
    core::SharedState& m_state;
    core::SerialLink& m_link;
    core::MainWindow& m_main;
    const core::WorkFiles& m_files;
    std::function<void()> m_closed;
    std::unique_ptr<ui::Window> m_window;

    QByteArray m_standardBytes;
    QByteArray m_userBytes;
    QString m_userDataProblem;  // why the user data file could not be read; empty when it could
    std::int16_t m_sendCount = 0;
    bool m_stopFlag = false;
    // The schedule from 确定: slot k falls at m_start + k x m_interval.
    std::chrono::milliseconds m_interval{0};
    std::chrono::milliseconds m_start{0};
    long long m_slot = 0;  // the slot of the last tick
    // What came back of the blocks, from 确定 until the window closes.
    // Shared with the report after the window closes; a marker's prompt holds it weakly.
    std::shared_ptr<LinkStatistics> m_statistics;
    LinkRun m_run;
    int m_tapId = 0;  // the receive tap feeding m_statistics; 0 when none
    std::unique_ptr<LinkReport> m_report;
    core::Connection m_connection;  // the one the window opened on
    // False once this object is gone: a message box it opened may outlive it.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace kcon::datatests

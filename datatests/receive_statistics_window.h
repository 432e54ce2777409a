#pragma once

// The receive-statistics window `recvstats` (data menu, "接收统计……"): the blocks another module
// sends again and again, counted at this end against the block they are known to be. It is not
// modal: the main window and its receive area stay live beside it. It listens on the serial
// link's receive tap while it is shown and brings its figures up to date a few times a second.

#include "datatests/receive_statistics.h"

#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>

namespace kcon::core {
class MainWindow;
class SerialLink;
class WorkFiles;
struct SharedState;
}  // namespace kcon::core

namespace kcon::ui {
class Button;
class ComboBox;
class Timer;
class Toolkit;
class Window;
}  // namespace kcon::ui

namespace kcon::datatests {

class LinkStatisticsView;

class ReceiveStatisticsWindow {
public:
    // Adds its item to the data menu.
    ReceiveStatisticsWindow(core::MainWindow& main, const core::SharedState& state,
                            core::SerialLink& link, ui::Toolkit& toolkit,
                            const core::WorkFiles& files);
    ~ReceiveStatisticsWindow();
    ReceiveStatisticsWindow(const ReceiveStatisticsWindow&) = delete;
    ReceiveStatisticsWindow& operator=(const ReceiveStatisticsWindow&) = delete;

    // Shows the window and counts afresh; a window already shown is left counting.
    void open();
    bool isShown() const;

    // The figures as the window shows them, without the header.
    QString figuresText() const;
    // The lines the copied figures begin with: port, speed, frequencies, data form, interval,
    // start time.
    QString header() const;

    ui::ComboBox* Combo1 = nullptr;     // data form: automatic, standard 19/47/191, user data
    ui::ComboBox* Combo2 = nullptr;     // interval: learned, or one of the continuous send's
    ui::Button* Command1 = nullptr;     // 重置: counting starts afresh
    ui::Button* Command2 = nullptr;     // 关闭
    std::unique_ptr<ui::Timer> Timer1;  // brings the figures on screen up to date

private:
    void build();
    void reset();
    void close();
    void Timer1_Timer();
    QString expectedName() const;
    // The figures, or why there are none yet.
    QString countedText() const;

    core::MainWindow& m_main;
    const core::SharedState& m_state;
    core::SerialLink& m_link;
    ui::Toolkit& m_toolkit;
    const core::WorkFiles& m_files;
    std::unique_ptr<ui::Window> m_window;
    std::unique_ptr<LinkStatisticsView> m_view;
    std::unique_ptr<ReceiveStatistics> m_statistics;
    std::vector<QString> m_candidateNames;  // beside the matcher's candidates
    bool m_noUserData = false;              // user data chosen, and there is none
    std::optional<Millis> m_chosenInterval;
    bool m_intervalRefused = false;  // the interval box holds no interval
    Millis m_startedAt{0};
    QDateTime m_startTime;
    int m_tapId = 0;
};

}  // namespace kcon::datatests

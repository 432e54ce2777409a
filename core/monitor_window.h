#pragma once

// The link monitor's window "通信监视" (the data menu's "通信监视……", after the receive log): the
// monitor's rows as a table, filtered by direction and kind, searched by hex or by name, paused,
// cleared, copied and saved. Not modal: the main window stays live. The monitor listens from
// the start, so a window opened at any time shows the connection from its port's opening (as
// far back as the ring reaches); the window itself exists only while it is open.

#include "core/link_monitor.h"

#include <cstdint>
#include <deque>
#include <memory>

namespace kcon::ui {
class Button;
class ComboBox;
class Label;
class Table;
class TextBox;
class Timer;
class Toolkit;
class Window;
}  // namespace kcon::ui

namespace kcon::core {

class MainWindow;
class SerialLink;
class WorkFiles;

class MonitorWindow {
public:
    MonitorWindow(MainWindow& main, SerialLink& link, ui::Toolkit& toolkit, const WorkFiles& files);
    ~MonitorWindow();

    void open();
    void close();
    bool isShown() const;
    LinkMonitor& monitor() { return m_monitor; }
    // The rows shown (filtered) as the table has them, oldest first.
    std::vector<const MonitorRow*> shownRows() const;

private:
    void build();
    // Brings the table up to date with the monitor (a tick of `monitor.Timer1`).
    void refresh();
    // A changed filter or search: the shown rows are picked afresh.
    void refilter();
    RowFilter filter() const;
    const MonitorRow* rowAt(int shownIndex) const;
    // Since the shown row before it (the first shown: since the row before it on the line).
    qint64 shownGap(int shownIndex) const;
    QString cell(int shownIndex, int column) const;
    QString tip(int shownIndex) const;
    void showCounts();
    void togglePause();
    void clear();
    void copySelection();
    void save();

    MainWindow& m_main;
    SerialLink& m_link;
    ui::Toolkit& m_toolkit;
    const WorkFiles& m_files;
    LinkMonitor m_monitor;
    // Numbers of the rows shown, oldest first; the ring's numbers run on without a gap.
    std::deque<std::uint64_t> m_shown;
    std::uint64_t m_lastSeen = 0;  // the newest row number looked at
    bool m_paused = false;

    std::unique_ptr<ui::Window> m_window;
    std::unique_ptr<ui::Timer> Timer1;  // brings the table up to date
    ui::ComboBox* Combo1 = nullptr;     // direction
    ui::ComboBox* Combo2 = nullptr;     // kind
    ui::TextBox* Text1 = nullptr;       // search
    ui::Table* Table1 = nullptr;
    ui::Label* Label1 = nullptr;     // counts
    ui::Button* Command1 = nullptr;  // pause / resume
    ui::Button* Command2 = nullptr;  // clear
    ui::Button* Command3 = nullptr;  // copy
    ui::Button* Command4 = nullptr;  // save
    ui::Button* Command5 = nullptr;  // close
};

}  // namespace kcon::core

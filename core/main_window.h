#pragma once

// The main window `main`: receive and send areas, the data-test buttons and their button sets,
// the status panel, the hint line, the clock, the menus and the caption. It owns every timer of
// the main window; the controllers that drive a timer install its tick handler.
//
// Controls keep the console's own names and are reachable by them, so the receive handler and
// the other windows write the status panel "by name".

#include "core/module_report.h"
#include "core/shared_state.h"
#include "ui/toolkit.h"

#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace kcon::core {

class MainWindow {
public:
    MainWindow(ui::Toolkit& toolkit, SharedState& state);
    ~MainWindow();

    ui::Window& window() { return *m_window; }

    // The view's share of loading: areas emptied, every status value "****", production
    // buttons hidden, "20字节" checked, hint line shown, clock field set to the current time,
    // every timer stopped and given its interval, caption "K系列模块测试V2.0", the Help item
    // captioned "版本 V2.0". The window is shown.
    void load();

    // The window closed by the operator (or the console stopped by the system the same way):
    // the program ends, and what it holds (the port, the receive log) is released as it goes.
    void Form_Unload();

    void setCaption(const QString& caption) { m_window->setCaption(caption); }
    QString caption() const { return m_window->caption(); }

    // Button sets: the enabled state of the five data-test buttons.
    void commfalse();
    void commtrue();
    void zdcommtrue();
    void bdcommtrue();

    // The free-text block beside the status panel (demo mode says there what it plays).
    // The contact block's four lines, and their tool tips (empty: none).
    void setContactTexts(const std::array<QString, 4>& lines,
                         const std::array<QString, 4>& tips = {});

    // The line has ended: stops every timer of the window but the clock and the end of a
    // receive burst, so that nothing goes on about the line that has gone.
    void stopPortTimers();

    // All thirteen status values back to "****", and the report behind them forgotten.
    void clearStatusValues();
    // Shows a status value label together with its caption label.
    void showStatusField(ui::Label& value);

    // What the module's replies said, as data; the panel shows it as text.
    ModuleReport reported;

    // --- controls, by the console's names ---
    ui::Label* Label36 = nullptr;  // title banner
    ui::Label* Label28 = nullptr;  // "接收区"
    ui::Label* Label29 = nullptr;  // "发送区"
    ui::TextBox* Text3 = nullptr;  // receive area
    ui::TextBox* Text4 = nullptr;  // send area
    ui::Label* Label32 = nullptr;  // editor prompt, hidden at load
    ui::Label* Label37 = nullptr;  // byte count, hidden at load

    ui::Button* Command1 = nullptr;   // "判断内存"
    ui::Button* Command12 = nullptr;  // "读数据"
    ui::Button* Command13 = nullptr;  // "连续发送"
    ui::Button* Command14 = nullptr;  // "标准发送"
    ui::Button* Command15 = nullptr;  // "发送"

    // Status panel: value labels, with their caption labels beside them.
    ui::Label* Label31 = nullptr;   // working mode          (caption Label30)
    ui::Label* Label11 = nullptr;   // passive address       (Label6)
    ui::Label* Label22 = nullptr;   // transmit frequency    (Label16)
    ui::Label* Label21 = nullptr;   // receive frequency     (Label17)
    ui::Label* Label12 = nullptr;   // port number           (Label7)
    ui::Label* Label23 = nullptr;   // version               (Label18)
    ui::Label* Label13 = nullptr;   // parity                (Label8)
    ui::Label* Label100 = nullptr;  // data bits             (Label101)
    ui::Label* Label15 = nullptr;   // speed                 (Label10)
    ui::Label* Label24 = nullptr;   // standard data length  (Label19)
    ui::Label* Label20 = nullptr;   // work form             (Label14)
    ui::Label* Label33 = nullptr;   // station               (Label25)
    ui::Label* Label27 = nullptr;   // status                (Label26)
    ui::Label *Label30 = nullptr, *Label6 = nullptr, *Label16 = nullptr, *Label17 = nullptr,
              *Label7 = nullptr, *Label18 = nullptr, *Label8 = nullptr, *Label101 = nullptr,
              *Label10 = nullptr, *Label19 = nullptr, *Label14 = nullptr, *Label25 = nullptr,
              *Label26 = nullptr;

    ui::Label* Label60 = nullptr;  // hint line
    ui::Label* Label45 = nullptr;  // clock field

    // Production buttons (hidden at load).
    ui::Button* productionStart = nullptr;    // "发射1010" (Command5)
    ui::Button* productionStop = nullptr;     // "停发1010" (Command6)
    std::vector<ui::Button*> channelButtons;  // Command7 ... Command11: "信道 1" ... "信道 5"
    // The seven production buttons together; the production test mode is on while they show.
    void setProductionButtonsVisible(bool visible);

    // Menus. "数据设置&D":
    ui::Menu* dataMenu = nullptr;
    ui::Action *createUserData = nullptr, *modifyUserData = nullptr, *showUserData = nullptr,
               *showStandardData = nullptr;
    // "参数设置&M":
    ui::Menu* settingsMenu = nullptr;
    ui::Action* frequencySettings = nullptr;                          // "频率设置……"
    ui::Action* moduleMode = nullptr;                                 // "模块模式设置……"
    ui::Action* moduleSerial = nullptr;                               // "模块串口设置……"
    ui::Action *workFormNormal = nullptr, *workFormSaving = nullptr;  // "工作形式设置"
    ui::Action *stationMaster = nullptr, *stationSlave = nullptr;     // "主从站点设置"
    ui::Action* moduleBaud = nullptr;                                 // "模块波特率……"
    ui::Menu* cssetslave = nullptr;        // "模块地址设置", enabled by the mode reply
    ui::Action* passiveAddress = nullptr;  // "被动地址设置……"
    ui::Action *length192 = nullptr, *length48 = nullptr, *length20 = nullptr;
    // "生产参数设置&P"; the production test's window adds its item at the end:
    ui::Menu* productionMenu = nullptr;
    ui::Action* testStateToggle = nullptr;  // "测试状态转换"
    std::vector<ui::Action*> testChannels;  // "信道 1" ... "信道 5"
    ui::Action *parityNone = nullptr, *parityOdd = nullptr, *parityEven = nullptr,
               *paritySpace = nullptr, *parityMark = nullptr;
    // "帮助&H":
    ui::Action* helpver = nullptr;
    // "Language / 语言", the same in every language: the language of the next start.
    ui::Action *languageChinese = nullptr, *languageEnglish = nullptr;

    // --- timers of the main window ---
    std::unique_ptr<ui::Timer> Timer1;   // no-answer timer: shows the set-up dialog
    std::unique_ptr<ui::Timer> Timer2;   // blink of the status value
    std::unique_ptr<ui::Timer> Timer6;   // end of a receive burst
    std::unique_ptr<ui::Timer> Timer12;  // clock
    std::unique_ptr<ui::Timer> Timer22;  // port information into the status panel
    std::unique_ptr<ui::Timer> Timer25;  // presence query after an address set
    std::unique_ptr<ui::Timer> Timer26;  // automatic search step
    std::unique_ptr<ui::Timer> Timer27;  // status-query chain
    std::unique_ptr<ui::Timer> Timer28;  // re-query after a configuration set
    std::unique_ptr<ui::Timer> Timer10;  // standard send: writes the standard data
    std::unique_ptr<ui::Timer> Timer11;  // user send: writes the user data
    std::unique_ptr<ui::Timer> Timer4;   // standard send: shows what was sent
    std::unique_ptr<ui::Timer> Timer5;   // user send: shows what was sent
    std::unique_ptr<ui::Timer> Timer29;  // "读数据" enabled again after a read

private:
    struct StatusField {
        ui::Label* caption;
        ui::Label* value;
    };

    void buildView();
    void buildWorkArea(ui::Container& parent);
    void buildStatusPanel(ui::Container& parent);
    void buildMenus();
    void buildTimers();
    // Every timer of the window, with the interval loading gives it.
    std::array<std::pair<ui::Timer*, ui::Millis>, 14> timerIntervals() const;
    void connectHintLine();
    void showHint(const QString& text);
    void setButtonSet(bool passiveButtons, bool sendButtons);
    void showClockTime();

    void Timer2_Timer();   // blink of the status value
    void Timer12_Timer();  // clock
    void Timer22_Timer();  // port information

    ui::Toolkit& m_toolkit;
    SharedState& m_state;
    std::unique_ptr<ui::Window> m_window;
    std::vector<StatusField> m_statusFields;  // in the order of the panel
    std::array<ui::Label*, 4> m_contactLabels{};
    bool m_blinkPhase = true;       // true: the next blink tick shows yellow
    std::int16_t m_blinkCount = 0;  // ticks of the running blink series
};

}  // namespace kcon::core

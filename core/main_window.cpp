/*
 * Builds the console's main window through the toolkit and keeps the handles to its widgets, menus
 * and timers. The constructor runs buildView, buildMenus, buildTimers and connectHintLine in that
 * order, because the hint wiring reads widgets and the m_statusFields list that the builders fill.
 * load() then resets every text, check mark and timer interval and shows the window at a fixed
 * size. timerIntervals() is the one list of timers that both load() and stopPortTimers() walk. Of
 * the timers, only Timer2 (blink), Timer12 (clock) and Timer22 (port information) get tick
 * handlers in this file.
 */
#include "core/main_window.h"

#include "core/main_window_texts.h"
#include "core/texts.h"
#include "core/timings.h"

#include <QDateTime>
#include <QLocale>

#include <string>
#include <utility>

namespace kcon::core {

namespace {

namespace t = main_texts;
using ui::Align;
using ui::Cell;
using ui::Direction;

// The window is sized to fit a 1280x800 screen with its title bar and a task bar.
constexpr int kWindowWidth = 1180;
// load() passes these two values to setFixedSize, so the window cannot be resized.
constexpr int kWindowHeight = 720;
// The hint line takes most of the bottom row; the clock keeps enough for the time.
constexpr int kHintLineWidth = 860;
constexpr int kClockWidth = 150;
// Status values are wide enough for their longest content, so a value arriving from the
// module does not make the panel jump.
constexpr int kValueWidth = 120;
// buildStatusPanel picks this width only for the version value, by comparing the field's target
// with &Label23.
constexpr int kVersionValueWidth = 150;
// Gives five channel buttons, named Command7 to Command11 (6 + k), and five test-channel menu
// items, named fr1(1) to fr1(5).
constexpr int kChannelCount = 5;
// Timer2_Timer stops after this many ticks. Odd ticks paint yellow and even ticks black, so eight
// ticks give four flashes that end black, and the next run starts on yellow again.
constexpr int kBlinkTicks = 8;

const ui::Font kWindowFont{t::kSongTi};
const ui::Font kAreaFont{t::kSongTi, 14.25};
const ui::Font kBannerFont{t::kSongTi, 22, true, true};

// Every label made through here gets the window font. The reference returned is the label the
// container created, kept by the callers as a member pointer.
ui::Label& addLabel(ui::Container& parent, const std::string& name, const QString& text,
                    Cell cell = {}) {
    ui::Label& label = parent.addLabel(name, text, cell);
    label.setFont(kWindowFont);
    return label;
}

ui::Button& addButton(ui::Container& parent, const std::string& name, const QString& text,
                      const QString& toolTip) {
    ui::Button& button = parent.addButton(name, text);
    button.setFont(kWindowFont);
    button.setToolTip(toolTip);
    return button;
}

// Both text areas, receive and send, share the larger area font and carry their explanation as a
// tooltip, which the hint line repeats on mouse move.
ui::TextBox& addArea(ui::Container& parent, const std::string& name, const QString& toolTip,
                     Cell cell) {
    ui::TextBox& area = parent.addTextBox(name, true, cell);
    area.setFont(kAreaFont);
    area.setToolTip(toolTip);
    return area;
}

}  // namespace

MainWindow::MainWindow(ui::Toolkit& toolkit, SharedState& state)
    : m_toolkit(toolkit),
      m_state(state),
      m_window(toolkit.createWindow("main", ui::WindowKind::Main, nullptr)) {
    // The builders must run before connectHintLine, which reads the widgets and m_statusFields
    // that they fill.
    buildView();
    buildMenus();
    buildTimers();
    connectHintLine();
    // Closing the main window ends the whole program with exit code 0, through Form_Unload.
    m_window->onClose([this] { Form_Unload(); });
    // The handler only runs on a click, after buildMenus has set dataMenu.
    m_window->onBackgroundRightClick([this] { dataMenu->popup(); });
}

MainWindow::~MainWindow() = default;

void MainWindow::Form_Unload() {
    m_toolkit.quit(0);
}

void MainWindow::buildView() {
    // The page stacks four parts top to bottom: the banner, the work grid, the status and contact
    // row, and the hint and clock row.
    ui::Container& page = m_window->content().addContainer(Direction::Column);

    Label36 = &page.addLabel("Label36", t::kBanner);
    Label36->setFont(kBannerFont);
    Label36->setTextColor(ui::colors::darkBlue);
    Label36->setAlignment(Align::Center);

    buildWorkArea(page);

    ui::Container& lower = page.addContainer(Direction::Row);
    buildStatusPanel(lower);
    // No stretch in here: it would make the lower row claim height the two areas need.
    ui::Container& contact = lower.addGroup(QString(), Direction::Column);
    // setContactTexts fills these four labels by index, so their order here (port, directory,
    // version, help) fixes which line goes where.
    m_contactLabels = {&addLabel(contact, "contactPort", QString()),
                       &addLabel(contact, "contactDirectory", QString()),
                       &addLabel(contact, "contactVersion", QString()),
                       &addLabel(contact, "contactHelp", QString())};

    ui::Container& bottom = page.addContainer(Direction::Row);
    Label60 = &addLabel(bottom, "Label60", QString());
    Label60->setTextColor(ui::colors::darkBlue);
    Label60->setBordered(true);
    // The hint line is the bottom row's widest part. showHint only writes to it while it is
    // visible.
    Label60->setMinimumWidth(kHintLineWidth);
    bottom.addPicture("Picture1", QStringLiteral(":/kcon/picture.png"));
    Label45 = &addLabel(bottom, "Label45", QString());
    Label45->setBordered(true);
    Label45->setAlignment(Align::Right);
    Label45->setMinimumWidth(kClockWidth);
    Label45->setToolTip(t::kClockTip);
}

// Receive area on the left, send area on the right, the production column between them; the
// receive area reaches down beside the data-test buttons so both columns end on one line.
void MainWindow::buildWorkArea(ui::Container& parent) {
    ui::Container& grid = parent.addGroup(QString(), Direction::Grid);

    Label28 = &addLabel(grid, "Label28", t::kReceiveHeading, {0, 0});
    // The receive area starts below its heading and spans two grid rows, reaching down beside the
    // data-test buttons.
    Text3 = &addArea(grid, "Text3", t::kReceiveTip, {1, 0, 2, 1});

    // The production column sits in the grid column between the two areas and spans the same two
    // rows. load() hides its buttons.
    ui::Container& production = grid.addContainer(Direction::Column, {1, 1, 2, 1});
    productionStart = &addButton(production, "Command5", t::kPatternStart, t::kPatternStartTip);
    productionStop = &addButton(production, "Command6", t::kPatternStop, t::kPatternStopTip);
    for (int k = 1; k <= kChannelCount; ++k) {
        channelButtons.push_back(&addButton(production, "Command" + std::to_string(6 + k),
                                            t::kChannel.arg(k), t::kChannelInitialTip.arg(k)));
    }
    // The stretch keeps the start, stop and channel buttons packed at the top of the column.
    production.addStretch();

    // The prompt takes the heading's place while an editor runs, so they share one row.
    ui::Container& sendHeading = grid.addContainer(Direction::Row, {0, 2});
    Label29 = &addLabel(sendHeading, "Label29", t::kSendHeading);
    Label32 = &addLabel(sendHeading, "Label32", QString());
    Label32->setTextColor(ui::colors::red);
    sendHeading.addStretch();

    Text4 = &addArea(grid, "Text4", t::kSendTip, {1, 2});
    // The send area starts locked.
    Text4->setLocked(true);

    ui::Container& buttons = grid.addContainer(Direction::Row, {2, 2});
    Command1 = &addButton(buttons, "Command1", t::kMemoryCheck, t::kMemoryCheckTip);
    Command12 = &addButton(buttons, "Command12", t::kReadData, t::kReadDataTip);
    Command13 = &addButton(buttons, "Command13", t::kContinuousSend, t::kContinuousSendTip);
    Command14 = &addButton(buttons, "Command14", t::kStandardSend, t::kStandardSendTip);
    Command15 = &addButton(buttons, "Command15", t::kSend, t::kSendButtonTip);
    buttons.addStretch();
    // The byte-count caption sits after the stretch, at the right end of the button row. load()
    // hides it.
    Label37 = &addLabel(buttons, "Label37", t::kByteCountCaption);
}

// Twelve fields in three columns grouped by what they describe (the module's role, its radio,
// the PC side), the status line across the whole panel below them.
void MainWindow::buildStatusPanel(ui::Container& parent) {
    ui::Container& grid = parent.addGroup(QString(), Direction::Grid);

    // Holds pointers to the member pointers, so the one loop below can both create each label pair
    // and store it in its member.
    struct Field {
        ui::Label** caption;
        const char* captionName;
        const Text& captionText;
        ui::Label** value;
        const char* valueName;
        const Text* toolTip;
        int row, column;
    };
    // Twelve fields in rows 0 to 3 of three columns, plus the status line in row 4. Only the
    // status line has no tooltip, and that null is what marks it.
    const Field fields[] = {
        {&Label30, "Label30", t::kModeCaption, &Label31, "Label31", &t::kModeTip, 0, 0},
        {&Label6, "Label6", t::kAddressCaption, &Label11, "Label11", &t::kAddressTip, 1, 0},
        {&Label14, "Label14", t::kWorkFormCaption, &Label20, "Label20", &t::kWorkFormTip, 2, 0},
        {&Label25, "Label25", t::kStationCaption, &Label33, "Label33", &t::kStationTip, 3, 0},
        {&Label16, "Label16", t::kTransmitCaption, &Label22, "Label22", &t::kTransmitTip, 0, 1},
        {&Label17, "Label17", t::kReceiveCaption, &Label21, "Label21", &t::kReceiveFreqTip, 1, 1},
        {&Label18, "Label18", t::kVersionCaption, &Label23, "Label23", &t::kVersionTip, 2, 1},
        {&Label101, "Label101", t::kDataBitsCaption, &Label100, "Label100", &t::kDataBitsTip, 3, 1},
        {&Label7, "Label7", t::kPortCaption, &Label12, "Label12", &t::kPortTip, 0, 2},
        {&Label8, "Label8", t::kParityCaption, &Label13, "Label13", &t::kParityTip, 1, 2},
        {&Label10, "Label10", t::kSpeedCaption, &Label15, "Label15", &t::kSpeedTip, 2, 2},
        {&Label19, "Label19", t::kLengthCaption, &Label24, "Label24", &t::kLengthTip, 3, 2},
        {&Label26, "Label26", t::kStatusCaption, &Label27, "Label27", nullptr, 4, 0},
    };
    for (const Field& f : fields) {
        const bool statusLine = f.toolTip == nullptr;
        *f.caption = &addLabel(grid, f.captionName, f.captionText, {f.row, 2 * f.column});
        Cell valueCell{f.row, 2 * f.column + 1};
        if (statusLine) {
            // Starting at grid column 1, a span of 5 covers columns 1 to 5, the full width of the
            // three field columns.
            valueCell.columnSpan = 5;
        }
        ui::Label& value = addLabel(grid, f.valueName, t::kUnknownValue, valueCell);
        value.setBordered(true);
        value.setAlignment(Align::Center);
        value.setTextColor(ui::colors::darkRedBrown);
        value.setMinimumWidth(f.value == &Label23 ? kVersionValueWidth : kValueWidth);
        // Overrides the dark red-brown set just above. Timer2_Timer later blinks this label
        // between yellow and black.
        if (statusLine) {
            value.setTextColor(ui::colors::black);
            value.setBackgroundColor(ui::colors::grey);
        } else {
            value.setToolTip(*f.toolTip);
        }
        *f.value = &value;
        // Every entry, the status line included, is recorded in table order. clearStatusValues,
        // showStatusField and connectHintLine walk this list.
        m_statusFields.push_back({*f.caption, &value});
    }
}

void MainWindow::buildMenus() {
    dataMenu = &m_window->addMenu("dataMenu", t::kDataMenu);
    createUserData = &dataMenu->addAction("createUserData", t::kCreateUserData);
    modifyUserData = &dataMenu->addAction("modifyUserData", t::kModifyUserData);
    showUserData = &dataMenu->addAction("showUserData", t::kShowUserData);
    showStandardData = &dataMenu->addAction("showStandardData", t::kShowStandardData);

    settingsMenu = &m_window->addMenu("settingsMenu", t::kSettingsMenu);
    ui::Menu& settings = *settingsMenu;
    frequencySettings = &settings.addAction("cssetfreq", t::kFrequencySettings);
    moduleMode = &settings.addAction("moudle_sett", t::kModuleMode);
    moduleSerial = &settings.addAction("moudle_set_comm", t::kModuleSerial);
    ui::Menu& workForm = settings.addMenu("work_stdio", t::kWorkFormMenu);
    workFormNormal = &workForm.addAction("stand_xinshi", t::kWorkFormNormal);
    workFormSaving = &workForm.addAction("indle_xinshi", t::kWorkFormSaving);
    ui::Menu& station = settings.addMenu("mainpointset", t::kStationMenu);
    stationMaster = &station.addAction("idle_main", t::kStationMaster);
    stationSlave = &station.addAction("idle_cong", t::kStationSlave);
    moduleBaud = &settings.addAction("set_baud", t::kModuleBaud);
    cssetslave = &settings.addMenu("cssetslave", t::kAddressMenu);
    passiveAddress = &cssetslave->addAction("shenfen", t::kPassiveAddress);
    ui::Menu& length = settings.addMenu("lengthMenu", t::kLengthMenu);
    // The items are added longest first, but each caption is indexed into kLengthCaptions, the
    // same array Timer22_Timer reads with m_state.standlen.
    length192 = &length.addAction("length192", t::kLengthCaptions[2]);
    length48 = &length.addAction("length48", t::kLengthCaptions[1]);
    length20 = &length.addAction("length20", t::kLengthCaptions[0]);

    productionMenu = &m_window->addMenu("productionMenu", t::kProductionMenu);
    ui::Menu& production = *productionMenu;
    testStateToggle = &production.addAction("productsetchange", t::kTestStateToggle);
    ui::Menu& channels = production.addMenu("productsetfreqset", t::kTestFrequencyMenu);
    for (int k = 1; k <= kChannelCount; ++k) {
        // Each test channel item gets its index in its object name and its number in its caption,
        // from 1 to kChannelCount.
        testChannels.push_back(
            &channels.addAction("fr1(" + std::to_string(k) + ")", t::kChannel.arg(k)));
    }
    production.addSeparator();
    parityNone = &production.addAction("parityNone", t::kParityNone);
    parityOdd = &production.addAction("parityOdd", t::kParityOdd);
    parityEven = &production.addAction("parityEven", t::kParityEven);
    paritySpace = &production.addAction("paritySpace", t::kParitySpace);
    parityMark = &production.addAction("parityMark", t::kParityMark);

    ui::Menu& help = m_window->addMenu("helpMenu", t::kHelpMenu);
    helpver = &help.addAction("helpver", t::kVersionItem);
    ui::Menu& language = help.addMenu("languageMenu", t::kLanguageMenu);
    languageChinese = &language.addAction("languageChinese", t::kLanguageChinese);
    languageEnglish = &language.addAction("languageEnglish", t::kLanguageEnglish);
}

void MainWindow::buildTimers() {
    // The timers are held through smart pointers, hence the .get() calls in timerIntervals().
    Timer1 = m_toolkit.createTimer("Timer1");
    Timer2 = m_toolkit.createTimer("Timer2");
    Timer6 = m_toolkit.createTimer("Timer6");
    Timer12 = m_toolkit.createTimer("Timer12");
    Timer22 = m_toolkit.createTimer("Timer22");
    Timer25 = m_toolkit.createTimer("Timer25");
    Timer26 = m_toolkit.createTimer("Timer26");
    Timer27 = m_toolkit.createTimer("Timer27");
    Timer28 = m_toolkit.createTimer("Timer28");
    Timer10 = m_toolkit.createTimer("Timer10");
    Timer11 = m_toolkit.createTimer("Timer11");
    Timer4 = m_toolkit.createTimer("Timer4");
    Timer5 = m_toolkit.createTimer("Timer5");
    Timer29 = m_toolkit.createTimer("Timer29");
    // Only these three get tick handlers here. The other timers only get intervals, from load().
    Timer2->onTick([this] { Timer2_Timer(); });
    Timer12->onTick([this] { Timer12_Timer(); });
    Timer22->onTick([this] { Timer22_Timer(); });
}

// Each of the fourteen timers appears once, and the array size must match the entry count. Timer10
// and Timer11 share one interval, as do Timer4 and Timer5.
std::array<std::pair<ui::Timer*, ui::Millis>, 14> MainWindow::timerIntervals() const {
    namespace tm = timings;
    return {{
        {Timer1.get(), tm::kFirstDialogDelay},
        {Timer2.get(), tm::kBlink},
        {Timer6.get(), tm::kEndOfBurst},
        {Timer12.get(), tm::kClock},
        {Timer22.get(), tm::kPortInfo},
        {Timer25.get(), tm::kAddressRequery},
        {Timer26.get(), tm::kSearchStep},
        {Timer27.get(), tm::kFirstStatusQuery},
        {Timer28.get(), tm::kRequery},
        {Timer10.get(), tm::kSendStart},
        {Timer11.get(), tm::kSendStart},
        {Timer4.get(), tm::kSendDisplay},
        {Timer5.get(), tm::kSendDisplay},
        {Timer29.get(), tm::kReadButtonBack},
    }};
}

void MainWindow::connectHintLine() {
    // The widgets whose tooltip the hint line repeats on mouse move: both areas, the five data
    // buttons, and the status values added below.
    std::vector<ui::Widget*> withTip = {Text3,     Text4,     Command1, Command12,
                                        Command13, Command14, Command15};
    for (const StatusField& field : m_statusFields) {
        // The status line is left out because it never gets a tooltip in buildStatusPanel.
        if (field.value != Label27) {
            withTip.push_back(field.value);
        }
    }
    for (ui::Widget* widget : withTip) {
        // The tooltip is read when the mouse moves, not when the handler is connected, so a
        // tooltip changed later shows its new text.
        widget->onMouseMove([this, widget] { showHint(widget->toolTip()); });
    }
    // These have nothing to explain; leaving an old hint standing there would mislead.
    for (ui::Widget* widget : {static_cast<ui::Widget*>(Label45), static_cast<ui::Widget*>(Label14),
                               static_cast<ui::Widget*>(Label25)}) {
        widget->onMouseMove([this] { showHint(QString()); });
    }
    // Moving over bare background clears the hint too.
    m_window->onBackgroundMouseMove([this] { showHint(QString()); });
}

void MainWindow::showHint(const QString& text) {
    // While the hint line is hidden, hints are dropped rather than stored for later. load() makes
    // it visible.
    if (Label60->isVisible()) {
        Label60->setText(text);
    }
}

void MainWindow::load() {
    Text3->setText(QString());
    Text4->setText(QString());
    clearStatusValues();
    // The production buttons start hidden, and so do the prompt beside the send heading and the
    // byte-count caption.
    setProductionButtonsVisible(false);
    Label32->setVisible(false);
    Label37->setVisible(false);
    length192->setChecked(false);
    length48->setChecked(false);
    // Length 20, index 0 in kLengthCaptions, is the checked default.
    length20->setChecked(true);
    Label60->setVisible(true);
    showClockTime();
    Label45->setToolTip(t::kClockTip);

    // Every timer is stopped and given its interval, and none is started here, so nothing ticks
    // until other code starts it.
    for (const auto& [timer, interval] : timerIntervals()) {
        timer->stop();
        timer->setInterval(interval);
    }
    // With this reset, the next blink starts on yellow with a fresh count of eight ticks.
    m_blinkPhase = true;
    m_blinkCount = 0;

    setCaption(texts::kMainCaption);
    helpver->setText(t::kVersionItemLoaded);
    m_window->setFixedSize(kWindowWidth, kWindowHeight);
    m_window->show();
}

// The first flag covers the memory-check and read-data buttons. The second covers continuous,
// standard and plain send.
void MainWindow::setButtonSet(bool passiveButtons, bool sendButtons) {
    Command1->setEnabled(passiveButtons);
    Command12->setEnabled(passiveButtons);
    Command13->setEnabled(sendButtons);
    Command14->setEnabled(sendButtons);
    Command15->setEnabled(sendButtons);
}

void MainWindow::commfalse() {
    setButtonSet(false, false);
}
void MainWindow::commtrue() {
    setButtonSet(true, true);
}
// Enables only the three send buttons and leaves memory check and read data disabled.
void MainWindow::zdcommtrue() {
    setButtonSet(false, true);
}
void MainWindow::bdcommtrue() {
    setButtonSet(true, true);
}

void MainWindow::stopPortTimers() {
    // Every timer but two: the clock keeps the time, and the end of the last burst still closes
    // its line in the receive area. Any other, left running, would go on about a line that has
    // gone (the port information would fill the panel the loss has just cleared); taken from
    // the window's one list of timers, a timer added later is stopped too.
    for (const auto& [timer, interval] : timerIntervals()) {
        // Pointer comparison against the two exempt timers. Any timer present in timerIntervals()
        // is covered without touching this loop.
        if (timer != Timer12.get() && timer != Timer6.get()) {
            timer->stop();
        }
    }
}

// Line i and tip i both go to contact label i. All four are set on every call.
void MainWindow::setContactTexts(const std::array<QString, 4>& lines,
                                 const std::array<QString, 4>& tips) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        m_contactLabels[i]->setText(lines[i]);
        m_contactLabels[i]->setToolTip(tips[i]);
    }
}

void MainWindow::clearStatusValues() {
    for (const StatusField& field : m_statusFields) {
        field.value->setText(t::kUnknownValue);
    }
    // Along with the shown values, this resets `reported` to its default value.
    reported = {};
}

// Searches m_statusFields for the label and shows both its caption and its value. A label not in
// the list changes nothing.
void MainWindow::showStatusField(ui::Label& value) {
    for (const StatusField& field : m_statusFields) {
        if (field.value == &value) {
            field.caption->setVisible(true);
            field.value->setVisible(true);
            return;
        }
    }
}

void MainWindow::setProductionButtonsVisible(bool visible) {
    productionStart->setVisible(visible);
    productionStop->setVisible(visible);
    for (ui::Button* button : channelButtons) {
        button->setVisible(visible);
    }
}

void MainWindow::showClockTime() {
    Label45->setText(m_toolkit.currentDateTime().toString(t::kClockFormat));
}

// Each tick flips the status line's colour. The timer stops itself after kBlinkTicks ticks and
// resets the phase and count.
void MainWindow::Timer2_Timer() {
    Label27->setTextColor(m_blinkPhase ? ui::colors::yellow : ui::colors::black);
    m_blinkPhase = !m_blinkPhase;
    ++m_blinkCount;
    if (m_blinkCount >= kBlinkTicks) {
        m_blinkPhase = true;
        m_blinkCount = 0;
        Timer2->stop();
    }
}

void MainWindow::Timer12_Timer() {
    const QDateTime now = m_toolkit.currentDateTime();
    Label45->setText(now.toString(t::kClockFormat));
    // The weekday is named in the console's language, whatever the PC's own locale.
    const QLocale consoleLocale(t::kDateLocale.toString());
    // QDate::dayOfWeek gives 1 for Monday to 7 for Sunday, the same numbering QLocale::dayName
    // takes.
    Label45->setToolTip(now.date().toString(t::kDateFormat) + t::kDateWeekdayGap +
                        consoleLocale.dayName(now.date().dayOfWeek(), QLocale::LongFormat));
}

void MainWindow::Timer22_Timer() {
    // Works as a one-shot: it stops itself first, so each start gives a single update of the port
    // fields.
    Timer22->stop();
    Label12->setText(t::kPortPrefix + m_state.portnum);
    // An index outside kLengthCaptions leaves the length value as it was, instead of reading past
    // the array.
    if (m_state.standlen >= 0 && m_state.standlen < std::ssize(t::kLengthCaptions)) {
        Label24->setText(t::kLengthCaptions[m_state.standlen]);
    }
    Label15->setText(m_state.comrate + t::kSpeedUnit);
    Label13->setText(m_state.portjiou);
    // These four fields are shown, caption and value, once they hold the port information.
    for (ui::Label* value : {Label12, Label24, Label15, Label13}) {
        showStatusField(*value);
    }
}

}  // namespace kcon::core

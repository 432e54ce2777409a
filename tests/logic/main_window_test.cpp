/*
 * Drives the main console window through a headless toolkit and a virtual clock. It checks the
 * view after load, the menus, the data button sets, the hint line, the timers and the date and
 * time display. Each fixture test builds a fresh clock, toolkit, shared state and window, and the
 * fixture constructor loads the window once. Some tests call load again or change shared state
 * before a timer fires. Timers tick only inside clock.advance, so each tick lands at a known
 * point. Controls are looked up by window and control name, and any toolkit error fails the
 * running test.
 */
#include "core/main_window.h"
#include "core/shared_state.h"
#include "ui/headless/headless_toolkit.h"
#include "ui/headless/virtual_clock.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using kcon::core::MainWindow;
using kcon::core::SharedState;
using kcon::headless::HeadlessToolkit;
using kcon::headless::VirtualClock;
namespace colors = kcon::ui::colors;

namespace {

// The thirteen status value labels. Load and clearStatusValues both reset each of them to "****".
// Label27 is also the label that blinks, and it leaves the hint line unchanged when hovered.
const std::vector<std::string> kValueLabels = {
    "Label31",  "Label11", "Label22", "Label21", "Label12", "Label23", "Label13",
    "Label100", "Label15", "Label24", "Label20", "Label33", "Label27"};
// The seven production test buttons, all of them expected hidden right after load.
const std::vector<std::string> kProductionButtons = {
    "Command5", "Command6", "Command7", "Command8", "Command9", "Command10", "Command11"};

class MainWindowTest : public ::testing::Test {
protected:
    MainWindowTest() {
        // Toolkit errors become non-fatal failures, so the test keeps running and reports every
        // one of them.
        toolkit.onError([](const std::string& error) { ADD_FAILURE() << error; });
        // Load runs here once, so every fixture test starts from the loaded view; a test that
        // needs another start calls load itself.
        main.load();
    }

    // Returns the text of a label on the main window. The returned pointer is dereferenced, so the
    // label must exist.
    QString text(const std::string& label) const { return toolkit.label("main", label)->text(); }
    // Label60 is the hint line that repeats the tool tip under the mouse.
    QString hint() const { return text("Label60"); }

    // Members are built in declaration order. The clock exists before the toolkit that takes it,
    // and the toolkit and state exist before the window that takes them. Reordering these fields
    // would hand unbuilt objects to the constructors.
    VirtualClock clock;
    HeadlessToolkit toolkit{clock};
    SharedState state;
    MainWindow main{toolkit, state};
};

TEST_F(MainWindowTest, LoadLeavesTheViewAtItsStartState) {
    for (const std::string& name : kValueLabels) {
        EXPECT_EQ(text(name), "****") << name;
    }
    for (const std::string& name : kProductionButtons) {
        EXPECT_FALSE(toolkit.button("main", name)->isVisible()) << name;
    }
    EXPECT_FALSE(toolkit.label("main", "Label32")->isVisible());
    EXPECT_FALSE(toolkit.label("main", "Label37")->isVisible());
    EXPECT_TRUE(toolkit.label("main", "Label60")->isVisible());
    EXPECT_TRUE(toolkit.action("length20")->isChecked());
    EXPECT_FALSE(toolkit.action("length48")->isChecked());
    EXPECT_FALSE(toolkit.action("length192")->isChecked());
    EXPECT_EQ(toolkit.textBox("main", "Text3")->text(), "");
    EXPECT_EQ(toolkit.textBox("main", "Text4")->text(), "");
    EXPECT_TRUE(toolkit.textBox("main", "Text4")->isLocked());
    EXPECT_FALSE(toolkit.textBox("main", "Text3")->isLocked());
    // The trailing space is part of the time text. The time is the virtual clock's base time,
    // shown without any Timer12 tick.
    EXPECT_EQ(text("Label45"), "09:05:00 ");
    EXPECT_EQ(toolkit.label("main", "Label45")->toolTip(), "时间");
    EXPECT_EQ(main.caption(), "K系列模块测试V2.0");
    EXPECT_EQ(toolkit.action("helpver")->text(), "版本 V2.0");
    EXPECT_TRUE(main.window().isShown());
}

TEST_F(MainWindowTest, LoadStopsEveryTimerAndGivesItsInterval) {
    const std::pair<const char*, std::chrono::milliseconds> timers[] = {
        {"Timer1", 50ms},   {"Timer2", 300ms},  {"Timer6", 200ms},  {"Timer12", 1000ms},
        {"Timer22", 100ms}, {"Timer25", 200ms}, {"Timer26", 500ms}, {"Timer27", 1000ms},
        {"Timer28", 500ms}, {"Timer10", 50ms},  {"Timer11", 50ms},  {"Timer4", 200ms},
        {"Timer5", 200ms},  {"Timer29", 200ms}};
    for (const auto& [name, interval] : timers) {
        // Each timer gets a wrong interval and is started. The second load must then both stop it
        // and restore its own interval for the checks below to pass.
        toolkit.timer(name)->setInterval(7ms);
        toolkit.timer(name)->start();
    }
    main.load();
    for (const auto& [name, interval] : timers) {
        EXPECT_FALSE(toolkit.timer(name)->isActive()) << name;
        EXPECT_EQ(toolkit.timer(name)->interval(), interval) << name;
    }
}

TEST_F(MainWindowTest, MenusCarryEveryItemInOrder) {
    const auto& menus = toolkit.window("main")->menus();
    ASSERT_EQ(menus.size(), 4u);
    // The & in each title marks the menu's access key.
    const std::array<QString, 4> titles = {"数据设置&D", "参数设置&M", "生产参数设置&P", "帮助&H"};
    for (std::size_t i = 0; i < titles.size(); ++i) {
        EXPECT_EQ(menus[i]->title(), titles[i]);
    }
    // Each menu's item texts in display order, compared as a whole list, so a missing, extra or
    // moved item fails.
    const std::pair<const char*, QStringList> items[] = {
        {"dataMenu", {"建立用户数据", "修改用户数据", "用户数据显示", "标准数据显示"}},
        {"settingsMenu",
         {"频率设置……", "模块模式设置……", "模块串口设置……", "工作形式设置", "主从站点设置",
          "模块波特率……", "模块地址设置", "标准数据长度"}},
        {"work_stdio", {"普通形式", "省电形式"}},
        {"mainpointset", {"省电形式-主站", "省电形式-从站"}},
        {"cssetslave", {"被动地址设置……"}},
        {"lengthMenu", {"192字节", "48字节", "20字节"}},
        {"productionMenu",
         {"测试状态转换", "测试频率设置", "-", "None", "Odd校验", "Even校验", "Space", "Mark"}},
        {"productsetfreqset", {"信道 1", "信道 2", "信道 3", "信道 4", "信道 5"}},
        {"helpMenu", {"版本 V2.0", "Language / 语言"}},
        {"languageMenu", {"中文", "English"}},
    };
    for (const auto& [menu, texts] : items) {
        ASSERT_NE(toolkit.menu(menu), nullptr) << menu;
        EXPECT_EQ(toolkit.menu(menu)->itemTexts(), texts) << menu;
    }
}

TEST_F(MainWindowTest, ButtonSetsEnableTheDataButtons) {
    using Set = void (MainWindow::*)();
    struct Case {
        const char* name;
        Set set;
        // The columns follow the buttons array below, position by position.
        std::array<bool, 5> enabled;  // 判断内存 读数据 连续发送 标准发送 发送
    };
    // zdcommtrue leaves the first two buttons disabled and enables only the three send buttons;
    // bdcommtrue ends like commtrue.
    const Case cases[] = {
        {"commfalse", &MainWindow::commfalse, {false, false, false, false, false}},
        {"commtrue", &MainWindow::commtrue, {true, true, true, true, true}},
        {"zdcommtrue", &MainWindow::zdcommtrue, {false, false, true, true, true}},
        {"bdcommtrue", &MainWindow::bdcommtrue, {true, true, true, true, true}},
    };
    const std::array<const char*, 5> buttons = {"Command1", "Command12", "Command13", "Command14",
                                                "Command15"};
    for (const Case& c : cases) {
        // From both ends, so a set that leaves a button alone shows up.
        for (Set before : {&MainWindow::commfalse, &MainWindow::commtrue}) {
            (main.*before)();
            (main.*c.set)();
            for (std::size_t i = 0; i < buttons.size(); ++i) {
                EXPECT_EQ(toolkit.button("main", buttons[i])->isEnabled(), c.enabled[i])
                    << c.name << " " << buttons[i];
            }
        }
    }
}

TEST_F(MainWindowTest, HintLineRepeatsTheToolTipAndEmptiesOverTheBackground) {
    // Hovering Label31 copies its tool tip into the hint line, and the window background then
    // clears it.
    toolkit.mouseMove("main", "Label31");
    EXPECT_EQ(hint(), "模块的工作模式，有主动和被动两种");
    toolkit.mouseMoveBackground("main");
    EXPECT_EQ(hint(), "");
}

TEST_F(MainWindowTest, HintLineFollowsEachKindOfControl) {
    const std::pair<const char*, const char*> withTip[] = {
        {"Label11", "模块在被动模式身份地址，只有被动模式下才有"},
        {"Label33", "省电模式下，模块处于主站或从站。主站不省电，从站省电"},
        {"Command1", "判断被动模式下，模块的内存空不空"},
        {"Command15", "将用户自己建立的数据发送出去"},
        {"Text3", "显示模块接收的数据"},
        {"Text4", "显示模块发送的数据"},
    };
    for (const auto& [control, tip] : withTip) {
        toolkit.mouseMove("main", control);
        EXPECT_EQ(hint(), tip) << control;
    }
    // The eleven other value labels with a tool tip, without restating their texts.
    for (const std::string& name : kValueLabels) {
        // Label27 is skipped because it belongs to the neutral group below, which leaves the hint
        // as it was.
        if (name == "Label27") {
            continue;
        }
        toolkit.mouseMove("main", name);
        EXPECT_FALSE(hint().isEmpty()) << name;
        EXPECT_EQ(hint(), toolkit.label("main", name)->toolTip()) << name;
    }
    for (const char* emptying : {"Label45", "Label14", "Label25"}) {
        // Label31 is hovered first so the hint is not already empty; this proves each of these
        // labels actively clears it.
        toolkit.mouseMove("main", "Label31");
        toolkit.mouseMove("main", emptying);
        EXPECT_EQ(hint(), "") << emptying;
    }
    for (const char* neutral : {"Label27", "Label30", "Label36", "Label28"}) {
        // Label22 is hovered first to set a known hint, which each of these controls must leave
        // untouched.
        toolkit.mouseMove("main", "Label22");
        toolkit.mouseMove("main", neutral);
        EXPECT_EQ(hint(), "模块的发射频率，单位MHz") << neutral;
    }
}

TEST_F(MainWindowTest, HiddenHintLineIsNotWritten) {
    // Once the hint label is hidden, hovering a control with a tool tip leaves the hint text
    // empty.
    toolkit.label("main", "Label60")->setVisible(false);
    toolkit.mouseMove("main", "Label31");
    EXPECT_EQ(hint(), "");
}

TEST_F(MainWindowTest, PortInfoFillsAndShowsTheFourPortFields) {
    // Timer22 copies the port number, speed and parity from the shared state into the panel,
    // adding the COM prefix and the Bps suffix.
    state.portnum = "3";
    state.comrate = "9600";
    state.portjiou = "标记 (Mark)";
    // standlen 0, 1 and 2 select the 20, 48 and 192 byte captions.
    const std::pair<std::int16_t, const char*> lengths[] = {
        {0, "20字节"}, {1, "48字节"}, {2, "192字节"}};
    for (const auto& [standlen, caption] : lengths) {
        state.standlen = standlen;
        for (const char* name : {"Label12", "Label24", "Label15", "Label13", "Label7", "Label19",
                                 "Label10", "Label8"}) {
            // The fields are hidden again before each pass, so each pass must show them by itself,
            // together with their captions.
            toolkit.label("main", name)->setVisible(false);
        }
        main.Timer22->start();
        clock.advance(100ms);
        EXPECT_EQ(text("Label24"), caption);
        EXPECT_EQ(text("Label12"), "COM3");
        EXPECT_EQ(text("Label15"), "9600Bps");
        EXPECT_EQ(text("Label13"), "标记 (Mark)");
        for (const char* name : {"Label12", "Label24", "Label15", "Label13", "Label7", "Label19",
                                 "Label10", "Label8"}) {
            EXPECT_TRUE(toolkit.label("main", name)->isVisible()) << name;
        }
        EXPECT_FALSE(main.Timer22->isActive());
    }
    // Three starts give three ticks, so the timer stops itself after its first tick each time.
    EXPECT_EQ(toolkit.timer("Timer22")->tickCount(), 3);
}

TEST_F(MainWindowTest, BlinkAlternatesFourTimesAndEndsBlack) {
    // Eight 300 ms ticks alternate the label colour, starting with yellow. The timer then stops
    // and leaves the label black.
    main.Timer2->start();
    std::vector<bool> yellow;
    for (int tick = 0; tick < 8; ++tick) {
        clock.advance(300ms);
        yellow.push_back(toolkit.label("main", "Label27")->textColor() == colors::yellow);
    }
    EXPECT_EQ(yellow, (std::vector<bool>{true, false, true, false, true, false, true, false}));
    EXPECT_FALSE(main.Timer2->isActive());
    EXPECT_EQ(toolkit.label("main", "Label27")->textColor(), colors::black);
}

TEST_F(MainWindowTest, BlinkRestartedMidSeriesKeepsItsCount) {
    main.Timer2->start();
    // Restarting after three ticks keeps the count. Five more ticks (1500 ms at 300 ms) reach the
    // eighth tick and end the series, instead of starting eight fresh ticks.
    clock.advance(900ms);  // three ticks
    main.Timer2->start();
    clock.advance(1500ms);  // five more end the series
    EXPECT_FALSE(main.Timer2->isActive());
    EXPECT_EQ(toolkit.timer("Timer2")->tickCount(), 8);
    EXPECT_EQ(toolkit.label("main", "Label27")->textColor(), colors::black);
    // The next series starts yellow again.
    main.Timer2->start();
    clock.advance(300ms);
    EXPECT_EQ(toolkit.label("main", "Label27")->textColor(), colors::yellow);
}

TEST_F(MainWindowTest, ClockShowsTimeAndDateWithWeekday) {
    // Timer12 ticks once a second. Three ticks move the base time to 09:05:03, and the tool tip
    // carries the date and the weekday.
    main.Timer12->start();
    clock.advance(3s);  // from 2011-09-20 09:05:00
    EXPECT_EQ(text("Label45"), "09:05:03 ");
    EXPECT_EQ(toolkit.label("main", "Label45")->toolTip(), "2011年9月20日   星期二");
}

TEST(MainWindowClock, DateHasNoLeadingZerosAndTurnsAtMidnight) {
    // A fixture of its own is needed so the base date can be set before the window is built and
    // loaded.
    VirtualClock clock;
    HeadlessToolkit toolkit{clock};
    // 23:59:58 on a Saturday lets two ticks cross midnight into Sunday. Month and day are shown
    // without leading zeros, as 12月5日.
    toolkit.setBaseDateTime(QDateTime(QDate(2009, 12, 5), QTime(23, 59, 58)));
    SharedState state;
    MainWindow main{toolkit, state};
    main.load();
    EXPECT_EQ(toolkit.label("main", "Label45")->text(), "23:59:58 ");
    main.Timer12->start();
    clock.advance(1s);
    EXPECT_EQ(toolkit.label("main", "Label45")->text(), "23:59:59 ");
    EXPECT_EQ(toolkit.label("main", "Label45")->toolTip(), "2009年12月5日   星期六");
    clock.advance(1s);
    EXPECT_EQ(toolkit.label("main", "Label45")->text(), "00:00:00 ");
    EXPECT_EQ(toolkit.label("main", "Label45")->toolTip(), "2009年12月6日   星期日");
}

TEST_F(MainWindowTest, StatusFieldsClearAndShowWithTheirCaptions) {
    // Non-default texts are set first, so clearStatusValues must actively reset each label to
    // "****".
    toolkit.label("main", "Label31")->setText("主动模式");
    toolkit.label("main", "Label27")->setText("模块已经开始工作");
    main.clearStatusValues();
    for (const std::string& name : kValueLabels) {
        EXPECT_EQ(text(name), "****") << name;
    }
    toolkit.label("main", "Label22")->setVisible(false);
    toolkit.label("main", "Label16")->setVisible(false);
    // showStatusField makes the value label visible together with its caption label, here Label16
    // for Label22.
    main.showStatusField(*main.Label22);
    EXPECT_TRUE(toolkit.label("main", "Label22")->isVisible());
    EXPECT_TRUE(toolkit.label("main", "Label16")->isVisible());
}

TEST_F(MainWindowTest, RightClickOnTheBackgroundPopsUpTheDataMenu) {
    // A right click on the window background must pop up only the data menu.
    toolkit.rightClickBackground("main");
    EXPECT_EQ(toolkit.popups(), std::vector<std::string>{"dataMenu"});
}

TEST_F(MainWindowTest, ClosingTheWindowEndsTheProgram) {
    // Closing the main window must end the program with exit code 0.
    toolkit.closeWindow("main");
    EXPECT_EQ(toolkit.exitCode(), 0);
}

}  // namespace

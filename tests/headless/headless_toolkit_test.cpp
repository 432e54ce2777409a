/*
 * Tests HeadlessToolkit on a VirtualClock. It checks when timers tick under handlers that stop,
 * restart, retune or block, and that quit cancels everything pending. Input boxes and file pickers
 * take queued answers, and an unexpected one is logged as an error. A message-box hook runs while
 * the box holds the operator. Operator actions (click, type, key press, Escape, Enter, pick, menu
 * trigger, mouse move) are refused with an error when the target is hidden, disabled, under a
 * modal or after quit. Scene builds a main window with one input control of each kind plus a
 * dialog, counting handler calls and collecting error texts.
 */
#include "ui/headless/headless_toolkit.h"
#include "ui/headless/virtual_clock.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using kcon::headless::HeadlessToolkit;
using kcon::headless::MessageBoxRecord;
using kcon::headless::VirtualClock;
using kcon::ui::Millis;
using kcon::ui::WindowKind;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

class HeadlessToolkitTest : public ::testing::Test {
protected:
    VirtualClock clock;
    HeadlessToolkit toolkit{clock};
};

// --- timers ---

struct TimerCase {
    // Shown by PrintTo and used as the generated test name.
    const char* name;
    // Runs in each tick, given the timer.
    std::function<void(kcon::ui::Timer&, VirtualClock&)> handler;
    // In milliseconds of virtual time.
    std::vector<long> ticks;  // virtual times of the ticks within 350 ms

    // Without this, gtest would print the parameter as raw bytes; this makes failures show the
    // case name.
    friend void PrintTo(const TimerCase& c, std::ostream* os) { *os << c.name; }
};

class HeadlessTimerTest : public HeadlessToolkitTest,
                          public ::testing::WithParamInterface<TimerCase> {};

// The timer runs at 100 ms for 350 ms of virtual time. Each tick records the clock before the
// handler runs, so a handler's own sleep shows up only in later ticks.
TEST_P(HeadlessTimerTest, TickTimesFollowWhatTheHandlerDoes) {
    auto timer = toolkit.createTimer("Timer1");
    std::vector<long> ticks;
    timer->onTick([&] {
        ticks.push_back(clock.now().count());
        GetParam().handler(*timer, clock);
    });
    timer->setInterval(100ms);
    timer->start();
    clock.advance(350ms);
    EXPECT_EQ(ticks, GetParam().ticks);
}

INSTANTIATE_TEST_SUITE_P(
    Handlers, HeadlessTimerTest,
    ::testing::Values(
        TimerCase{"Repeats", [](auto&, auto&) {}, {100, 200, 300}},
        TimerCase{"StopsItself", [](auto& timer, auto&) { timer.stop(); }, {100}},
        TimerCase{"Restarts",
                  [](auto& timer, auto&) {
                      // Stopping and starting inside the tick keeps 100 ms spacing, as in
                      // "Repeats", because the restart counts from the tick.
                      timer.stop();
                      timer.start();
                  },
                  {100, 200, 300}},
        TimerCase{"ShortensItsInterval",
                  [](auto& timer, auto&) { timer.setInterval(50ms); },
                  {100, 150, 200, 250, 300, 350}},
        // The next tick is counted from the tick, not from the end of a blocking handler.
        TimerCase{"SleepsInside", [](auto&, auto& clock) { clock.sleep(30ms); }, {100, 200, 300}},
        TimerCase{"OutlastsItsInterval",
                  [](auto&, auto& clock) { clock.sleep(120ms); },
                  {100, 220, 340}}),
    [](const auto& info) { return std::string(info.param.name); });

// Starting with no interval leaves the timer inactive and silent for a full second of virtual
// time.
TEST_F(HeadlessToolkitTest, ZeroIntervalTimerIdlesUntilGivenAnInterval) {
    auto timer = toolkit.createTimer("Timer2");
    int ticks = 0;
    timer->onTick([&] { ++ticks; });
    timer->start();
    clock.advance(1s);
    EXPECT_FALSE(timer->isActive());
    EXPECT_EQ(ticks, 0);

    timer->setInterval(200ms);  // still started: ticks from now on
    EXPECT_TRUE(timer->isActive());
    // From 1000 ms at 200 ms spacing, ticks fall at 1200 and 1400, so there are 2.
    clock.advance(400ms);
    EXPECT_EQ(ticks, 2);
}

TEST_F(HeadlessToolkitTest, QuitStopsEverythingThatWouldRunLater) {
    auto timer = toolkit.createTimer("Timer3");
    int ticks = 0;
    timer->onTick([&] { ++ticks; });
    timer->setInterval(100ms);
    timer->start();
    bool ranAfterQuit = false;
    // At 50 ms, before the first tick at 100 ms, quit is called. Neither the job scheduled after
    // it nor the restarted timer ever runs.
    clock.schedule(50ms, [&] {
        toolkit.quit(0);
        clock.schedule(0ms, [&] { ranAfterQuit = true; });
        timer->start();
    });

    clock.advance(1s);
    EXPECT_EQ(ticks, 0);
    EXPECT_FALSE(ranAfterQuit);
    EXPECT_FALSE(timer->isActive());
    EXPECT_EQ(toolkit.exitCode(), 0);
}

// --- modal boxes ---

TEST_F(HeadlessToolkitTest, PromptsTakeScriptedAnswersAndReportUnexpectedOnes) {
    // Answers are used in the order queued; a nullopt answer acts as a cancelled prompt.
    toolkit.answerNextInput(QStringLiteral("3"));
    toolkit.answerNextInput(std::nullopt);

    EXPECT_EQ(toolkit.inputBox("端口号?", "K47", "1"), "3");
    clock.advance(10ms);
    EXPECT_EQ(toolkit.inputBox("端口号?", "K47", "3"), std::nullopt);
    EXPECT_THAT(toolkit.errors(), IsEmpty());

    // No answer is left in the queue: the prompt returns nullopt, is recorded with scripted false,
    // and produces one error.
    EXPECT_EQ(toolkit.inputBox("再来?", "K47", "0"), std::nullopt);
    ASSERT_EQ(toolkit.prompts().size(), 3u);
    EXPECT_EQ(toolkit.prompts()[1].time, 10ms);
    EXPECT_EQ(toolkit.prompts()[1].defaultText, "3");
    EXPECT_FALSE(toolkit.prompts()[2].scripted);
    EXPECT_THAT(toolkit.errors(), ElementsAre(HasSubstr("unexpected prompt")));
}

TEST_F(HeadlessToolkitTest, FilePickersTakeScriptedPathsAndReportUnexpectedOnes) {
    // The same queue rule as the prompts, applied to save-file pickers.
    toolkit.answerNextFilePick(QStringLiteral("/tmp/rx.log"));
    toolkit.answerNextFilePick(std::nullopt);

    EXPECT_EQ(toolkit.saveFileName("记录", "/tmp", "a.log"), "/tmp/rx.log");
    EXPECT_EQ(toolkit.saveFileName("记录", "/tmp", "b.log"), std::nullopt);
    EXPECT_THAT(toolkit.errors(), IsEmpty());

    EXPECT_EQ(toolkit.saveFileName("记录", "/tmp", "c.log"), std::nullopt);
    ASSERT_EQ(toolkit.filePicks().size(), 3u);
    EXPECT_EQ(toolkit.filePicks()[1].suggestedName, "b.log");
    EXPECT_FALSE(toolkit.filePicks()[2].scripted);
    EXPECT_THAT(toolkit.errors(), ElementsAre(HasSubstr("unexpected file picker")));
}

TEST_F(HeadlessToolkitTest, MessageBoxHookRunsWhileTheBoxIsOpen) {
    auto window = toolkit.createWindow("main", WindowKind::Main, nullptr);
    window->content().addButton("Command1", "发送");
    window->show();
    std::vector<std::string> errorsSeen;
    toolkit.onError([&](const std::string& error) { errorsSeen.push_back(error); });
    // The hook runs while the box is open: time spent in it moves the clock, and any click then is
    // refused with an error.
    toolkit.setMessageBoxHook([&](const MessageBoxRecord& box) {
        EXPECT_EQ(box.title, "提示");
        clock.advance(500ms);  // the operator takes a while to press OK
        EXPECT_FALSE(toolkit.click("main", "Command1"));
    });

    toolkit.messageBox("模块无应答", "提示");
    ASSERT_EQ(toolkit.messages().size(), 1u);
    // The record keeps the time the box opened (0 ms), while the clock stands at 500 ms after it
    // closes.
    EXPECT_EQ(toolkit.messages()[0].time, 0ms);
    EXPECT_EQ(clock.now(), 500ms);
    EXPECT_THAT(errorsSeen, ElementsAre(HasSubstr("message box is open")));
    EXPECT_TRUE(toolkit.click("main", "Command1"));  // closed again
}

// --- the operator ---

// A main window with one control of each kind that takes input, and a dialog over it.
struct Scene {
    // The button, the label and the nested menu item all increment clicks, so each test can count
    // what got through. Option2 starts checked.
    Scene() {
        auto& content = main->content();
        content.addButton("Command1", "确定").onClicked([this] { ++clicks; });
        content.addLabel("Label1", "选项一").onClicked([this] { ++clicks; });
        content.addOptionButton("Option1", "一");
        content.addOptionButton("Option2", "二").setChecked(true);
        content.addTextBox("Text1", false);
        content.addComboBox("Combo1").addItem("9600");
        auto& file = main->addMenu("file", "文件");
        file.addMenu("sub", "更多").addAction("deep", "深").onTriggered([this] { ++clicks; });
        main->onBackgroundMouseMove([this] { moves.push_back("background"); });
        main->show();
        dialog->content().addButton("Command2", "取消").onClicked([this] { dialog->hide(); });
        // Makes Escape in the dialog press Command2, whose handler hides the dialog.
        dialog->setCancelButton(*toolkit.button("dialog", "Command2"));
        toolkit.onError([this](const std::string& error) { errors.push_back(error); });
    }

    VirtualClock clock;
    HeadlessToolkit toolkit{clock};
    // Default member initializers run before the constructor body, so both windows exist when the
    // body fills them.
    std::unique_ptr<kcon::ui::Window> main =
        toolkit.createWindow("main", WindowKind::Main, nullptr);
    std::unique_ptr<kcon::ui::Window> dialog =
        toolkit.createWindow("dialog", WindowKind::Dialog, main.get());
    int clicks = 0;
    std::vector<std::string> moves;
    std::vector<std::string> errors;
};

class HeadlessOperatorTest : public ::testing::Test, protected Scene {};

// Each case builds a fresh Scene so arrangements don't add up; each refusal must produce exactly
// one error containing the expected text.
TEST(HeadlessOperatorCases, UnreachableControlsRefuseTheOperator) {
    const struct {
        const char* why;
        std::function<void(Scene&)> arrange;
        const char* error;
    } cases[] = {
        {"hidden", [](auto& t) { t.toolkit.button("main", "Command1")->setVisible(false); },
         "is hidden"},
        {"disabled", [](auto& t) { t.toolkit.button("main", "Command1")->setEnabled(false); },
         "is disabled"},
        {"window hidden", [](auto& t) { t.main->hide(); }, "is not shown"},
        {"under a modal dialog", [](auto& t) { t.dialog->showModal(); }, "under the modal"},
        {"after quit", [](auto& t) { t.toolkit.quit(0); }, "has quit"},
    };
    for (const auto& c : cases) {
        Scene t;
        c.arrange(t);
        EXPECT_FALSE(t.toolkit.click("main", "Command1")) << c.why;
        EXPECT_EQ(t.clicks, 0) << c.why;
        EXPECT_THAT(t.errors, ElementsAre(HasSubstr(c.error))) << c.why;
    }
}

TEST_F(HeadlessOperatorTest, ModalDialogTakesTheOperatorUntilItCloses) {
    // While the dialog is modal, main is unreachable; Escape presses the cancel button, which
    // hides the dialog and frees main again.
    dialog->showModal();
    EXPECT_TRUE(toolkit.pressEscape("dialog"));
    EXPECT_FALSE(dialog->isShown());
    EXPECT_TRUE(toolkit.click("main", "Command1"));
    EXPECT_TRUE(toolkit.click("main", "Label1"));
    EXPECT_EQ(clicks, 2);
    EXPECT_FALSE(toolkit.closeWindow("dialog"));  // closed already
}

TEST_F(HeadlessOperatorTest, OptionButtonsOfOneContainerExcludeEachOther) {
    // Option buttons in one container exclude each other: checking Option1 unchecks Option2.
    EXPECT_TRUE(toolkit.click("main", "Option1"));
    EXPECT_TRUE(toolkit.optionButton("main", "Option1")->isChecked());
    EXPECT_FALSE(toolkit.optionButton("main", "Option2")->isChecked());
}

TEST_F(HeadlessOperatorTest, MenuItemUnderADisabledMenuCannotBeTriggered) {
    // trigger finds the item through the nested menu by name alone; disabling a parent menu blocks
    // it.
    EXPECT_TRUE(toolkit.trigger("deep"));
    toolkit.menu("file")->setEnabled(false);
    EXPECT_FALSE(toolkit.trigger("deep"));
    EXPECT_EQ(clicks, 1);
}

TEST_F(HeadlessOperatorTest, MouseOverADisabledControlReachesTheBackground) {
    auto* button = toolkit.button("main", "Command1");
    button->onMouseMove([this] { moves.push_back("button"); });
    // While enabled, the button's own handler gets the move; once disabled, the window background
    // handler gets it. Both calls still return true.
    EXPECT_TRUE(toolkit.mouseMove("main", "Command1"));
    button->setEnabled(false);
    EXPECT_TRUE(toolkit.mouseMove("main", "Command1"));
    EXPECT_THAT(moves, ElementsAre("button", "background"));
}

TEST_F(HeadlessOperatorTest, PickSelectsOnlyExistingItems) {
    std::vector<QString> changes;
    auto* combo = toolkit.comboBox("main", "Combo1");
    combo->onChanged([&] { changes.push_back(combo->text()); });
    // pick only selects an item that exists; typing into this combo box returns true but changes
    // nothing, so onChanged fires once.
    EXPECT_TRUE(toolkit.pick("main", "Combo1", "9600"));
    EXPECT_FALSE(toolkit.pick("main", "Combo1", "1234"));
    EXPECT_TRUE(toolkit.type("main", "Combo1", "5"));  // not editable: discarded
    EXPECT_THAT(changes, ElementsAre("9600"));
    EXPECT_EQ(combo->currentIndex(), 0);
}

// Typing through a key filter that upper-cases a-f, drops x and beeps for Backspace.
TEST(HeadlessOperatorCases, TypedKeysPassTheKeyFilterThenTheLock) {
    const struct {
        const char* name;
        bool filtered;
        bool locked;
        int maxLength;
        QString start;
        QString typed;
        QString expected;
    } cases[] = {
        {"plain", false, false, 0, "", "1ax", "1ax"},
        {"filtered", true, false, 0, "", "1ax\bB", "1AB"},
        {"locked", false, true, 0, "12", "34\b", "12"},
        {"max length", false, false, 3, "", "12345", "123"},
        {"backspace", false, false, 0, "12", "\b\b\b3", "3"},
    };
    for (const auto& c : cases) {
        Scene t;
        auto* box = t.toolkit.textBox("main", "Text1");
        box->setText(c.start);
        box->setLocked(c.locked);
        box->setMaxLength(c.maxLength);
        if (c.filtered) {
            // The filter gets the key by reference; setting it to 0 discards the key.
            box->setKeyFilter([&t](int& key) {
                if (key >= 'a' && key <= 'f') {
                    key -= 'a' - 'A';
                } else if (key == 'x') {
                    key = 0;
                } else if (key == 8) {
                    key = 0;
                    t.toolkit.beep();
                }
            });
        }
        EXPECT_TRUE(t.toolkit.type("main", "Text1", c.typed)) << c.name;
        EXPECT_EQ(box->text(), c.expected) << c.name;
        // Typing also leaves the focus on the box typed into.
        EXPECT_EQ(t.toolkit.window("main")->focusedControl(), "Text1") << c.name;
        EXPECT_EQ(t.toolkit.beeps(), c.filtered ? 1 : 0) << c.name;
    }
}

// The default button takes Enter before the box's key filter, which may discard 13 as a
// character but never keeps the operator from confirming the window.
TEST_F(HeadlessOperatorTest, EnterInASingleLineBoxPressesTheDefaultButton) {
    // Enter presses the default button before the box's key filter sees it: the filter added later
    // is never called, and no character is typed.
    main->setDefaultButton(*toolkit.button("main", "Command1"));
    EXPECT_TRUE(toolkit.pressKey("main", "Text1", 13));
    EXPECT_EQ(clicks, 1);
    int filtered = 0;
    toolkit.textBox("main", "Text1")->setKeyFilter([&filtered](int& key) {
        ++filtered;
        key = 0;
    });
    EXPECT_TRUE(toolkit.pressKey("main", "Text1", 13));
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(filtered, 0);
    EXPECT_EQ(toolkit.textBox("main", "Text1")->text(), "");
}

// A window with two faces shows one panel at a time: what lies in the hidden one is out of the
// operator's reach, Enter included, though each control keeps its own visible setting.
TEST_F(HeadlessOperatorTest, ControlsInAHiddenContainerAreOutOfReach) {
    // The panel is hidden while the button keeps its own visible setting, so isVisible stays true
    // but isShown is false. The click and Enter each log an "is hidden" error, while a key press
    // in Text1, outside the panel, logs none.
    auto& panel = main->content().addContainer(kcon::ui::Direction::Column);
    auto& group = panel.addGroup("数据形式", kcon::ui::Direction::Column);
    group.addButton("Command9", "确定").onClicked([this] { ++clicks; });
    main->setDefaultButton(*toolkit.button("main", "Command9"));
    panel.setVisible(false);
    EXPECT_FALSE(panel.isVisible());
    EXPECT_TRUE(toolkit.button("main", "Command9")->isVisible());
    EXPECT_FALSE(toolkit.button("main", "Command9")->isShown());
    EXPECT_FALSE(toolkit.click("main", "Command9"));
    EXPECT_FALSE(toolkit.pressEnter("main"));
    EXPECT_TRUE(toolkit.pressKey("main", "Text1", 13));  // reaches the box, not the button
    EXPECT_EQ(clicks, 0);
    EXPECT_THAT(errors, ElementsAre(HasSubstr("is hidden"), HasSubstr("is hidden")));
    panel.setVisible(true);
    EXPECT_TRUE(toolkit.click("main", "Command9"));
    EXPECT_TRUE(toolkit.pressEnter("main"));
    EXPECT_EQ(clicks, 2);
}

// With a selection, typed text replaces it and Backspace clears it. After setText drops the
// selection, typing appends: "99" plus "8" gives "998", within the 4-character limit.
TEST_F(HeadlessOperatorTest, TypingReplacesASelectedText) {
    auto* box = toolkit.textBox("main", "Text1");
    box->setMaxLength(4);
    box->setText("100");
    box->selectAll();
    EXPECT_TRUE(toolkit.type("main", "Text1", "35"));
    EXPECT_EQ(box->text(), "35");
    box->selectAll();
    EXPECT_TRUE(toolkit.pressKey("main", "Text1", 8));
    EXPECT_EQ(box->text(), "");
    box->setText("12");
    box->selectAll();
    box->setText("99");  // a new text drops the selection
    EXPECT_TRUE(toolkit.type("main", "Text1", "8"));
    EXPECT_EQ(box->text(), "998");
}

// The expected value is the toolkit's base date and time plus the 90 s of virtual time added here.
TEST_F(HeadlessToolkitTest, DateAndTimeRunFromTheBaseOnVirtualTime) {
    clock.advance(90s);
    EXPECT_EQ(toolkit.currentDateTime(), QDateTime(QDate(2011, 9, 20), QTime(9, 6, 30)));
}

}  // namespace

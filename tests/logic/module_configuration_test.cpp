// The settings dialogs, the work-form menus and the production test mode, on the headless
// console with a simulated module.

#include "config/config_texts.h"
#include "config/frequency_dialogs.h"
#include "config/preset_channels.h"
#include "core/texts.h"
#include "core/work_files.h"
#include "tests/logic/console_fixture.h"

#include <QDir>
#include <QFile>

#include "tests/file_size_limit.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace kcon::testing {
namespace {

namespace ct = config::texts;
using headless::FakeSerialPort;

// Expected widthFactor of a channel button while it shows its frequencies. A button showing its
// plain caption has factor 1.0.
constexpr double kWide = 1455.0 / 975.0;

// Joins gtest with the console fixture, which supplies the toolkit, clock, simulated port and
// module, console, data directory and helpers used below.
class ModuleConfiguration : public ::testing::Test, public ConsoleFixture {
public:
    // The console answered OK at 9600 bit/s and has read the module into the panel.
    void ready(sim::ModuleState module = passiveModule()) {
        // The module is attached before start, so the console finds it on its first exchange.
        attachModule(module);
        start();
        ASSERT_TRUE(toolkit.pick("canshuset", "Combo2", QStringLiteral("9600")));
        ASSERT_TRUE(toolkit.click("canshuset", "Command1"));
        // The 5 s advance lets the status read finish. Label130 is not involved; Label100 leaving
        // "****" proves the panel was filled.
        clock.advance(5s);
        ASSERT_NE(mainText("Label100"), QStringLiteral("****"));
    }

    // The default module for ready is passive. Passing sim::ModuleState{} instead gives the
    // simulator's default, which the panel shows as 主动模式.
    static sim::ModuleState passiveModule() {
        sim::ModuleState module;
        module.mode = sim::Mode::Passive;
        return module;
    }

    QByteArray lastWrite() const {
        // Returns an empty array when nothing was written, so comparisons fail instead of reading
        // past the end.
        return port.writes().empty() ? QByteArray() : port.writes().back().bytes;
    }
    bool shown(const std::string& window) const {
        const auto* w = toolkit.window(window);
        // A window that was never created counts as not shown.
        return w != nullptr && w->isShown();
    }
    void setText(const std::string& window, const std::string& box, const QString& text) {
        toolkit.textBox(window, box)->setText(text);
    }

    QString freqPath() const { return console.files().path(config::kFreqFile); }
    void writeFreq(const QByteArray& bytes) {
        QFile file(freqPath());
        // An ASSERT inside a void helper returns only from the helper; the calling test goes on.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QByteArray readFreq() const {
        QFile file(freqPath());
        // "<missing>" differs from anything the tests write, including an empty file, so a missing
        // file cannot pass as empty content.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    headless::HeadlessButton* channelButton(int k) {
        // Channel k sits on Command(6+k), so channel 1 is Command7, channel 3 is Command9 and
        // channel 5 is Command11. Command5 and Command6 are the pattern buttons.
        return toolkit.button("main", "Command" + std::to_string(6 + k));
    }
};

// Every dialog and menu item, from the operator's choice to the frame on the line.
TEST(ModuleConfigurationFrames, EveryChoiceToItsFrame) {
    using Act = std::function<void(ModuleConfiguration&, headless::HeadlessToolkit&)>;
    // Opens the dialog through its menu item, picks the list entry by its text and confirms with
    // Command1.
    const auto pickIn = [](const char* menu, const char* window, QString item) -> Act {
        return [=](ModuleConfiguration&, headless::HeadlessToolkit& t) {
            ASSERT_TRUE(t.trigger(menu));
            ASSERT_TRUE(t.pick(window, "List1", item));
            ASSERT_TRUE(t.click(window, "Command1"));
        };
    };
    // Scrolling to -n shows n in hex in Text1; for example, -200 shows C8. The check proves the
    // scrolled value reached the box before the confirm.
    const auto address = [](int scroll, const char* shownText) -> Act {
        return [=](ModuleConfiguration&, headless::HeadlessToolkit& t) {
            ASSERT_TRUE(t.trigger("shenfen"));
            ASSERT_TRUE(t.scrollTo("addressme", "VScroll1", scroll));
            EXPECT_EQ(t.textBox("addressme", "Text1")->text(), QLatin1String(shownText));
            ASSERT_TRUE(t.click("addressme", "Command1"));
        };
    };
    const auto menu = [](const char* item) -> Act {
        return [=](ModuleConfiguration&, headless::HeadlessToolkit& t) {
            ASSERT_TRUE(t.trigger(item));
        };
    };
    struct Case {
        const char* name;
        Act act;
        const char* frame;
    };
    // In the frequency case, the six typed digits of each box appear pairwise as three bytes, so
    // 229100 becomes 22 91 00.
    std::vector<Case> cases = {
        {"frequency",
         [](ModuleConfiguration&, headless::HeadlessToolkit& t) {
             ASSERT_TRUE(t.trigger("cssetfreq"));
             t.textBox("Form2", "Text1")->setText(QStringLiteral("229100"));
             t.textBox("Form2", "Text2")->setText(QStringLiteral("230050"));
             ASSERT_TRUE(t.pressEnter("Form2"));
         },
         "D7 FF 01 22 91 00 23 00 50"},
        {"active", pickIn("moudle_sett", "addressdr", QStringLiteral("主动模式")), "D7 F8 01 00"},
        {"passive", pickIn("moudle_sett", "addressdr", QStringLiteral("被动模式")), "D7 F8 01 01"},
        {"address 0", address(0, "0"), "D7 E2 01 30 30"},
        {"address 10", address(-10, "A"), "D7 E2 01 30 41"},
        {"address 16", address(-16, "10"), "D7 E2 01 31 30"},
        {"address 200", address(-200, "C8"), "D7 E2 01 43 38"},
        {"address 255", address(-255, "FF"), "D7 E2 01 46 46"},
        {"normal", menu("stand_xinshi"), "D7 A5 01 00"},
        {"saving", menu("indle_xinshi"), "D7 A5 01 01"},
        {"master", menu("idle_main"), "D7 A2 01 00"},
        {"slave", menu("idle_cong"), "D7 A2 01 01"},
        {"eight bits", pickIn("moudle_set_comm", "Form3", QStringLiteral("八位方式")),
         "D7 AB 01 00 00"},
        {"nine bits", pickIn("moudle_set_comm", "Form3", QStringLiteral("九位方式")),
         "D7 AB 01 01 00"},
    };
    // Speed codes in list order; both 19200bps rows send 8. Row 4 gives 8: number(8,16) is "8",
    // rightJustified makes "08", and the frame is D7 F2 01 08. Row 9 gives 11, which becomes "b"
    // and then "0b".
    const int codes[] = {3, 4, 5, 6, 8, 7, 8, 9, 10, 11};
    std::vector<QByteArray> baudFrames;
    for (int i = 0; i < 10; ++i) {
        baudFrames.push_back(QByteArray("D7 F2 01 ") +
                             QByteArray::number(codes[i], 16).rightJustified(2, '0'));
    }
    for (int i = 0; i < 10; ++i) {
        // The list is picked by position: the two "19200bps" items are two entries.
        cases.push_back({"speed",
                         [i](ModuleConfiguration&, headless::HeadlessToolkit& t) {
                             ASSERT_TRUE(t.trigger("set_baud"));
                             auto* list = t.listBox("Form4", "List1");
                             // All ten rows must exist and be visible at once, so a row picked by
                             // index is the row the operator sees.
                             ASSERT_EQ(list->count(), 10);
                             EXPECT_EQ(list->visibleRows(), 10);
                             EXPECT_EQ(list->itemText(i), ct::kBaudItems[i]);
                             ASSERT_TRUE(t.pickRow("Form4", "List1", i));
                             ASSERT_TRUE(t.click("Form4", "Command1"));
                         },
                         baudFrames[i].constData()});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh fixture. ModuleConfiguration is abstract until TestBody is given,
        // so a local subclass with an empty body is built and its helpers are driven by hand.
        struct Run : ModuleConfiguration {
            void TestBody() override {}
        } f;
        f.ready();
        // Clearing the writes after ready leaves only the frames the action sends, so lastWrite is
        // its last frame.
        f.port.clearWrites();
        c.act(f, f.toolkit);
        // Comparing hex text makes a mismatch print readable bytes.
        EXPECT_EQ(f.lastWrite().toHex(' '), hexBytes(c.frame).toHex(' '));
        // DTR must be raised on the frame that carries the setting.
        EXPECT_TRUE(f.port.writes().back().dtr);
    }
}

TEST_F(ModuleConfiguration, DataBitsSetEndsTheConsoleAfterItsMessage) {
    ready();
    ASSERT_TRUE(toolkit.trigger("moudle_set_comm"));
    // The data bits dialog opens with 八位方式 already selected, so confirming at once sends the
    // eight-bit frame.
    EXPECT_EQ(toolkit.listBox("Form3", "List1")->text(), QStringLiteral("八位方式"));
    port.clearWrites();
    ASSERT_TRUE(toolkit.click("Form3", "Command1"));
    // Exactly one frame goes out. The console then shows an information message and requests to
    // quit.
    ASSERT_EQ(port.writes().size(), 1u);
    EXPECT_EQ(port.writes()[0].bytes, hexBytes("D7 AB 01 00 00"));
    ASSERT_FALSE(toolkit.messages().empty());
    EXPECT_EQ(toolkit.messages().back().text, ct::kDataBitsChanged);
    EXPECT_EQ(toolkit.messages().back().title, QStringLiteral("友情提示"));
    EXPECT_EQ(toolkit.messages().back().icon, ui::MessageIcon::Information);
    EXPECT_TRUE(toolkit.quitRequested());
}

TEST_F(ModuleConfiguration, AddressDialogStartsAtZeroEachTimeAndRefreshesWithoutClearing) {
    ready();
    ASSERT_TRUE(toolkit.trigger("shenfen"));
    ASSERT_TRUE(toolkit.scrollTo("addressme", "VScroll1", -200));
    ASSERT_TRUE(toolkit.pressEscape("addressme"));
    ASSERT_TRUE(toolkit.trigger("shenfen"));
    // Reopening after Escape shows 0 with scroll value 0, not the -200 left before, and the text
    // box is for display only.
    EXPECT_EQ(toolkit.textBox("addressme", "Text1")->text(), QStringLiteral("0"));
    EXPECT_EQ(toolkit.scrollBar("addressme", "VScroll1")->value(), 0);
    EXPECT_FALSE(toolkit.textBox("addressme", "Text1")->isEnabled());

    ASSERT_TRUE(toolkit.scrollTo("addressme", "VScroll1", -200));
    ASSERT_TRUE(toolkit.click("addressme", "Command1"));
    EXPECT_FALSE(shown("addressme"));
    clock.advance(200ms);  // Timer25: the presence query, fields kept
    // Label22 keeps its value, so the refresh after the address set does not blank the panel
    // first.
    EXPECT_NE(mainText("Label22"), QStringLiteral("****"));
    clock.advance(5s);
    // After the 5 s status read, the new address appears in Label11 in the panel's own format.
    EXPECT_EQ(mainText("Label11"), QStringLiteral("43:38:"));
}

TEST_F(ModuleConfiguration, CancelSendsNothing) {
    ready();
    port.clearWrites();
    for (const auto& [menu, window] :
         std::vector<std::pair<std::string, std::string>>{{"cssetfreq", "Form2"},
                                                          {"moudle_set_comm", "Form3"},
                                                          {"set_baud", "Form4"},
                                                          {"moudle_sett", "addressdr"},
                                                          {"shenfen", "addressme"},
                                                          {"fr1(2)", "Form1"}}) {
        // Each dialog is opened and then closed with Escape. No frame, not even one sent 2 s
        // later, may follow, and none of the dialogs may end the console.
        ASSERT_TRUE(toolkit.trigger(menu)) << menu;
        ASSERT_TRUE(toolkit.pressEscape(window)) << window;
        EXPECT_FALSE(shown(window)) << window;
    }
    clock.advance(2s);
    EXPECT_TRUE(port.writes().empty());
    EXPECT_FALSE(toolkit.quitRequested());
}

TEST_F(ModuleConfiguration, ModeAndWorkFormRoundTripIntoThePanel) {
    // Starting from the simulator's default mode makes the switch to passive visible in Label31.
    ready(sim::ModuleState{});
    EXPECT_EQ(mainText("Label31"), QStringLiteral("主动模式"));
    ASSERT_TRUE(toolkit.trigger("moudle_sett"));
    ASSERT_TRUE(toolkit.pick("addressdr", "List1", QStringLiteral("被动模式")));
    ASSERT_TRUE(toolkit.click("addressdr", "Command1"));
    // The mode set leaves the port settings at 9600,N,8,1.
    EXPECT_EQ(state().comset, QStringLiteral("9600,N,8,1"));
    clock.advance(500ms);
    // Half a second later the panel is blanked for a fresh read, which shows the new mode after 5
    // s.
    EXPECT_EQ(mainText("Label31"), QStringLiteral("****"));
    clock.advance(5s);
    EXPECT_EQ(mainText("Label31"), QStringLiteral("被动模式"));

    // The work form and the station setting each appear in the panel after their own status pass.
    ASSERT_TRUE(toolkit.trigger("indle_xinshi"));
    clock.advance(6s);
    EXPECT_EQ(mainText("Label20"), QStringLiteral("省电形式"));
    ASSERT_TRUE(toolkit.trigger("idle_cong"));
    clock.advance(6s);
    EXPECT_EQ(mainText("Label33"), QStringLiteral("从站"));
}

// Every code in each range goes through keyfilter, which sets a refused key to 0 in place.
// Negative codes, backspace 8, the digits 48 to 57 and codes from 127 up are kept, including a CJK
// character. Every other control or ASCII code becomes 0.
TEST(FrequencyKeyFilter, KeepsDigitsBackspaceAndWideCharacters) {
    struct Case {
        int from, to;
        bool kept;
    };
    const Case cases[] = {{-300, -1, true}, {0, 7, false},         {8, 8, true},
                          {9, 47, false},   {48, 57, true},        {58, 126, false},
                          {127, 400, true}, {0x4E2D, 0x4E2D, true}};
    for (const Case& c : cases) {
        for (int code = c.from; code <= c.to; ++code) {
            int key = code;
            config::keyfilter(key);
            EXPECT_EQ(key, c.kept ? code : 0) << code;
        }
    }
}

// Refused texts leave the dialog open with its contents, the bad box focused and selected,
// and nothing on the line.
TEST_F(ModuleConfiguration, Form2ChecksTheTransmitBoxFirstAndRefusesBadTexts) {
    struct Case {
        const char* transmit;
        const char* receive;
        const core::Text* message;  // null: accepted
        // Names the box that must get focus and full selection when the pair is refused.
        const char* focused;
    };
    // The transmit box is checked before the receive box, so when both are bad, focus goes to
    // Text1. 229110 fails the multiple-of-25 check because it leaves 10, while 229125 passes. An
    // empty transmit text gets the multiple-of-25 warning, while "***" gets the six-digit one.
    const Case cases[] = {
        {"229100", "229125", nullptr, ""},
        {"229110", "229100", &ct::kNotMultipleOf25, "Text1"},
        {"229100", "229110", &ct::kNotMultipleOf25, "Text2"},
        {"229110", "229110", &ct::kNotMultipleOf25, "Text1"},
        {"", "229100", &ct::kNotMultipleOf25, "Text1"},
        {"***", "***", &ct::kNotSixDigits, "Text1"},
        {"2291", "229100", &ct::kNotSixDigits, "Text1"},
        {"229100", "22 100", &ct::kNotSixDigits, "Text2"},
        {"22910a", "229100", &ct::kNotSixDigits, "Text1"},
        {"229100", "00025", &ct::kNotSixDigits, "Text2"},
    };
    ready();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.transmit) + " / " + c.receive);
        ASSERT_TRUE(toolkit.trigger("cssetfreq"));
        setText("Form2", "Text1", QString::fromUtf8(c.transmit));
        setText("Form2", "Text2", QString::fromUtf8(c.receive));
        // Messages and writes are cleared per case, so the counts below belong to this click only.
        toolkit.clearMessages();
        port.clearWrites();
        ASSERT_TRUE(toolkit.click("Form2", "Command1"));
        if (c.message == nullptr) {
            EXPECT_FALSE(shown("Form2"));
            EXPECT_TRUE(toolkit.messages().empty());
            ASSERT_EQ(port.writes().size(), 1u);
            // After the status pass, the panel shows the accepted values in MHz with three
            // decimals.
            clock.advance(6s);
            EXPECT_EQ(mainText("Label22"), QStringLiteral("229.100"));
            EXPECT_EQ(mainText("Label21"), QStringLiteral("229.125"));
            continue;
        }
        ASSERT_EQ(toolkit.messages().size(), 1u);
        EXPECT_EQ(toolkit.messages()[0].text, *c.message);
        EXPECT_EQ(toolkit.messages()[0].title, QStringLiteral("提示"));
        EXPECT_EQ(toolkit.messages()[0].icon, ui::MessageIcon::Warning);
        EXPECT_TRUE(shown("Form2"));
        EXPECT_TRUE(port.writes().empty());
        // A refused dialog keeps the text as typed, so the operator can correct it.
        EXPECT_EQ(toolkit.textBox("Form2", "Text1")->text(), QString::fromUtf8(c.transmit));
        EXPECT_EQ(toolkit.window("Form2")->focusedControl(), c.focused);
        EXPECT_TRUE(toolkit.textBox("Form2", c.focused)->isAllSelected());
        // Command2 closes the dialog that is still open, so the next case can reopen it through
        // the menu.
        ASSERT_TRUE(toolkit.click("Form2", "Command2"));
    }
}

TEST_F(ModuleConfiguration, Form2OpensWithThePanelsFrequencies) {
    ready();
    ASSERT_TRUE(toolkit.trigger("cssetfreq"));
    // The boxes open with the panel's current transmit and receive values as digits only, and each
    // takes at most six characters.
    EXPECT_EQ(toolkit.textBox("Form2", "Text1")->text(), QStringLiteral("433925"));
    EXPECT_EQ(toolkit.textBox("Form2", "Text2")->text(), QStringLiteral("433875"));
    EXPECT_EQ(toolkit.textBox("Form2", "Text1")->maxLength(), 6);
    // Typing goes through the key filter. Three backspaces leave 433; x, space and - are dropped;
    // 1 and 2 are added, giving 43312.
    EXPECT_TRUE(toolkit.type("Form2", "Text1", QStringLiteral("\b\b\bx 1-2")));
    EXPECT_EQ(toolkit.textBox("Form2", "Text1")->text(), QStringLiteral("43312"));
}

// Enter typed into a frequency box presses 确定 in both dialogs, as their default button takes
// it before the key filter; the filter still keeps 13 out of the text.
TEST_F(ModuleConfiguration, EnterInAFrequencyBoxPressesOk) {
    // A default freq.mak is written first, so the Form1 part edits an existing file instead of
    // creating one.
    writeFreq(config::defaultFreqLine() + "\r\n");
    ready();
    ASSERT_TRUE(toolkit.trigger("cssetfreq"));
    setText("Form2", "Text1", QString());
    setText("Form2", "Text2", QString());
    ASSERT_TRUE(toolkit.type("Form2", "Text1", QStringLiteral("229100")));
    // The trailing \r presses OK once 229125 is complete, and the frame carries both values.
    ASSERT_TRUE(toolkit.type("Form2", "Text2", QStringLiteral("229125\r")));
    EXPECT_FALSE(shown("Form2"));
    EXPECT_EQ(lastWrite(), hexBytes("D7 FF 01 22 91 00 22 91 25"));

    ASSERT_TRUE(toolkit.trigger("fr1(2)"));
    setText("Form1", "Text1", QStringLiteral("433000"));
    port.clearWrites();
    // Key 13 in Form1 saves channel 2, whose 18 bytes start at offset 18. The record holds the new
    // transmit value and the default receive value, and nothing goes to the module.
    ASSERT_TRUE(toolkit.pressKey("Form1", "Text1", 13));
    EXPECT_FALSE(shown("Form1"));
    EXPECT_EQ(readFreq().mid(18, 18), QByteArray("43:30:00:22:91:00:"));
    EXPECT_TRUE(port.writes().empty());
}

// The speed change takes effect on the console's side only with the module's reply, and the
// saved line follows it, so that the next status pass still reaches the module.
TEST_F(ModuleConfiguration, SpeedChangeFollowsTheReplyAndOutlivesTheNextStatusPass) {
    ready();
    ASSERT_TRUE(toolkit.trigger("set_baud"));
    ASSERT_TRUE(toolkit.pick("Form4", "List1", QStringLiteral("57600bps")));
    ASSERT_TRUE(toolkit.click("Form4", "Command1"));
    EXPECT_EQ(console.link().settings(), QStringLiteral("9600,N,8,1"));  // not before the reply
    // The module's reply arrives within 100 ms. Only then do the link, the shared state and
    // Label15 switch to 57600.
    clock.advance(100ms);
    ASSERT_FALSE(toolkit.messages().empty());
    EXPECT_EQ(toolkit.messages().back().text, QStringLiteral("模块串口波特率设置成功"));
    EXPECT_EQ(console.link().settings(), QStringLiteral("57600,N,8,1"));
    EXPECT_EQ(state().comset, QStringLiteral("57600,N,8,1"));
    EXPECT_EQ(mainText("Label15"), QStringLiteral("57600bps"));

    ASSERT_TRUE(toolkit.trigger("cssetfreq"));
    setText("Form2", "Text1", QStringLiteral("229100"));
    setText("Form2", "Text2", QStringLiteral("229125"));
    ASSERT_TRUE(toolkit.click("Form2", "Command1"));
    // The next status pass runs at the new speed and reads back the frequency, data bits and work
    // form. The simulated module also holds the new transmit value, so the saved settings reached
    // the link.
    clock.advance(6s);
    EXPECT_EQ(mainText("Label22"), QStringLiteral("229.100"));
    EXPECT_EQ(mainText("Label21"), QStringLiteral("229.125"));
    EXPECT_EQ(mainText("Label100"), QStringLiteral("八位方式"));
    EXPECT_EQ(mainText("Label20"), QStringLiteral("普通形式"));
    EXPECT_EQ(console.link().settings(), QStringLiteral("57600,N,8,1"));
    EXPECT_EQ(module->state().txKhz, 229100);

    // A second pass after another set, through a parity item too, still finds it.
    ASSERT_TRUE(toolkit.trigger("parityNone"));
    ASSERT_TRUE(toolkit.trigger("stand_xinshi"));
    clock.advance(6s);
    EXPECT_EQ(mainText("Label22"), QStringLiteral("229.100"));
    // The comparison ignores letter case; the speed must still be 57600.
    EXPECT_EQ(console.link().settings().toUpper(), QStringLiteral("57600,N,8,1"));
}

TEST_F(ModuleConfiguration, SpeedChangeWithoutAReplyKeepsTheOldSpeedSilently) {
    ready();
    // A silent module never answers. After 3 s there is no message, and neither the link nor the
    // shared state has changed speed.
    module->setSilent(true);
    toolkit.clearMessages();
    ASSERT_TRUE(toolkit.trigger("set_baud"));
    ASSERT_TRUE(toolkit.pick("Form4", "List1", QStringLiteral("19200bps")));
    ASSERT_TRUE(toolkit.click("Form4", "Command1"));
    EXPECT_EQ(lastWrite(), hexBytes("D7 F2 01 08"));
    clock.advance(3s);
    EXPECT_TRUE(toolkit.messages().empty());
    EXPECT_EQ(console.link().settings(), QStringLiteral("9600,N,8,1"));
    EXPECT_EQ(state().comset, QStringLiteral("9600,N,8,1"));
}

// --- Production test mode and freq.mak ---

TEST_F(ModuleConfiguration, FirstSwitchWithoutFreqMakCreatesItAndTheSecondShowsTheButtons) {
    ready();
    // fr1(1) is enabled before production mode. The first switch only creates the default
    // freq.mak, with a message, and leaves fr1(1) disabled.
    EXPECT_TRUE(toolkit.action("fr1(1)")->isEnabled());
    toolkit.clearMessages();
    ASSERT_TRUE(toolkit.trigger("productsetchange"));
    ASSERT_EQ(toolkit.messages().size(), 1u);
    EXPECT_EQ(toolkit.messages()[0].text, ct::kFreqMakMissing);
    EXPECT_EQ(toolkit.messages()[0].title, QStringLiteral("提示"));
    EXPECT_EQ(toolkit.messages()[0].icon, ui::MessageIcon::Information);
    EXPECT_EQ(readFreq(), config::defaultFreqLine() + "\r\n");
    EXPECT_FALSE(toolkit.button("main", "Command5")->isVisible());
    EXPECT_FALSE(toolkit.action("fr1(1)")->isEnabled());

    // The second switch shows the five channel buttons, with tool tips read from the file, and
    // enables each channel item.
    ASSERT_TRUE(toolkit.trigger("productsetchange"));
    for (int k = 1; k <= 5; ++k) {
        EXPECT_TRUE(channelButton(k)->isVisible());
        EXPECT_EQ(channelButton(k)->toolTip(), QStringLiteral("发射频率229100接收频率229100"));
        EXPECT_TRUE(toolkit.action("fr1(" + std::to_string(k) + ")")->isEnabled());
    }
    // Hovering a channel button widens it to kWide and shows its two frequencies. Moving to the
    // next button restores the first to its caption and factor 1.0.
    ASSERT_TRUE(toolkit.mouseMove("main", "Command7"));
    EXPECT_EQ(channelButton(1)->text(), QStringLiteral("229100  229100"));
    EXPECT_DOUBLE_EQ(channelButton(1)->widthFactor(), kWide);
    ASSERT_TRUE(toolkit.mouseMove("main", "Command8"));
    EXPECT_EQ(channelButton(1)->text(), QStringLiteral("信道 1"));
    EXPECT_DOUBLE_EQ(channelButton(1)->widthFactor(), 1.0);
    EXPECT_EQ(channelButton(2)->text(), QStringLiteral("229100  229100"));

    port.clearWrites();
    // Command8 is channel 2, and its default record sends 229100 twice.
    ASSERT_TRUE(toolkit.click("main", "Command8"));
    EXPECT_EQ(lastWrite(), hexBytes("D7 FF 01 22 91 00 22 91 00"));
    // A third switch leaves production mode, hiding the buttons and disabling the channel items.
    ASSERT_TRUE(toolkit.trigger("productsetchange"));
    EXPECT_FALSE(channelButton(1)->isVisible());
    EXPECT_FALSE(toolkit.action("fr1(3)")->isEnabled());
}

TEST_F(ModuleConfiguration, PatternButtonsSendOnlyOnceTheSetupWasAnswered) {
    writeFreq(config::defaultFreqLine() + "\r\n");
    attachModule();
    console.start();  // the set-up dialog not yet shown
    ASSERT_TRUE(toolkit.trigger("productsetchange"));
    // Pattern clicks before the setup is answered send nothing and do not even try the closed
    // port.
    ASSERT_TRUE(toolkit.click("main", "Command5"));
    ASSERT_TRUE(toolkit.click("main", "Command6"));
    EXPECT_TRUE(port.writes().empty());
    EXPECT_EQ(port.writesWhileClosed(), 0);
    clock.advance(50ms);
    ASSERT_TRUE(toolkit.pick("canshuset", "Combo2", QStringLiteral("9600")));
    ASSERT_TRUE(toolkit.click("canshuset", "Command1"));
    clock.advance(5s);
    port.clearWrites();
    // After setup, Command5 sends D7 A9 and turns the simulated pattern on. Command6 sends D7 A8
    // and turns it off again.
    ASSERT_TRUE(toolkit.click("main", "Command5"));
    EXPECT_TRUE(module->state().pattern);
    ASSERT_TRUE(toolkit.click("main", "Command6"));
    ASSERT_EQ(port.writes().size(), 2u);
    EXPECT_EQ(port.writes()[0].bytes, hexBytes("D7 A9"));
    EXPECT_EQ(port.writes()[1].bytes, hexBytes("D7 A8"));
    EXPECT_FALSE(module->state().pattern);
}

TEST_F(ModuleConfiguration, EditingOneChannelLeavesTheOtherFourByteIdentical) {
    // Five channels of six two-digit fields, 18 bytes each, followed by CRLF; channel 3 takes
    // bytes 36 to 53.
    const QByteArray before =
        "11:11:00:11:11:25:22:22:00:22:22:25:33:33:00:33:33:25:44:44:00:44:44:25:55:55:00:55:55:"
        "25:\r\n";
    writeFreq(before);
    ready();
    ASSERT_TRUE(toolkit.trigger("fr1(3)"));
    // Form1 shows the channel number and the record's transmit and receive values as six digits
    // each.
    EXPECT_EQ(toolkit.label("Form1", "Label4")->text(), QStringLiteral("3"));
    EXPECT_EQ(toolkit.textBox("Form1", "Text1")->text(), QStringLiteral("333300"));
    EXPECT_EQ(toolkit.textBox("Form1", "Text2")->text(), QStringLiteral("333325"));
    setText("Form1", "Text1", QStringLiteral("433000"));
    setText("Form1", "Text2", QStringLiteral("433025"));
    port.clearWrites();
    ASSERT_TRUE(toolkit.pressEnter("Form1"));
    EXPECT_FALSE(shown("Form1"));
    QByteArray expected = before;
    // Only channel 3's 18 bytes change; the other four channels stay byte for byte.
    expected.replace(36, 18, "43:30:00:43:30:25:");
    EXPECT_EQ(readFreq(), expected);
    EXPECT_EQ(channelButton(3)->toolTip(), QStringLiteral("发射频率433000接收频率433025"));
    EXPECT_TRUE(port.writes().empty());  // nothing goes to the module
    // Exactly one freq file remains in the data directory, so the save leaves no second file
    // beside it.
    EXPECT_EQ(QDir(dataDir.path()).entryList({QStringLiteral("freq*")}, QDir::Files).size(), 1);

    ASSERT_TRUE(toolkit.trigger("productsetchange"));
    ASSERT_TRUE(toolkit.click("main", "Command9"));
    // In production mode, channel 3's button now sends the edited values.
    EXPECT_EQ(lastWrite(), hexBytes("D7 FF 01 43 30 00 43 30 25"));
}

TEST_F(ModuleConfiguration, Form1RefusesTextsThatWouldShiftTheRecords) {
    const QByteArray before = config::defaultFreqLine() + "\r\n";
    writeFreq(before);
    ready();
    // Each refused receive text gives the six-digit warning and keeps the dialog open with its
    // text. The file stays as it was, since a shorter field would move every later record.
    for (const char* bad : {"4330", "***", "", "43300a"}) {
        SCOPED_TRACE(bad);
        ASSERT_TRUE(toolkit.trigger("fr1(2)"));
        setText("Form1", "Text2", QString::fromLatin1(bad));
        toolkit.clearMessages();
        ASSERT_TRUE(toolkit.click("Form1", "Command1"));
        ASSERT_EQ(toolkit.messages().size(), 1u);
        EXPECT_EQ(toolkit.messages()[0].text, ct::kNotSixDigits);
        EXPECT_TRUE(shown("Form1"));
        EXPECT_EQ(toolkit.textBox("Form1", "Text2")->text(), QString::fromLatin1(bad));
        EXPECT_EQ(readFreq(), before);
        ASSERT_TRUE(toolkit.click("Form1", "Command2"));
    }
}

TEST_F(ModuleConfiguration, AFailedFreqMakWriteSaysSoAndKeepsTheOldFile) {
    const QByteArray before = config::defaultFreqLine() + "\r\n";
    writeFreq(before);
    ready();
    ASSERT_TRUE(toolkit.trigger("fr1(1)"));
    setText("Form1", "Text1", QStringLiteral("433000"));
    toolkit.clearMessages();

    bool clicked{};
    {
        // The click is the only step inside the FileSizeLimit scope, so the file reads afterwards
        // run without it.
        const FileSizeLimit fullDisk(20);
        clicked = toolkit.click("Form1", "Command1");
    }

    ASSERT_TRUE(clicked);
    ASSERT_EQ(toolkit.messages().size(), 1u);
    EXPECT_EQ(toolkit.messages()[0].title, QStringLiteral("警告"));
    // The warning names freq.mak, and the old content stays. Form1 remains open, and the channel 1
    // tool tip does not take the new value.
    EXPECT_TRUE(toolkit.messages()[0].text.contains(QLatin1String("freq.mak")));
    EXPECT_EQ(readFreq(), before);
    EXPECT_TRUE(shown("Form1"));  // the operator's values are still there to try again
    EXPECT_EQ(channelButton(1)->toolTip(), QStringLiteral("预设频率 1"));
}

// A freq.mak that is short, full of junk, without a line break or far too large: the console
// says what it cannot read and never reads past the end.
TEST_F(ModuleConfiguration, BadFreqMakIsNeverReadOutOfRange) {
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* channel3Frame;  // null: refused with a message
        bool editable;              // Form1 OK rewrites the file
    };
    // Ninety bytes of non-digit records: five copies of an 18-byte record.
    const QByteArray junk90 = QByteArray("zz:Q9:G0:\xff\x01:--:##:").repeated(5);
    // Only the file without a line break is accepted. Its records read as the defaults, and saving
    // channel 5 unchanged writes the default line back with CRLF added.
    const Case cases[] = {
        {"empty", QByteArray(), nullptr, false},
        {"one record", "22:91:00:22:91:00:\r\n", nullptr, false},
        {"short line", config::defaultFreqLine().left(50) + "\r\n", nullptr, false},
        {"junk", junk90 + "\r\n", nullptr, false},
        {"no line break", config::defaultFreqLine(), "D7 FF 01 22 91 00 22 91 00", true},
        {"too large", QByteArray(core::kMaxFileBytes + 1, '2'), nullptr, false},
    };
    ready();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFreq(c.bytes);
        // The mode is switched only while the buttons are hidden, since a switch in production
        // mode leaves it.
        if (!toolkit.button("main", "Command5")->isVisible()) {
            ASSERT_TRUE(toolkit.trigger("productsetchange"));
        }
        toolkit.clearMessages();
        port.clearWrites();
        // Command9 is channel 3, whose record lies at offset 36, past the end of the short cases.
        ASSERT_TRUE(toolkit.click("main", "Command9"));
        if (c.channel3Frame != nullptr) {
            EXPECT_EQ(lastWrite().toHex(' '), hexBytes(c.channel3Frame).toHex(' '));
            EXPECT_TRUE(toolkit.messages().empty());
        } else {
            EXPECT_TRUE(port.writes().empty());
            EXPECT_EQ(toolkit.messages().size(), 1u);
        }
        toolkit.clearMessages();
        ASSERT_TRUE(toolkit.trigger("fr1(5)"));
        // The dialog may not open for an unreadable file. When it does open, OK is tried, and if
        // OK is refused, Command2 closes it.
        if (shown("Form1")) {
            ASSERT_TRUE(toolkit.click("Form1", "Command1"));
            if (shown("Form1")) {
                ASSERT_TRUE(toolkit.click("Form1", "Command2"));
            }
        }
        // Each refused file must be left byte for byte as it was written.
        EXPECT_EQ(readFreq(), c.editable ? config::defaultFreqLine() + "\r\n" : c.bytes);
    }
}

// A channel button sends twelve decimal digits or nothing: junk would read as 0 and retune the
// module to 000.000 MHz. The message names the channel; the other channels still send.
TEST_F(ModuleConfiguration, ChannelRecordThatIsNotSixDecimalDigitsIsRefusedByName) {
    ready();
    ASSERT_TRUE(toolkit.trigger("productsetchange"));  // creates the default file
    ASSERT_TRUE(toolkit.trigger("productsetchange"));
    const QByteArray good = "22:91:00:22:91:00:";
    // Each bad third record sits between good records. The refusal names channel 3, and the next
    // channel's button, Command10, still sends its good record.
    for (const char* record : {"22:91:0A:22:91:00:", "22:91:00:22:9 :00:",
                               "zz:Q9:G0:\xff\x01:--:##:", "-2:91:00:22:91:00:"}) {
        SCOPED_TRACE(record);
        writeFreq(good + good + QByteArray(record) + good + good + "\r\n");
        toolkit.clearMessages();
        port.clearWrites();
        ASSERT_TRUE(toolkit.click("main", "Command9"));
        EXPECT_TRUE(port.writes().empty());
        ASSERT_EQ(toolkit.messages().size(), 1u);
        EXPECT_EQ(toolkit.messages()[0].text, ct::kFreqMakNotDecimal.arg(3));
        EXPECT_EQ(toolkit.messages()[0].icon, ui::MessageIcon::Warning);
        ASSERT_TRUE(toolkit.click("main", "Command10"));
        EXPECT_EQ(lastWrite(), hexBytes("D7 FF 01 22 91 00 22 91 00"));
    }
}

TEST_F(ModuleConfiguration, MissingFreqMakAtAChannelItemIsCreatedAndOpensTheDialog) {
    ready();
    toolkit.clearMessages();
    // A channel item with no freq.mak shows the missing-file message, writes the default line and
    // opens Form1 on the default 229100.
    ASSERT_TRUE(toolkit.trigger("fr1(4)"));
    ASSERT_EQ(toolkit.messages().size(), 1u);
    EXPECT_EQ(toolkit.messages()[0].text, ct::kFreqMakMissing);
    EXPECT_EQ(readFreq(), config::defaultFreqLine() + "\r\n");
    EXPECT_EQ(toolkit.textBox("Form1", "Text1")->text(), QStringLiteral("229100"));
}

}  // namespace
}  // namespace kcon::testing

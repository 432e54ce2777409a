// From program start to the module's answer: the set-up dialog, the port prompts, the pause and
// presence query, and the automatic search.

#include "console_fixture.h"

#include "core/startup.h"
#include "core/texts.h"

#include <gmock/gmock.h>

namespace kcon::testing {
namespace {

using headless::FakeSerialPort;
namespace texts = core::texts;

// Every opening of the line here ends in this query: OK writes it once, and each tick of the
// automatic search writes it again.
const QByteArray kPresenceQuery = hexBytes("D7 FE");

// Builds a simulated module at one speed code and data width, leaving the rest of its state at
// defaults. The tests pair code 3 with 1200 bit/s, 5 with 4800 and 6 with 9600.
sim::ModuleState moduleAt(int speedCode, sim::DataBits dataBits = sim::DataBits::Eight) {
    sim::ModuleState state;
    state.speedCode = speedCode;
    state.dataBits = dataBits;
    return state;
}

// Each TEST_F gets a fresh console, clock, fake port and toolkit. Tests that loop over cases build
// their own ConsoleFixture per case so that no earlier case's port or dialog state carries over.
class Startup : public ::testing::Test, public ConsoleFixture {};

// The dialog is on a 50 ms timer from load. At 49 ms it is still absent, and one more millisecond
// brings it up as a modal window. Meanwhile the main window already carries its caption, with
// Label31 still at "****".
TEST_F(Startup, FirstDialogComesFiftyMillisecondsAfterLoad) {
    console.start();
    EXPECT_EQ(caption(), texts::kMainCaption);
    EXPECT_EQ(mainText("Label31"), QStringLiteral("****"));
    clock.advance(49ms);
    EXPECT_FALSE(setupShown());
    clock.advance(1ms);
    EXPECT_TRUE(setupShown());
    EXPECT_TRUE(toolkit.window("canshuset")->isModal());
    EXPECT_EQ(toolkit.window("canshuset")->caption(), QStringLiteral("参数设置"));
    EXPECT_FALSE(toolkit.button("main", "Command14")->isEnabled());
}

// Cancel quits before the port is even tried, so there is neither an open attempt nor a write.
TEST_F(Startup, CancelEndsTheProgramBeforeAnyOpen) {
    start();
    ASSERT_TRUE(toolkit.click("canshuset", "Command2"));
    EXPECT_TRUE(toolkit.quitRequested());
    EXPECT_TRUE(port.openAttempts().empty());
    EXPECT_TRUE(port.writes().empty());
}

TEST_F(Startup, WindowManagerCloseOfTheDialogActsAsCancel) {
    start();
    ASSERT_TRUE(toolkit.closeWindow("canshuset"));
    EXPECT_TRUE(toolkit.quitRequested());
    EXPECT_TRUE(port.openAttempts().empty());
}

// OK at 50 ms hides the dialog and pauses 2000 ms under the busy cursor before writing at 2050 ms.
// The write goes out with DTR and RTS up and the picked 4800 bit/s, mark parity. comset keeps the
// full settings string, comrate only the speed, and portnum the default port. reply_flag is set so
// the presence reply is taken as the answer.
TEST_F(Startup, OkOpensPausesAndSendsThePresenceQueryWithDtrRaised) {
    start();
    ASSERT_TRUE(toolkit.pick("canshuset", "Combo2", QStringLiteral("4800")));
    ASSERT_TRUE(toolkit.pick("canshuset", "Combo4", texts::kChoiceMark));
    ASSERT_TRUE(toolkit.click("canshuset", "Command1"));

    EXPECT_FALSE(setupShown());
    // The pause shows the busy cursor, from the dialog's hiding to the presence query.
    ASSERT_EQ(toolkit.busySpans().size(), 1u);
    EXPECT_EQ(toolkit.busySpans()[0].from, 50ms);
    EXPECT_EQ(toolkit.busySpans()[0].to, 2050ms);
    ASSERT_EQ(port.writes().size(), 1u);
    const FakeSerialPort::Write& query = port.writes().front();
    EXPECT_EQ(query.bytes, kPresenceQuery);
    EXPECT_EQ(query.time, 2050ms);
    EXPECT_TRUE(query.dtr);
    EXPECT_TRUE(query.rts);
    EXPECT_EQ(query.settings, (platform::LineSettings{4800, platform::Parity::Mark, 8, 1}));
    EXPECT_EQ(state().comset, QStringLiteral("4800,M,8,1"));
    EXPECT_EQ(console.link().settings(), QStringLiteral("4800,M,8,1"));
    EXPECT_EQ(state().comrate, QStringLiteral("4800"));
    EXPECT_EQ(state().portnum, QStringLiteral("1"));
    EXPECT_EQ(state().portjiou, texts::kChoiceMark);
    EXPECT_EQ(state().mode, core::kConsoleModeReady);
    EXPECT_TRUE(state().reply_flag);
}

// The click returns only after the 2000 ms pause, so 499 ms later is 1 ms short of the 2500 ms
// no-answer limit. When it fires, the port is closed, reply_flag is cleared and Command15 stays
// off. No message box appears; the dialog itself is the only sign.
TEST_F(Startup, NoAnswerBringsTheDialogBackAfterTwoAndAHalfSeconds) {
    start();
    ASSERT_TRUE(toolkit.click("canshuset", "Command1"));
    clock.advance(499ms);
    EXPECT_FALSE(setupShown());
    EXPECT_TRUE(port.isOpen());
    clock.advance(1ms);  // 2550 ms after load, 2500 ms after OK
    EXPECT_TRUE(setupShown());
    EXPECT_FALSE(port.isOpen());
    EXPECT_FALSE(state().reply_flag);
    EXPECT_FALSE(toolkit.button("main", "Command15")->isEnabled());
    EXPECT_EQ(mainText("Label22"), QStringLiteral("****"));
    EXPECT_TRUE(toolkit.messages().empty());
}

// The dialog comes back as before, with no box, but says on a line of its own what got no
// answer; the line goes with the next try and is not there when the dialog comes back for
// another reason.
TEST_F(Startup, TheDialogSaysWhichPortDeviceAndSpeedGotNoAnswer) {
    // The label is looked up afresh on each call, so every check sees its current visibility and
    // text.
    const auto noAnswer = [this] { return toolkit.label("canshuset", "noAnswer"); };
    start();
    EXPECT_FALSE(noAnswer()->isVisible());
    ASSERT_TRUE(toolkit.pick("canshuset", "Combo2", QStringLiteral("9600")));
    ASSERT_TRUE(toolkit.click("canshuset", "Command1"));
    clock.advance(500ms);
    ASSERT_TRUE(setupShown());
    EXPECT_TRUE(noAnswer()->isVisible());
    // The line names the picked port number, the fake port's device path for it, and the speed
    // that was tried.
    EXPECT_EQ(noAnswer()->text(),
              QStringLiteral("串口 1（/dev/fake1）在 9600 bps 下没有模块应答。"));
    EXPECT_TRUE(toolkit.messages().empty());

    // With a module now answering at the picked 9600 bit/s, the line disappears as soon as OK is
    // clicked, not when the answer arrives.
    attachModule(moduleAt(6));  // 9600 bit/s
    ASSERT_TRUE(toolkit.click("canshuset", "Command1"));
    EXPECT_FALSE(noAnswer()->isVisible());
    clock.advance(5s);
    ASSERT_EQ(mainText("Label27"), texts::kModuleWorking);

    // A port failure also brings the dialog back, here within 10 ms. The line stays hidden because
    // the cause is not a missing answer.
    port.failPort(QStringLiteral("unplugged"));
    clock.advance(10ms);
    EXPECT_TRUE(setupShown());
    EXPECT_FALSE(noAnswer()->isVisible());
}

// No picks are made, so OK uses the dialog's defaults, which match this module. Its answer stops
// the 2500 ms timer, and five seconds later the dialog has still not returned.
TEST_F(Startup, ModuleAnswerStopsTheNoAnswerTimer) {
    attachModule(moduleAt(3));  // 1200 bit/s, eight-bit: the dialog's defaults
    start();
    ASSERT_TRUE(toolkit.click("canshuset", "Command1"));
    clock.advance(5s);
    EXPECT_FALSE(setupShown());
    EXPECT_EQ(mainText("Label27"), QStringLiteral("模块已经开始工作"));
    EXPECT_TRUE(toolkit.button("main", "Command15")->isEnabled());
}

// The picked port 2 is missing, so each answer is prompted for until one opens. "0" and "abc" are
// refused, and "1" opens port 1. Only the first prompt names a device and offers the picked number
// as its default; the later two offer "0".
TEST_F(Startup, MissingPortPromptsUntilAnAnswerOpensIt) {
    port.setPortAvailability(2, FakeSerialPort::Availability::Missing);
    start();
    ASSERT_TRUE(pickPort(2));
    toolkit.answerNextInput(QStringLiteral("0"));
    toolkit.answerNextInput(QStringLiteral("abc"));
    toolkit.answerNextInput(QStringLiteral("1"));
    ASSERT_TRUE(toolkit.click("canshuset", "Command1"));

    const auto& prompts = toolkit.prompts();
    ASSERT_EQ(prompts.size(), 3u);
    // The number's device is named; 0 stands for none.
    EXPECT_EQ(prompts[0].prompt,
              texts::kPromptInvalidPort + texts::kMissingDevice.arg("/dev/fake2"));
    for (const auto& prompt : prompts) {
        EXPECT_TRUE(prompt.prompt.startsWith(texts::kPromptInvalidPort));
        EXPECT_EQ(prompt.title, texts::kAppTitle);
    }
    EXPECT_EQ(prompts[1].prompt, texts::kPromptInvalidPort);
    EXPECT_EQ(prompts[0].defaultText, QStringLiteral("2"));
    EXPECT_EQ(prompts[1].defaultText, QStringLiteral("0"));
    EXPECT_EQ(prompts[2].defaultText, QStringLiteral("0"));
    EXPECT_EQ(state().portnum, QStringLiteral("1"));
    EXPECT_EQ(port.openPort(), 1);
    ASSERT_EQ(port.writes().size(), 1u);
    EXPECT_EQ(port.writes().front().bytes, kPresenceQuery);
}

// A port in use gets its own prompt text, which offers the picked number 3. Answering "1" then
// opens port 1.
TEST_F(Startup, PortInUsePromptsWithItsOwnText) {
    port.setPortAvailability(3, FakeSerialPort::Availability::InUse);
    start();
    ASSERT_TRUE(pickPort(3));
    toolkit.answerNextInput(QStringLiteral("1"));
    ASSERT_TRUE(toolkit.click("canshuset", "Command1"));
    ASSERT_EQ(toolkit.prompts().size(), 1u);
    EXPECT_EQ(toolkit.prompts()[0].prompt, texts::kPromptPortInUse);
    EXPECT_EQ(toolkit.prompts()[0].defaultText, QStringLiteral("3"));
    EXPECT_TRUE(port.isOpen());
}

// The hook runs when the message box shows and checks that no prompt has come yet, so the
// denied-access warning always comes first. Its text names the device and mentions the dialout
// group.
TEST_F(Startup, ADeniedDeviceIsExplainedBeforeThePrompt) {
    port.setPortAvailability(3, FakeSerialPort::Availability::Denied);
    start();
    ASSERT_TRUE(pickPort(3));
    toolkit.setMessageBoxHook([this](const auto&) { EXPECT_TRUE(toolkit.prompts().empty()); });
    toolkit.answerNextInput(QStringLiteral("1"));
    ASSERT_TRUE(toolkit.click("canshuset", "Command1"));
    ASSERT_EQ(toolkit.messages().size(), 1u);
    EXPECT_EQ(toolkit.messages()[0].text, texts::kAccessDenied.arg("/dev/fake3"));
    EXPECT_TRUE(toolkit.messages()[0].text.contains(QStringLiteral("dialout")));
    EXPECT_EQ(toolkit.messages()[0].title, texts::kTitleWarning);
    ASSERT_EQ(toolkit.prompts().size(), 1u);
    // Nothing holds the port: the prompt does not say it is open.
    EXPECT_EQ(toolkit.prompts()[0].prompt, texts::kPromptAccessDenied);
    EXPECT_TRUE(port.isOpen());
}

// An empty answer and a cancelled prompt (nullopt) both quit. Neither writes the query nor records
// any pause.
TEST_F(Startup, EmptyOrCancelledPromptEndsTheProgram) {
    for (const std::optional<QString>& answer :
         {std::optional<QString>(QString()), std::optional<QString>()}) {
        ConsoleFixture fixture;
        fixture.port.setPortAvailability(2, FakeSerialPort::Availability::Missing);
        fixture.start();
        ASSERT_TRUE(fixture.pickPort(2));
        fixture.toolkit.answerNextInput(answer);
        ASSERT_TRUE(fixture.toolkit.click("canshuset", "Command1"));
        EXPECT_TRUE(fixture.toolkit.quitRequested());
        EXPECT_TRUE(fixture.port.writes().empty());
        EXPECT_EQ(fixture.sleeper.pauses().size(), 0u);
    }
}

// A faulty port skips the prompt entirely. The warning names the device, and the dialog comes back
// after 100 ms rather than the 2500 ms no-answer wait.
TEST_F(Startup, FaultyPortSkipsThePromptSaysWhyAndBringsTheDialogBack) {
    port.setPortAvailability(4, FakeSerialPort::Availability::Faulty);
    start();
    ASSERT_TRUE(pickPort(4));
    ASSERT_TRUE(toolkit.click("canshuset", "Command1"));
    EXPECT_TRUE(toolkit.prompts().empty());
    ASSERT_EQ(toolkit.messages().size(), 1u);
    EXPECT_EQ(toolkit.messages()[0].text, texts::kOpenFailed.arg("/dev/fake4"));
    EXPECT_EQ(toolkit.messages()[0].title, texts::kTitleWarning);
    clock.advance(99ms);
    EXPECT_FALSE(setupShown());
    clock.advance(1ms);
    EXPECT_TRUE(setupShown());
}

// The search tries each row 500 ms apart, showing the tried settings in the caption.
TEST_F(Startup, SearchWithoutModuleTriesAllEighteenSettingsThenSaysSo) {
    // Command3 starts the search without opening a prompt. Before the first tick, comrate holds
    // the first row's settings string and portjiou holds the search's own no-parity choice.
    start();
    ASSERT_TRUE(toolkit.click("canshuset", "Command3"));
    EXPECT_TRUE(state().search_com);
    EXPECT_EQ(state().comrate, QStringLiteral("1200,n,8,1"));
    EXPECT_EQ(state().portjiou, texts::kSearchChoiceNone);

    const auto searchStart = clock.now();
    QStringList captions;
    // Each 500 ms tick shows one row of the search table in the caption and writes one presence
    // query, so the query for row i goes out at start + 500 ms × (i + 1).
    for (int tick = 0; tick < 18; ++tick) {
        clock.advance(500ms);
        captions << caption();
    }
    const auto& table = core::searchTable();
    for (std::size_t row = 0; row < table.size(); ++row) {
        EXPECT_EQ(captions[static_cast<qsizetype>(row)], table[row].settings);
    }
    EXPECT_EQ(captions[4], QStringLiteral("14400,n,8,1"));
    EXPECT_EQ(captions[17], QStringLiteral("57600,m,8,1"));
    ASSERT_EQ(port.writes().size(), 18u);
    for (std::size_t i = 0; i < 18; ++i) {
        const auto& write = port.writes()[i];
        EXPECT_EQ(write.bytes, kPresenceQuery);
        EXPECT_EQ(write.time, searchStart + 500ms * (i + 1));
        EXPECT_TRUE(write.dtr);
    }
    EXPECT_TRUE(toolkit.messages().empty());
    EXPECT_FALSE(setupShown());

    // After the eighteenth row there is nothing left to try. The failure is reported once, and the
    // port stays open at the last row's 57600 mark settings. No further query follows in the next
    // 5 s, and comset stays empty.
    clock.advance(500ms);  // the nineteenth tick ends the search
    EXPECT_EQ(caption(), texts::kSearchFailedCaption);
    ASSERT_EQ(toolkit.messages().size(), 1u);
    EXPECT_EQ(toolkit.messages()[0].text, QStringLiteral("系统没有找到模块，请换一串口号重试"));
    EXPECT_EQ(toolkit.messages()[0].title, QStringLiteral("提示信息"));
    EXPECT_EQ(toolkit.messages()[0].icon, ui::MessageIcon::Warning);
    EXPECT_TRUE(setupShown());
    EXPECT_TRUE(port.isOpen());
    EXPECT_EQ(port.settings(), (platform::LineSettings{57600, platform::Parity::Mark, 8, 1}));
    clock.advance(5s);
    EXPECT_EQ(port.writes().size(), 18u);
    EXPECT_TRUE(state().comset.isEmpty());
}

// The advance covers twelve 500 ms ticks, 2000 ms more and a 100 ms margin. The search stops at
// step 12 with 4800 bit/s and mark parity and stops Timer26, so the step still reads 12 after
// another 10 s.
TEST_F(Startup, SearchFindsANineBitModuleAt4800) {
    attachModule(moduleAt(5, sim::DataBits::Nine));
    start();
    ASSERT_TRUE(toolkit.click("canshuset", "Command3"));
    clock.advance(2000ms + 500ms * 12 + 100ms);
    EXPECT_EQ(state().comrate, QStringLiteral("4800"));
    EXPECT_EQ(state().portjiou, texts::kChoiceMark);
    EXPECT_EQ(state().search_step, 12);
    EXPECT_FALSE(toolkit.timer("Timer26")->isActive());
    EXPECT_EQ(caption(), texts::kMainCaption);
    clock.advance(10s);
    EXPECT_EQ(state().search_step, 12);
    EXPECT_FALSE(setupShown());
    EXPECT_EQ(mainText("Label12"), QStringLiteral("COM1"));
    EXPECT_EQ(mainText("Label13"), texts::kChoiceMark);
    EXPECT_EQ(mainText("Label15"), QStringLiteral("4800Bps"));
}

TEST_F(Startup, SearchOpenFailuresWarnAndBringTheDialogBack) {
    // Each way port 2 can fail to open gives one warning with its own text. The missing-port
    // warning joins the search text with the device name.
    const std::tuple<FakeSerialPort::Availability, QString> cases[] = {
        {FakeSerialPort::Availability::Missing,
         texts::kSearchInvalidPort + texts::kMissingDevice.arg("/dev/fake2")},
        {FakeSerialPort::Availability::InUse, texts::kSearchPortInUse},
        {FakeSerialPort::Availability::Faulty, texts::kOpenFailed.arg("/dev/fake2")},
        {FakeSerialPort::Availability::Denied, texts::kAccessDenied.arg("/dev/fake2")},
    };
    for (const auto& [availability, message] : cases) {
        ConsoleFixture fixture;
        fixture.port.setPortAvailability(2, availability);
        fixture.start();
        ASSERT_TRUE(fixture.pickPort(2));
        ASSERT_TRUE(fixture.toolkit.click("canshuset", "Command3"));
        ASSERT_EQ(fixture.toolkit.messages().size(), 1u);
        EXPECT_EQ(fixture.toolkit.messages()[0].text, message);
        EXPECT_EQ(fixture.toolkit.messages()[0].title, texts::kTitleWarning);
        EXPECT_EQ(fixture.toolkit.messages()[0].icon, ui::MessageIcon::Warning);
        EXPECT_TRUE(fixture.setupShown());
        EXPECT_TRUE(fixture.toolkit.prompts().empty());
        // Timer26 is not running: a failed open ends the search before its first tick.
        EXPECT_FALSE(fixture.toolkit.timer("Timer26")->isActive());
    }
}

TEST_F(Startup, AfterASearchOkNeverPromptsAndKeepsTheOpenPort) {
    port.setPortAvailability(2, FakeSerialPort::Availability::Missing);
    start();
    ASSERT_TRUE(toolkit.click("canshuset", "Command3"));
    // Nineteen ticks run the whole search on the default port 1, since the missing port 2 is only
    // picked afterwards.
    clock.advance(500ms * 19);
    ASSERT_TRUE(setupShown());

    // The search left port 1 open: OK applies the new settings to it and keeps its number.
    ASSERT_TRUE(pickPort(2));
    ASSERT_TRUE(toolkit.pick("canshuset", "Combo2", QStringLiteral("9600")));
    ASSERT_TRUE(toolkit.click("canshuset", "Command1"));
    EXPECT_TRUE(toolkit.prompts().empty());
    EXPECT_EQ(port.openPort(), 1);
    EXPECT_EQ(port.settings(), (platform::LineSettings{9600, platform::Parity::None, 8, 1}));

    // With the port closed by the no-answer timer, a port that does not open brings the
    // dialog straight back, again without a prompt.
    clock.advance(500ms);
    ASSERT_TRUE(setupShown());
    // Port 2 is still picked and missing. With no prompt shown, the dialog comes back after the
    // same 100 ms as for a faulty port.
    ASSERT_TRUE(toolkit.click("canshuset", "Command1"));
    EXPECT_TRUE(toolkit.prompts().empty());
    EXPECT_FALSE(port.isOpen());
    clock.advance(100ms);
    EXPECT_TRUE(setupShown());
}

// Choosing odd parity from the menu changes the line and the port and appends the settings to the
// caption text. comset and portjiou keep the values the dialog gave.
TEST_F(Startup, ParityMenuChangesOnlyTheLineAndTheCaption) {
    start();
    ASSERT_TRUE(toolkit.pick("canshuset", "Combo2", QStringLiteral("19200")));
    ASSERT_TRUE(toolkit.click("canshuset", "Command1"));
    ASSERT_TRUE(toolkit.trigger("parityOdd"));
    EXPECT_EQ(console.link().settings(), QStringLiteral("19200,o,8,1"));
    EXPECT_EQ(port.settings().parity, platform::Parity::Odd);
    EXPECT_EQ(caption(), QStringLiteral("K47系列测试软件V2.119200,o,8,1"));
    EXPECT_EQ(state().comset, QStringLiteral("19200,N,8,1"));
    EXPECT_EQ(state().portjiou, texts::kChoiceNone);
}

}  // namespace
}  // namespace kcon::testing

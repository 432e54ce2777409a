// "判断内存" and "读数据" against a simulated module in passive mode: the frames, DTR and the
// pauses, the send-area texts, `command`, the read button's pause, and the replies in the
// receive area.

#include "tests/logic/data_test_fixture.h"

#include <gtest/gtest.h>

namespace kcon::testing {
namespace {

using LineChange = headless::FakeSerialPort::LineChange;

// Drives the main window's memory-check button (Command1) and read button (Command12) against a
// module simulated in passive mode, and checks the frames written, their time relative to the DTR
// pulse and the red send caption, the send-area text, `state().command`, and when the buttons are
// enabled again. `SetUp` connects the module in passive mode before each test, so the address
// field already holds the module's address. Replies, whether from the simulated module or injected
// into the port, are checked as hex lines in the receive area.
class PassiveRequests : public ::testing::Test, public DataTestFixture {
protected:
    void SetUp() override { connectModule(sim::Mode::Passive); }
};

TEST_F(PassiveRequests, MemoryCheckWritesOneFrameAfterThePulseAndTheRedCaption) {
    const auto clicked = clock.now();
    std::vector<ui::Color> captionAtWrite;
    // The responder runs at the moment of each write and records the caption colour then, showing
    // the red caption has ended before the frame goes out.
    port.setResponder([&](const headless::FakeSerialPort::Write&) {
        captionAtWrite.push_back(sendCaptionColor());
    });
    ASSERT_TRUE(toolkit.click("main", "Command1"));

    ASSERT_EQ(port.writes().size(), 1u);
    const auto& write = port.writes()[0];
    EXPECT_EQ(write.bytes, hexBytes("24 30 41 57 00 0D"));
    EXPECT_FALSE(write.dtr);
    EXPECT_EQ(write.time, clicked + 300ms);  // 100 ms after DTR, 200 ms of red caption
    const auto& history = port.dtrHistory();
    // The last two DTR changes: raised at the click, dropped 100 ms later; the write follows 200
    // ms after the drop.
    EXPECT_EQ(history[history.size() - 2], (LineChange{clicked, true}));
    EXPECT_EQ(history.back(), (LineChange{clicked + 100ms, false}));
    EXPECT_EQ(captionAtWrite, std::vector<ui::Color>{ui::colors::black});
    EXPECT_EQ(sendArea(), "24:30:41:57:00:0D:");
    EXPECT_EQ(state().command, core::kMemoryCheck);
    EXPECT_TRUE(toolkit.button("main", "Command1")->isEnabled());
}

TEST_F(PassiveRequests, ReadDisablesItsButtonFor200Ms) {
    // Set to a non-zero value so the test can see that a read resets it to 0.
    state().reply_state = 7;
    const auto clicked = clock.now();
    ASSERT_TRUE(toolkit.click("main", "Command12"));

    ASSERT_EQ(port.writes().size(), 1u);
    EXPECT_EQ(port.writes()[0].bytes, hexBytes("24 30 41 52 0D"));
    EXPECT_FALSE(port.writes()[0].dtr);
    EXPECT_EQ(port.writes()[0].time, clicked + 300ms);
    EXPECT_EQ(sendArea(), "24:30:41:52:0D:");
    EXPECT_EQ(state().command, core::kReadData);
    EXPECT_EQ(state().reply_state, 0);
    EXPECT_EQ(sendCaptionColor(), ui::colors::black);

    EXPECT_FALSE(toolkit.button("main", "Command12")->isEnabled());
    EXPECT_TRUE(toolkit.button("main", "Command1")->isEnabled());
    // At 199 ms the read button is still disabled; at exactly 200 ms it is enabled and has the
    // focus again.
    clock.advance(199ms);
    EXPECT_FALSE(toolkit.button("main", "Command12")->isEnabled());
    clock.advance(1ms);
    EXPECT_TRUE(toolkit.button("main", "Command12")->isEnabled());
    EXPECT_EQ(toolkit.window("main")->focusedControl(), "Command12");
}

TEST_F(PassiveRequests, WriteCheckAndReadBackShowTheRepliesInTheReceiveArea) {
    writeUserFile("00:11:\r\n");
    ASSERT_TRUE(toolkit.click("main", "Command1"));
    clock.advance(1s);
    // The fourth byte of the memory-check reply is 30 while the memory is empty and 31 after the
    // user file's bytes are written.
    EXPECT_EQ(receiveArea(), "21:30:41:30:0D:\r\n");  // memory empty

    ASSERT_TRUE(toolkit.click("main", "Command15"));
    clock.advance(1s);
    ASSERT_TRUE(toolkit.doubleClick("main", "Text3"));
    ASSERT_TRUE(toolkit.click("main", "Command1"));
    clock.advance(1s);
    EXPECT_EQ(receiveArea(), "21:30:41:31:0D:\r\n");  // holds data

    ASSERT_TRUE(toolkit.click("main", "Command12"));
    clock.advance(1s);
    // The read reply carries the file's 00 and 11 and is appended below the previous line.
    EXPECT_EQ(receiveArea(), "21:30:41:31:0D:\r\n21:30:41:02:00:11:0D:\r\n");
    EXPECT_TRUE(toolkit.messages().empty());
}

// While the module-reply flag is up for another reason, the parser reads the same reply by
// `command` and shows the same line.
TEST_F(PassiveRequests, AReadReplyParsedByCommandShowsTheSameLine) {
    // A silent module lets only the injected bytes arrive, and raising `reply_flag` makes the
    // parser take them by `command`.
    module->setSilent(true);
    ASSERT_TRUE(toolkit.click("main", "Command12"));
    state().reply_flag = true;
    port.inject(hexBytes("21 30 41 02 AA BB 0D"));
    clock.advance(1s);
    EXPECT_EQ(receiveArea(), "21:30:41:02:AA:BB:0D:\r\n");
}

TEST_F(PassiveRequests, AnUnknownAddressGoesOutAsZeroBytes) {
    // Label11 is the field the frames take their address bytes from; "****" sends two zero bytes,
    // yet the send area echoes the field's characters as they stand.
    console.mainWindow().Label11->setText(QStringLiteral("****"));
    ASSERT_TRUE(toolkit.click("main", "Command1"));
    EXPECT_EQ(port.writes().back().bytes, hexBytes("24 00 00 57 00 0D"));
    EXPECT_EQ(sendArea(), "24:****57:00:0D:");
}

}  // namespace
}  // namespace kcon::testing

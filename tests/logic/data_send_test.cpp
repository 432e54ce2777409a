// "标准发送" and "发送": the writes of each send (how many, how grouped, which bytes, the DTR
// line, when), the send area afterwards, and the refusals.

#include "tests/logic/data_test_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace kcon::testing {
namespace {

// One array per write call, in order, so tests compare how the bytes were grouped into writes and
// not just the byte stream.
std::vector<QByteArray> writtenArrays(const headless::FakeSerialPort& port) {
    std::vector<QByteArray> arrays;
    for (const auto& write : port.writes()) {
        arrays.push_back(write.bytes);
    }
    return arrays;
}

// The writes expected when every byte goes in a write of its own.
std::vector<QByteArray> oneWriteEach(const QByteArray& bytes) {
    std::vector<QByteArray> arrays;
    for (const char byte : bytes) {
        arrays.push_back(QByteArray(1, byte));
    }
    return arrays;
}

// Table-driven tests below build a DataTestFixture for each case, so every case starts from a
// freshly connected console. The other tests use this fixture's own.
class DataSend : public ::testing::Test, public DataTestFixture {
protected:
    void expectAllWritesWithDtrReleased() {
        for (const auto& write : port.writes()) {
            EXPECT_FALSE(write.dtr) << write.bytes.toHex(' ').toStdString();
        }
    }
    // Clicks the button and checks the pulse: DTR up at the click, down 100 ms later, and the
    // send area emptied with its caption red.
    void clickSend(const std::string& button) {
        // "old" is put in first, so the empty check below proves that the click cleared the area.
        toolkit.textBox("main", "Text4")->setText("old");
        const auto clicked = clock.now();
        ASSERT_TRUE(toolkit.click("main", button));
        const auto& history = port.dtrHistory();
        // The last two DTR changes are the pulse. A second send queued behind a first puts its
        // pulse last too.
        ASSERT_GE(history.size(), 2u);
        EXPECT_EQ(history[history.size() - 2],
                  (headless::FakeSerialPort::LineChange{clicked, true}));
        EXPECT_EQ(history.back(), (headless::FakeSerialPort::LineChange{clicked + 100ms, false}));
        EXPECT_EQ(sendArea(), "");
        EXPECT_EQ(sendCaptionColor(), ui::colors::red);
        // Kept for the timing checks that follow in the test. It stays zero until clickSend is
        // called.
        m_clicked = clicked;
    }
    std::chrono::milliseconds m_clicked{};
};

TEST_F(DataSend, ActiveStandardSendWritesEachByteAloneThenShowsThem) {
    connectModule(sim::Mode::Active);
    state().reply_flag = true;
    clickSend("Command14");
    // At 149 ms after the click no byte has gone yet: 100 ms of DTR pulse come first.
    clock.advanceTo(m_clicked + 149ms);
    EXPECT_TRUE(port.writes().empty());
    clock.advance(1ms);  // the send timer, 50 ms after the handler's pause

    // The first standard text's group reading gives 19 bytes, 00 to 12, as the send area shows
    // below.
    const QByteArray standard = datatests::groupRead(datatests::standardData()[0].text.toLatin1());
    ASSERT_EQ(standard.size(), 19);
    EXPECT_EQ(writtenArrays(port), oneWriteEach(standard));
    for (const auto& write : port.writes()) {
        // All the bytes go at the same instant, 150 ms after the click.
        EXPECT_EQ(write.time, m_clicked + 150ms);
    }
    expectAllWritesWithDtrReleased();
    EXPECT_FALSE(state().reply_flag);  // what comes back now is shown, not parsed
    EXPECT_EQ(sendArea(), "");

    // The display follows 200 ms after the writes, 350 ms after the click. It shows the bytes as
    // colon text, and the caption turns black again.
    clock.advanceTo(m_clicked + 349ms);
    EXPECT_EQ(sendArea(), "");
    clock.advance(1ms);
    EXPECT_EQ(sendArea(), "00:01:02:03:04:05:06:07:08:09:0A:0B:0C:0D:0E:0F:10:11:12:");
    EXPECT_EQ(sendCaptionColor(), ui::colors::black);
    EXPECT_TRUE(toolkit.messages().empty());
}

TEST_F(DataSend, PassiveStandardSendWrapsTheBytesInAWriteFrame) {
    connectModule(sim::Mode::Passive);
    // length48 switches the standard send to stand48's 47 bytes.
    ASSERT_TRUE(toolkit.trigger("length48"));
    clickSend("Command14");
    clock.advance(150ms);

    const QByteArray standard = datatests::groupRead(datatests::standardData()[1].text.toLatin1());
    ASSERT_EQ(standard.size(), 47);
    // The header goes in a single write. Its last byte is the data length: 2F is 47, as 02 stands
    // for two bytes and FF for 255 in the tests below.
    std::vector<QByteArray> expected{hexBytes("24 30 41 57 2F")};
    for (const QByteArray& one : oneWriteEach(standard)) {
        expected.push_back(one);
    }
    expected.push_back(hexBytes("0D"));
    EXPECT_EQ(writtenArrays(port), expected);
    expectAllWritesWithDtrReleased();

    clock.advance(200ms);
    // The area shows the header, the stored text as it is, and 0D with no colon after it.
    EXPECT_EQ(sendArea(),
              "24:30:41:57:2F:" + datatests::standardData()[1].text + QStringLiteral("0D"));
    EXPECT_EQ(sendCaptionColor(), ui::colors::black);
    // The simulated module took the frame into its memory.
    EXPECT_EQ(module->state().stored, standard);
}

TEST_F(DataSend, UserSendWritesTheGroupsAsStoredAndShowsTheFieldRead) {
    struct Case {
        const char* name;
        sim::Mode mode;
        QByteArray file;
        std::vector<QByteArray> writes;
        QString shown;
    };
    // A case lists the writes from the user file's group reading and the text its field reading
    // shows. With the comma case both come from the same file, yet the bytes written are 00 10 00
    // while "00:11:" is shown.
    const Case cases[] = {
        {"active", sim::Mode::Active, "00:11:\r\n", {hexBytes("00"), hexBytes("11")}, "00:11:"},
        {"passive",
         sim::Mode::Passive,
         "00:11:\r\n",
         {hexBytes("24 30 41 57 02"), hexBytes("00"), hexBytes("11"), hexBytes("0D")},
         "24:30:41:57:02:00:11:0D"},
        // Saved by the modify editor with a comma: the groups are 00: then 1,1 then :CR.
        {"a comma",
         sim::Mode::Active,
         "00:1,1:\r\n",
         {hexBytes("00"), hexBytes("10"), hexBytes("00")},
         "00:11:"},
        {"lower case and junk read as 0",
         sim::Mode::Active,
         "0a:1B:zz:",
         {hexBytes("00"), hexBytes("1B"), hexBytes("00")},
         "0a:1B:zz:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh fixture per case, so no send, file or message carries over to the next case.
        DataTestFixture f;
        f.connectModule(c.mode);
        f.writeUserFile(c.file);
        ASSERT_TRUE(f.toolkit.click("main", "Command15"));
        // Writes are checked at 150 ms and the display 200 ms after that, as in the standard send.
        f.clock.advance(150ms);
        EXPECT_EQ(writtenArrays(f.port), c.writes);
        f.clock.advance(200ms);
        EXPECT_EQ(f.sendArea(), c.shown);
        EXPECT_TRUE(f.toolkit.messages().empty());
    }
}

TEST_F(DataSend, RefusedSendsWriteNothingAndSaySo) {
    struct Case {
        const char* name;
        std::function<void(DataTestFixture&)> arrange;
        const char* button;
        QString title;
        QString textHas;  // empty: the message has no text at all
    };
    const Case cases[] = {
        {"no user data file", [](DataTestFixture&) {}, "Command15", QStringLiteral("提示"),
         QStringLiteral("数据文件中没有数据,确定后请建立用户数据！")},
        {"user data with only a line break", [](DataTestFixture& f) { f.writeUserFile("\r\n"); },
         "Command15", QStringLiteral("提示"),
         QStringLiteral("数据文件中没有数据,确定后请建立用户数据！")},
        {"mode not reported yet",
         [](DataTestFixture& f) {
             f.writeUserFile("00:11:\r\n");
             // "****" in the mode label means the mode is not known yet. The refusal then has a
             // title but no text.
             f.console.mainWindow().Label31->setText(QStringLiteral("****"));
         },
         "Command15", QStringLiteral("K系列模块测试"), QString()},
        {"passive user data over 255 bytes",
         [](DataTestFixture& f) {
             // The module is connected in active mode. The refusal goes by the panel's mode label,
             // set here to passive.
             f.console.mainWindow().Label31->setText(QStringLiteral("被动模式"));
             // 768 characters make 256 bytes, one more than a passive frame takes.
             f.writeUserFile(QByteArray(256 * 3, 'A') + "\r\n");
         },
         "Command15", QStringLiteral("提示"), QStringLiteral("256 字节")},
        {"user data above the size limit",
         [](DataTestFixture& f) { f.writeUserFile(QByteArray(core::kMaxFileBytes + 1, 'A')); },
         "Command15", QStringLiteral("警告"), QString::number(core::kMaxFileBytes)},
        {"standard data file gone",
         [](DataTestFixture& f) { QFile::remove(f.filePath(QStringLiteral("stand20.mak"))); },
         "Command14", QStringLiteral("警告"), QStringLiteral("stand20.mak")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DataTestFixture f;
        f.connectModule(sim::Mode::Active);
        c.arrange(f);
        ASSERT_TRUE(f.toolkit.click("main", c.button));
        // A whole second of virtual time, so a delayed write would still show up as a failure.
        f.clock.advance(1s);
        EXPECT_TRUE(f.port.writes().empty());
        ASSERT_EQ(f.toolkit.messages().size(), 1u);
        EXPECT_EQ(f.toolkit.messages()[0].title, c.title);
        EXPECT_EQ(f.toolkit.messages()[0].icon, ui::MessageIcon::Warning);  // nothing was sent
        if (c.textHas.isEmpty()) {
            EXPECT_EQ(f.toolkit.messages()[0].text, "");
        } else {
            EXPECT_TRUE(f.toolkit.messages()[0].text.contains(c.textHas))
                << f.toolkit.messages()[0].text.toStdString();
        }
        // No display follows: the area stays empty and its caption red.
        EXPECT_EQ(f.sendArea(), "");
        EXPECT_EQ(f.sendCaptionColor(), ui::colors::red);
    }
}

TEST_F(DataSend, PassiveUserDataOf255BytesStillGoesInOneFrame) {
    connectModule(sim::Mode::Passive);
    // 765 characters of "AAA" groups give 255 bytes of AA. That fills one frame: the header with
    // length FF, 255 single-byte writes, and 0D.
    writeUserFile(QByteArray(255 * 3, 'A') + "\r\n");
    ASSERT_TRUE(toolkit.click("main", "Command15"));
    clock.advance(150ms);
    ASSERT_EQ(port.writes().size(), 1u + 255u + 1u);
    EXPECT_EQ(port.writes().front().bytes, hexBytes("24 30 41 57 FF"));
    EXPECT_TRUE(toolkit.messages().empty());
}

// A send clicked while another is being written waits for it: its DTR pulse and its bytes
// come after the last byte of the first send, never between two of them.
TEST_F(DataSend, ASecondSendDuringTheWritingWaitsForIt) {
    const QByteArray standard = datatests::groupRead(datatests::standardData()[0].text.toLatin1());
    struct Case {
        const char* name;
        sim::Mode mode;
        const char* clickedMeanwhile;
        QByteArray firstSend;
        std::size_t firstWrites;
        QByteArray secondSend;
        std::chrono::milliseconds secondAfterPulse;  // from the end of the pulse to its write
    };
    // The active standard send follows its pulse by 50 ms, as at 150 ms after a click. The passive
    // memory check and read follow theirs by 200 ms. A passive user send of four bytes takes six
    // writes: header, four bytes, 0D.
    const Case cases[] = {
        {"standard send during an active user send", sim::Mode::Active, "Command14",
         hexBytes("AA BB CC DD"), 4, standard, 50ms},
        {"memory check during a passive user send", sim::Mode::Passive, "Command1",
         hexBytes("24 30 41 57 04 AA BB CC DD 0D"), 6, hexBytes("24 30 41 57 00 0D"), 200ms},
        {"read during a passive user send", sim::Mode::Passive, "Command12",
         hexBytes("24 30 41 57 04 AA BB CC DD 0D"), 6, hexBytes("24 30 41 52 0D"), 200ms},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DataTestFixture f;
        f.connectModule(c.mode);
        f.writeUserFile("AA:BB:CC:DD:\r\n");
        // The responder captures the counter and the case by reference. The click it schedules
        // runs at 0 ms, after the second write has returned and before the third goes out.
        int writes = 0;
        f.port.setResponder([&](const headless::FakeSerialPort::Write&) {
            if (++writes == 2) {
                // The operator clicks between the second and the third write.
                f.clock.schedule(0ms,
                                 [&] { EXPECT_TRUE(f.toolkit.click("main", c.clickedMeanwhile)); });
            }
        });
        ASSERT_TRUE(f.toolkit.click("main", "Command15"));
        f.clock.advance(1s);

        // The stream is the whole first send and then the whole second, never interleaved.
        EXPECT_EQ(f.port.allWrittenBytes(), c.firstSend + c.secondSend);
        ASSERT_GT(f.port.writes().size(), c.firstWrites);
        for (const auto& write : f.port.writes()) {
            EXPECT_FALSE(write.dtr);
        }
        // The second send's pulse starts once the first send's last byte is out.
        const auto lastOfFirst = f.port.writes()[c.firstWrites - 1].time;
        const auto& history = f.port.dtrHistory();
        EXPECT_EQ(history[history.size() - 2],
                  (headless::FakeSerialPort::LineChange{lastOfFirst, true}));
        // The second send's first write comes after the 100 ms pulse and the case's wait.
        EXPECT_EQ(f.port.writes()[c.firstWrites].time, lastOfFirst + 100ms + c.secondAfterPulse);
    }
}

}  // namespace
}  // namespace kcon::testing

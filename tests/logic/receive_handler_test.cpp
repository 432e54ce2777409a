/*
 * Drives the receive handler through Wiring, which joins a fake serial port, a virtual clock, the
 * headless main window, the parser's state and the serial link. Each test feeds bytes with
 * w.receive or port.inject, then reads the panel labels, the receive area Text3, reply_flag and
 * reply_state, the link's read threshold and the menus and buttons. The tests cover three paths:
 * while reply_flag is set, replies fill the panel. Otherwise bytes are shown in Text3 as
 * colon-joined hex, closed with a line break after 200 ms of silence and cut to a bounded length.
 * The speed reply's box opens before the line switches and does not re-enter the handler. Receive
 * taps see every byte read.
 */
#include "core/receive_handler.h"

#include "core/hex_text.h"
#include "core/serial_settings.h"
#include "tests/logic/wiring.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace std::chrono_literals;
using kcon::core::kMemoryCheck;
using kcon::core::kReadData;
using kcon::testing::hex;
using kcon::testing::Wiring;

namespace {

// Appended to Text3 when a burst ends.
const QString kCrLf = QStringLiteral("\r\n");

// Each case starts from a fresh Wiring with reply_flag set plus these before-values. Defaults let
// a case list only what it checks. `threshold` is checked both as the link's read threshold and as
// its input length after the last chunk.
struct ParserCase {
    const char* name = "";
    std::vector<const char*> chunks{};  // each arrives and is handled before the next
    std::int16_t command = kcon::core::kNoPassiveCommand;
    QString comset{};
    std::int16_t stateBefore = 0;
    std::optional<bool> menuBefore{};  // `cssetslave` "模块地址设置"
    std::vector<std::pair<std::string, QString>> fields{};
    bool replyFlag = false;
    QString text3{};
    std::int16_t stateAfter = 0;
    int threshold = 1;
    std::optional<bool> menuAfter{};
    std::optional<bool> passiveButtons{};  // "判断内存" and "读数据"
};

TEST(ReceiveHandlerParser, RepliesIntoThePanel) {
    const QString working = QStringLiteral("模块已经开始工作");
    // "****" is a label's untouched text. A split frequency reply shows the same values as a whole
    // one. A passive-mode reply enables cssetslave only when the saved comset's parity is M or N
    // in either case, not O or empty, and an active reply disables it. The form and station
    // replies keep reply_flag set. Bytes starting 21 41 42 reach Text3 only while kReadData or
    // kMemoryCheck is the command. Without one, the parser sits at state 8 with the flag set.
    // State 17 takes nothing.
    const ParserCase cases[] = {
        {.name = "presence", .chunks = {"D7 FD"}, .fields = {{"Label27", working}}},
        {.name = "version",
         .chunks = {"D7 EC 4B 34 37 2D 56 32 2E 30 2E 31 31"},
         .fields = {{"Label23", "K47-V2.0.11"}}},
        {.name = "frequency",
         .chunks = {"D7 FF 02 43 39 25 43 38 75"},
         .fields = {{"Label22", "433.925"}, {"Label21", "433.875"}}},
        {.name = "frequency digits at their highest",
         .chunks = {"D7 FF 02 99 99 99 00 00 00"},
         .fields = {{"Label22", "999.999"}, {"Label21", "000.000"}}},
        {.name = "frequency split over three arrivals",
         .chunks = {"D7", "FF 02 43", "39 25 43 38 75"},
         .fields = {{"Label22", "433.925"}, {"Label21", "433.875"}}},
        {.name = "frequency body still coming",
         .chunks = {"D7 FF 02 43"},
         .fields = {{"Label22", "****"}},
         .replyFlag = true,
         .stateAfter = 3,
         .threshold = 7},
        {.name = "passive, mark line",
         .chunks = {"D7 F8 02 01"},
         .comset = "9600,M,8,1",
         .menuBefore = false,
         .fields = {{"Label31", "被动模式"}},
         .menuAfter = true,
         .passiveButtons = true},
        {.name = "passive, no-parity line in lower case",
         .chunks = {"D7 F8 02 01"},
         .comset = "9600,n,8,1",
         .menuBefore = false,
         .fields = {{"Label31", "被动模式"}},
         .menuAfter = true,
         .passiveButtons = true},
        {.name = "passive, no saved line",
         .chunks = {"D7 F8 02 01"},
         .menuBefore = false,
         .fields = {{"Label31", "被动模式"}},
         .menuAfter = false,
         .passiveButtons = true},
        {.name = "passive, odd line",
         .chunks = {"D7 F8 02 01"},
         .comset = "9600,o,8,1",
         .menuBefore = false,
         .fields = {{"Label31", "被动模式"}},
         .menuAfter = false,
         .passiveButtons = true},
        {.name = "active",
         .chunks = {"D7 F8 02 00"},
         .comset = "9600,M,8,1",
         .menuBefore = true,
         .fields = {{"Label31", "主动模式"}},
         .menuAfter = false,
         .passiveButtons = false},
        {.name = "address", .chunks = {"D7 E2 02 30 41"}, .fields = {{"Label11", "30:41:"}}},
        {.name = "address FF", .chunks = {"D7 E2 02 46 46"}, .fields = {{"Label11", "46:46:"}}},
        {.name = "eight data bits",
         .chunks = {"D7 AB 02 00"},
         .fields = {{"Label100", "八位方式"}}},
        {.name = "nine data bits", .chunks = {"D7 AB 02 01"}, .fields = {{"Label100", "九位方式"}}},
        {.name = "normal form leaves the flag",
         .chunks = {"D7 A5 02 00"},
         .fields = {{"Label20", "普通形式"}},
         .replyFlag = true},
        {.name = "power-saving form",
         .chunks = {"D7 A5 02 01"},
         .fields = {{"Label20", "省电形式"}},
         .replyFlag = true},
        {.name = "master leaves the flag",
         .chunks = {"D7 A2 02 00"},
         .fields = {{"Label33", "主站"}},
         .replyFlag = true},
        {.name = "slave",
         .chunks = {"D7 A2 02 01"},
         .fields = {{"Label33", "从站"}},
         .replyFlag = true},
        {.name = "unknown code dropped", .chunks = {"D7 10 FD"}, .fields = {{"Label27", working}}},
        {.name = "unknown code, then a body reply",
         .chunks = {"D7 10 FF 02 43 39 25 43 38 75"},
         .fields = {{"Label22", "433.925"}}},
        {.name = "stray bytes before the lead",
         .chunks = {"00 55 D7 FD"},
         .fields = {{"Label27", working}}},
        {.name = "read data with data",
         .chunks = {"21 41 42 03 11 22 33 0D"},
         .command = kReadData,
         .text3 = "21:41:42:03:11:22:33:0D:\r\n"},
        {.name = "read data split",
         .chunks = {"21 41", "42 03 11", "22", "33", "0D"},
         .command = kReadData,
         .text3 = "21:41:42:03:11:22:33:0D:\r\n"},
        {.name = "read data, nothing held",
         .chunks = {"21 41 42 00 0D"},
         .command = kReadData,
         .text3 = "21:41:42:00:0D:\r\n"},
        {.name = "memory holds data: flag stays",
         .chunks = {"21 41 42 31 0D"},
         .command = kMemoryCheck,
         .replyFlag = true,
         .text3 = "21:41:42:31:0D:\r\n"},
        {.name = "memory empty",
         .chunks = {"21 41 42 30 0D"},
         .command = kMemoryCheck,
         .text3 = "21:41:42:30:0D:\r\n"},
        {.name = "memory check: other result bytes dropped, any closing byte shows 0D",
         .chunks = {"21 41 42 55 30 AA"},
         .command = kMemoryCheck,
         .text3 = "21:41:42:30:0D:\r\n"},
        {.name = "no request sent: the result byte is dropped",
         .chunks = {"21 41 42 31"},
         .replyFlag = true,
         .stateAfter = 8},
        {.name = "a state never entered takes nothing",
         .chunks = {"D7 FD"},
         .stateBefore = 17,
         .fields = {{"Label27", "****"}},
         .replyFlag = true,
         .stateAfter = 17},
    };
    // Per case, menuBefore is applied only when given, the chunks arrive one by one, and the
    // optional checks run only for cases that state them.
    for (const ParserCase& c : cases) {
        SCOPED_TRACE(c.name);
        Wiring w;
        w.state.reply_flag = true;
        w.state.reply_state = c.stateBefore;
        w.state.command = c.command;
        w.state.comset = c.comset;
        if (c.menuBefore) {
            w.main.cssetslave->setEnabled(*c.menuBefore);
        }
        w.main.commfalse();
        for (const char* chunk : c.chunks) {
            w.receive(hex(chunk));
        }
        for (const auto& [label, value] : c.fields) {
            EXPECT_EQ(w.text(label), value) << label;
        }
        EXPECT_EQ(w.state.reply_flag, c.replyFlag);
        EXPECT_EQ(w.state.reply_state, c.stateAfter);
        EXPECT_EQ(w.text3(), c.text3);
        // The threshold is 1 between replies and 7 while a frequency body is still incomplete, and
        // the input length read follows it.
        EXPECT_EQ(w.link.rThreshold(), c.threshold);
        EXPECT_EQ(w.link.inputLen(), c.threshold);
        if (c.menuAfter) {
            EXPECT_EQ(w.main.cssetslave->isEnabled(), *c.menuAfter);
        }
        if (c.passiveButtons) {
            EXPECT_EQ(w.main.Command1->isEnabled(), *c.passiveButtons);
            EXPECT_EQ(w.main.Command12->isEnabled(), *c.passiveButtons);
            EXPECT_TRUE(w.main.Command13->isEnabled());
        }
    }
}

// Line noise that begins like a reply but carries a value the module cannot have is no reply:
// nothing of it reaches the panel, the port or the menus, and the parser, still expecting the
// module, reads the next reply that comes.
TEST(ReceiveHandlerParser, ImpossibleValuesAreNoise) {
    // Each piece of noise is paired with the label that a real reply of that kind would have
    // filled.
    const std::pair<const char*, const char*> cases[] = {
        {"D7 FF 02 D6 02 C9 43 38 75", "Label22"},  // BCD digits above 9
        {"D7 FF 02 43 39 25 43 38 7A", "Label21"},
        {"D7 F8 02 02", "Label31"},     // mode codes are 0 and 1
        {"D7 E2 02 E1 E7", "Label11"},  // address characters are hex digits
        {"D7 E2 02 30 47", "Label11"},
        {"D7 AB 02 80", "Label100"},  // data-bit codes are 0 and 1
        {"D7 A5 02 02", "Label20"},   // work-form codes are 0 and 1
        {"D7 A2 02 FF", "Label33"},   // station codes are 0 and 1
    };
    for (const auto& [noise, field] : cases) {
        SCOPED_TRACE(noise);
        Wiring w;
        // The link runs at 9600,N,8,1 while 1200,M,8,1 is saved. A real data-bits reply would have
        // switched the link to the saved line, so an unchanged link shows the noise was not taken
        // as one.
        w.link.setSettings(QStringLiteral("9600,N,8,1"));
        w.state.comset = QStringLiteral("1200,M,8,1");
        w.state.reply_flag = true;
        w.main.cssetslave->setEnabled(false);
        w.main.commfalse();
        w.receive(hex(noise));
        EXPECT_EQ(w.text(field), "****");
        EXPECT_EQ(w.text("Label22"), "****");
        EXPECT_TRUE(w.state.reply_flag);
        EXPECT_EQ(w.state.reply_state, 0);
        EXPECT_EQ(w.link.rThreshold(), 1);
        EXPECT_EQ(w.link.settings(), "9600,N,8,1");  // no data-bits reply put the saved line back
        EXPECT_FALSE(w.main.Timer12->isActive());
        EXPECT_FALSE(w.main.cssetslave->isEnabled());
        EXPECT_FALSE(w.main.Command14->isEnabled());
        EXPECT_EQ(w.text3(), "");

        // A good frequency reply right after is parsed, showing the parser is back at state 0 with
        // the flag still set.
        w.receive(hex("D7 FF 02 43 39 25 43 38 75"));
        EXPECT_EQ(w.text("Label22"), "433.925");
    }
}

TEST(ReceiveHandlerParser, BodyIsReadInOneGoOnceComplete) {
    Wiring w;
    w.state.reply_flag = true;
    w.receive(hex("D7 FF 02 43 39"));
    // Nothing of the body is taken until all of it is there.
    EXPECT_EQ(w.link.inBufferCount(), 3);
    EXPECT_EQ(w.link.rThreshold(), 7);
    // After the first five bytes, three stay in the buffer under a threshold of 7. These four make
    // seven, so all of the rest is read at once and the buffer empties.
    w.receive(hex("25 43 38 75"));
    EXPECT_EQ(w.link.inBufferCount(), 0);
    EXPECT_EQ(w.text("Label22"), "433.925");
}

TEST(ReceiveHandlerParser, PresenceReplyStartsTheModule) {
    Wiring w;
    w.main.Timer1->start();
    w.main.Timer26->start();
    w.main.commfalse();
    w.main.setCaption(QStringLiteral("1200,n,8,1"));
    w.state.reply_flag = true;
    // The clock moves 10 ms first, so the presence reply lands at 10 ms. The first status query
    // must then go out exactly 1000 ms later, at 1010 ms, not at 1009 ms.
    w.clock.advance(10ms);

    w.receive(hex("D7 FD"));
    EXPECT_FALSE(w.main.Timer1->isActive());
    EXPECT_FALSE(w.main.Timer26->isActive());
    EXPECT_TRUE(w.main.Timer2->isActive());
    EXPECT_TRUE(w.label("Label27").isVisible());
    EXPECT_TRUE(w.label("Label26").isVisible());
    EXPECT_TRUE(w.main.Command1->isEnabled());
    EXPECT_TRUE(w.main.Command15->isEnabled());
    EXPECT_EQ(w.main.caption(), "K系列模块测试V2.0");
    EXPECT_EQ(w.statusQuery.query_step, 1);
    EXPECT_FALSE(w.state.reply_flag);

    w.clock.advance(999ms);
    EXPECT_TRUE(w.port.writes().empty());
    w.clock.advance(1ms);
    ASSERT_EQ(w.port.writes().size(), 1u);
    EXPECT_EQ(w.port.writes()[0].bytes, hex("D7 FF 02"));
    EXPECT_EQ(w.port.writes()[0].time, 1010ms);
}

// The data-bits reply puts the saved comset back on the link and port and starts Timer12. When
// comset is empty or has only three parts, 9600,N,8,1 is used instead.
TEST(ReceiveHandlerParser, DataBitsReplyPutsTheSavedLineBack) {
    struct Case {
        const char* comset;
        const char* settings;
    };
    const Case cases[] = {
        {"4800,M,8,1", "4800,M,8,1"},
        {"", "9600,N,8,1"},  // after an automatic search nothing was saved
        {"4800,M,8", "9600,N,8,1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.comset);
        Wiring w;
        w.state.comset = QString::fromLatin1(c.comset);
        w.state.reply_flag = true;
        w.receive(hex("D7 AB 02 01"));
        EXPECT_EQ(w.link.settings(), c.settings);
        EXPECT_EQ(w.port.settings(), kcon::core::parseSettings(c.settings));
        EXPECT_TRUE(w.main.Timer12->isActive());
    }
}

TEST(ReceiveHandlerSpeedReply, PortFollowsTheModule) {
    struct Case {
        const char* before;
        const char* reply;
        const char* after;
        const char* speedField;
    };
    // The reply's code replaces only the speed part, keeping parity's letter case and the rest of
    // the line. An unknown code keeps the whole line and shows "****", yet the same success box
    // still appears.
    const Case cases[] = {
        {"1200,n,8,1", "D7 F2 01 06", "9600,n,8,1", "9600bps"},
        {"9600,N,8,1", "D7 F2 01 07", "14400,N,8,1", "14400bps"},
        {"57600,m,8,1", "D7 F2 01 03", "1200,m,8,1", "1200bps"},
        {"1200,n,8,1", "D7 F2 01 0C", "1200,n,8,1", "****"},  // no such code: keep the line
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        Wiring w;
        w.link.setSettings(QString::fromLatin1(c.before));
        w.state.reply_flag = true;
        // Marks that a speed set was sent on the current connection.
        w.state.speedSetConnection = w.link.connection().id;  // a speed set went out
        QString settingsWhileOpen;
        bool dtrWhileOpen = true;
        // The hook runs while the box counts as open, capturing the line settings and DTR at that
        // moment.
        w.toolkit.setMessageBoxHook([&](const kcon::headless::MessageBoxRecord&) {
            settingsWhileOpen = w.link.settings();
            dtrWhileOpen = w.port.dtr();
        });
        w.receive(hex(c.reply));
        ASSERT_EQ(w.toolkit.messages().size(), 1u);
        EXPECT_EQ(w.toolkit.messages()[0].text, "模块串口波特率设置成功");
        EXPECT_EQ(w.toolkit.messages()[0].title, "信息提示");
        EXPECT_EQ(w.toolkit.messages()[0].icon, kcon::ui::MessageIcon::Information);
        // DTR is released before the message and the port switches after it.
        EXPECT_FALSE(dtrWhileOpen);
        EXPECT_EQ(settingsWhileOpen, c.before);
        EXPECT_EQ(w.link.settings(), c.after);
        EXPECT_EQ(w.text("Label15"), c.speedField);
        EXPECT_FALSE(w.state.reply_flag);
        EXPECT_EQ(w.state.reply_state, 0);
        EXPECT_EQ(w.link.rThreshold(), 1);
    }
}

// Bytes that arrive while the message box is open wait until the handler has returned, and
// are then shown as plain data, since the reply has ended the parse.
TEST(ReceiveHandlerSpeedReply, HandlerIsNotReenteredUnderTheMessageBox) {
    Wiring w;
    w.state.reply_flag = true;
    w.state.speedSetConnection = w.link.connection().id;  // a speed set went out
    std::int16_t stateWhileOpen = -1;
    QString areaWhileOpen = QStringLiteral("?");
    // While the box is open, two bytes arrive and 50 ms pass. The handler must not read them then:
    // the state is still 14 and Text3 is still empty.
    w.toolkit.setMessageBoxHook([&](const kcon::headless::MessageBoxRecord&) {
        w.port.inject(hex("01 02"));
        w.clock.advance(50ms);
        stateWhileOpen = w.state.reply_state;
        areaWhileOpen = w.text3();
    });
    w.receive(hex("D7 F2 01 06"));
    EXPECT_EQ(stateWhileOpen, 14);
    EXPECT_EQ(areaWhileOpen, "");
    // Once the handler returns, the waiting bytes are shown as plain data, because the speed reply
    // ended the parse.
    EXPECT_EQ(w.text3(), "01:02:");
    EXPECT_EQ(w.link.settings(), "9600,N,8,1");
}

// Each byte restarts the 200 ms wait. The byte at 100 ms moves the break to 300 ms, so 299 ms
// shows no break and 300 ms does. Timer6 then stops and the caret sits at the end.
TEST(ReceiveHandlerPlainDisplay, BurstThenLineBreak200msLater) {
    Wiring w;
    w.receive(hex("01 02 03"));
    EXPECT_EQ(w.text3(), "01:02:03:");
    w.clock.advance(100ms);
    w.receive(hex("04"));  // still the same burst: the break moves on
    w.clock.advance(199ms);
    EXPECT_EQ(w.text3(), "01:02:03:04:");
    w.clock.advance(1ms);
    EXPECT_EQ(w.text3(), "01:02:03:04:\r\n");
    EXPECT_TRUE(w.toolkit.textBox("main", "Text3")->isCaretAtEnd());
    EXPECT_FALSE(w.main.Timer6->isActive());
}

TEST(ReceiveHandlerPlainDisplay, EndOfBurstCutsALongArea) {
    struct Case {
        int length;  // at the end of the burst
        int kept;
    };
    // Up to 1200 characters nothing is cut. Above that, the kept tail is 900 plus the length
    // modulo 18: 1201 gives 13 + 900 = 913, 1250 gives 8 + 900 = 908, and 1260 gives 0 + 900 =
    // 900.
    const Case cases[] = {{1201, 913}, {1250, 908}, {1260, 900}, {1200, 1200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        Wiring w;
        QString before;
        // length - 3 letters plus the three characters "AB:" make a burst of exactly `length`.
        for (int i = 0; i < c.length - 3; ++i) {
            before += QChar(u'a' + i % 26);
        }
        w.main.Text3->setText(before);
        w.receive(hex("AB"));
        w.clock.advance(200ms);
        const QString burst = before + QStringLiteral("AB:");
        ASSERT_EQ(burst.size(), c.length);
        EXPECT_EQ(w.text3(), burst.right(c.kept) + kCrLf);
    }
}

// A stream without a 200 ms pause never reaches the end of a burst; the area is cut as it goes.
TEST(ReceiveHandlerPlainDisplay, GaplessStreamStaysBounded) {
    Wiring w;
    qsizetype longest = 0;
    QString last;
    // 3000 bytes arrive 10 ms apart, so the 200 ms silence never comes. `longest` records the
    // largest size Text3 reached after each byte.
    for (int i = 0; i < 3000; ++i) {
        // Taking i modulo 251 varies the byte values across the run.
        const auto byte = static_cast<char>(i % 251);
        w.port.inject(QByteArray(1, byte));
        w.clock.advance(10ms);
        longest = std::max(longest, w.text3().size());
        last = kcon::core::revert(static_cast<std::uint8_t>(byte)) + QLatin1Char(':');
    }
    EXPECT_LE(longest, kcon::core::kReceiveAreaHardLimit);
    EXPECT_GE(w.text3().size(), 900);
    EXPECT_TRUE(w.text3().endsWith(last));
    // With no end of burst, Timer6 never ticked and no line break was written, yet the area still
    // stayed within the hard limit.
    EXPECT_FALSE(w.text3().contains(kCrLf));  // no end of burst came
    EXPECT_EQ(w.toolkit.timer("Timer6")->tickCount(), 0);
}

// The end of a burst must not take the first bytes of a reply that arrives behind it.
TEST(ReceiveHandlerPlainDisplay, EndOfBurstLeavesAReplyInProgressAlone) {
    Wiring w;
    w.receive(hex("01"));
    w.clock.advance(100ms);
    w.state.reply_flag = true;  // a query went out
    // The reply starts 100 ms after the plain byte. The break at 200 ms after that byte closes the
    // burst with "01:\r\n" and leaves the reply's first bytes in the parser, which then completes
    // the frequency.
    w.receive(hex("D7 FF 02 43"));
    w.clock.advance(100ms);
    EXPECT_EQ(w.text3(), "01:\r\n");
    w.receive(hex("39 25 43 38 75"));
    EXPECT_EQ(w.text("Label22"), "433.925");
}

}  // namespace

namespace {

// Bytes that piled up behind a message box come out in one go: the receive area then holds
// what appending every byte and cutting would have left, made without converting the backlog.
TEST(ReceiveHandlerDisplay, ABacklogLeavesWhatShowingEveryByteWould) {
    // Both a 2000-byte backlog and a 1 MiB backlog are fed in one receive. The fill (i * 37 + 11)
    // & 0xFF gives varied byte values.
    for (const qsizetype backlogBytes : {qsizetype{2000}, qsizetype{1} << 20}) {
        SCOPED_TRACE(backlogBytes);
        kcon::testing::Wiring w;
        w.receive(hex("01 02 03"));
        const QString before = w.text3();
        QByteArray backlog(backlogBytes, Qt::Uninitialized);
        for (qsizetype i = 0; i < backlog.size(); ++i) {
            backlog[i] = static_cast<char>((i * 37 + 11) & 0xFF);
        }
        w.receive(backlog);
        const QString all = before + kcon::core::toHexColon(backlog);
        // Expected is the same cut as at the end of a burst: 900 plus the full text's length
        // modulo 18, counted from the end.
        EXPECT_EQ(w.text3(), all.right(all.size() % 18 + 900));
        w.clock.advance(200ms);  // the line break still ends the burst
        EXPECT_TRUE(w.text3().endsWith(QStringLiteral("\r\n")));
    }
}

}  // namespace

namespace {

// A tap sees the line as it was read: plain bytes and a reply alike, in order, and the receive
// area and the panel are what they would have been without it.
TEST(SerialLinkReceiveTap, SeesEveryByteReadInOrder) {
    kcon::testing::Wiring w;
    QByteArray seen;
    int calls = 0;
    const int id = w.link.addReceiveTap([&](const QByteArray& bytes) {
        seen += bytes;
        ++calls;
    });
    int onceCalls = 0;
    int onceId = 0;
    // onceId is captured by reference, so the lambda sees the id assigned after addReceiveTap
    // returns. The tap removes itself on its first call, while the other tap goes on seeing every
    // later byte.
    onceId = w.link.addReceiveTap([&](const QByteArray&) {
        ++onceCalls;
        w.link.removeReceiveTap(onceId);  // removing itself from inside its call
    });
    w.receive(hex("01 02"));
    w.state.reply_flag = true;
    w.receive(hex("D7 FF 02 43"));
    w.receive(hex("39 25 43 38 75"));
    EXPECT_EQ(seen, hex("01 02 D7 FF 02 43 39 25 43 38 75"));
    EXPECT_EQ(onceCalls, 1);
    // The tap changes nothing downstream: Text3 holds only the plain bytes, and the reply still
    // reaches Label22.
    EXPECT_EQ(w.text3(), "01:02:");
    EXPECT_EQ(w.text("Label22"), "433.925");
    w.link.removeReceiveTap(id);
    const int callsBefore = calls;
    // With the flag cleared, 03 is plain data. The removed tap must not see it, so its call count
    // stays the same.
    w.state.reply_flag = false;
    w.receive(hex("03"));
    EXPECT_EQ(calls, callsBefore);
}

}  // namespace

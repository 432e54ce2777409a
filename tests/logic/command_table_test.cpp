/*
 * Checks the command table end to end: the builders that turn typed values into module frames, the
 * text describeFrame gives back for them, the converters for frequency, address and baud values,
 * and the ModuleCommands senders that put frames on the serial line. Frame tests compare hex
 * strings, so a failure prints both byte lists. Sender tests run on a Wiring fixture whose fake
 * port records each write with its time and DTR state, and whose clock is advanced by hand. Its
 * state and timers are read back after each send.
 */
#include "core/command_table.h"

#include "tests/logic/wiring.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using namespace kcon::core;
using kcon::testing::hex;
using kcon::testing::Wiring;

namespace {

TEST(CommandTable, FramesByteByByte) {
    struct Case {
        const char* name;
        QByteArray frame;
        const char* bytes;
    };
    // Each builder is paired with its exact bytes. The set variants end in the chosen value:
    // ModuleMode::Passive gives a last byte of 01 and Active gives 00, and addressSet(200) carries
    // the ASCII characters C and 8.
    const Case cases[] = {
        {"presence query", presenceQuery(), "D7 FE"},
        {"frequency query", frequencyQuery(), "D7 FF 02"},
        {"frequency set", frequencySet(frequencyField(u"229100"), frequencyField(u"230050")),
         "D7 FF 01 22 91 00 23 00 50"},
        {"mode query", modeQuery(), "D7 F8 02"},
        {"mode set active", modeSet(ModuleMode::Active), "D7 F8 01 00"},
        {"mode set passive", modeSet(ModuleMode::Passive), "D7 F8 01 01"},
        {"address query", addressQuery(), "D7 E2 02"},
        {"address set 200", addressSet(addressCharacters(200)), "D7 E2 01 43 38"},
        {"version query", versionQuery(), "D7 EC"},
        {"data-bits query", dataBitsQuery(), "D7 AB 02"},
        {"data-bits set eight", dataBitsSet(DataBits::Eight), "D7 AB 01 00 00"},
        {"data-bits set nine", dataBitsSet(DataBits::Nine), "D7 AB 01 01 00"},
        {"baud set 14400", baudSet(7), "D7 F2 01 07"},
        {"work-form query", workFormQuery(), "D7 A5 02"},
        {"work-form set saving", workFormSet(WorkForm::PowerSaving), "D7 A5 01 01"},
        {"station query", stationQuery(), "D7 A2 02"},
        {"station set slave", stationSet(Station::Slave), "D7 A2 01 01"},
        {"pattern start", patternStart(), "D7 A9"},
        {"pattern stop", patternStop(), "D7 A8"},
    };
    for (const Case& c : cases) {
        // Both sides go through toHex(' ').toUpper(), so a failure shows spaced upper-case bytes
        // rather than raw binary, and the case name marks which builder broke.
        EXPECT_EQ(c.frame.toHex(' ').toUpper(), hex(c.bytes).toHex(' ').toUpper()) << c.name;
    }
}

// The monitor names each frame the builders make, and nothing that is no frame of theirs.
TEST(CommandTable, DescribesTheFramesItBuildsAndNoOthers) {
    struct Case {
        QByteArray frame;
        std::optional<QString> meaning;
    };
    // Every builder is covered here, along with malformed frames. std::nullopt means describeFrame
    // must decline rather than guess. baudSet(12) shows that a known command with an unknown code
    // is still named, with the code printed in hex as 0C.
    const Case cases[] = {
        {presenceQuery(), QStringLiteral("在线查询")},
        {frequencyQuery(), QStringLiteral("查询频率")},
        {frequencySet(frequencyField(u"433925"), frequencyField(u"433875")),
         QStringLiteral("设置频率 发射 433.925 MHz 接收 433.875 MHz")},
        {modeQuery(), QStringLiteral("查询工作模式")},
        {modeSet(ModuleMode::Passive), QStringLiteral("设置工作模式 被动模式")},
        {addressQuery(), QStringLiteral("查询被动地址")},
        {addressSet(addressCharacters(10)), QStringLiteral("设置被动地址 10")},
        {versionQuery(), QStringLiteral("查询版本")},
        {dataBitsQuery(), QStringLiteral("查询数据位")},
        {dataBitsSet(DataBits::Nine), QStringLiteral("设置数据位 九位方式")},
        {baudSet(7), QStringLiteral("设置模块串口速率 14400 bps")},
        {baudSet(12), QStringLiteral("设置模块串口速率 未知代码 0C")},
        {workFormSet(WorkForm::PowerSaving), QStringLiteral("设置工作形式 省电形式")},
        {stationQuery(), QStringLiteral("查询主从站点")},
        {stationSet(Station::Slave), QStringLiteral("设置主从站点 从站")},
        {patternStart(), QStringLiteral("发射1010")},
        {patternStop(), QStringLiteral("停发1010")},
        {hex("D7"), std::nullopt},
        {hex("D7 33"), std::nullopt},           // a code the table does not know
        {hex("D7 FF 01 43 39"), std::nullopt},  // a set frame cut short
        {hex("D7 F8 03"), std::nullopt},        // neither set nor query
        {hex("D7 FE 00"), std::nullopt},
        {hex("24 30 41 57 00 0D"), std::nullopt},
    };
    for (const Case& c : cases) {
        // Comparing optionals checks that a description exists and also its exact text.
        EXPECT_EQ(describeFrame(c.frame), c.meaning) << c.frame.toHex(' ').toStdString();
    }
}

TEST(CommandTable, FrequencyFieldFromText) {
    struct Case {
        const char16_t* text;
        const char* field;
    };
    // Digits are packed two per byte as written, so 229100 becomes 22 91 00. A non-digit counts as
    // 0, so 4A9100 yields 40 91 00. Empty text and *** both give three zero bytes.
    const Case cases[] = {
        {u"229100", "22 91 00"}, {u"433925", "43 39 25"},
        {u"4A9100", "40 91 00"},  // a letter is no digit and counts 0
        {u"***", "00 00 00"},     // what the dialog holds when the panel shows no frequency
        {u"22910", "22 91 10"},   // five digits: the last pair overlaps the middle one
        {u"", "00 00 00"},
    };
    for (const Case& c : cases) {
        // The FrequencyField is read through data() as exactly three bytes, so it can be compared
        // with the expected hex.
        const FrequencyField field = frequencyField(c.text);
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(field.data()), 3), hex(c.field))
            << QString::fromUtf16(c.text).toStdString();
    }
}

TEST(CommandTable, FrequencyFieldsFromChannelRecord) {
    // The record holds colon-separated hex pairs, the first three for transmit and the next three
    // for receive, and the two fields come back as a pair.
    const auto [tx, rx] = frequencyFieldsFromRecord(u"22:91:00:23:00:50:");
    EXPECT_EQ(tx, (FrequencyField{0x22, 0x91, 0x00}));
    EXPECT_EQ(rx, (FrequencyField{0x23, 0x00, 0x50}));
    // The record is read as hex digits, unlike the dialog's text.
    EXPECT_EQ(frequencyFieldsFromRecord(u"4A:").first, (FrequencyField{0x4A, 0x00, 0x00}));
    // An empty record yields zero fields rather than failing.
    EXPECT_EQ(frequencyFieldsFromRecord(u"").second, (FrequencyField{0, 0, 0}));
}

TEST(CommandTable, AddressCharacters) {
    struct Case {
        int address;
        const char* text;
        std::uint8_t high, low;
    };
    // addressText prints the value in upper-case hex with no leading zero, while addressCharacters
    // gives two ASCII characters, padding with '0' (0x30). For example, 10 has text A but
    // characters 30 41, and 200 has text C8 and characters 43 38.
    const Case cases[] = {
        {0, "0", 0x30, 0x30},  {255, "FF", 0x46, 0x46}, {16, "10", 0x31, 0x30},
        {10, "A", 0x30, 0x41}, {200, "C8", 0x43, 0x38}, {15, "F", 0x30, 0x46},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(addressText(c.address), QString::fromLatin1(c.text)) << c.address;
        EXPECT_EQ(addressCharacters(c.address), (AddressCharacters{c.high, c.low})) << c.address;
    }
    // The text overload treats an empty string as address zero, giving the same characters as
    // addressCharacters(0).
    EXPECT_EQ(addressCharacters(u""), (AddressCharacters{0x30, 0x30}));
}

TEST(CommandTable, BaudCodesRunFrom3To11WithoutGaps) {
    const int speeds[] = {1200, 2400, 4800, 9600, 14400, 19200, 28800, 38400, 57600};
    // Codes 3 to 11 index the speed list in order, so code 7 is 14400. The loop checks both
    // directions, so each speed must map back to its own code.
    for (int code = 3; code <= 11; ++code) {
        const int speed = speeds[code - 3];
        EXPECT_EQ(speedForBaudCode(code), speed) << code;
        EXPECT_EQ(baudCodeForSpeed(speed), code) << speed;
    }
    EXPECT_EQ(speedForBaudCode(7), 14400);
    // Codes just outside the range, and a speed not in the list, all give std::nullopt.
    EXPECT_EQ(speedForBaudCode(2), std::nullopt);
    EXPECT_EQ(speedForBaudCode(12), std::nullopt);
    EXPECT_EQ(baudCodeForSpeed(115200), std::nullopt);
}

// How each sender puts its frame on the line: DTR asserted at the write, the pause before it,
// and what follows.
TEST(CommandTableSenders, RaiseDtrPauseWriteAndFollowUp) {
    struct Case {
        const char* name;
        std::function<void(ModuleCommands&)> send;
        const char* frame;
        std::chrono::milliseconds pause;
        bool requery;
        bool replyFlag;
    };
    // pause is how long after DTR goes up the frame is written. requery says whether Timer28 is
    // left running, and replyFlag whether state.reply_flag is raised. Address set and its
    // follow-up are written at once, and in these cases only the follow-up and baud set raise the
    // reply flag.
    const Case cases[] = {
        {"frequency set",
         [](ModuleCommands& c) {
             c.sendFrequencySet(frequencyField(u"229100"), frequencyField(u"230050"));
         },
         "D7 FF 01 22 91 00 23 00 50", 100ms, true, false},
        {"mode set", [](ModuleCommands& c) { c.sendModeSet(ModuleMode::Passive); }, "D7 F8 01 01",
         100ms, true, false},
        {"address set", [](ModuleCommands& c) { c.sendAddressSet(addressCharacters(10)); },
         "D7 E2 01 30 41", 0ms, false, false},
        {"address follow-up", [](ModuleCommands& c) { c.sendAddressFollowUp(); }, "D7 FE", 0ms,
         false, true},
        {"data-bits set", [](ModuleCommands& c) { c.sendDataBitsSet(DataBits::Nine); },
         "D7 AB 01 01 00", 100ms, false, false},
        {"baud set", [](ModuleCommands& c) { c.sendBaudSet(8); }, "D7 F2 01 08", 100ms, false,
         true},
        {"work-form set", [](ModuleCommands& c) { c.sendWorkFormSet(WorkForm::Normal); },
         "D7 A5 01 00", 100ms, true, false},
        {"station set", [](ModuleCommands& c) { c.sendStationSet(Station::Master); }, "D7 A2 01 00",
         100ms, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh Wiring per case keeps writes, DTR history and timers from leaking between
        // senders.
        Wiring w;
        w.state.mode = kcon::core::kConsoleModeReady;
        w.link.setDtr(false);  // as after a data test
        // Advancing to 1000 ms gives a nonzero start, so write.time shows the pause as an offset
        // from the moment DTR was raised.
        w.clock.advance(1000ms);
        c.send(w.commands);
        ASSERT_EQ(w.port.writes().size(), 1u);
        const auto& write = w.port.writes().front();
        EXPECT_EQ(write.bytes, hex(c.frame));
        EXPECT_TRUE(write.dtr);
        // For example, frequency set is written at 1100 ms and address set at 1000 ms.
        EXPECT_EQ(write.time, 1000ms + c.pause);
        // DTR went up before the pause, not just before the write.
        ASSERT_FALSE(w.port.dtrHistory().empty());
        EXPECT_EQ(w.port.dtrHistory().back(),
                  (kcon::headless::FakeSerialPort::LineChange{1000ms, true}));
        // Timer28 being active is how a requery after the set is seen, and senders with requery
        // false must leave it idle.
        EXPECT_EQ(w.main.Timer28->isActive(), c.requery);
        EXPECT_EQ(w.state.reply_flag, c.replyFlag);
    }
}

TEST(CommandTableSenders, ModeSetSavesThePortSettingsForTheDataBitsReply) {
    Wiring w;
    // sendModeSet copies whatever settings string the link holds into state.comset.
    w.link.setSettings(QStringLiteral("4800,M,8,1"));
    w.commands.sendModeSet(ModuleMode::Active);
    EXPECT_EQ(w.state.comset, "4800,M,8,1");
}

TEST(CommandTableSenders, PatternFramesGoOutOnlyInModeThree) {
    struct Case {
        std::optional<int> mode;
        bool sent;
    };
    // These three cases cover the unset mode, a wrong mode and the only allowed mode.
    for (const Case& c : {Case{std::nullopt, false}, Case{2, false}, Case{3, true}}) {
        Wiring w;
        w.state.mode = c.mode;
        // The senders report through their return value whether a frame went out.
        EXPECT_EQ(w.commands.sendPatternStart(), c.sent);
        EXPECT_EQ(w.commands.sendPatternStop(), c.sent);
        // When allowed, both frames land back to back in one byte stream; otherwise nothing is
        // written at all.
        EXPECT_EQ(w.port.allWrittenBytes(), c.sent ? hex("D7 A9 D7 A8") : QByteArray());
        // Unlike the set senders, the pattern frames are written with no sleeper pause.
        EXPECT_TRUE(w.sleeper.pauses().empty());
    }
}

// A reply cut short leaves the parser mid-body with a raised threshold; the follow-up's
// presence reply must still get through.
TEST(CommandTableSenders, AddressFollowUpResetsAParserLeftMidReply) {
    Wiring w;
    w.state.reply_flag = true;
    w.receive(hex("D7 FF 02 43"));  // a frequency reply that never completes
    // The cut-short frequency reply leaves the receive threshold at 7, larger than the two-byte
    // presence reply that follows.
    ASSERT_EQ(w.link.rThreshold(), 7);

    w.commands.sendAddressFollowUp();
    w.receive(hex("D7 FD"));
    EXPECT_EQ(w.text("Label27"), "模块已经开始工作");
    // After the presence reply, Label27 shows the started text and the threshold is back to 1.
    EXPECT_EQ(w.link.rThreshold(), 1);
}

}  // namespace

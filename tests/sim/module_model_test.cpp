/*
 * Drives ModuleModel by feeding it raw bytes and comparing what it answers, as hex text. The cases
 * cover queries from the default state, sets and their effect on later queries, frames split or
 * merged across feed calls, echo of plain data, passive request frames, and the line settings the
 * model listens at. Most cases build a fresh model so that no state carries over between them. The
 * last test checks parseLineSettings and toString on the console's settings strings.
 */
#include "simulation/module_model.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

namespace kcon::sim {
namespace {

// "D7 FE" -> the bytes; fromHex skips the spaces.
QByteArray bytes(const char* hexText) {
    return QByteArray::fromHex(hexText);
}

std::string hexOf(const QByteArray& data) {
    // Upper-case and space-separated, so a failing comparison prints bytes in the same form as the
    // literals in the cases.
    return data.toHex(' ').toUpper().toStdString();
}

// Feeds each chunk in turn and returns everything the module answered.
QByteArray feedAll(ModuleModel& model, const std::vector<QByteArray>& chunks) {
    // Replies are joined, so a case checks their total order, not which chunk produced each byte.
    QByteArray reply;
    for (const QByteArray& chunk : chunks) {
        reply += model.feed(chunk);
    }
    return reply;
}

TEST(ModuleModel, AnswersEveryQueryFromItsDefaultState) {
    const struct {
        const char* query;
        QByteArray reply;
    } cases[] = {
        {"D7 FE", bytes("D7 FD")},
        {"D7 FF 02", bytes("D7 FF 02 43 39 25 43 38 75")},
        {"D7 F8 02", bytes("D7 F8 02 00")},
        {"D7 E2 02", bytes("D7 E2 02 30 41")},
        {"D7 EC", bytes("D7 EC") + "K47-V2.10-A"},
        {"D7 AB 02", bytes("D7 AB 02 00")},
        {"D7 A5 02", bytes("D7 A5 02 00")},
        {"D7 A2 02", bytes("D7 A2 02 00")},
        {"D7 A9", {}},
        {"D7 A8", {}},
    };
    // A fresh model for each query checks defaults only; the two queries expected to give nothing
    // are the pattern switches tested below.
    for (const auto& c : cases) {
        ModuleModel model;
        EXPECT_EQ(hexOf(model.feed(bytes(c.query))), hexOf(c.reply)) << c.query;
    }
}

TEST(ModuleModel, SetsChangeWhatTheNextQueryReports) {
    const struct {
        const char* set;
        const char* query;
        const char* reply;
    } cases[] = {
        {"D7 FF 01 22 91 00 23 00 50", "D7 FF 02", "D7 FF 02 22 91 00 23 00 50"},
        {"D7 F8 01 01", "D7 F8 02", "D7 F8 02 01"},
        {"D7 E2 01 43 38", "D7 E2 02", "D7 E2 02 43 38"},
        {"D7 AB 01 01 00", "D7 AB 02", "D7 AB 02 01"},
        {"D7 A5 01 01", "D7 A5 02", "D7 A5 02 01"},
        {"D7 A2 01 01", "D7 A2 02", "D7 A2 02 01"},
        // Values out of range are swallowed whole and change nothing.
        {"D7 FF 01 4A 00 00 43 38 75", "D7 FF 02", "D7 FF 02 43 39 25 43 38 75"},
        {"D7 F8 01 02", "D7 F8 02", "D7 F8 02 00"},
        {"D7 F2 01 0C", "D7 FE", "D7 FD"},
    };
    // A set gives no reply of its own; its effect shows only in the following query, and for the
    // out-of-range sets that query still reports the default from the test above.
    for (const auto& c : cases) {
        ModuleModel model;
        EXPECT_EQ(hexOf(model.feed(bytes(c.set))), "") << c.set;
        EXPECT_EQ(hexOf(model.feed(bytes(c.query))), c.reply) << c.set;
    }
}

TEST(ModuleModel, PatternFramesSwitchTheTransmission) {
    ModuleModel model;
    // Pattern frames give no reply, so their effect is read from state().
    model.feed(bytes("D7 A9"));
    EXPECT_TRUE(model.state().pattern);
    model.feed(bytes("D7 A8"));
    EXPECT_FALSE(model.state().pattern);
}

TEST(ModuleModel, FindsFramesInAnySplitAndSkipsWhatIsNoFrame) {
    const struct {
        const char* what;
        std::vector<QByteArray> chunks;
        const char* reply;
    } cases[] = {
        {"byte by byte", {bytes("D7"), bytes("FF"), bytes("02")}, "D7 FF 02 43 39 25 43 38 75"},
        {"two frames in one write", {bytes("D7 FE D7 F8 02")}, "D7 FD D7 F8 02 00"},
        {"set split, query in the same write as its tail",
         {bytes("D7 FF 01 22 91"), bytes("00 23 00 50 D7 FF 02")},
         "D7 FF 02 22 91 00 23 00 50"},
        {"garbage before the lead byte", {bytes("00 11 FD D7 FE")}, "D7 FD"},
        {"lead byte followed by another lead", {bytes("D7 D7 FE")}, "D7 FD"},
        {"unknown code", {bytes("D7 10 FE D7 FE")}, "D7 FD"},
        {"unknown operation", {bytes("D7 F8 03 D7 FE")}, "D7 FD"},
        {"passive request in active mode is data", {bytes("24 30 41 52 0D D7 FE")}, "D7 FD"},
        {"incomplete frame waits",
         {bytes("D7 EC D7 FF 01 43")},
         "D7 EC 4B 34 37 2D 56 32 2E 31 30 2D 41"},
    };
    // Framing state has to persist across feed calls; in the last case the trailing incomplete set
    // produces nothing yet but does not hold back the answer to the frame before it.
    for (const auto& c : cases) {
        ModuleModel model;
        EXPECT_EQ(hexOf(feedAll(model, c.chunks)), c.reply) << c.what;
    }
}

TEST(ModuleModel, EchoesPlainDataOnlyWhenAskedAndOnlyInActiveMode) {
    ModuleModel model;
    // Without echo, plain bytes around a frame are dropped; with it they come back in place, or go
    // separately into `echoed` when the two-argument feed is used.
    EXPECT_EQ(hexOf(model.feed(bytes("01 02 D7 FE 03"))), "D7 FD");
    model.setEchoData(true);
    EXPECT_EQ(hexOf(model.feed(bytes("01 02 D7 FE 03"))), "01 02 D7 FD 03");
    QByteArray echoed;
    EXPECT_EQ(hexOf(model.feed(bytes("01 02 D7 FE 03"), echoed)), "D7 FD");
    EXPECT_EQ(hexOf(echoed), "01 02 03");  // apart, for a sender that delays it
    // state() gives a reference that can be written; in passive mode the same plain bytes are not
    // echoed.
    model.state().mode = Mode::Passive;
    EXPECT_EQ(hexOf(model.feed(bytes("01 02 D7 FE 03"))), "D7 FD");
}

TEST(ModuleModel, EchoGivesBackTheDataPartOfPassiveWriteFrames) {
    ModuleState passive;
    passive.mode = Mode::Passive;
    ModuleModel model(passive);
    model.setEchoData(true);
    QByteArray echoed;
    // Split as the console writes it: header, data, end.
    EXPECT_EQ(hexOf(model.feed(bytes("24 30 41 57 03"), echoed)), "");
    EXPECT_EQ(hexOf(model.feed(bytes("01 02 03"), echoed)), "");
    EXPECT_EQ(hexOf(echoed), "");
    // Echo waits for the end byte, so the header and data alone give nothing back.
    EXPECT_EQ(hexOf(model.feed(bytes("0D"), echoed)), "");
    EXPECT_EQ(hexOf(echoed), "01 02 03");
    // Another module's frame, and a memory check, give nothing back.
    echoed.clear();
    // The reply differs from the empty-store memory check below because the block written above is
    // still held.
    EXPECT_EQ(hexOf(model.feed(bytes("24 30 42 57 01 09 0D 24 30 41 57 00 0D"), echoed)),
              "21 30 41 31 0D");  // it keeps the last block too
    EXPECT_EQ(hexOf(echoed), "");
}

TEST(ModuleModel, SilentModuleIgnoresEverything) {
    ModuleModel model;
    model.setSilent(true);
    // A silent model neither answers nor applies the set, so the mode stays at its default,
    // Active.
    EXPECT_EQ(hexOf(model.feed(bytes("D7 FE D7 F8 01 01"))), "");
    EXPECT_EQ(model.state().mode, Mode::Active);
}

TEST(ModuleModel, AnswersPassiveRequestsForItsOwnAddress) {
    const struct {
        const char* what;
        Mode mode;
        std::vector<QByteArray> chunks;
        const char* reply;
    } cases[] = {
        {"memory check, empty", Mode::Passive, {bytes("24 30 41 57 00 0D")}, "21 30 41 30 0D"},
        {"read, empty", Mode::Passive, {bytes("24 30 41 52 0D")}, "21 30 41 00 0D"},
        {"write as the console sends it, then check",
         Mode::Passive,
         {bytes("24 30 41 57 02"), bytes("AA"), bytes("BB"), bytes("0D"),
          bytes("24 30 41 57 00 0D")},
         "21 30 41 31 0D"},
        {"write, read, read again",
         Mode::Passive,
         {bytes("24 30 41 57 03 D7 FE 0D 0D 24 30 41 52 0D"), bytes("24 30 41 52 0D")},
         "21 30 41 03 D7 FE 0D 0D 21 30 41 00 0D"},
        {"another address, frame skipped whole",
         Mode::Passive,
         {bytes("24 30 42 57 02 D7 FE 0D 24 30 42 52 0D 24 30 41 57 00 0D")},
         "21 30 41 30 0D"},
        {"wrong end byte", Mode::Passive, {bytes("24 30 41 52 0A D7 FE")}, "D7 FD"},
        {"active mode", Mode::Active, {bytes("24 30 41 57 00 0D 24 30 41 52 0D")}, ""},
    };
    // Each case sets only the mode; in the active case the same passive frames give no reply at
    // all.
    for (const auto& c : cases) {
        ModuleState state;
        state.mode = c.mode;
        ModuleModel model(state);
        EXPECT_EQ(hexOf(feedAll(model, c.chunks)), c.reply) << c.what;
    }
}

TEST(ModuleModel, ListensOnlyAtItsSpeedAndDataBitFormat) {
    const struct {
        int speedCode;
        DataBits dataBits;
        LineSettings line;
        bool answers;
    } cases[] = {
        {6, DataBits::Eight, {9600, Parity::None}, true},
        {6, DataBits::Eight, {9600, Parity::Mark}, false},
        {6, DataBits::Eight, {1200, Parity::None}, false},
        {5, DataBits::Nine, {4800, Parity::Mark}, true},
        {5, DataBits::Nine, {4800, Parity::None}, false},
        {5, DataBits::Nine, {4800, Parity::Space}, false},
        {7, DataBits::Eight, {14400, Parity::None}, true},
    };
    for (const auto& c : cases) {
        ModuleState state;
        state.speedCode = c.speedCode;
        state.dataBits = c.dataBits;
        ModuleModel model(state);
        model.setLineSettings(c.line);
        const std::string label = toString(c.line).toStdString();
        // answersAt and an actual feed have to agree on every case.
        EXPECT_EQ(model.answersAt(c.line), c.answers) << label;
        EXPECT_EQ(model.feed(bytes("D7 FE")).isEmpty(), !c.answers) << label;
        // With matching turned off, every case answers, whatever the line settings.
        model.setMatchLineSettings(false);
        EXPECT_EQ(hexOf(model.feed(bytes("D7 FE"))), "D7 FD") << label;
    }
}

TEST(ModuleModel, BytesSentInTheWrongFormatAreLostEvenHalfAFrame) {
    ModuleModel model;
    model.setLineSettings({1200, Parity::None});
    // The first byte, sent at the wrong speed, is lost, so the second alone is no frame, and only
    // a full frame sent afterwards is answered.
    EXPECT_EQ(hexOf(model.feed(bytes("D7"))), "");
    model.setLineSettings({9600, Parity::None});
    EXPECT_EQ(hexOf(model.feed(bytes("FE"))), "");
    EXPECT_EQ(hexOf(model.feed(bytes("D7 FE"))), "D7 FD");
}

TEST(ModuleModel, ConfirmsSpeedChangeAtTheOldSpeedThenListensAtTheNew) {
    ModuleModel model;
    model.setLineSettings({9600, Parity::None});
    // The rest of the burst still went out at 9600 and is lost.
    EXPECT_EQ(hexOf(model.feed(bytes("D7 F2 01 03 D7 FE"))), "D7 F2 01 03");
    EXPECT_EQ(hexOf(model.feed(bytes("D7 FE"))), "");
    model.setLineSettings({1200, Parity::None});
    EXPECT_EQ(hexOf(model.feed(bytes("D7 FE"))), "D7 FD");
    EXPECT_EQ(model.ownLineSettings(), (LineSettings{1200, Parity::None}));
}

TEST(ModuleModel, DataBitsChangeSwitchesToMarkParity) {
    ModuleModel model;
    model.setLineSettings({9600, Parity::None});
    // This change gives no confirmation, and the query in the same burst is lost; only a query
    // sent at mark parity reaches the model.
    EXPECT_EQ(hexOf(model.feed(bytes("D7 AB 01 01 00 D7 FE"))), "");
    model.setLineSettings({9600, Parity::Mark});
    EXPECT_EQ(hexOf(model.feed(bytes("D7 AB 02"))), "D7 AB 02 01");
}

TEST(LineSettingsText, ParsesTheConsolesSettingsStrings) {
    const struct {
        const char* text;
        std::optional<LineSettings> settings;
    } cases[] = {
        {"4800,m,8,1", LineSettings{4800, Parity::Mark}},
        {"9600,N,8,1", LineSettings{9600, Parity::None}},
        {"14400,s,8,1", LineSettings{14400, Parity::Space}},
        {"9600,x,8,1", std::nullopt},
        {"9600,n,7,1", std::nullopt},
        {"9600,n", std::nullopt},
        {",n,8,1", std::nullopt},
    };
    for (const auto& c : cases) {
        // The parity letter may be either case; only 8 data bits are accepted, all four fields are
        // required, and an empty speed is rejected.
        EXPECT_EQ(parseLineSettings(QString::fromLatin1(c.text)), c.settings) << c.text;
    }
    // toString always writes the parity letter in lower case.
    EXPECT_EQ(toString({28800, Parity::Mark}), QStringLiteral("28800,m,8,1"));
}

}  // namespace
}  // namespace kcon::sim

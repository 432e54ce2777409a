/*
 * Checks the console's hex-text helpers, the serial settings parser and the reading of the port
 * number answer against tables of inputs and expected outputs. Every loop streams its input on
 * failure, so the failing row is named. The hex rules accept only digits and upper-case A to F,
 * and any other character, or a missing one, reads 0 instead of failing. Reading colon text takes
 * fixed three-character positions and ignores what stands between them.
 */
#include "core/hex_text.h"
#include "core/open_port.h"
#include "core/serial_settings.h"

#include <gtest/gtest.h>

using namespace kcon::core;

TEST(HexText, RevertWritesTwoUpperCaseDigits) {
    const std::pair<int, const char*> cases[] = {{0, "00"}, {10, "0A"}, {16, "10"}, {255, "FF"}};
    for (const auto& [byte, text] : cases) {
        EXPECT_EQ(revert(static_cast<std::uint8_t>(byte)), QString::fromLatin1(text)) << byte;
    }
}

TEST(HexText, AscdaReadsOnlyDigitsAndUpperCaseLetters) {
    const std::pair<char16_t, int> cases[] = {{u'0', 0}, {u'9', 9}, {u'A', 10}, {u'F', 15},
                                              {u'a', 0}, {u'f', 0}, {u'G', 0},  {u':', 0},
                                              {u' ', 0}, {u'中', 0}};
    for (const auto& [code, value] : cases) {
        EXPECT_EQ(ascda(code), value) << int(code);
    }
}

TEST(HexText, DataCombinesTwoDigits) {
    // '1' gives 16 and the lower-case 'f' reads 0, so "1f" gives 16.
    EXPECT_EQ(data(u"1f"), 16);
    EXPECT_EQ(data(u"F0"), 240);
    EXPECT_EQ(data(u"FF"), 255);
    EXPECT_EQ(data(u"F"), 240);  // a missing character reads 0
}

TEST(HexText, BytesToHexColonText) {
    EXPECT_EQ(toHexColon({}), QString());
    EXPECT_EQ(toHexColon(QByteArray("\x0D", 1)), QStringLiteral("0D:"));
    EXPECT_EQ(toHexColon(QByteArray("\x00\x11\xAB", 3)), QStringLiteral("00:11:AB:"));
}

TEST(HexText, ReadingUsesFixedPositionsAndIgnoresColons) {
    EXPECT_EQ(fromHexColon(u"00:11:AB:", 3), QByteArray("\x00\x11\xAB", 3));
    // The positions 0 and 3 of "0011AB" hold "00" and "1A", so the bytes are 00 and 1A.
    EXPECT_EQ(fromHexColon(u"0011AB", 2), QByteArray("\x00\x1A", 2));
    // Past the end of the text every byte reads 0 instead of failing.
    EXPECT_EQ(fromHexColon(u"12:", 3), QByteArray("\x12\x00\x00", 3));
}

TEST(HexText, PassiveAddressField) {
    EXPECT_EQ(passiveAddressBytes(u"30:41:"),
              std::make_pair(std::uint8_t{0x30}, std::uint8_t{0x41}));
    // A field holding no hex, such as the "****" of an unknown mode, reads as the address 0, 0.
    EXPECT_EQ(passiveAddressBytes(u"****"), std::make_pair(std::uint8_t{0}, std::uint8_t{0}));
}

TEST(SerialSettings, ParsesEveryParityLetterInEitherCase) {
    using kcon::platform::Parity;
    const std::pair<const char*, Parity> cases[] = {
        {"4800,M,8,1", Parity::Mark}, {"4800,m,8,1", Parity::Mark}, {"9600,N,8,1", Parity::None},
        {"9600,n,8,1", Parity::None}, {"19200,o,8,1", Parity::Odd}, {"19200,E,8,1", Parity::Even},
        {"1200,s,8,1", Parity::Space}};
    for (const auto& [text, parity] : cases) {
        const auto settings = parseSettings(QString::fromLatin1(text));
        ASSERT_TRUE(settings) << text;
        EXPECT_EQ(settings->parity, parity) << text;
        EXPECT_EQ(settings->dataBits, 8);
        EXPECT_EQ(settings->stopBits, 1);
    }
    // A rate outside the usual list, such as 14400, is still taken.
    EXPECT_EQ(parseSettings(QStringLiteral("14400,n,8,1"))->baudRate, 14400);
}

TEST(SerialSettings, RejectsMalformedStrings) {
    // Refused inputs: an empty string, a missing or non-numeric rate, an unknown or doubled parity
    // letter, a missing stop-bit field, nine data bits, and a negative rate.
    for (const char* text : {"", ",N,8,1", "abc,N,8,1", "9600,X,8,1", "9600,N,8", "9600,NN,8,1",
                             "9600,N,9,1", "-1,N,8,1"}) {
        EXPECT_FALSE(parseSettings(QString::fromLatin1(text))) << text;
    }
}

TEST(PortPrompt, AnswerIsReadByItsLeadingDigits) {
    // Leading digits are read after any leading spaces. A sign or no digits gives 0, and an
    // overlong number stops at 32767.
    const std::pair<const char*, int> cases[] = {
        {"3", 3},  {"12abc", 12},         {" 4", 4}, {"abc", 0}, {"0", 0},
        {"-3", 0}, {"99999999999", 32767}};
    for (const auto& [answer, number] : cases) {
        EXPECT_EQ(portNumberFromAnswer(QString::fromLatin1(answer)), number) << answer;
    }
}

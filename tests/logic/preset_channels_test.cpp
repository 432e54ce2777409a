// freq.mak's records as the dialogs and the channel buttons read them.

#include "config/preset_channels.h"

#include "tests/qstring_printer.h"

#include <gtest/gtest.h>

#include <random>
#include <utility>

namespace kcon::config {
namespace {

// Five 18-character records, one per channel, 90 characters in all; channel k starts at offset 18
// × (k − 1), so channel 3 is "33:33:00:33:33:25:" at offset 36.
const QByteArray kFive =
    "11:11:00:11:11:25:22:22:00:22:22:25:33:33:00:33:33:25:44:44:00:44:44:25:55:55:00:55:55:25:";

TEST(PresetChannels, TextReadingJoinsItemsAndDropsLineBreaks) {
    // The file is cut at offsets 20 and 50 and rejoined with CRLF pairs and a comma; since the
    // result must equal kFive, freqText removes all of these separators.
    const QString text =
        freqText(kFive.left(20) + "\r\n" + kFive.mid(20, 30) + "," + kFive.mid(50) + "\r\n");
    EXPECT_EQ(text, QString::fromLatin1(kFive));
    // Channel 3's first three digit pairs, 33 33 00, make the transmit figure, and its last three,
    // 33 33 25, the receive figure.
    const auto third = channelDigits(text, 3);
    ASSERT_TRUE(third);
    EXPECT_EQ(third->transmit, QStringLiteral("333300"));
    EXPECT_EQ(third->receive, QStringLiteral("333325"));
    EXPECT_EQ(channelToolTip(*third), QStringLiteral("发射频率333300接收频率333325"));
    EXPECT_EQ(focusedChannelCaption(channelToolTip(*third)), QStringLiteral("333300  333325"));
}

// A record is readable once its last digit is there (the closing ":" is never read).
TEST(PresetChannels, AChannelIsReadOnlyWhenTheFileReachesItsLastDigit) {
    for (int k = 1; k <= kChannelCount; ++k) {
        // Channel k's last digit sits at index 18k − 2, so 18k − 1 characters hold it: 17 for
        // channel 1, 89 for channel 5; one character fewer must be refused by both readers.
        const int needed = 18 * k - 1;
        EXPECT_TRUE(channelDigits(QString::fromLatin1(kFive.left(needed)), k)) << k;
        EXPECT_FALSE(channelDigits(QString::fromLatin1(kFive.left(needed - 1)), k)) << k;
        EXPECT_TRUE(channelFields(kFive.left(needed), k)) << k;
        EXPECT_FALSE(channelFields(kFive.left(needed - 1), k)) << k;
    }
    // Channels count from 1, so 0 is refused even on a complete file; channel 6 lies past the
    // fifth record.
    EXPECT_FALSE(channelDigits(QString::fromLatin1(kFive), 0));
    EXPECT_FALSE(channelFields(kFive, 6));
}

// The channel buttons send only twelve decimal digits; the colons are never read.
TEST(PresetChannels, ARecordIsSentOnlyWhenItsTwelveDigitsAreDecimal) {
    // The "-" separators still read Ok, while a hex letter, a space or a sign in a digit place
    // does not; the Short case stops one digit early, at 16 characters.
    const std::pair<const char*, RecordCheck> cases[] = {
        {"43:30:00:43:30:25:", RecordCheck::Ok},
        {"43-30-00-43-30-25-", RecordCheck::Ok},
        {"43:30:0A:43:30:25:", RecordCheck::NotDecimal},
        {"43:30:00:43:30:2f:", RecordCheck::NotDecimal},
        {"43:30:00: 3:30:25:", RecordCheck::NotDecimal},
        {"+3:30:00:43:30:25:", RecordCheck::NotDecimal},
        {"43:30:00:43:30:2", RecordCheck::Short},
    };
    for (const auto& [record, expected] : cases) {
        SCOPED_TRACE(record);
        // Two intact records put the case in channel 3's place, and channel 2 must read Ok
        // whatever channel 3 holds.
        const QByteArray bytes = kFive.left(36) + record;
        EXPECT_EQ(checkChannelRecord(bytes, 3), expected);
        EXPECT_EQ(channelFields(bytes, 3).has_value(), expected == RecordCheck::Ok);
        EXPECT_EQ(checkChannelRecord(bytes, 2), RecordCheck::Ok);
    }
}

TEST(PresetChannels, ReplacingAChannelKeepsEveryRecordEighteenCharacters) {
    const QString record = channelRecord(u"433000", u"433025");
    EXPECT_EQ(record, QStringLiteral("43:30:00:43:30:25:"));
    const auto next = withChannel(QString::fromLatin1(kFive), 3, record);
    ASSERT_TRUE(next);
    QByteArray expected = kFive;
    expected.replace(36, 18, "43:30:00:43:30:25:");
    EXPECT_EQ(next->toLatin1(), expected);
    // 89 characters lack only the fifth record's closing colon, yet even channel 1 cannot be
    // replaced: withChannel needs every record whole, unlike channelDigits.
    EXPECT_FALSE(withChannel(QString::fromLatin1(kFive.left(89)), 1, record));
    EXPECT_FALSE(withChannel(QString::fromLatin1(kFive), 1, u"43:30:00:"));
    // What follows the fifth record is no channel and is not carried on.
    EXPECT_EQ(withChannel(QString::fromLatin1(kFive) + "junk", 5, record)->size(), 90);
}

// Random bytes of any length: never a read past the end, and any answer has the right shape.
TEST(PresetChannels, RandomFilesAreReadWithinTheirBytes) {
    std::mt19937 random(7);
    for (int round = 0; round < 3000; ++round) {
        // Lengths run from 0 to 199; about one byte in four comes from the 14 digit and separator
        // characters so that records partly parse, and the rest take any byte value.
        QByteArray bytes(static_cast<int>(random() % 200), Qt::Uninitialized);
        for (char& byte : bytes) {
            byte =
                static_cast<char>(random() % 4 == 0 ? "0123456789:,\r\n"[random() % 14] : random());
        }
        const QString text = freqText(bytes);
        for (int k = 1; k <= kChannelCount; ++k) {
            if (const auto digits = channelDigits(text, k)) {
                EXPECT_EQ(digits->transmit.size(), 6);
                EXPECT_EQ(digits->receive.size(), 6);
            }
            // Its answer is not checked; the call only has to return.
            channelFields(bytes, k);
            if (const auto next = withChannel(text, k, channelRecord(u"229100", u"229125"))) {
                EXPECT_EQ(next->size(), kChannelsLength);
            }
        }
    }
}

}  // namespace
}  // namespace kcon::config

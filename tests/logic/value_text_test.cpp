// Numbers and times in the one form every program reads and writes.

#include "core/value_text.h"

#include "tests/qstring_printer.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace kcon::core {
namespace {

TEST(ValueText, ANumberIsDecimalUnlessWrittenWithZeroX) {
    const std::pair<const char*, std::optional<qint64>> cases[] = {
        {"21", 21},
        {"021", 21},  // a leading zero is no octal
        {"0", 0},
        {"0x15", 21},
        {"0X15", 21},
        {"0xc8", 200},
        {"0x0", 0},
        {"999999999999999999", 999999999999999999},
        {"0xFFFFFFFFFFFFFFF", 0xFFFFFFFFFFFFFFF},
        {"", std::nullopt},
        {"0x", std::nullopt},
        {"15h", std::nullopt},
        {"C8", std::nullopt},
        {"-1", std::nullopt},
        {"+1", std::nullopt},
        {"1.0", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"0x-1", std::nullopt},
        {"0x+F", std::nullopt},
        {"0b101", std::nullopt},
        {"١٢", std::nullopt},                   // digits of another script
        {"9999999999999999999", std::nullopt},  // past what a qint64 holds
        {"0x1000000000000000", std::nullopt},
    };
    for (const auto& [text, value] : cases) {
        EXPECT_EQ(readNumber(QString::fromUtf8(text)), value) << text;
    }
}

TEST(ValueText, ATimeIsIsoToTheMillisecondWithItsOffset) {
    const QDate date(2026, 12, 14);
    const QTime time(21, 18, 8, 688);
    const std::pair<int, const char*> cases[] = {
        {3600, "2026-12-14T21:18:08.688+01:00"},
        {0, "2026-12-14T21:18:08.688+00:00"},
        {-(3 * 3600 + 30 * 60), "2026-12-14T21:18:08.688-03:30"},
        {5 * 3600 + 45 * 60, "2026-12-14T21:18:08.688+05:45"},
    };
    for (const auto& [offset, text] : cases) {
        EXPECT_EQ(isoTime(QDateTime(date, time, QTimeZone(offset))), QLatin1String(text));
    }
    EXPECT_EQ(isoTime(QDateTime(date, QTime(0, 0), QTimeZone::utc())),
              QLatin1String("2026-12-14T00:00:00.000+00:00"));
    // The local zone's offset at that moment, whatever the machine's zone.
    const QDateTime local(date, time);
    EXPECT_EQ(isoTime(local), isoTime(local.toOffsetFromUtc(local.offsetFromUtc())));
}

}  // namespace
}  // namespace kcon::core

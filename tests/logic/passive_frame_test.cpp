// Passive frames and the working mode as the data tests read them from the status panel.

#include "datatests/passive_frame.h"

#include "tests/logic/console_fixture.h"

#include <gtest/gtest.h>

namespace kcon::testing {
namespace {

TEST(PassiveFrame, FramesCarryTheAddressOfTheField) {
    const QString field = QStringLiteral("30:41:");
    EXPECT_EQ(datatests::passiveWriteHeader(field, 0x13), hexBytes("24 30 41 57 13"));
    EXPECT_EQ(datatests::memoryCheckRequest(field), hexBytes("24 30 41 57 00 0D"));
    EXPECT_EQ(datatests::readRequest(field), hexBytes("24 30 41 52 0D"));
    // A field without an address gives what its characters give.
    EXPECT_EQ(datatests::readRequest(QStringLiteral("****")), hexBytes("24 00 00 52 0D"));
    EXPECT_EQ(datatests::passiveWriteHeader(field, 255), hexBytes("24 30 41 57 FF"));
}

TEST(PassiveFrame, WorkingModeIsReadFromTheModeField) {
    using datatests::WorkingMode;
    EXPECT_EQ(datatests::workingMode(QStringLiteral("主动模式")), WorkingMode::Active);
    EXPECT_EQ(datatests::workingMode(QStringLiteral("被动模式")), WorkingMode::Passive);
    EXPECT_EQ(datatests::workingMode(QStringLiteral("****")), WorkingMode::Neither);
    EXPECT_EQ(datatests::workingMode(QStringLiteral("被动模式 ")), WorkingMode::Neither);
}

}  // namespace
}  // namespace kcon::testing

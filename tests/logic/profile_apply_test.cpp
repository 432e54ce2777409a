// Applying a module profile on kcon-cli's console (the headless backend, a module model on the
// fake port, virtual time): what goes on the line, in which order and line format, and what the
// result says.

#include "tests/logic/apply_bench.h"

#include <gmock/gmock.h>

#include <functional>

namespace kcon::testing {
namespace {

using config::ApplyResult;
using config::ModuleProfile;
using config::ProfileField;
using Outcome = ApplyResult::Outcome;

// Keeps only the field of each comparison, so a result's notTaken list can be compared with a
// plain list of fields.
std::vector<ProfileField> fieldsOf(const std::vector<config::FieldComparison>& compared) {
    std::vector<ProfileField> fields;
    for (const auto& field : compared) {
        fields.push_back(field.field);
    }
    return fields;
}

TEST(ProfileApply, WritesOnlyWhatDiffersInAnOrderThatKeepsTheLineAndVerifiesTheWhole) {
    using F = ProfileField;
    // One row per profile change: the options and the frames the module ignores, the outcome
    // expected, the set frames seen on the port in order as spaced hex, the fields written, those
    // not taken, and the port's settings afterwards.
    struct Case {
        const char* name;
        std::function<void(ModuleProfile&)> change;  // from the module's own profile
        config::ApplyOptions options;
        QByteArray ignored;  // the module never hears frames beginning so
        Outcome outcome;
        QStringList frames;
        std::vector<F> written;
        std::vector<F> notTaken;
        QString settings;  // the port's at the end
    };
    // Baud, parity, data bits and stop bits; the bench's line starts here, and every case that
    // leaves the line's own settings alone must end here.
    const QString at9600 = QStringLiteral("9600,N,8,1");
    // The frequency frame carries the transmit figure 433950 as the digits 43 39 50 followed by
    // the receive figure, so one frame serves both fields.
    const std::vector<Case> cases = {
        {"nothing differs", [](ModuleProfile&) {}, {}, {}, Outcome::Verified, {}, {}, {}, at9600},
        {"one frequency",
         [](ModuleProfile& p) { p.txKhz = 433950; },
         {},
         {},
         Outcome::Verified,
         {"D7 FF 01 43 39 50 43 38 75"},
         {F::TxFrequency},
         {},
         at9600},
        {"mode with address",
         [](ModuleProfile& p) {
             // Mode goes out before address, and the address 18 travels as the two characters "1"
             // "2", bytes 31 32.
             p.mode = core::ModuleMode::Passive;
             p.address = 18;
         },
         {},
         {},
         Outcome::Verified,
         {"D7 F8 01 01", "D7 E2 01 31 32"},
         {F::Mode, F::Address},
         {},
         at9600},
        {"speed, the port following",
         [](ModuleProfile& p) { p.speed = 19200; },
         {},
         {},
         Outcome::Verified,
         {"D7 F2 01 08"},
         {F::Speed},
         {},
         QStringLiteral("19200,N,8,1")},
        {"data bits, the port taking the new format",
         [](ModuleProfile& p) { p.dataBits = core::DataBits::Nine; },
         {},
         {},
         Outcome::Verified,
         {"D7 AB 01 01 00"},
         {F::DataBits},
         {},
         QStringLiteral("9600,M,8,1")},
        {"station in the power-saving form",
         [](ModuleProfile& p) {
             // The work form is set before the station.
             p.workForm = core::WorkForm::PowerSaving;
             p.station = core::Station::Slave;
         },
         {},
         {},
         Outcome::Verified,
         {"D7 A5 01 01", "D7 A2 01 01"},
         {F::WorkForm, F::Station},
         {},
         at9600},
        {"a module that ignores a set",
         [](ModuleProfile& p) { p.txKhz = 433950; },
         {},
         QByteArray::fromHex("D7FF01"),
         Outcome::NotTaken,
         {"D7 FF 01 43 39 50 43 38 75"},
         {F::TxFrequency},
         {F::TxFrequency},
         at9600},
        {"data bits ignored: the port goes back to the old format",
         [](ModuleProfile& p) { p.dataBits = core::DataBits::Nine; },
         {},
         QByteArray::fromHex("D7AB01"),
         Outcome::NotTaken,
         {"D7 AB 01 01 00"},
         {F::DataBits},
         {F::DataBits},
         at9600},
        {"another version is refused",
         [](ModuleProfile& p) {
             // A profile made for another firmware version stops the run before any frame, even
             // though its frequency differs.
             p.version = QStringLiteral("K47-V2.11-A");
             p.txKhz = 433950;
         },
         {},
         {},
         Outcome::VersionRefused,
         {},
         {},
         {},
         at9600},
        {"any version",
         [](ModuleProfile& p) {
             // The anyVersion option skips the version check, so the same profile is written and
             // verified.
             p.version = QStringLiteral("K47-V2.11-A");
             p.txKhz = 433950;
         },
         {.anyVersion = true},
         {},
         Outcome::Verified,
         {"D7 FF 01 43 39 50 43 38 75"},
         {F::TxFrequency},
         {},
         at9600},
        {"an address for a module in active mode, the mode left alone",
         [](ModuleProfile& p) {
             // With the mode left unset the module stays active, and an address for it is refused
             // before anything is sent.
             p.mode.reset();
             p.address = 5;
         },
         {},
         {},
         Outcome::Refused,
         {},
         {},
         {},
         at9600},
        {"every field, the line's own settings last",
         [](ModuleProfile& p) {
             // Both frequencies share one frame, so eight fields take seven frames; speed and data
             // bits, which change the port's own settings, come last, and the 9-bit format shows
             // as parity M.
             p.txKhz = 433950;
             p.rxKhz = 433900;
             p.mode = core::ModuleMode::Passive;
             p.address = 255;
             p.workForm = core::WorkForm::PowerSaving;
             p.station = core::Station::Slave;
             p.speed = 4800;
             p.dataBits = core::DataBits::Nine;
         },
         {},
         {},
         Outcome::Verified,
         {"D7 FF 01 43 39 50 43 39 00", "D7 F8 01 01", "D7 E2 01 46 46", "D7 A5 01 01",
          "D7 A2 01 01", "D7 F2 01 05", "D7 AB 01 01 00"},
         {F::TxFrequency, F::RxFrequency, F::Mode, F::Address, F::WorkForm, F::Station, F::Speed,
          F::DataBits},
         {},
         QStringLiteral("4800,M,8,1")},
    };
    // Each case gets a fresh bench, so no frame or port setting carries over from the case before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ApplyBench bench;
        bench.ignored = c.ignored;
        ModuleProfile profile = bench.own();
        c.change(profile);
        const ApplyResult result = bench.apply(profile, c.options);
        EXPECT_EQ(result.outcome, c.outcome) << result.message.toStdString();
        EXPECT_EQ(bench.setFrames(), c.frames);
        EXPECT_EQ(result.written, c.written);
        EXPECT_EQ(fieldsOf(result.notTaken), c.notTaken);
        EXPECT_EQ(bench.console.link().settings(), c.settings);
        // On success every field of the profile, not only the written ones, must be verified.
        if (c.outcome == Outcome::Verified) {
            EXPECT_EQ(result.verified, profile.fields());
        }
        if (c.frames.isEmpty()) {
            // Not even a query: the module was compared with what it had reported.
            EXPECT_EQ(bench.writesSince(), 0U);
        }
        // The data-bits frame leaves in the format the module still listens at.
        for (const auto& write : bench.port.writes()) {
            // Parity None here is the 8-bit format that every case's line starts in.
            if (write.bytes.startsWith(QByteArray::fromHex("D7AB01"))) {
                EXPECT_EQ(write.settings.parity, platform::Parity::None);
            }
        }
    }
}

TEST(ProfileApply, TheResultNamesTheVersionsAndWhyNothingWasWritten) {
    ApplyBench bench;
    ModuleProfile profile = bench.own();
    profile.version = QStringLiteral("K47-V2.11-A");
    const ApplyResult refused = bench.apply(profile);
    ASSERT_EQ(refused.outcome, Outcome::VersionRefused);
    ASSERT_TRUE(refused.version);
    // The module's own version, as its status reports it, and the profile's version are both
    // returned and both named in the message.
    EXPECT_EQ(refused.version->module, core::StatusValue::Value(QStringLiteral("K47-V2.10-A")));
    EXPECT_EQ(refused.version->profile, QStringLiteral("K47-V2.11-A"));
    EXPECT_THAT(refused.message.toStdString(), ::testing::HasSubstr("K47-V2.10-A"));
    EXPECT_THAT(refused.message.toStdString(), ::testing::HasSubstr("K47-V2.11-A"));
}

TEST(ProfileApply, AModuleThatFallsSilentEndsTheRunNamingTheSet) {
    ApplyBench bench;
    ModuleProfile profile = bench.own();
    profile.mode = core::ModuleMode::Passive;
    profile.address = 3;
    // Unplugged from the module but not from the PC: the mode set goes out unheard.
    bench.port.setResponder({});
    const ApplyResult result = bench.apply(profile);
    // The mode frame counts as written though it went unanswered; the run stops there, so the
    // address set never goes out.
    EXPECT_EQ(result.outcome, Outcome::NoAnswer);
    EXPECT_EQ(result.written, std::vector{ProfileField::Mode});
    EXPECT_THAT(result.message.toStdString(), ::testing::HasSubstr("mode"));
}

TEST(ProfileApply, APortLostMidwayEndsTheRunWithWhatWasWritten) {
    ApplyBench bench;
    ModuleProfile profile = bench.own();
    profile.txKhz = 433950;
    profile.workForm = core::WorkForm::PowerSaving;
    std::optional<ApplyResult> result;
    // Started directly rather than through bench.apply so the port can fail between steps; the
    // callback stores the result.
    bench.applier.start(profile, {}, [&](const ApplyResult& done) { result = done; });
    bench.clock.advance(1s);
    // One second in, only the frequency frame has gone out, and the work form set is never
    // written.
    bench.port.failPort(QStringLiteral("unplugged"));
    bench.clock.advance(10s);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->outcome, Outcome::PortLost);
    EXPECT_EQ(result->written, std::vector{ProfileField::TxFrequency});
}

}  // namespace
}  // namespace kcon::testing

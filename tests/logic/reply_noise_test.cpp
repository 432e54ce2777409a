// Line noise among the module's replies. The parser takes a reply as the module sends it: noise
// that begins like a reply never takes the real reply's head as its own body (the reply is found
// behind it), a version is eleven printable characters, and a speed reply counts only as the
// answer to a speed set sent on this line. Virtual time throughout.

#include "console_fixture.h"

#include "core/link_monitor.h"
#include "core/monitor_texts.h"
#include "core/texts.h"
#include "tests/logic/wiring.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

namespace kcon::testing {
namespace {

using namespace std::chrono_literals;
namespace mt = core::monitor_texts;

const QString kVersion = QStringLiteral("K47-V2.10-A");
const char* const kVersionReply = "D7 EC 4B 34 37 2D 56 32 2E 31 30 2D 41";

TEST(ReplyNoise, AVersionIsTheElevenPrintableCharactersOfItsReplyWhateverCameBefore) {
    struct Case {
        const char* name;
        const char* noise;  // arrives just before the reply (empty: none)
        const char* reply;
        QString version;  // "****": none taken
        bool parsing;     // reply_flag afterwards: still waiting for the version
    };
    const Case cases[] = {
        {"the reply alone", "", kVersionReply, kVersion, false},
        {"a stray version header", "D7 EC", kVersionReply, kVersion, false},
        {"a stray code after an unknown one", "D7 33 EC", kVersionReply, kVersion, false},
        {"a stray header and two printable bytes", "D7 EC 41 42", kVersionReply, kVersion, false},
        {"a stray frequency header", "D7 FF", kVersionReply, kVersion, false},
        {"a stray work-form header", "D7 A5", kVersionReply, kVersion, false},
        {"a stray header and a stray lead", "D7 EC D7", kVersionReply, kVersion, false},
        {"control characters in the text", "", "D7 EC 4B 34 37 01 56 32 2E 31 30 2D 41", "****",
         true},
        {"bytes above ASCII in the text", "", "D7 EC 4B 34 37 2D 56 32 2E 31 30 2D C1", "****",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Wiring w;
        w.state.reply_flag = true;  // the version query went out
        w.receive(hex(c.noise) + hex(c.reply));
        EXPECT_EQ(w.text("Label23"), c.version);
        EXPECT_EQ(w.state.reply_flag, c.parsing);
        EXPECT_EQ(w.link.rThreshold(), w.link.inputLen());
        if (!c.parsing) {
            EXPECT_EQ(w.state.reply_state, core::kAwaitLead);
            EXPECT_EQ(w.link.rThreshold(), 1);
        }
    }
}

// The same with the reply's bytes coming one by one after the noise, as a slow line brings them:
// the parser waits for the body's rest at the port.
TEST(ReplyNoise, AReplyFoundBehindNoiseIsWaitedForAsItComes) {
    Wiring w;
    w.state.reply_flag = true;
    w.receive(hex("D7 EC"));
    for (const char byte : hex(kVersionReply)) {
        w.receive(QByteArray(1, byte));
    }
    EXPECT_EQ(w.text("Label23"), kVersion);
    EXPECT_FALSE(w.state.reply_flag);
    EXPECT_EQ(w.link.inBufferCount(), 0);
}

// The link monitor shows the noise's header apart from the reply behind it, every byte once.
TEST(ReplyNoise, TheMonitorShowsTheNoiseApartFromTheReplyBehindIt) {
    Wiring w;
    core::LinkMonitor monitor(w.toolkit);
    monitor.attach(w.link);
    w.state.reply_flag = true;
    w.receive(hex("D7 EC") + hex(kVersionReply));
    std::vector<std::pair<QString, QString>> rows;
    for (const core::MonitorRow& row : monitor.rows()) {
        rows.emplace_back(QString::fromLatin1(row.bytes.toHex(' ').toUpper()), row.meaning);
    }
    EXPECT_THAT(rows, ::testing::ElementsAre(
                          std::pair<QString, QString>(QStringLiteral("D7 EC"),
                                                      QStringLiteral("版本应答值不可能（已丢弃）")),
                          std::pair<QString, QString>(QString::fromLatin1(kVersionReply),
                                                      QStringLiteral("版本 K47-V2.10-A"))));
}

// A read-only pass never hears of a speed set: only a speed set sent on this line makes the
// next speed reply one.
TEST(ReplyNoise, ASpeedReplyCountsOnlyAfterASpeedSetOnThisLine) {
    {
        SCOPED_TRACE("no set sent: noise, and the reply behind it is read");
        Wiring w;
        core::LinkMonitor monitor(w.toolkit);
        monitor.attach(w.link);
        w.state.reply_flag = true;  // a status query went out
        w.receive(hex("D7 F2 01 06") + hex("D7 AB 02 00"));
        EXPECT_TRUE(w.toolkit.messages().empty());
        ASSERT_FALSE(monitor.rows().empty());
        EXPECT_EQ(monitor.rows().front().bytes, hex("D7 F2"));
        EXPECT_EQ(monitor.rows().front().meaning,
                  QStringLiteral("模块串口速率应答未经请求（已丢弃）"));
        EXPECT_EQ(w.link.settings(), QStringLiteral("9600,N,8,1"));
        EXPECT_EQ(w.text("Label15"), QStringLiteral("****"));
        EXPECT_EQ(w.text("Label100"), QStringLiteral("八位方式"));
    }
    {
        SCOPED_TRACE("a set sent: its reply moves the port, once");
        Wiring w;
        w.commands.sendBaudSet(3);
        w.clock.advance(100ms);
        w.receive(hex("D7 F2 01 03"));
        ASSERT_EQ(w.toolkit.messages().size(), 1u);
        EXPECT_EQ(w.toolkit.messages()[0].text, core::texts::kModuleSpeedSet.toString());
        EXPECT_EQ(w.link.settings(), QStringLiteral("1200,N,8,1"));
        // A second speed reply answers nothing.
        w.state.reply_flag = true;
        w.receive(hex("D7 F2 01 06"));
        EXPECT_EQ(w.toolkit.messages().size(), 1u);
        EXPECT_EQ(w.link.settings(), QStringLiteral("1200,N,8,1"));
    }
    {
        SCOPED_TRACE("a set sent on a line closed since");
        Wiring w;
        w.commands.sendBaudSet(3);
        w.link.close();
        ASSERT_EQ(w.link.open(), core::LinkError::None);
        w.state.reply_flag = true;
        w.receive(hex("D7 F2 01 03"));
        EXPECT_TRUE(w.toolkit.messages().empty());
        EXPECT_EQ(w.link.settings(), QStringLiteral("9600,N,8,1"));
    }
}

// Status passes on a noisy line, as kcon-cli status runs them one after another: 120 random
// bytes a second all through. A pass may miss an answer (the field stays "****"), but the
// version it shows is the module's, and no pass hears of a speed set or moves the port.
TEST(ReplyNoise, StatusPassesOnANoisyLineShowNoGarbledVersionAndNoSpeedSet) {
    constexpr int kPasses = 200;
    constexpr auto kNoiseGap = std::chrono::microseconds(1'000'000 / 120);
    int versionsRead = 0;
    for (int seed = 1; seed <= kPasses; ++seed) {
        SCOPED_TRACE(seed);
        ConsoleFixture f;
        sim::ModuleState module;
        module.speedCode = 3;  // 1200 bit/s, the set-up dialog's default
        f.attachModule(module);
        std::mt19937 random(static_cast<std::uint32_t>(seed));
        std::exponential_distribution<double> gap(1.0 / double(kNoiseGap.count()));
        double at = 0;
        for (;;) {
            at += gap(random);
            const auto delay = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::microseconds(qint64(at)));
            if (delay > 9s) {
                break;
            }
            f.port.injectAt(delay, QByteArray(1, char(random() & 0xFF)));
        }
        f.start();
        ASSERT_TRUE(f.toolkit.click("canshuset", "Command1"));
        f.clock.advance(9s);

        const QString version = f.mainText("Label23");
        EXPECT_TRUE(version == kVersion || version == QStringLiteral("****"))
            << version.toStdString();
        versionsRead += version == kVersion;
        for (const auto& message : f.toolkit.messages()) {
            EXPECT_NE(message.text, core::texts::kModuleSpeedSet.toString());
        }
        EXPECT_EQ(f.console.link().settings(), QStringLiteral("1200,N,8,1"));
    }
    // Not a line on which nothing is read: the noise costs some passes their version, others
    // keep it. (A stray "!" holds the parser in a passive answer until the pass ends.)
    EXPECT_GT(versionsRead, kPasses / 5);
}

}  // namespace
}  // namespace kcon::testing

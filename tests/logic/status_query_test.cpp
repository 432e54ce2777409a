#include "core/status_query.h"

#include "tests/logic/wiring.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

using namespace std::chrono_literals;
using namespace kcon::core;
using kcon::headless::FakeSerialPort;
using kcon::testing::hex;
using kcon::testing::Wiring;
using Millis = std::chrono::milliseconds;

namespace {

const std::vector<std::string> kStatusValues = {
    "Label31",  "Label11", "Label22", "Label21", "Label12", "Label23", "Label13",
    "Label100", "Label15", "Label24", "Label20", "Label33", "Label27"};

// A module that answers each query 20 ms after it and takes the work-form set.
struct ScriptedModule {
    explicit ScriptedModule(Wiring& w) : w(w) {
        w.port.setResponder([this](const FakeSerialPort::Write& write) { answer(write.bytes); });
    }

    void answer(const QByteArray& frame) {
        if (frame.startsWith(hex("D7 A5 01"))) {
            workForm = frame[3];
        }
        QByteArray reply;
        if (frame == presenceQuery()) {
            reply = hex("D7 FD");
        } else if (frame == frequencyQuery()) {
            reply = hex("D7 FF 02 22 91 00 23 00 50");
        } else if (frame == modeQuery()) {
            reply = hex("D7 F8 02") + mode;
        } else if (frame == addressQuery()) {
            reply = hex("D7 E2 02 30 41");
        } else if (frame == versionQuery()) {
            reply = hex("D7 EC") + QByteArray("K47-V2.0.11");
        } else if (frame == dataBitsQuery()) {
            reply = hex("D7 AB 02 00");
        } else if (frame == workFormQuery()) {
            reply = hex("D7 A5 02") + workForm;
        } else if (frame == stationQuery()) {
            reply = hex("D7 A2 02 01");
        }
        if (frame == noisyQuery) {
            reply = noise;
        }
        if (answering && !reply.isEmpty()) {
            w.port.injectAt(20ms, reply);
        }
    }

    Wiring& w;
    char mode = 0;
    char workForm = 0;
    bool answering = true;
    // Line noise shaped like a reply comes instead of the answer to this query.
    QByteArray noisyQuery;
    QByteArray noise;
};

using Expected = std::vector<std::pair<Millis, QByteArray>>;

// The writes from `from` on, as (time, frame).
Expected writesFrom(const Wiring& w, Millis from) {
    Expected out;
    for (const auto& write : w.port.writes()) {
        if (write.time >= from) {
            out.emplace_back(write.time, write.bytes);
        }
    }
    return out;
}

// The set-up dialog's OK has just written the presence query with the flag set.
void presenceQueryAtStart(Wiring& w) {
    w.state.portnum = QStringLiteral("1");
    w.state.comrate = QStringLiteral("9600");
    w.state.reply_flag = true;
    w.link.write(presenceQuery());
}

TEST(StatusQueryChain, StepsTimingAndConditions) {
    struct Case {
        const char* name;
        char mode, workForm;
        const char* address;
        const char* station;
    };
    const Case cases[] = {
        {"active, normal", 0, 0, "****", "****"},
        {"passive, normal", 1, 0, "30:41:", "****"},
        {"active, power saving", 0, 1, "****", "从站"},
        {"passive, power saving", 1, 1, "30:41:", "从站"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Wiring w;
        ScriptedModule module(w);
        module.mode = c.mode;
        module.workForm = c.workForm;
        presenceQueryAtStart(w);
        w.clock.advance(3119ms);
        EXPECT_TRUE(w.port.dtr());
        w.clock.advance(1ms);

        // The presence reply comes at 20 ms; the first query 1000 ms later, then every 300 ms.
        Expected expected = {{1020ms, frequencyQuery()}, {1320ms, modeQuery()}};
        if (c.mode != 0) {
            expected.emplace_back(1620ms, addressQuery());
        }
        expected.insert(
            expected.end(),
            {{1920ms, versionQuery()}, {2220ms, dataBitsQuery()}, {2520ms, workFormQuery()}});
        if (c.workForm != 0) {
            expected.emplace_back(2820ms, stationQuery());
        }
        EXPECT_EQ(writesFrom(w, 1ms), expected);
        for (const auto& write : w.port.writes()) {
            EXPECT_TRUE(write.dtr);
        }

        EXPECT_EQ(w.text("Label22"), "229.100");
        EXPECT_EQ(w.text("Label21"), "230.050");
        EXPECT_EQ(w.text("Label31"), c.mode ? "被动模式" : "主动模式");
        EXPECT_EQ(w.text("Label11"), c.address);
        EXPECT_EQ(w.text("Label23"), "K47-V2.0.11");
        EXPECT_EQ(w.text("Label100"), "八位方式");
        EXPECT_EQ(w.text("Label20"), c.workForm ? "省电形式" : "普通形式");
        EXPECT_EQ(w.text("Label33"), c.station);
        EXPECT_EQ(w.text("Label12"), "COM1");  // the port-info timer of the first step

        // The last step ends the pass.
        EXPECT_EQ(w.statusQuery.query_step, 0);
        EXPECT_FALSE(w.main.Timer27->isActive());
        EXPECT_FALSE(w.state.reply_flag);
        EXPECT_EQ(w.port.dtrHistory().back(), (FakeSerialPort::LineChange{3120ms, false}));
    }
}

// A set frame, the re-query 500 ms later with every value back to "****", and a pass that
// starts 300 ms after its presence reply and reads the module's new state.
TEST(StatusQueryChain, RequeryClearsAndRefills) {
    Wiring w;
    ScriptedModule module(w);
    presenceQueryAtStart(w);
    w.clock.advanceTo(3200ms);
    ASSERT_FALSE(w.port.dtr());
    ASSERT_EQ(w.text("Label33"), "****");

    w.commands.sendWorkFormSet(WorkForm::PowerSaving);  // DTR up, write at 3300
    w.clock.advanceTo(3800ms);
    for (const std::string& value : kStatusValues) {
        EXPECT_EQ(w.text(value), "****") << value;
    }
    EXPECT_TRUE(w.state.reply_flag);

    w.clock.advanceTo(6300ms);
    const Expected expected = {
        {3300ms, workFormSet(WorkForm::PowerSaving)},
        {3800ms, presenceQuery()},
        {4120ms, frequencyQuery()},
        {4420ms, modeQuery()},
        {5020ms, versionQuery()},
        {5320ms, dataBitsQuery()},
        {5620ms, workFormQuery()},
        {5920ms, stationQuery()},
    };
    EXPECT_EQ(writesFrom(w, 3200ms), expected);
    for (const auto& write : w.port.writes()) {
        EXPECT_TRUE(write.dtr);
    }
    EXPECT_EQ(w.text("Label20"), "省电形式");
    EXPECT_EQ(w.text("Label33"), "从站");
    EXPECT_EQ(w.text("Label22"), "229.100");
    EXPECT_EQ(w.text("Label27"), "模块已经开始工作");
    EXPECT_EQ(w.text("Label11"), "****");  // active mode: not asked
    EXPECT_FALSE(w.port.dtr());
}

TEST(StatusQueryChain, SilentModuleLeavesTheValuesCleared) {
    Wiring w;
    ScriptedModule module(w);
    presenceQueryAtStart(w);
    w.clock.advanceTo(3200ms);
    module.answering = false;
    w.state.reply_state = 3;

    w.statusQuery.startRequery();
    w.clock.advance(3000ms);
    EXPECT_EQ(writesFrom(w, 3200ms), (Expected{{3700ms, presenceQuery()}}));
    for (const std::string& value : kStatusValues) {
        EXPECT_EQ(w.text(value), "****") << value;
    }
    EXPECT_TRUE(w.state.reply_flag);
    // The re-query starts the parser afresh, so that whatever it was left in cannot hide the
    // presence reply.
    EXPECT_EQ(w.state.reply_state, 0);
    EXPECT_FALSE(w.main.Timer27->isActive());
}

TEST(StatusQueryChain, TickWithoutAPresenceReplyStopsAtOnce) {
    Wiring w;
    w.main.Timer27->start();
    w.clock.advance(2000ms);
    EXPECT_TRUE(w.port.writes().empty());
    EXPECT_FALSE(w.main.Timer27->isActive());
    EXPECT_FALSE(w.state.reply_flag);
}

}  // namespace

namespace {

// Noise on the radio link: one "!" during the first status pass sends the parser into a
// passive reply that no request asked for. The next re-query must still be recognised, and
// plain bytes must reach the receive area again.
TEST(StatusQueryChain, AStrayByteNeverLocksTheParser) {
    Wiring w;
    ScriptedModule module(w);
    presenceQueryAtStart(w);
    w.clock.advanceTo(1330ms);  // the mode query is out (1320), its answer not yet in (1340)
    ASSERT_TRUE(w.state.reply_flag);
    w.receive(hex("21"));
    w.clock.advanceTo(3200ms);
    ASSERT_EQ(w.text("Label31"), "****");  // the noise swallowed the mode reply

    w.commands.sendWorkFormSet(WorkForm::Normal);
    w.clock.advanceTo(6300ms);
    EXPECT_EQ(w.text("Label27"), "模块已经开始工作");
    EXPECT_EQ(w.text("Label31"), "主动模式");
    EXPECT_EQ(w.text("Label22"), "229.100");
    EXPECT_FALSE(w.state.reply_flag);

    w.receive(hex("41 42"));
    EXPECT_TRUE(w.text3().contains(QStringLiteral("41:42:")));
}

}  // namespace

namespace {

// Noise in the place of one answer, shaped like that answer but with a value the module cannot
// have: the field stays "****" and the pass goes on to read every other value.
TEST(StatusQueryChain, AnImpossibleAnswerLeavesItsFieldAndThePassGoesOn) {
    struct Row {
        QByteArray query;
        const char* noise;
        std::vector<std::string> unread;
    };
    const Row rows[] = {
        {frequencyQuery(), "D7 FF 02 D6 02 C9 43 38 75", {"Label22", "Label21"}},
        {modeQuery(), "D7 F8 02 05", {"Label31"}},
        {dataBitsQuery(), "D7 AB 02 10", {"Label100"}},
        {workFormQuery(), "D7 A5 02 A5", {"Label20"}},
    };
    const std::vector<std::string> read = {"Label22",  "Label21", "Label31", "Label23",
                                           "Label100", "Label20", "Label27"};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.noise);
        Wiring w;
        ScriptedModule module(w);
        module.noisyQuery = row.query;
        module.noise = hex(row.noise);
        presenceQueryAtStart(w);
        w.clock.advanceTo(4000ms);
        EXPECT_FALSE(w.main.Timer27->isActive());
        for (const std::string& value : read) {
            const bool unread = std::ranges::find(row.unread, value) != row.unread.end();
            EXPECT_EQ(w.text(value) == "****", unread)
                << value << " " << w.text(value).toStdString();
        }
    }
}

}  // namespace

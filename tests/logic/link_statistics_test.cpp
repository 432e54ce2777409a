// Matching returned bytes to the blocks a continuous send wrote, and what is counted from it.

#include "datatests/link_statistics.h"

#include "simulation/link_impairment.h"
#include "tests/logic/console_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <deque>
#include <random>
#include <string>
#include <vector>

namespace kcon::testing {
namespace {

using datatests::LinkFigures;
using datatests::LinkStatistics;
using Millis = std::chrono::milliseconds;

constexpr Millis kTimeout = 2000ms;
constexpr Millis kGap = 50ms;

const QByteArray kA = hexBytes("00 01 02 03");
const QByteArray kB = hexBytes("10 11 12 13");

struct Event {
    bool sent;  // false: bytes coming back
    Millis at;
    QByteArray bytes;
};
Event sent(Millis at, const QByteArray& bytes) {
    return {true, at, bytes};
}
Event back(Millis at, const QByteArray& bytes) {
    return {false, at, bytes};
}

struct Expected {
    std::int64_t intact, damaged, lost, outstanding, unmatched, bitErrors, bitsCompared;
};

struct Case {
    std::string name;
    std::vector<Event> events;
    Millis end;
    Expected expected;
};

LinkStatistics run(const std::vector<Event>& events, Millis end) {
    LinkStatistics statistics(kTimeout, kGap);
    for (const Event& event : events) {
        statistics.advance(event.at);
        if (event.sent) {
            statistics.blockSent(event.bytes, event.at);
        } else {
            statistics.bytesReceived(event.bytes, event.at);
        }
    }
    statistics.advance(end);
    return statistics;
}

TEST(LinkStatistics, CountsEachSequenceOfSentAndReturnedBlocks) {
    const std::vector<Case> cases = {
        {"both back intact",
         {sent(0ms, kA), back(100ms, kA), sent(700ms, kA), back(800ms, kA)},
         5s,
         {2, 0, 0, 0, 0, 0, 64}},
        {"back in two reads",
         {sent(0ms, kA), back(100ms, kA.left(2)), back(110ms, kA.mid(2))},
         5s,
         {1, 0, 0, 0, 0, 0, 32}},
        {"two blocks in one read",
         {sent(0ms, kA), sent(10ms, kA), back(200ms, kA + kA)},
         5s,
         {2, 0, 0, 0, 0, 0, 64}},
        {"one of two lost",
         {sent(0ms, kA), sent(700ms, kA), back(800ms, kA)},
         5s,
         {1, 0, 1, 0, 0, 0, 32}},
        {"nothing back", {sent(0ms, kA), sent(700ms, kA)}, 10s, {0, 0, 2, 0, 0, 0, 0}},
        {"not back yet, time-out not passed", {sent(0ms, kA)}, 1999ms, {0, 0, 0, 1, 0, 0, 0}},
        // 00->07 three bits, 03->02 one bit.
        {"damaged, four bits",
         {sent(0ms, kA), back(100ms, hexBytes("07 01 02 02"))},
         5s,
         {0, 1, 0, 0, 0, 4, 32}},
        {"a byte lost: the three back are compared",
         {sent(0ms, kA), back(100ms, kA.left(3)), sent(700ms, kA), back(800ms, kA)},
         5s,
         {1, 1, 0, 0, 0, 0, 56}},
        {"reordered",
         {sent(0ms, kA), sent(100ms, kB), back(300ms, kB), back(400ms, kA)},
         5s,
         {2, 0, 0, 0, 0, 0, 64}},
        {"duplicated",
         {sent(0ms, kA), back(100ms, kA), back(200ms, kA)},
         5s,
         {1, 0, 0, 0, 1, 0, 32}},
        {"late, after its time-out", {sent(0ms, kA), back(2500ms, kA)}, 5s, {0, 0, 1, 0, 1, 0, 0}},
        {"stray byte before the block",
         {sent(0ms, kA), back(50ms, hexBytes("FF")), back(100ms, kA)},
         5s,
         {1, 0, 0, 0, 1, 0, 32}},
        {"garbage the length of a block",
         {sent(0ms, kA), back(100ms, hexBytes("FF FF FF FF"))},
         5s,
         {0, 0, 1, 0, 1, 0, 0}},
        {"bytes before anything was sent",
         {back(0ms, kA), sent(10ms, kA), back(100ms, kA)},
         5s,
         {1, 0, 0, 0, 1, 0, 32}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LinkFigures f = run(c.events, c.end).figures();
        const Expected& e = c.expected;
        EXPECT_EQ(f.intact, e.intact);
        EXPECT_EQ(f.damaged, e.damaged);
        EXPECT_EQ(f.lost, e.lost);
        EXPECT_EQ(f.outstanding, e.outstanding);
        EXPECT_EQ(f.unmatched, e.unmatched);
        EXPECT_EQ(f.bitErrors, e.bitErrors);
        EXPECT_EQ(f.bitsCompared, e.bitsCompared);
        EXPECT_EQ(f.intact + f.damaged + f.lost + f.outstanding, f.sent);
    }
}

TEST(LinkStatistics, RatesAndRoundTripTimes) {
    LinkStatistics statistics(kTimeout, kGap);
    EXPECT_FALSE(statistics.figures().bitErrorRate());
    EXPECT_FALSE(statistics.figures().lossRate());
    EXPECT_FALSE(statistics.figures().rttMedian);
    // 100 blocks: round trips of 101..200 ms in turn, every tenth block lost.
    for (int i = 0; i < 100; ++i) {
        const Millis at = i * 1000ms;
        statistics.blockSent(kA, at);
        if (i % 10 != 9) {
            statistics.bytesReceived(kA, at + Millis(101 + i));
        }
        statistics.advance(at + 999ms);
    }
    statistics.advance(200s);
    const LinkFigures& f = statistics.figures();
    EXPECT_EQ(f.lost, 10);
    EXPECT_DOUBLE_EQ(*f.lossRate(), 0.1);
    EXPECT_DOUBLE_EQ(*f.bitErrorRate(), 0.0);
    EXPECT_EQ(f.rttLast, 199ms);
    // 90 round trips: 101..199 without the lost ones' 110, 120, ... 200.
    EXPECT_EQ(f.rttMedian, 149ms);
    EXPECT_EQ(f.rttP99, 199ms);
}

// Identical blocks every interval, each looped back after the echo delay unless lost. Whatever
// was lost first, every return is paired with the block it echoes.
TEST(LinkStatistics, EarlyLossesDoNotShiftTheRoundTrips) {
    struct LoopCase {
        std::string name;
        Millis interval;
        Millis echo;
        int blocks;
        std::vector<int> lost;
    };
    const std::vector<LoopCase> cases = {
        {"first two echoes lost", 300ms, 101ms, 20, {0, 1}},
        {"first echo lost", 300ms, 101ms, 20, {0}},
        {"first three lost and one later", 300ms, 101ms, 30, {0, 1, 2, 17}},
        {"round trip longer than the interval, none lost", 50ms, 101ms, 40, {}},
        {"round trip longer than the interval, first lost", 50ms, 101ms, 40, {0, 9}},
        {"several intervals in flight, first two lost", 10ms, 23ms, 400, {0, 1, 200}},
    };
    for (const LoopCase& c : cases) {
        SCOPED_TRACE(c.name);
        LinkStatistics statistics(std::max(kTimeout, 4 * c.interval), kGap);
        const auto lost = [&](int block) {
            return std::find(c.lost.begin(), c.lost.end(), block) != c.lost.end();
        };
        // Every millisecond: a block sent when due, one looped back when due, time passing.
        const Millis end = c.blocks * c.interval + 10s;
        for (Millis now = 0ms; now <= end; ++now) {
            if (now % c.interval == 0ms && now / c.interval < c.blocks) {
                statistics.blockSent(kA, now);
            }
            const Millis echoed = now - c.echo;
            if (echoed >= 0ms && echoed % c.interval == 0ms && echoed / c.interval < c.blocks &&
                !lost(int(echoed / c.interval))) {
                statistics.bytesReceived(kA, now);
            }
            statistics.advance(now);
        }
        const LinkFigures& f = statistics.figures();
        EXPECT_EQ(f.lost, std::int64_t(c.lost.size()));
        EXPECT_EQ(f.intact, c.blocks - std::int64_t(c.lost.size()));
        EXPECT_EQ(f.unmatched, 0);
        EXPECT_EQ(f.rttMedian, c.echo);
        EXPECT_EQ(f.rttP99, c.echo);
        EXPECT_FALSE(statistics.awaitingReturns());
    }
}

TEST(LinkStatistics, RoundTripsBeyondTheHistogramCountAtItsEnd) {
    LinkStatistics statistics(60s, kGap);
    statistics.blockSent(kA, 0ms);
    statistics.bytesReceived(kA, 25s);
    EXPECT_EQ(statistics.figures().rttLast, 25s);
    EXPECT_EQ(statistics.figures().rttP99, LinkStatistics::kRttSpan);
}

TEST(LinkStatistics, HistoryKeepsTheWholeRunInStretchesThatDoubleAtTheirBound) {
    // Stretches of 10 s from the first block, at most three: a fourth takes neighbours
    // together into stretches of 20 s, still from the first block.
    LinkStatistics statistics(kTimeout, kGap, 10s, 3);
    statistics.blockSent(kA, 1s);  // lost
    statistics.blockSent(kA, 11s);
    statistics.bytesReceived(hexBytes("01 01 02 03"), 11100ms);
    statistics.blockSent(kA, 21s);
    statistics.bytesReceived(kA, 21100ms);
    statistics.advance(25s);
    ASSERT_EQ(statistics.history().size(), 3u);
    EXPECT_EQ(statistics.history()[0].start, 1s);
    EXPECT_EQ(statistics.history()[2].start, 21s);
    statistics.advance(35s);
    const auto& history = statistics.history();
    EXPECT_EQ(statistics.historyInterval(), 20s);
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[0].start, 1s);  // the first stretch is still there, taken together
    EXPECT_EQ(history[0].resolved, 2);
    EXPECT_EQ(history[0].lost, 1);
    EXPECT_EQ(history[0].bitErrors, 1);
    EXPECT_EQ(history[0].bitsCompared, 32);
    EXPECT_EQ(history[1].start, 21s);
    EXPECT_EQ(history[1].resolved, 1);
    EXPECT_EQ(history[1].bitErrors, 0);
    // A block after the merge is charted in its doubled stretch.
    statistics.blockSent(kA, 45s);
    statistics.bytesReceived(kA, 45100ms);
    ASSERT_EQ(statistics.history().size(), 3u);
    EXPECT_EQ(statistics.history()[2].start, 41s);
    EXPECT_EQ(statistics.history()[2].resolved, 1);
    EXPECT_EQ(statistics.figures().lost, 1);
}

TEST(LinkStatistics, RecentLossIsOverTheLastBlocksResolved) {
    // 60 blocks, the last ten lost: all of them among the last 50, a sixth of the whole run.
    LinkStatistics statistics(kTimeout, kGap);
    for (int i = 0; i < 60; ++i) {
        const Millis at = Millis(700 * i);
        statistics.advance(at);
        statistics.blockSent(kA, at);
        if (i < 50) {
            statistics.bytesReceived(kA, at + 100ms);
        }
    }
    statistics.advance(60 * 700ms + kTimeout);
    const LinkFigures& f = statistics.figures();
    EXPECT_EQ(f.lost, 10);
    EXPECT_EQ(f.recentResolved, LinkStatistics::kRecentBlocks);
    EXPECT_EQ(f.recentLost, 10);
    EXPECT_DOUBLE_EQ(*f.recentLossRate(), 0.2);
}

// A far end looping a continuous send's blocks: each comes back after the echo delay, held up
// by up to `jitterMs`, lost or with bits flipped as the seeded link says, over a return line
// that carries it at `baud` (0: at once, as a pseudo-terminal does); the console reads every
// millisecond what has come. What the far end did is the truth the figures are held to.
struct Loop {
    int baud = 0;
    Millis interval;
    Millis echo;
    int blocks = 0;
    double loss = 0;
    double ber = 0;
    int jitterMs = 0;
    int shortEcho = -1;  // this block's echo loses its first kShortBy bytes
    unsigned seed = 1;
    // The console reads nothing for this long from this time on (busy elsewhere).
    Millis heldFor{0};
    Millis heldFrom{0};
};

struct Truth {
    std::int64_t intact = 0;
    std::int64_t damaged = 0;
    std::int64_t lost = 0;
    std::int64_t bitErrors = 0;
    Millis rttMedian{0};  // from a block's writing to the read of its last byte
};

constexpr qsizetype kShortBy = 5;
const QByteArray kStandard = hexBytes("00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11 12");

std::string describe(const Loop& loop) {
    return (loop.baud == 0 ? std::string("pty") : std::to_string(loop.baud) + " Bd") + ", every " +
           std::to_string(loop.interval.count()) + " ms, echo " +
           std::to_string(loop.echo.count()) + " ms, jitter " + std::to_string(loop.jitterMs) +
           " ms, seed " + std::to_string(loop.seed) +
           (loop.shortEcho >= 0 ? ", short echo of block " + std::to_string(loop.shortEcho) : "") +
           (loop.heldFor > 0ms ? ", reader held " + std::to_string(loop.heldFor.count()) + " ms"
                               : "");
}

LinkStatistics runLoop(const Loop& loop, Truth& truth) {
    using Micros = std::chrono::microseconds;
    const Millis timeout = std::max(2000ms, 4 * loop.interval);
    const Millis gap = std::max(50ms, Millis(loop.baud == 0 ? 0 : 110000 / loop.baud));
    LinkStatistics statistics(timeout, gap);
    sim::LinkImpairment link(loop.loss, loop.ber, loop.seed);
    std::mt19937 random(loop.seed);
    const Micros perByte(loop.baud == 0 ? 0 : 11000000 / loop.baud);
    // Every returned byte with the time it has come, in order: the line carries one at a time.
    std::deque<std::pair<Micros, char>> line;
    Micros lineFree{0};
    std::vector<std::pair<Millis, qsizetype>> lastByteOf;  // sent at, index of its last byte
    qsizetype queued = 0;
    for (int n = 0; n < loop.blocks; ++n) {
        const Millis sentAt = n * loop.interval;
        auto back = link.pass(kStandard);
        if (!back) {
            ++truth.lost;
            continue;
        }
        const int errors = [&] {
            int e = 0;
            for (qsizetype i = 0; i < kStandard.size(); ++i) {
                e += std::popcount(static_cast<unsigned char>((*back)[i] ^ kStandard[i]));
            }
            return e;
        }();
        if (n == loop.shortEcho) {
            back = back->mid(kShortBy);
        }
        ++(errors == 0 && n != loop.shortEcho ? truth.intact : truth.damaged);
        truth.bitErrors += errors;
        const Micros due = sentAt + loop.echo +
                           Millis(std::uniform_int_distribution<int>(0, loop.jitterMs)(random));
        Micros at = std::max(due, lineFree);
        for (const char byte : *back) {
            at += perByte;
            line.emplace_back(at, byte);
        }
        lineFree = at;
        queued += back->size();
        lastByteOf.emplace_back(sentAt, queued - 1);
    }
    std::vector<Millis> readOf(static_cast<std::size_t>(queued));
    qsizetype delivered = 0;
    const Millis end = loop.blocks * loop.interval + loop.echo + timeout + 1s;
    for (Millis now = 0ms; now <= end; ++now) {
        if (now % loop.interval == 0ms && now / loop.interval < loop.blocks) {
            statistics.blockSent(kStandard, now);
        }
        QByteArray read;
        const bool held = now >= loop.heldFrom && now < loop.heldFrom + loop.heldFor;
        while (!held && !line.empty() && line.front().first <= now) {
            read.append(line.front().second);
            readOf[std::size_t(delivered++)] = now;
            line.pop_front();
        }
        if (!read.isEmpty()) {
            statistics.bytesReceived(read, now);
        }
        statistics.advance(now);
    }
    datatests::MillisHistogram rtts;
    for (const auto& [sentAt, last] : lastByteOf) {
        rtts.add(readOf[std::size_t(last)] - sentAt);
    }
    truth.rttMedian = rtts.quantile(0.5).value_or(0ms);
    return statistics;
}

// The round trip is the true one within a few milliseconds, or said to be unknown.
void expectRoundTrip(const LinkFigures& f, const Truth& truth) {
    if (f.rttMedian) {
        EXPECT_LE(std::chrono::abs(*f.rttMedian - truth.rttMedian), 5ms)
            << "median " << f.rttMedian->count() << " ms, truth " << truth.rttMedian.count();
    } else {
        EXPECT_TRUE(f.rttUnknown());
        EXPECT_GT(f.inFlight, 1);
    }
}

// Blocks sent faster than the far end's jitter can keep apart, back to back on the line: every
// count is the far end's, whichever of the identical blocks in flight a return is paired with.
TEST(LinkStatistics, FastSendersCountWhatTheFarEndDidAndGiveNoRoundTripTheyCannotKnow) {
    const std::vector<Loop> loops = {
        // Every millisecond against a 100 ms echo with loss and bit errors, as a soak runs it.
        {0, 1ms, 100ms, 6000, 0.02, 2e-4, 3, -1, 1},
        {0, 1ms, 100ms, 6000, 0.02, 2e-4, 3, -1, 2},
        {0, 1ms, 100ms, 6000, 0.02, 2e-4, 0, -1, 3},
        // A perfect loopback, blocks 5 ms apart.
        {0, 5ms, 100ms, 2000, 0, 0, 3, -1, 4},
        // The interval equal to the echo delay: each return comes as the next block goes.
        {0, 100ms, 100ms, 300, 0.02, 2e-4, 0, -1, 5},
        {0, 100ms, 100ms, 300, 0.02, 2e-4, 2, -1, 6},
        {57600, 100ms, 100ms, 300, 0.05, 0, 1, -1, 7},
        // The console busy for 130 ms: the returns of the meantime come in one read, late.
        {0, 5ms, 100ms, 2000, 0, 0, 0, -1, 8, 130ms, 5500ms},
        {0, 5ms, 100ms, 2000, 0.02, 2e-4, 2, -1, 9, 130ms, 5500ms},
        {0, 1ms, 100ms, 6000, 0.02, 2e-4, 3, -1, 10, 300ms, 3000ms},
    };
    for (const Loop& loop : loops) {
        SCOPED_TRACE(describe(loop));
        Truth truth;
        const LinkStatistics statistics = runLoop(loop, truth);
        const LinkFigures& f = statistics.figures();
        EXPECT_EQ(f.sent, loop.blocks);
        EXPECT_EQ(f.intact, truth.intact);
        EXPECT_EQ(f.damaged, truth.damaged);
        EXPECT_EQ(f.lost, truth.lost);
        EXPECT_EQ(f.outstanding, 0);
        EXPECT_EQ(f.unmatched, 0);
        EXPECT_EQ(f.bitErrors, truth.bitErrors);
        expectRoundTrip(f, truth);
    }
}

// One echo early in the run loses its first bytes, with nothing quiet on the line after it to
// cut the blocks apart again: the cutting finds the blocks by their content, so that piece
// costs at most its own block.
TEST(LinkStatistics, AShortEchoEarlyInARunCostsAtMostItsBlock) {
    for (const int baud : {0, 9600, 57600, 115200}) {
        for (const Millis interval : {1ms, 10ms, 30ms, 100ms, 700ms}) {
            // A line slower than the blocks would only queue them up.
            const auto lineTime = Millis(baud == 0 ? 0 : 19 * 11000 / baud + 1);
            if (interval < lineTime) {
                continue;
            }
            Loop loop{baud, interval, 30ms, int(std::clamp(3000ms / interval, 20L, 300L))};
            loop.jitterMs = 1;
            loop.shortEcho = int(1000ms / interval);
            if (loop.shortEcho >= loop.blocks) {
                loop.shortEcho = 2;
            }
            SCOPED_TRACE(describe(loop));
            Truth truth;
            const LinkStatistics statistics = runLoop(loop, truth);
            const LinkFigures& f = statistics.figures();
            EXPECT_EQ(f.sent, loop.blocks);
            EXPECT_LE(f.lost, 1);
            EXPECT_LE(f.unmatched, 1);
            EXPECT_GE(f.intact, loop.blocks - 1);
            EXPECT_EQ(f.intact + f.damaged + f.lost, loop.blocks);
            expectRoundTrip(f, truth);
        }
    }
}

}  // namespace
}  // namespace kcon::testing

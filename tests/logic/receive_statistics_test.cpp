// Counting received blocks against the blocks they are known to be, on the matcher's own clock.

#include "datatests/receive_statistics.h"

#include "datatests/data_files.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <utility>
#include <vector>

namespace kcon::testing {
namespace {

using namespace std::chrono_literals;
using datatests::ReceiveStatistics;
using Millis = std::chrono::milliseconds;

constexpr Millis kInterval = 700ms;
constexpr Millis kQuiet = 50ms;

// Builds the bytes a line read delivers for the standard data chosen by `standlen`. It passes the
// standard data text through `lineReadBytes`, so the tests feed exactly what the port would hand
// over.
QByteArray standard(int standlen) {
    return datatests::lineReadBytes(datatests::standardDataFor(std::int16_t(standlen)).text);
}

const QByteArray k19 = standard(0);
const QByteArray k47 = standard(1);
const QByteArray k191 = standard(2);

// `block` is taken by value, so the caller's block stays whole. Each mask is XORed in at its
// index, so the bit errors are the set bits of the masks: {5, 0x11} and {10, 0x80} give 2 + 1 = 3,
// as the damaged case expects.
QByteArray flipped(QByteArray block, std::initializer_list<std::pair<int, int>> flips) {
    for (const auto& [index, mask] : flips) {
        block[index] = char(block[index] ^ mask);
    }
    return block;
}

struct Read {
    Millis at;
    QByteArray bytes;
};

// Each block of `blocks` at its time, in one read.
std::vector<Read> every(Millis start, Millis step, std::vector<QByteArray> blocks) {
    // Block i is read at `start` + i * `step`. For example, `every(0ms, 700ms, {a, b, c})` reads
    // them at 0, 700 and 1400 ms.
    std::vector<Read> reads;
    for (const QByteArray& block : blocks) {
        reads.push_back({start, block});
        start += step;
    }
    return reads;
}

// Appends `b` after `a` as given, with no sorting. The cases therefore list the later schedule
// second, so `run` hands the reads over in time order.
std::vector<Read> operator+(std::vector<Read> a, const std::vector<Read>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The seven counters each case compares one by one against `figures()`.
struct Expected {
    std::int64_t intact, damaged, lost, duplicated, strayBytes, bitErrors, pauses;
};

// `candidates` are the blocks the stream may hold. A `nullopt` interval leaves the interval to be
// learned from the arrivals.
struct Case {
    std::string name;
    std::vector<QByteArray> candidates;
    std::optional<Millis> interval;
    std::vector<Read> reads;
    Expected expected;
    bool unlike = false;  // the data does not look like the expected blocks
};

// Moves the clock to each read's time before handing over its bytes. The first `advance(0ms)`
// starts the clock at zero before any read.
ReceiveStatistics run(const Case& c, Millis end) {
    ReceiveStatistics statistics(c.candidates, c.interval, kQuiet);
    statistics.advance(0ms);
    for (const Read& read : c.reads) {
        statistics.advance(read.at);
        statistics.bytesReceived(read.bytes, read.at);
    }
    // Looked at twice: what a quiet line ended is judged once the line is seen quiet again.
    statistics.advance(end);
    statistics.advance(end + kQuiet);
    return statistics;
}

TEST(ReceiveStatistics, CountsEachArrivalSequence) {
    const std::vector<QByteArray> s19 = {k19};
    const std::vector<QByteArray> all = {k19, k47, k191};
    // Five bytes placed around blocks. The garbage case uses 5 + 5 + 2 of them, which gives the 12
    // stray bytes it expects.
    const QByteArray garbage = QByteArray::fromHex("5A A5 C3 3C 99");
    // `k191` once more, one byte a millisecond from 700 ms on. The split case expects these
    // single-byte reads to join into one intact block, so two in all.
    std::vector<Read> byteByByte;
    for (int i = 0; i < k191.size(); ++i) {
        byteByByte.push_back({700ms + Millis(i), k191.mid(i, 1)});
    }
    // "Two slots with no block" has blocks at 0 and 700, then 2800 and 3500, so the slots at 1400
    // and 2100 are lost. In "learned interval", 1000 ms is taken from the first four blocks; the
    // next run starts at 6000, leaving 4000 and 5000 lost. The "wrong pattern" case feeds 21 `k19`
    // blocks against `k191` and expects 21 * 19 stray bytes, which bears out that `k19` is 19
    // bytes long.
    const std::vector<Case> cases = {
        {"intact",
         s19,
         kInterval,
         every(0ms, kInterval, {k19, k19, k19, k19}),
         {4, 0, 0, 0, 0, 0, 0}},
        {"damaged, bits counted exactly",
         s19,
         kInterval,
         every(0ms, kInterval, {k19, flipped(k19, {{5, 0x11}, {10, 0x80}}), k19}),
         {2, 1, 0, 0, 0, 3, 0}},
        {"two slots with no block",
         s19,
         kInterval,
         every(0ms, kInterval, {k19, k19}) + every(2800ms, kInterval, {k19, k19}),
         {4, 0, 2, 0, 0, 0, 0}},
        {"jitter of 30 % either way",
         s19,
         kInterval,
         {{0ms, k19}, {910ms, k19}, {1190ms, k19}, {2310ms, k19}, {2590ms, k19}, {3500ms, k19}},
         {6, 0, 0, 0, 0, 0, 0}},
        {"a pause ends a run instead of counting losses",
         s19,
         kInterval,
         every(0ms, kInterval, {k19, k19, k19}) + every(60s, kInterval, {k19, k19}),
         {5, 0, 0, 0, 0, 0, 1}},
        {"a block split over many reads",
         {k191},
         kInterval,
         std::vector<Read>{{0ms, k191}} + byteByByte,
         {2, 0, 0, 0, 0, 0, 0}},
        {"blocks read together, held up on this side",
         s19,
         kInterval,
         {{0ms, k19}, {2100ms, k19 + k19 + k19}, {2800ms, k19}},
         {5, 0, 0, 0, 0, 0, 0}},
        {"a block so late that it passes for the next one's",
         s19,
         kInterval,
         {{0ms, k19}, {700ms, k19}, {1400ms + 400ms, k19}, {2100ms, k19}, {2800ms, k19}},
         {5, 0, 0, 0, 0, 0, 0}},
        {"a block twice in one slot",
         s19,
         kInterval,
         {{0ms, k19}, {700ms, k19}, {800ms, k19}, {1400ms, k19}},
         {3, 0, 0, 1, 0, 0, 0}},
        {"garbage between blocks",
         s19,
         kInterval,
         {{0ms, garbage + k19}, {700ms, k19 + garbage}, {1400ms, garbage.left(2) + k19}},
         {3, 0, 0, 0, 12, 0, 0}},
        {"a shifted repeating pattern is found at its true place",
         {k47},
         kInterval,
         {{0ms, QByteArray(1, '\x00') + k47}, {700ms, QByteArray(1, '\x11') + k47}},
         {2, 0, 0, 0, 2, 0, 0}},
        {"automatic: whichever block the stream holds",
         all,
         kInterval,
         every(0ms, kInterval, {k47, k47, flipped(k47, {{0, 1}}), k47}),
         {3, 1, 0, 0, 0, 1, 0}},
        {"automatic: a short user block inside a damaged long one does not cut it",
         {k19, k47, k191, QByteArray::fromHex("0011")},
         kInterval,
         every(0ms, kInterval, {k47, flipped(k47, {{2, 0x08}}), k47}),
         {2, 1, 0, 0, 0, 1, 0}},
        {"learned interval",
         s19,
         std::nullopt,
         every(0ms, 1000ms, {k19, k19, k19, k19}) + every(6000ms, 1000ms, {k19, k19}),
         {6, 0, 2, 0, 0, 0, 0}},
        {"a passive-mode read answer around the block",
         s19,
         kInterval,
         {{0ms, QByteArray("!0A\x13") + k19 + "\r"}},
         {1, 0, 0, 0, 0, 0, 0}},
        {"the wrong pattern",
         {k191},
         kInterval,
         every(0ms, kInterval, std::vector<QByteArray>(21, k19)),
         {0, 0, 0, 0, 21 * 19, 0, 0},
         true},
        {"no data at all", s19, kInterval, {}, {0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 400 ms is shorter than every case's interval, 700 ms chosen or 1000 ms learned. The slot
        // after the last block is then not yet due when `run` ends, and is not counted lost.
        const Millis end = c.reads.empty() ? 10s : c.reads.back().at + 400ms;
        const ReceiveStatistics statistics = run(c, end);
        const auto& f = statistics.figures();
        EXPECT_EQ(f.intact, c.expected.intact);
        EXPECT_EQ(f.damaged, c.expected.damaged);
        EXPECT_EQ(f.lost, c.expected.lost);
        EXPECT_EQ(f.duplicated, c.expected.duplicated);
        EXPECT_EQ(f.strayBytes, c.expected.strayBytes);
        EXPECT_EQ(f.bitErrors, c.expected.bitErrors);
        EXPECT_EQ(f.pauses, c.expected.pauses);
        // Only "the wrong pattern" expects true, where every byte read is stray.
        EXPECT_EQ(statistics.looksUnlikeExpected(), c.unlike);
    }
}

TEST(ReceiveStatistics, OverdueSlotsCountUntilTheSilenceIsAPause) {
    ReceiveStatistics statistics({k19}, kInterval, kQuiet);
    for (Millis at = 0ms; at <= 1400ms; at += kInterval) {
        statistics.bytesReceived(k19, at);
    }
    statistics.advance(1400ms + 3 * kInterval);  // slots at 2100 and 2800 overdue, 3500 not yet
    EXPECT_EQ(statistics.figures().lost, 2);
    EXPECT_FALSE(statistics.figures().pausedNow);
    // Ten intervals after the last block, the silence is one pause. The two overdue slots are no
    // longer counted lost, and the paused time is 10 * 700 = 7000 ms.
    statistics.advance(1400ms + 10 * kInterval);
    EXPECT_EQ(statistics.figures().lost, 0);
    EXPECT_TRUE(statistics.figures().pausedNow);
    EXPECT_EQ(statistics.figures().pauses, 1);
    EXPECT_EQ(statistics.figures().paused, 10 * kInterval);
    // A block after the pause ends it without counting a second pause.
    statistics.bytesReceived(k19, 20s);
    statistics.advance(20s + kQuiet);  // the block is whole once the line is quiet
    EXPECT_FALSE(statistics.figures().pausedNow);
    EXPECT_EQ(statistics.figures().pauses, 1);
}

TEST(ReceiveStatistics, ArrivalGapsAndAChosenIntervalThatDoesNotFit) {
    ReceiveStatistics statistics({k19}, 500ms, kQuiet);
    // Every fourth block (i = 0, 4, 8, …) comes 30 ms late. So the gap from 3000 to 4030 is 1030
    // ms and from 4030 to 5000 is 970 ms, with all others 1000 ms. That gives a median of 1000 ms
    // and a 99th percentile of 1030 ms, which a chosen 500 ms does not fit.
    for (int i = 0; i < 20; ++i) {
        statistics.bytesReceived(k19, Millis(1000 * i + (i % 4 == 0 ? 30 : 0)));
    }
    const auto& f = statistics.figures();
    EXPECT_EQ(f.gapMedian, 1000ms);
    EXPECT_EQ(f.gapP99, 1030ms);
    EXPECT_TRUE(statistics.intervalMismatch());
}

TEST(ReceiveStatistics, AnIntervalLearnedTooLongFromAStartWithLossesIsUnlearned) {
    ReceiveStatistics statistics({k19}, std::nullopt, kQuiet);
    Millis at = 0ms;
    // Four blocks 1400 ms apart come first, then twenty 700 ms apart. The test requires the
    // interval to end at 700 ms, with few blocks taken for duplicates meanwhile.
    for (int i = 0; i < 4; ++i, at += 2 * kInterval) {
        statistics.bytesReceived(k19, at);  // every other block lost at first
    }
    for (int i = 0; i < 20; ++i, at += kInterval) {
        statistics.bytesReceived(k19, at);
    }
    statistics.advance(at);
    EXPECT_EQ(statistics.figures().interval, kInterval);
    EXPECT_LE(statistics.figures().duplicated, 5);
}

// A block every 50 ms over a 9600 Bd line: its bytes come about a millisecond apart, read every
// 4 ms, so the line is never quiet between blocks. `heldFrom`..`heldUntil`: nothing is read (the
// console stalled), then what came meanwhile arrives in `burstReads` reads a millisecond apart.
struct LineFeed {
    // The defaults hold nothing back, since `heldUntil` is 0, and split no burst.
    QByteArray block = k47;
    Millis interval = 50ms;
    Millis heldFrom = 0ms;
    Millis heldUntil = 0ms;
    int burstReads = 1;
    bool ticking = false;  // time is looked at while nothing is read
};

// Feeds `statistics` the bytes of k47 blocks (the first one cut: the line starts mid-block)
// until `end`, advancing every millisecond. Returns the blocks begun.
int feedLine(ReceiveStatistics& statistics, const LineFeed& feed, Millis end) {
    // Each millisecond puts at most one byte on the line. `intoSlot` = (`now` + 20 ms) %
    // `interval` picks the block's byte while `intoSlot` is below the block's size in ms. At `now`
    // = 0 with 50 ms, `intoSlot` is 20, so the line starts at byte 20 of a block. `sent` counts
    // only starts where `intoSlot` is 0, the first at 30 ms.
    constexpr Millis kByteTime = 1ms;
    constexpr Millis kReadEvery = 4ms;
    QByteArray line;  // arrived, not yet read
    std::deque<QByteArray> burst;
    int sent = 0;
    for (Millis now = 0ms; now <= end; ++now) {
        const Millis intoSlot = (now + 20ms) % feed.interval;
        if (intoSlot < feed.block.size() * kByteTime) {
            line.append(feed.block[qsizetype(intoSlot / kByteTime)]);
            sent += intoSlot == 0ms ? 1 : 0;
        }
        // While held, bytes pile up in `line` and nothing is read. Time is looked at only every
        // 250 ms, and only when `ticking` is set.
        if (now >= feed.heldFrom && now < feed.heldUntil) {
            if (feed.ticking && now % 250ms == 0ms) {
                statistics.advance(now);  // a window's timer goes on while the port waits
            }
            continue;
        }
        if (now == feed.heldUntil && feed.heldUntil > 0ms) {
            // The piled bytes are cut into `burstReads` pieces of size / `burstReads` + 1. For
            // example, 940 bytes in 3 reads gives 314, 314 and 312.
            const qsizetype part = line.size() / feed.burstReads + 1;
            for (qsizetype at = 0; at < line.size(); at += part) {
                burst.push_back(line.mid(at, part));
            }
            line.clear();
            statistics.advance(now);  // the window's timer may tick before the port is read
        }
        // Burst pieces go one a millisecond and come before the ordinary reads. The ordinary reads
        // empty `line` every 4 ms.
        if (!burst.empty()) {
            statistics.bytesReceived(burst.front(), now);
            burst.pop_front();
        } else if (now % kReadEvery == 0ms && !line.isEmpty()) {
            statistics.bytesReceived(std::exchange(line, QByteArray()), now);
        }
        // The clock is advanced every millisecond after any read, so the statistics see time pass
        // even between reads.
        statistics.advance(now);
    }
    return sent;
}

TEST(ReceiveStatistics, FastBlocksAreCountedAsTheyComeEvenWhenTheReceiverStalls) {
    struct StallCase {
        std::string name;
        std::optional<Millis> interval;  // chosen, or learned
        LineFeed feed;
    };
    const std::vector<StallCase> cases = {
        {"learned, no stall", std::nullopt, {}},
        {"chosen, no stall", 50ms, {}},
        {"learned, stalled a second, one read", std::nullopt, {k47, 50ms, 4000ms, 5000ms, 1}},
        {"learned, stalled a second, three reads", std::nullopt, {k47, 50ms, 4000ms, 5000ms, 3}},
        {"chosen, stalled a second, five reads", 50ms, {k47, 50ms, 4000ms, 5000ms, 5}},
        {"chosen, 20 ms blocks stalled", 20ms, {k19, 20ms, 3000ms, 4000ms, 2}},
        {"learned, 20 ms blocks stalled", std::nullopt, {k19, 20ms, 3010ms, 4000ms, 1}},
        {"learned, reads held, time looked at", std::nullopt, {k47, 50ms, 4000ms, 5000ms, 1, true}},
        {"chosen, reads held, time looked at", 50ms, {k47, 50ms, 4010ms, 5000ms, 2, true}},
    };
    for (const StallCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Automatic: the longest candidate is four standard blocks long.
        ReceiveStatistics statistics({k19, k47, k191}, c.interval, kQuiet);
        constexpr Millis kEnd = 8000ms;
        const int sent = feedLine(statistics, c.feed, kEnd);
        const auto& f = statistics.figures();
        SCOPED_TRACE(::testing::Message()
                     << "sent " << sent << ", intact " << f.intact << ", damaged " << f.damaged
                     << ", lost " << f.lost << ", duplicated " << f.duplicated << ", pauses "
                     << f.pauses << ", stray " << f.strayBytes);
        // The first block came cut, the last is still arriving at most.
        EXPECT_GE(f.intact, sent - 2);
        EXPECT_EQ(f.damaged, 0);
        EXPECT_EQ(f.lost, 0);
        EXPECT_EQ(f.duplicated, 0);
        EXPECT_EQ(f.pauses, 0);
        EXPECT_FALSE(f.pausedNow);
        // Whether chosen or learned, the interval must match the feed's block spacing, even across
        // the stall.
        EXPECT_EQ(f.interval, c.feed.interval);
        // At most one block's bytes may be stray: the cut first block.
        EXPECT_LE(f.strayBytes, c.feed.block.size());
    }
}

TEST(ReceiveStatistics, MemoryStaysTheSameOverALongRun) {
    // A hundred thousand blocks, one every 700 ms, each on its slot.
    ReceiveStatistics statistics({k19}, kInterval, kQuiet, 1s, 300);
    for (int i = 0; i < 100000; ++i) {
        statistics.bytesReceived(k19, Millis(700 * std::int64_t(i)));
    }
    statistics.advance(Millis(700 * std::int64_t(100000)));
    EXPECT_EQ(statistics.figures().intact, 100000);
    // The history stays at 300 entries, the last constructor argument, however many blocks came.
    EXPECT_EQ(statistics.history().size(), 300u);
}

}  // namespace
}  // namespace kcon::testing

#pragma once

// What came back of the blocks a continuous send wrote, when the far end loops them: blocks
// back intact, damaged or lost, bit errors and the round-trip time. Pure bookkeeping over times
// the caller gives, so that it runs the same under any clock.
//
// Returned bytes are cut into pieces: a piece ends when it is as long as the block it is
// expected to be, or when the line has been quiet for the gap. Each piece goes to an outstanding
// block it can belong to: an identical one first, else one it differs from in at most a quarter
// of its bits (lost bytes make a piece short: the bytes it has are compared). A block not back
// within the time-out counts as lost; a piece that belongs to no outstanding block (late after
// its time-out, a duplicate, stray bytes) is counted apart and changes nothing else: intact +
// damaged + lost + outstanding is always the number sent.
//
// Every block of a continuous send carries the same data, so timing decides between them: of
// the blocks a piece could be, the one whose round trip would be nearest the median so far. The
// first return alone cannot say which block it echoes when the first blocks may have been lost
// (blocks every 300 ms and a return at 701 ms: the first block after 701 ms, or the third after
// 101 ms), and whichever it is paired with sets the median every later return follows. So a few
// readings are kept side by side, each pairing the first return with another block (the oldest,
// the next three, the youngest) and every later one by its own median. A reading that paired
// wrongly shows it sooner or later: it gives up blocks as lost that another paired, finds
// returns with no block left to be, or pairs what is left far from its usual round trip. The
// figures shown are those of the reading with the fewest such misses; where readings tie, the
// shortest round trip. (A reading longer by an interval than the true one, after the first
// blocks were lost, has them outstanding instead: it shows fewer losses while the blocks come,
// and as many, at the end of the run, once its last blocks have timed out.)

#include "datatests/millis_histogram.h"

#include <QByteArray>

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

namespace kcon::datatests {

using Millis = std::chrono::milliseconds;

struct LinkFigures {
    std::int64_t sent = 0;
    std::int64_t intact = 0;
    std::int64_t damaged = 0;
    std::int64_t lost = 0;
    std::int64_t outstanding = 0;  // sent, not back yet, time-out not passed
    std::int64_t unmatched = 0;    // returned pieces that belong to no outstanding block
    std::int64_t bitErrors = 0;
    std::int64_t bitsCompared = 0;
    std::int64_t bytesBack = 0;  // every byte returned, matched or not
    std::optional<Millis> rttLast;
    std::optional<Millis> rttMedian;
    std::optional<Millis> rttP99;

    // Bits in error over bits compared; nullopt before any bit was compared.
    std::optional<double> bitErrorRate() const;
    // Lost over the blocks whose fate is known; nullopt before any is.
    std::optional<double> lossRate() const;
    // Damaged and lost alike over the blocks whose fate is known; nullopt before any is.
    std::optional<double> packetErrorRate() const;
};

// Loss and bit error rate of one stretch of time, for the chart.
struct LinkInterval {
    Millis start{0};
    std::int64_t resolved = 0;  // blocks back or lost in the stretch
    std::int64_t lost = 0;
    std::int64_t bitErrors = 0;
    std::int64_t bitsCompared = 0;
};

class LinkStatistics {
public:
    // timeout: how long a block may take to come back before it counts as lost. gap: a quiet
    // line for this long ends a returned piece. interval: the length of one stretch of the
    // chart's history, of which the last `intervals` are kept.
    LinkStatistics(Millis timeout, Millis gap, Millis interval = Millis{10000}, int intervals = 30);

    void blockSent(const QByteArray& block, Millis at);
    void bytesReceived(const QByteArray& bytes, Millis at);
    // Lets time pass: blocks past their time-out become lost, a piece ends after a gap.
    void advance(Millis now);

    const LinkFigures& figures() const { return shown().figures; }
    // Oldest first; the last one is the stretch in progress.
    const std::deque<LinkInterval>& history() const { return shown().history; }
    // Some block may still come back: in the figures shown or in another reading.
    bool awaitingReturns() const;
    Millis timeout() const { return m_timeout; }
    std::size_t historyLength() const { return m_intervals; }
    Millis historyInterval() const { return m_interval; }

    // Round-trip times are kept as a histogram of whole milliseconds up to this (longer ones
    // count here), so memory stays the same over a run of any length.
    static constexpr Millis kRttSpan = MillisHistogram::kSpan;

private:
    struct Outstanding {
        QByteArray block;
        Millis sentAt;
    };
    // The first return paired with the oldest block it can be, or the next ones after it; or
    // with the youngest.
    static constexpr int kYoungest = -1;
    static constexpr std::array<int, 5> kFirstPairings = {0, 1, 2, 3, kYoungest};
    // One way of pairing returns with blocks, and what it counts.
    struct Reading {
        int firstPairing = 0;
        // Returns paired with a block whose round trip is nearer another block's: a reading
        // that pairs wrongly ends by pairing what is left over, far from its usual round trip.
        std::int64_t misfits = 0;
        std::deque<Outstanding> outstanding;
        LinkFigures figures;
        std::deque<LinkInterval> history;
        MillisHistogram rtt;
    };
    // What the piece being judged is, compared with one block; blocks sharing their data (every
    // block of a continuous send) are compared once.
    struct Verdict {
        const char* data = nullptr;
        qsizetype size = 0;
        bool identical = false;
        bool damaged = false;  // not identical, but close enough to be that block
        std::int64_t errors = 0;
        std::int64_t bits = 0;
    };

    const Reading& shown() const { return m_readings[m_shown]; }
    void endPiece();
    const Verdict& verdictFor(const QByteArray& block);
    void pair(Reading& reading);
    void timeOut(Reading& reading, Millis judged);
    void resolve(Reading& reading, Millis at, bool lost, std::int64_t bitErrors = 0,
                 std::int64_t bits = 0);
    LinkInterval& intervalAt(Reading& reading, Millis at);
    void recordRtt(Reading& reading, Millis rtt);
    void chooseShown();
    // The mean time between blocks sent; nullopt before two were.
    std::optional<Millis> sendSpacing() const;
    // The length the piece being cut is expected to reach.
    qsizetype expectedLength() const;

    Millis m_timeout;
    Millis m_gap;
    Millis m_interval;
    std::size_t m_intervals;
    QByteArray m_piece;
    Millis m_pieceStart{0};
    Millis m_lastByte{0};
    std::vector<Verdict> m_verdicts;  // for the piece being judged
    std::optional<Millis> m_firstSent;
    Millis m_lastSent{0};
    std::vector<Reading> m_readings;
    std::size_t m_shown = 0;
};

}  // namespace kcon::datatests

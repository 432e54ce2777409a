#pragma once

// What came back of the blocks a continuous send wrote, when the far end loops them: blocks
// back intact, damaged or lost, bit errors and the round-trip time. Pure bookkeeping over times
// the caller gives, so that it runs the same under any clock.
//
// Returned bytes are cut into blocks by content, as the receive statistics cut theirs: at each
// place the blocks sent (their distinct contents) are tried at that byte and a few after it, and
// the one that differs in the fewest bits wins, if in at most a quarter of them; bytes before it
// belong to no block. A block that comes back whole and intact is cut at once. Where counting
// is not in step (at the start, after bytes no block fits) a damaged match gives way to the
// block whole and intact within its own length further on, so that a piece that lost bytes or
// gained some costs that one block, not every later one: with blocks back to back there is no
// quiet line to cut them apart again. A quiet line (the gap) ends a block cut short at its end;
// bytes no block fits, at least half a block long, are a block that lost its first or last
// bytes where they are that close to its end or its beginning. Each block cut goes to an
// outstanding block it can belong to: an identical one first, else one it differs from in at
// most a quarter of its bits (a short one over the bytes it has). A block not back within the
// time-out counts as lost; a piece that belongs to no outstanding block (late after its
// time-out, a duplicate, stray bytes) is counted apart and changes nothing else: intact +
// damaged + lost + outstanding is always the number sent.
//
// Every block of a continuous send carries the same data, so timing decides between them: of
// the blocks a piece could be, the one whose round trip would be nearest the median so far.
// Returns that came together (in one read, or sooner after the last than half the sending
// interval) were held up on the way, all of them: they go to the blocks next in line after the
// one paired last, in the order the blocks went out, not to those their late arrival would
// match, which would leave the blocks they echo to be counted as lost. A block written in the
// very millisecond a return began is that block only where no block written before could be. The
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
//
// Timing tells identical blocks apart only while returns come back no less than half the
// sending interval apart: blocks 1 ms apart returned by a real far end come in reads of several
// together, and their round trips, a few milliseconds either way, would be a guess among the
// blocks in flight. Once two returns have come closer together than that, far from its usual
// round trip no longer counts as a miss, and a round trip is reported only for a return that
// every reading paired with the same block, which each found to be the only one it could be;
// until one is, the figures say how many blocks a return could have been (`inFlight`) instead
// of a round trip. The counts stay right either way: whichever of the blocks in flight a return
// is paired with, one of them came back.

#include "datatests/millis_histogram.h"
#include "datatests/pending_reads.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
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
    // The most outstanding blocks a return could have been by its content (0 before any
    // return). More than one, with the round trips unknown: identical blocks in flight that
    // timing cannot tell apart.
    std::int64_t inFlight = 0;
    // Round trips of returns paired with certainty; nullopt while there is none.
    std::optional<Millis> rttLast;
    std::optional<Millis> rttMedian;
    std::optional<Millis> rttP99;
    // The last blocks whose fate became known (at most LinkStatistics::kRecentBlocks), and how
    // many of them were lost: the link as it is now, beside the whole run's share.
    std::int64_t recentResolved = 0;
    std::int64_t recentLost = 0;

    // Bits in error over bits compared; nullopt before any bit was compared.
    std::optional<double> bitErrorRate() const;
    // Lost over the blocks whose fate is known; nullopt before any is.
    std::optional<double> lossRate() const;
    // Damaged and lost alike over the blocks whose fate is known; nullopt before any is.
    std::optional<double> packetErrorRate() const;
    // Returns came back, but none could be paired with its block with certainty.
    bool rttUnknown() const { return !rttMedian && inFlight > 1; }
    // Lost over the last blocks whose fate is known; nullopt before any is.
    std::optional<double> recentLossRate() const;
};

// What became of one block, for the per-block series.
struct BlockOutcome {
    enum class Fate : std::uint8_t { Outstanding, Intact, Damaged, Lost };
    Millis sentAt{0};
    Fate fate = Fate::Outstanding;
    std::optional<Millis> rtt;  // only where the pairing is known, as for the figures
    std::int64_t bitErrors = 0;
};

// A place in the run the operator marked (where he stood, what he changed), kept with the
// results: on the chart, in the saved series and in the saved report.
struct LinkMarker {
    int number = 0;          // from 1, in the order marked
    std::int64_t block = 0;  // the block last sent when it was marked, from 1
    Millis at{0};
    QString note;  // may be empty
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
    // chart's history, which covers the whole run from its first block: once it holds more
    // than `intervals` stretches, neighbours are taken together and the stretch doubles, so
    // that memory stays bounded however long the run.
    LinkStatistics(Millis timeout, Millis gap, Millis interval = Millis{1000},
                   int intervals = 2048);

    // Keep what became of every block (blocks()): memory grows with the run, so only when
    // asked, before the first block.
    void keepBlocks() { m_keepBlocks = true; }
    void blockSent(const QByteArray& block, Millis at);
    void bytesReceived(const QByteArray& bytes, Millis at);
    // Lets time pass: blocks past their time-out become lost, a piece ends after a gap.
    void advance(Millis now);

    const LinkFigures& figures() const { return shown().figures; }
    // In the order sent; empty unless keepBlocks() was asked for.
    std::vector<BlockOutcome> blocks() const;
    // The whole run, oldest first, the first stretch starting at the first block; the last one
    // is the stretch in progress.
    const std::deque<LinkInterval>& history() const { return shown().history; }
    // When the first block went out; nullopt before it.
    std::optional<Millis> firstSent() const { return m_firstSent; }
    Millis lastSent() const { return m_lastSent; }
    // The mean time between blocks sent; nullopt before two were.
    std::optional<Millis> sendSpacing() const;

    // A marker at the block last sent, with no note yet; returns its number.
    int addMarker(Millis at, const QString& note = QString());
    void setMarkerNote(int number, const QString& note);
    void removeMarker(int number);
    const std::vector<LinkMarker>& markers() const { return m_markers; }
    // Some block may still come back: in the figures shown or in another reading.
    bool awaitingReturns() const;
    Millis timeout() const { return m_timeout; }
    std::size_t historyLength() const { return m_intervals; }
    Millis historyInterval() const { return m_interval; }

    // Round-trip times are kept as a histogram of whole milliseconds up to this (longer ones
    // count here), so memory stays the same over a run of any length.
    static constexpr Millis kRttSpan = MillisHistogram::kSpan;
    // Places after the first one at which a block is looked for.
    static constexpr int kLookAhead = 16;
    // Distinct contents of the blocks sent that returned bytes are cut by, the latest kept.
    static constexpr std::size_t kKnownBlocks = 8;
    // The recent loss is over this many blocks: at the usual 700 ms about half a minute, what a
    // walk of a few paces changes.
    static constexpr std::int64_t kRecentBlocks = 50;
    // Readings kept side by side, each pairing the first return with another block; what
    // keepBlocks() keeps is kept by each, kKeptBytesPerBlock a block.
    static constexpr std::size_t kReadings = 5;
    static constexpr std::size_t kKeptBytesPerBlock = 16;

private:
    // What keepBlocks() keeps of a block, small: a run of the largest count keeps one in each
    // reading. Times in milliseconds from the first block; a round trip of -1 is unknown.
    struct KeptBlock {
        std::int32_t sentMs = 0;
        std::int32_t rttMs = -1;
        std::int32_t bitErrors = 0;
        BlockOutcome::Fate fate = BlockOutcome::Fate::Outstanding;
    };
    static_assert(sizeof(KeptBlock) == kKeptBytesPerBlock);
    // The blocks kept, in chunks of 64 KB: memory grows with the run by the block, with neither
    // a doubling (a vector's) nor a header every few blocks (a deque's).
    class KeptBlocks {
    public:
        void push_back(const KeptBlock& block) {
            if (m_size % kChunk == 0) {
                m_chunks.push_back(std::make_unique<std::array<KeptBlock, kChunk>>());
            }
            (*m_chunks.back())[m_size % kChunk] = block;
            ++m_size;
        }
        KeptBlock& operator[](std::size_t i) { return (*m_chunks[i / kChunk])[i % kChunk]; }
        const KeptBlock& operator[](std::size_t i) const {
            return (*m_chunks[i / kChunk])[i % kChunk];
        }
        std::size_t size() const { return m_size; }

    private:
        static constexpr std::size_t kChunk = 4096;
        std::vector<std::unique_ptr<std::array<KeptBlock, kChunk>>> m_chunks;
        std::size_t m_size = 0;
    };
    struct Outstanding {
        QByteArray block;
        Millis sentAt;
        std::int64_t sequence = 0;  // from 0, in the order sent
    };
    // The first return paired with the oldest block it can be, or the next ones after it; or
    // with the youngest.
    static constexpr int kYoungest = -1;
    static constexpr std::array<int, kReadings> kFirstPairings = {0, 1, 2, 3, kYoungest};
    // One way of pairing returns with blocks, and what it counts.
    struct Reading {
        int firstPairing = 0;
        // Returns paired with a block whose round trip is nearer another block's: a reading
        // that pairs wrongly ends by pairing what is left over, far from its usual round trip.
        std::int64_t misfits = 0;
        std::optional<Millis> lastPaired;  // the youngest block paired so far
        std::deque<Outstanding> outstanding;
        LinkFigures figures;
        std::deque<LinkInterval> history;
        // Every pairing's round trip: what the next pairing is judged by.
        MillisHistogram timed;
        std::optional<Millis> timedLast;
        std::optional<Millis> timedMedian;
        // Round trips of returns that every reading paired with the same block, which each
        // found alone.
        MillisHistogram alone;
        std::optional<Millis> aloneLast;
        KeptBlocks blocks;  // with keepBlocks() only
        // Whether each of the last blocks resolved was lost, in the order resolved.
        std::deque<bool> recent;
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
    // A known block at a place in the returned bytes.
    struct Match {
        std::size_t candidate = 0;  // in m_known
        qsizetype shift = 0;
        qsizetype length = 0;
        std::int64_t errors = 0;
    };
    using Read = PendingRead;

    const Reading& shown() const { return m_readings[m_shown]; }
    void cut(bool lineQuiet);
    std::optional<Match> intactAt(qsizetype pos) const;
    std::optional<Match> wholeAfterQuiet() const;
    std::optional<Match> bestMatchAt(qsizetype pos, bool lineQuiet) const;
    // Bytes no block fits, from `pos`; they end at `end` or go on after it.
    void stray(qsizetype pos, qsizetype end);
    // The bytes no block fit, once something else follows them: a block that lost its first
    // (or last) bytes, or a piece of no block.
    void endStray();
    void consume(qsizetype bytes);
    Millis timeOf(qsizetype offset) const;
    // Judges the piece in m_piece, which came back between `start` and `end`, in every reading.
    // moreInRead: more of a block came in the same read after it.
    void judgePiece(Millis start, Millis end, bool tail, bool moreInRead);
    const Verdict& verdictFor(const QByteArray& block);
    // The block the piece was paired with, and whether it was the only one it could be.
    struct Pairing {
        Millis sentAt;
        bool alone = false;
        std::int64_t sequence = 0;
    };
    std::optional<Pairing> pair(Reading& reading);
    void timeOut(Reading& reading, Millis judged);
    void resolve(Reading& reading, const Outstanding& block, BlockOutcome::Fate fate,
                 std::int64_t bitErrors = 0, std::int64_t bits = 0);
    // Every reading's history reaches the stretch of `at`.
    void extendHistory(Millis at);
    // Neighbouring stretches taken together, the stretch doubled.
    void mergeHistory();
    void recordTimedRtt(Reading& reading, Millis rtt);
    void recordCertainRtt(Reading& reading, Millis rtt);
    void showRtt(Reading& reading) const;
    void chooseShown();

    Millis m_timeout;
    Millis m_gap;
    Millis m_interval;
    std::size_t m_intervals;

    std::vector<QByteArray> m_known;  // distinct contents of the blocks sent, oldest first
    qsizetype m_longest = 0;
    QByteArray m_pending;  // returned, not yet cut
    std::deque<Read> m_reads;
    Millis m_lastByte{0};
    // The bytes being cut follow a whole block directly: a block starts right there.
    bool m_inStep = false;
    // The bytes being cut came after a quiet line: a block starts right there.
    bool m_afterQuiet = true;
    // Bytes no block fit, not yet judged: the first of them (up to a block's length), how many,
    // and when the first and the last came.
    QByteArray m_stray;
    qsizetype m_strayLength = 0;
    Millis m_strayStart{0};
    Millis m_strayEnd{0};

    QByteArray m_piece;  // being judged
    Millis m_pieceStart{0};
    Millis m_pieceEnd{0};
    bool m_pieceTail = false;         // the end of a block whose first bytes were lost
    bool m_heldUp = false;            // came back together with others
    std::vector<Verdict> m_verdicts;  // for the piece being judged
    std::optional<Millis> m_firstSent;
    Millis m_lastSent{0};
    std::optional<Millis> m_lastReturn;  // when the last block cut came back
    // Returns have come back closer together than half the sending interval: round trips by
    // timing alone are a guess.
    bool m_timingBlurred = false;
    bool m_keepBlocks = false;
    std::int64_t m_blocksSent = 0;
    std::vector<Reading> m_readings;
    std::size_t m_shown = 0;
    std::vector<LinkMarker> m_markers;
    int m_markersMade = 0;
};

}  // namespace kcon::datatests

#pragma once

// The receiving end of a transmission test: the blocks another module sends again and again at
// a fixed interval, counted against the block they are known to be. Pure bookkeeping over times
// the caller gives, in constant memory, so that it runs the same under any clock and over a run
// of any length.
//
// Received bytes are cut into blocks by content: at each place the expected blocks (one, or
// several when the data form is found from the stream) are tried at that byte and a few after
// it, and the one that differs in the fewest bits wins, if it differs in at most a quarter of
// them; bytes before it are stray. Patterns of repeated bytes match themselves shifted by one
// byte with only a few bits wrong, which is why a few places are tried, not just the first.
// A block the line cut short (a quiet line ends what waits) is compared over the bytes it has;
// it is kept aside until the next bytes show whether they go on with it (the reader, not the
// line, was held up) or the line is seen quiet again.
//
// Lost blocks are inferred from arrival times: blocks are placed on a grid of slots one interval
// apart that follows the sender's clock; a slot with no block is lost, a second block in one slot
// is a duplicate. Arrivals may stray up to half an interval from their slot. A silence of more
// than kPauseSlots slots is the sender pausing, not a burst of losses: it ends a run, and the
// next block starts a new one. The interval is the chosen one, or learned from the last gaps
// between arrivals (their mean near their median). Blocks that arrive together were held up on
// this side: they are the blocks of the slots before, not a pause of the sender.
//
// A receiving module in passive mode keeps what it receives until its host reads it: a block
// then arrives inside the answer to a read, "!" A1 A2 N data 0x0D. Such a frame is unwrapped and
// its data compared, but it arrives when the operator reads, so it places no slot.

#include "datatests/link_statistics.h"
#include "datatests/millis_histogram.h"
#include "datatests/pending_reads.h"

#include <QByteArray>

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

namespace kcon::datatests {

struct ReceiveFigures {
    std::int64_t intact = 0;
    std::int64_t damaged = 0;
    std::int64_t lost = 0;  // including slots overdue now, until a pause is seen
    std::int64_t duplicated = 0;
    std::int64_t strayBytes = 0;
    std::int64_t bytesReceived = 0;
    std::int64_t bitErrors = 0;
    std::int64_t bitsCompared = 0;
    std::int64_t pauses = 0;  // silences that ended a run, the one going on included
    Millis paused{0};         // their length together
    bool pausedNow = false;
    std::optional<Millis> interval;  // the chosen one, or the learned one once known
    std::optional<Millis> gapMedian;
    std::optional<Millis> gapP99;
    int pattern = -1;  // the expected block last found, an index into the candidates

    std::optional<double> bitErrorRate() const;
    // Lost over the slots of the runs; nullopt before any.
    std::optional<double> lossRate() const;
    std::int64_t blocks() const { return intact + damaged; }
};

class ReceiveStatistics {
public:
    // candidates: the blocks the data may be. interval: the sender's, nullopt to learn it from
    // the arrivals. quiet: a line quiet this long ends a block still arriving. stretch and
    // stretches: the chart's history.
    ReceiveStatistics(std::vector<QByteArray> candidates, std::optional<Millis> interval,
                      Millis quiet, Millis stretch = Millis{1000}, int stretches = 300);

    void bytesReceived(const QByteArray& bytes, Millis at);
    // Lets time pass: a quiet line ends what waits; overdue slots count as lost, and a long
    // enough silence as a pause.
    void advance(Millis now);

    const ReceiveFigures& figures() const { return m_figures; }
    const std::deque<LinkInterval>& history() const { return m_history; }
    Millis stretch() const { return m_stretch; }
    const std::vector<QByteArray>& candidates() const { return m_candidates; }
    // Most of what came is not the expected data: the figures would only measure the mismatch.
    bool looksUnlikeExpected() const;
    // The chosen interval does not fit the arrivals: their median is more than
    // kJitterShare away from it.
    bool intervalMismatch() const;

    // More slots than this empty in a row is the sender pausing.
    static constexpr int kPauseSlots = 5;
    // Places after the first one at which a block is looked for.
    static constexpr int kLookAhead = 16;

private:
    struct Match {
        int candidate = -1;
        qsizetype shift = 0;
        qsizetype length = 0;
        std::int64_t errors = 0;
        std::int64_t bits = 0;
    };
    struct Found {
        Match match;
        Millis at;
        bool framed;
    };
    // What a quiet line ended: a short block, or bytes too few to be judged.
    struct CutShort {
        std::optional<Found> found;
        QByteArray bytes;
        Millis at;
    };
    using Read = PendingRead;

    void passTime(Millis now);
    void endOrResume(const QByteArray& next);
    // The bytes are the first of some expected block, as far as they go.
    bool beginsBlock(const QByteArray& bytes) const;
    void cut(bool lineQuiet);
    void placeFound(Millis now);
    // Blocks that arrive closer together than this came in one burst.
    Millis togetherWithin() const;
    Millis earliestUnplaced(Millis interval) const;
    std::optional<Match> bestMatchAt(qsizetype pos, bool lineQuiet) const;
    // The block found last, whole and without an error, at pos.
    std::optional<Match> intactLastPatternAt(qsizetype pos) const;
    // Among the candidates, or only the one at index `only` (>= 0).
    std::optional<Match> bestMatchAt(qsizetype pos, bool lineQuiet, int only) const;
    qsizetype unwrapFrame(qsizetype blockStart, const Match& match) const;
    Millis timeOf(qsizetype offset) const;
    void consume(qsizetype bytes);
    void blockArrived(const Match& match, Millis at, bool framed);
    // Places a block on the slot grid; false when it is a duplicate.
    bool placeOnGrid(Millis at);
    void learnGap(Millis gap);
    std::optional<Millis> interval() const;
    void updateOverdue(Millis now);
    LinkInterval& stretchAt(Millis at);

    std::vector<QByteArray> m_candidates;
    qsizetype m_longest = 0;
    std::optional<Millis> m_chosenInterval;
    Millis m_quiet;
    Millis m_stretch;
    std::size_t m_stretches;

    QByteArray m_pending;  // received, not yet cut
    std::deque<Read> m_reads;
    Millis m_lastByte{0};
    std::vector<Found> m_found;  // blocks cut, to be placed; kept to reuse its memory
    // The bytes being cut follow a whole block directly: a block starts right there.
    bool m_inStep = false;
    // What a quiet line cut short, until the next bytes or the next look at the time.
    std::optional<CutShort> m_cutShort;

    // The slot grid of the run going on.
    bool m_inRun = false;
    Millis m_slotAt{0};                      // the slot of the last block placed
    std::optional<Millis> m_lastArrival;     // of the last block placed
    std::optional<Millis> m_lastAnyArrival;  // of the last block, a duplicate too
    std::int64_t m_lostPlaced = 0;           // lost slots a later block has confirmed
    std::int64_t m_lastStep = 1;             // slots from the block before the last one to the last
    Millis m_pausedBefore{0};                // the pauses that have ended, together
    // The last gaps between arrivals, for the learned interval.
    static constexpr std::size_t kLearnGaps = 15;
    std::array<Millis, kLearnGaps> m_gaps{};
    std::size_t m_gapCount = 0;
    MillisHistogram m_gapHistogram;

    ReceiveFigures m_figures;
    std::deque<LinkInterval> m_history;
};

}  // namespace kcon::datatests

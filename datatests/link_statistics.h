#pragma once

// What came back of the blocks a continuous send wrote, when the far end loops them: blocks
// back intact, damaged or lost, bit errors and the round-trip time. Pure bookkeeping over times
// the caller gives, so that it runs the same under any clock.
//
// Returned bytes are cut into pieces: a piece ends when it is as long as the block it is
// expected to be, or when the line has been quiet for the gap. Each piece goes to the oldest
// outstanding block it can belong to: an identical one first, else one it differs from in at
// most a quarter of its bits (lost bytes make a piece short: the bytes it has are compared).
// Every block of a continuous send carries the same data, so timing decides between them: of
// the blocks a piece could be, the one whose round trip would be nearest the median so far,
// the oldest before any round trip is known. A block not back within the time-out counts as
// lost; a piece that belongs to no outstanding block (late after its time-out, a duplicate,
// stray bytes) is counted apart and changes nothing else: intact + damaged + lost +
// outstanding is always the number sent.

#include "datatests/millis_histogram.h"

#include <QByteArray>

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

    const LinkFigures& figures() const { return m_figures; }
    // Oldest first; the last one is the stretch in progress.
    const std::deque<LinkInterval>& history() const { return m_history; }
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

    void endPiece();
    void resolve(Millis at, bool lost, std::int64_t bitErrors = 0, std::int64_t bits = 0);
    LinkInterval& intervalAt(Millis at);
    void recordRtt(Millis rtt);
    // The length the piece being cut is expected to reach.
    qsizetype expectedLength() const;

    Millis m_timeout;
    Millis m_gap;
    Millis m_interval;
    std::size_t m_intervals;
    std::deque<Outstanding> m_outstanding;
    QByteArray m_piece;
    Millis m_pieceStart{0};
    Millis m_lastByte{0};
    LinkFigures m_figures;
    std::deque<LinkInterval> m_history;
    MillisHistogram m_rtt;
};

}  // namespace kcon::datatests

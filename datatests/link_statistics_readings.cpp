// The link statistics' bookkeeping of each reading: the blocks it resolves, its chart by
// interval, its round trips and which reading is shown (datatests/link_statistics.cpp pairs the
// returns with the blocks).

#include "datatests/link_statistics.h"

#include <algorithm>

namespace kcon::datatests {

std::optional<Millis> LinkStatistics::sendSpacing() const {
    const std::int64_t sent = m_readings.front().figures.sent;
    if (sent < 2) {
        return std::nullopt;
    }
    return (m_lastSent - *m_firstSent) / (sent - 1);
}

// The reading that has given up the fewest blocks, left the fewest returns unpaired and paired
// the fewest far from its usual round trip (while timing can tell); of readings that tie, the
// shortest round trip.
void LinkStatistics::chooseShown() {
    const auto misses = [this](const Reading& r) {
        return r.figures.lost + r.figures.unmatched + (m_timingBlurred ? 0 : r.misfits);
    };
    std::size_t best = 0;
    for (std::size_t i = 1; i < m_readings.size(); ++i) {
        const Reading& candidate = m_readings[i];
        const Reading& sofar = m_readings[best];
        if (misses(candidate) < misses(sofar) ||
            (misses(candidate) == misses(sofar) && candidate.timedMedian && sofar.timedMedian &&
             *candidate.timedMedian < *sofar.timedMedian)) {
            best = i;
        }
    }
    m_shown = best;
}

void LinkStatistics::resolve(Reading& reading, const Outstanding& block, BlockOutcome::Fate fate,
                             std::int64_t bitErrors, std::int64_t bits) {
    const Millis sentAt = block.sentAt;
    const bool lost = fate == BlockOutcome::Fate::Lost;
    if (m_keepBlocks) {
        KeptBlock& outcome = reading.blocks[std::size_t(block.sequence)];
        outcome.fate = fate;
        outcome.bitErrors = std::int32_t(bitErrors);
    }
    LinkFigures& f = reading.figures;
    --f.outstanding;
    f.lost += lost ? 1 : 0;
    f.bitErrors += bitErrors;
    f.bitsCompared += bits;
    reading.recent.push_back(lost);
    f.recentLost += lost ? 1 : 0;
    if (std::int64_t(reading.recent.size()) > kRecentBlocks) {
        f.recentLost -= reading.recent.front() ? 1 : 0;
        reading.recent.pop_front();
    }
    f.recentResolved = std::int64_t(reading.recent.size());
    // Charted by when the block went out, so that a dropout shows where it began.
    std::deque<LinkInterval>& history = reading.history;
    if (history.empty() || sentAt < history.front().start) {
        return;
    }
    const auto index = std::size_t((sentAt - history.front().start) / m_interval);
    if (index < history.size()) {
        LinkInterval& interval = history[index];
        ++interval.resolved;
        interval.lost += lost ? 1 : 0;
        interval.bitErrors += bitErrors;
        interval.bitsCompared += bits;
    }
}

// Every reading's history has the same stretches: they are made here, at the same times.
void LinkStatistics::extendHistory(Millis at) {
    if (!m_firstSent || at < *m_firstSent) {
        return;
    }
    for (Reading& reading : m_readings) {
        std::deque<LinkInterval>& history = reading.history;
        if (history.empty()) {
            history.push_back({*m_firstSent});
        }
        while (history.back().start + m_interval <= at) {
            history.push_back({history.back().start + m_interval});
        }
    }
    // Neighbours taken together from the first block on, so that every stretch still starts
    // a whole number of (doubled) stretches after it.
    while (m_readings.front().history.size() > m_intervals) {
        mergeHistory();
    }
}

void LinkStatistics::mergeHistory() {
    for (Reading& reading : m_readings) {
        std::deque<LinkInterval> merged;
        for (std::size_t i = 0; i < reading.history.size(); i += 2) {
            LinkInterval pair = reading.history[i];
            if (i + 1 < reading.history.size()) {
                const LinkInterval& next = reading.history[i + 1];
                pair.resolved += next.resolved;
                pair.lost += next.lost;
                pair.bitErrors += next.bitErrors;
                pair.bitsCompared += next.bitsCompared;
            }
            merged.push_back(pair);
        }
        reading.history = std::move(merged);
    }
    m_interval *= 2;
}

int LinkStatistics::addMarker(Millis at, const QString& note) {
    LinkMarker marker;
    marker.number = ++m_markersMade;
    marker.block = std::max<std::int64_t>(m_blocksSent, 1);
    marker.at = at;
    marker.note = note;
    m_markers.push_back(marker);
    return marker.number;
}

void LinkStatistics::setMarkerNote(int number, const QString& note) {
    for (LinkMarker& marker : m_markers) {
        if (marker.number == number) {
            marker.note = note;
        }
    }
}

void LinkStatistics::removeMarker(int number) {
    std::erase_if(m_markers, [number](const LinkMarker& m) { return m.number == number; });
}

void LinkStatistics::recordTimedRtt(Reading& reading, Millis rtt) {
    reading.timed.add(rtt);
    reading.timedLast = rtt;
    reading.timedMedian = reading.timed.quantile(0.5);
    if (!m_timingBlurred) {
        showRtt(reading);
    }
}

void LinkStatistics::recordCertainRtt(Reading& reading, Millis rtt) {
    reading.alone.add(rtt);
    reading.aloneLast = rtt;
    if (m_timingBlurred) {
        showRtt(reading);
    }
}

// While timing tells the blocks apart every pairing's round trip is known; once it cannot,
// only those of returns that could be one block alone, whichever way the returns before them
// were paired.
void LinkStatistics::showRtt(Reading& reading) const {
    LinkFigures& f = reading.figures;
    if (m_timingBlurred) {
        f.rttLast = reading.aloneLast;
        f.rttMedian = reading.alone.quantile(0.5);
        f.rttP99 = reading.alone.quantile(0.99);
    } else {
        f.rttLast = reading.timedLast;
        f.rttMedian = reading.timedMedian;
        f.rttP99 = reading.timed.quantile(0.99);
    }
}

}  // namespace kcon::datatests

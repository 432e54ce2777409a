#include "datatests/link_statistics.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <utility>

namespace kcon::datatests {

namespace {

// A piece that differs from a block in more than this share of its bits is not that block
// coming back: it is something else on the line.
constexpr int kMaxDamageShareDivisor = 4;

struct Comparison {
    std::int64_t bits = 0;
    std::int64_t errors = 0;
};

Comparison compare(const QByteArray& piece, const QByteArray& block) {
    const qsizetype n = std::min(piece.size(), block.size());
    Comparison result;
    result.bits = 8 * std::int64_t(n);
    for (qsizetype i = 0; i < n; ++i) {
        result.errors += std::popcount(static_cast<unsigned char>(piece[i] ^ block[i]));
    }
    return result;
}

}  // namespace

std::optional<double> LinkFigures::bitErrorRate() const {
    if (bitsCompared == 0) {
        return std::nullopt;
    }
    return double(bitErrors) / double(bitsCompared);
}

std::optional<double> LinkFigures::lossRate() const {
    const std::int64_t known = intact + damaged + lost;
    if (known == 0) {
        return std::nullopt;
    }
    return double(lost) / double(known);
}

std::optional<double> LinkFigures::packetErrorRate() const {
    const std::int64_t known = intact + damaged + lost;
    if (known == 0) {
        return std::nullopt;
    }
    return double(damaged + lost) / double(known);
}

LinkStatistics::LinkStatistics(Millis timeout, Millis gap, Millis interval, int intervals)
    : m_timeout(timeout),
      m_gap(gap),
      m_interval(std::max(interval, Millis{1})),
      m_intervals(std::size_t(std::max(intervals, 1))),
      m_readings(kFirstPairings.size()) {
    for (std::size_t i = 0; i < kFirstPairings.size(); ++i) {
        m_readings[i].firstPairing = kFirstPairings[i];
    }
}

bool LinkStatistics::awaitingReturns() const {
    return std::any_of(m_readings.begin(), m_readings.end(),
                       [](const Reading& reading) { return reading.figures.outstanding > 0; });
}

void LinkStatistics::blockSent(const QByteArray& block, Millis at) {
    if (!m_firstSent) {
        m_firstSent = at;
    }
    m_lastSent = at;
    for (Reading& reading : m_readings) {
        ++reading.figures.sent;
        ++reading.figures.outstanding;
        reading.outstanding.push_back({block, at});
        intervalAt(reading, at);
    }
}

void LinkStatistics::bytesReceived(const QByteArray& bytes, Millis at) {
    advance(at);
    for (Reading& reading : m_readings) {
        reading.figures.bytesBack += bytes.size();
    }
    qsizetype from = 0;
    while (from < bytes.size()) {
        if (m_piece.isEmpty()) {
            m_pieceStart = at;
        }
        const qsizetype room = std::max<qsizetype>(expectedLength() - m_piece.size(), 1);
        const qsizetype take = std::min(room, bytes.size() - from);
        m_piece.append(bytes.constData() + from, take);
        from += take;
        m_lastByte = at;
        if (m_piece.size() >= expectedLength()) {
            endPiece();
        }
    }
}

void LinkStatistics::advance(Millis now) {
    if (!m_piece.isEmpty() && now - m_lastByte >= m_gap) {
        endPiece();
    }
    // A block is judged by when its bytes began to come back, not by when the piece ended.
    const Millis judged = m_piece.isEmpty() ? now : std::min(now, m_pieceStart);
    for (Reading& reading : m_readings) {
        timeOut(reading, judged);
        intervalAt(reading, now);
    }
    chooseShown();
}

void LinkStatistics::timeOut(Reading& reading, Millis judged) {
    while (!reading.outstanding.empty() &&
           reading.outstanding.front().sentAt + m_timeout <= judged) {
        const Millis sentAt = reading.outstanding.front().sentAt;
        reading.outstanding.pop_front();
        resolve(reading, sentAt, true);
    }
}

qsizetype LinkStatistics::expectedLength() const {
    if (!shown().outstanding.empty()) {
        return shown().outstanding.front().block.size();
    }
    // Nothing expected: a piece ends only with a gap (or at an absurd length).
    return std::numeric_limits<int>::max();
}

void LinkStatistics::endPiece() {
    m_verdicts.clear();
    for (Reading& reading : m_readings) {
        pair(reading);
    }
    m_piece.clear();
    chooseShown();
}

const LinkStatistics::Verdict& LinkStatistics::verdictFor(const QByteArray& block) {
    for (const Verdict& verdict : m_verdicts) {
        if (verdict.data == block.constData() && verdict.size == block.size()) {
            return verdict;
        }
    }
    Verdict verdict{block.constData(), block.size()};
    if (block == m_piece) {
        verdict.identical = true;
        verdict.bits = 8 * std::int64_t(m_piece.size());
    } else if (m_piece.size() <= block.size() && 2 * m_piece.size() >= block.size()) {
        // Short by lost bytes, but at least half of it back.
        const Comparison c = compare(m_piece, block);
        verdict.damaged = c.errors * kMaxDamageShareDivisor <= c.bits;
        verdict.errors = c.errors;
        verdict.bits = c.bits;
    }
    m_verdicts.push_back(verdict);
    return m_verdicts.back();
}

void LinkStatistics::pair(Reading& reading) {
    // A block can only come back after it was written, and only before its time-out.
    const auto eligible = [this](const Outstanding& o) {
        return o.sentAt <= m_pieceStart && m_pieceStart < o.sentAt + m_timeout;
    };
    const std::optional<Millis> median = reading.figures.rttMedian;
    const auto best = [&](bool identical) {
        auto found = reading.outstanding.end();
        Millis distance = Millis::max();
        int seen = 0;
        for (auto o = reading.outstanding.begin(); o != reading.outstanding.end(); ++o) {
            if (!eligible(*o)) {
                continue;
            }
            const Verdict& verdict = verdictFor(o->block);
            if (!(identical ? verdict.identical : verdict.damaged)) {
                continue;
            }
            if (!median) {
                // Before any round trip the reading's first pairing decides, oldest first.
                if (reading.firstPairing == kYoungest || seen <= reading.firstPairing) {
                    found = o;
                }
                ++seen;
                continue;
            }
            // The round trip nearest the usual one; the oldest wins a tie.
            const Millis d = std::chrono::abs(m_lastByte - o->sentAt - *median);
            if (d < distance) {
                distance = d;
                found = o;
            }
        }
        return found;
    };
    auto match = best(true);
    if (match == reading.outstanding.end()) {
        match = best(false);
    }
    if (match == reading.outstanding.end()) {
        ++reading.figures.unmatched;
        return;
    }
    const Verdict verdict = verdictFor(match->block);
    const Millis sentAt = match->sentAt;
    reading.outstanding.erase(match);
    const Millis rtt = m_lastByte - sentAt;
    if (const auto spacing = sendSpacing();
        median && spacing && 2 * abs(rtt - *median) > *spacing) {
        ++reading.misfits;
    }
    recordRtt(reading, rtt);
    ++(verdict.identical ? reading.figures.intact : reading.figures.damaged);
    resolve(reading, sentAt, false, verdict.errors, verdict.bits);
}

std::optional<Millis> LinkStatistics::sendSpacing() const {
    const std::int64_t sent = m_readings.front().figures.sent;
    if (sent < 2) {
        return std::nullopt;
    }
    return (m_lastSent - *m_firstSent) / (sent - 1);
}

// The reading that has given up the fewest blocks, left the fewest returns unpaired and paired
// the fewest far from its usual round trip; of readings that tie, the shortest round trip.
void LinkStatistics::chooseShown() {
    const auto misses = [](const Reading& r) {
        return r.figures.lost + r.figures.unmatched + r.misfits;
    };
    std::size_t best = 0;
    for (std::size_t i = 1; i < m_readings.size(); ++i) {
        const Reading& candidate = m_readings[i];
        const Reading& sofar = m_readings[best];
        if (misses(candidate) < misses(sofar) ||
            (misses(candidate) == misses(sofar) && candidate.figures.rttMedian &&
             sofar.figures.rttMedian && *candidate.figures.rttMedian < *sofar.figures.rttMedian)) {
            best = i;
        }
    }
    m_shown = best;
}

void LinkStatistics::resolve(Reading& reading, Millis sentAt, bool lost, std::int64_t bitErrors,
                             std::int64_t bits) {
    LinkFigures& f = reading.figures;
    --f.outstanding;
    f.lost += lost ? 1 : 0;
    f.bitErrors += bitErrors;
    f.bitsCompared += bits;
    // Charted by when the block went out, so that a dropout shows where it began.
    const Millis start = sentAt - sentAt % m_interval;
    for (LinkInterval& interval : reading.history) {
        if (interval.start == start) {
            ++interval.resolved;
            interval.lost += lost ? 1 : 0;
            interval.bitErrors += bitErrors;
            interval.bitsCompared += bits;
        }
    }
}

LinkInterval& LinkStatistics::intervalAt(Reading& reading, Millis at) {
    std::deque<LinkInterval>& history = reading.history;
    const Millis start = at - at % m_interval;
    if (history.empty()) {
        history.push_back({start});
    }
    while (history.back().start < start) {
        history.push_back({history.back().start + m_interval});
        if (history.size() > m_intervals) {
            history.pop_front();
        }
    }
    return history.back();
}

void LinkStatistics::recordRtt(Reading& reading, Millis rtt) {
    LinkFigures& f = reading.figures;
    f.rttLast = rtt;
    reading.rtt.add(rtt);
    f.rttMedian = reading.rtt.quantile(0.5);
    f.rttP99 = reading.rtt.quantile(0.99);
}

}  // namespace kcon::datatests

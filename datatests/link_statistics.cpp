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

LinkStatistics::LinkStatistics(Millis timeout, Millis gap, Millis interval, int intervals)
    : m_timeout(timeout),
      m_gap(gap),
      m_interval(std::max(interval, Millis{1})),
      m_intervals(std::size_t(std::max(intervals, 1))) {}

void LinkStatistics::blockSent(const QByteArray& block, Millis at) {
    ++m_figures.sent;
    ++m_figures.outstanding;
    m_outstanding.push_back({block, at});
    intervalAt(at);
}

void LinkStatistics::bytesReceived(const QByteArray& bytes, Millis at) {
    advance(at);
    m_figures.bytesBack += bytes.size();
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
    while (!m_outstanding.empty() && m_outstanding.front().sentAt + m_timeout <= judged) {
        const Millis sentAt = m_outstanding.front().sentAt;
        m_outstanding.pop_front();
        resolve(sentAt, true);
    }
    intervalAt(now);
}

qsizetype LinkStatistics::expectedLength() const {
    if (!m_outstanding.empty()) {
        return m_outstanding.front().block.size();
    }
    // Nothing expected: a piece ends only with a gap (or at an absurd length).
    return std::numeric_limits<int>::max();
}

void LinkStatistics::endPiece() {
    const QByteArray piece = std::exchange(m_piece, QByteArray());
    // A block can only come back after it was written, and only before its time-out.
    const auto eligible = [this](const Outstanding& o) {
        return o.sentAt <= m_pieceStart && m_pieceStart < o.sentAt + m_timeout;
    };
    // Identical blocks cannot be told apart by content: the round trip nearest the usual one
    // decides, and the oldest wins a tie.
    const auto best = [&](const auto& accepts) {
        auto found = m_outstanding.end();
        Millis distance = Millis::max();
        for (auto o = m_outstanding.begin(); o != m_outstanding.end(); ++o) {
            if (!eligible(*o) || !accepts(*o)) {
                continue;
            }
            if (!m_figures.rttMedian) {
                return o;
            }
            const Millis d = std::chrono::abs(m_lastByte - o->sentAt - *m_figures.rttMedian);
            if (d < distance) {
                distance = d;
                found = o;
            }
        }
        return found;
    };
    auto match = best([&](const Outstanding& o) { return o.block == piece; });
    Comparison comparison;
    if (match != m_outstanding.end()) {
        comparison.bits = 8 * std::int64_t(piece.size());
    } else {
        match = best([&](const Outstanding& o) {
            // Short by lost bytes, but at least half of it back.
            if (piece.size() > o.block.size() || 2 * piece.size() < o.block.size()) {
                return false;
            }
            const Comparison c = compare(piece, o.block);
            return c.errors * kMaxDamageShareDivisor <= c.bits;
        });
        if (match != m_outstanding.end()) {
            comparison = compare(piece, match->block);
        }
    }
    if (match == m_outstanding.end()) {
        ++m_figures.unmatched;
        return;
    }
    const Millis sentAt = match->sentAt;
    const bool intact = match->block == piece;
    m_outstanding.erase(match);
    recordRtt(m_lastByte - sentAt);
    if (intact) {
        ++m_figures.intact;
    } else {
        ++m_figures.damaged;
    }
    resolve(sentAt, false, comparison.errors, comparison.bits);
}

void LinkStatistics::resolve(Millis sentAt, bool lost, std::int64_t bitErrors, std::int64_t bits) {
    --m_figures.outstanding;
    m_figures.lost += lost ? 1 : 0;
    m_figures.bitErrors += bitErrors;
    m_figures.bitsCompared += bits;
    // Charted by when the block went out, so that a dropout shows where it began.
    const Millis start = sentAt - sentAt % m_interval;
    for (LinkInterval& interval : m_history) {
        if (interval.start == start) {
            ++interval.resolved;
            interval.lost += lost ? 1 : 0;
            interval.bitErrors += bitErrors;
            interval.bitsCompared += bits;
        }
    }
}

LinkInterval& LinkStatistics::intervalAt(Millis at) {
    const Millis start = at - at % m_interval;
    if (m_history.empty()) {
        m_history.push_back({start});
    }
    while (m_history.back().start < start) {
        m_history.push_back({m_history.back().start + m_interval});
        if (m_history.size() > m_intervals) {
            m_history.pop_front();
        }
    }
    return m_history.back();
}

void LinkStatistics::recordRtt(Millis rtt) {
    m_figures.rttLast = rtt;
    m_rtt.add(rtt);
    m_figures.rttMedian = m_rtt.quantile(0.5);
    m_figures.rttP99 = m_rtt.quantile(0.99);
}

}  // namespace kcon::datatests

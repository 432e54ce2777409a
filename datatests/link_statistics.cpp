#include "datatests/link_statistics.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

namespace kcon::datatests {

namespace {

// A piece that differs from a block in more than this share of its bits is not that block
// coming back: it is something else on the line.
constexpr int kMaxDamageShareDivisor = 4;
// Random bytes differ from a block in half of their bits; a block, even a badly damaged one,
// rarely in more than three eighths of its first bytes. Checking those first keeps the search
// through garbage cheap.
constexpr qsizetype kPrefixBytes = 16;
constexpr std::int64_t kPrefixMaxErrors = 3 * 8 * kPrefixBytes / 8;

struct Comparison {
    std::int64_t errors = 0;
    std::int64_t bits = 0;
};

// Bit errors of `have` bytes at `data` against as many at `expected`; nullopt once they pass
// what a damaged block may have.
std::optional<Comparison> compare(const char* data, qsizetype have, const char* expected) {
    const std::int64_t limit = 8 * std::int64_t(have) / kMaxDamageShareDivisor;
    std::int64_t errors = 0;
    for (qsizetype i = 0; i < have; ++i) {
        errors += std::popcount(static_cast<unsigned char>(data[i] ^ expected[i]));
        if (errors > limit || (i + 1 == kPrefixBytes && errors > kPrefixMaxErrors)) {
            return std::nullopt;
        }
    }
    return Comparison{errors, 8 * std::int64_t(have)};
}

// A piece shorter than its block lost bytes at one end: at least half of the block is needed
// to tell it from stray bytes.
bool longEnoughToJudge(qsizetype have, qsizetype blockSize) {
    return have <= blockSize && 2 * have >= blockSize;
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

std::optional<double> LinkFigures::recentLossRate() const {
    if (recentResolved == 0) {
        return std::nullopt;
    }
    return double(recentLost) / double(recentResolved);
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

std::vector<BlockOutcome> LinkStatistics::blocks() const {
    std::vector<BlockOutcome> blocks;
    blocks.reserve(shown().blocks.size());
    for (std::size_t i = 0; i < shown().blocks.size(); ++i) {
        const KeptBlock& kept = shown().blocks[i];
        BlockOutcome block;
        block.sentAt = m_firstSent.value_or(Millis{0}) + Millis(kept.sentMs);
        block.fate = kept.fate;
        if (kept.rttMs >= 0) {
            block.rtt = Millis(kept.rttMs);
        }
        block.bitErrors = kept.bitErrors;
        blocks.push_back(block);
    }
    return blocks;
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
    const bool known = std::any_of(m_known.begin(), m_known.end(), [&](const QByteArray& b) {
        return (b.constData() == block.constData() && b.size() == block.size()) || b == block;
    });
    if (!known && !block.isEmpty()) {
        m_known.push_back(block);
        if (m_known.size() > kKnownBlocks) {
            m_known.erase(m_known.begin());
        }
        m_longest = 0;
        for (const QByteArray& b : m_known) {
            m_longest = std::max(m_longest, b.size());
        }
    }
    const std::int64_t sequence = m_blocksSent++;
    for (Reading& reading : m_readings) {
        ++reading.figures.sent;
        ++reading.figures.outstanding;
        reading.outstanding.push_back({block, at, sequence});
        if (m_keepBlocks) {
            KeptBlock kept;
            kept.sentMs = std::int32_t((at - *m_firstSent).count());
            reading.blocks.push_back(kept);
        }
    }
    extendHistory(at);
}

void LinkStatistics::bytesReceived(const QByteArray& bytes, Millis at) {
    advance(at);
    for (Reading& reading : m_readings) {
        reading.figures.bytesBack += bytes.size();
    }
    if (bytes.isEmpty()) {
        return;
    }
    if (m_pending.isEmpty() && at - m_lastByte >= m_gap) {
        m_afterQuiet = true;
    }
    m_pending.append(bytes);
    m_reads.push_back({m_pending.size(), at});
    m_lastByte = at;
    cut(false);
    chooseShown();
}

void LinkStatistics::advance(Millis now) {
    if ((!m_pending.isEmpty() || m_strayLength > 0) && now - m_lastByte >= m_gap) {
        cut(true);
    }
    // A block is judged by when its bytes began to come back, not by when they were cut.
    Millis judged = now;
    if (!m_pending.isEmpty()) {
        judged = std::min(judged, timeOf(0));
    }
    if (m_strayLength > 0) {
        judged = std::min(judged, m_strayStart);
    }
    for (Reading& reading : m_readings) {
        timeOut(reading, judged);
    }
    extendHistory(now);
    chooseShown();
}

void LinkStatistics::timeOut(Reading& reading, Millis judged) {
    while (!reading.outstanding.empty() &&
           reading.outstanding.front().sentAt + m_timeout <= judged) {
        const Outstanding block = reading.outstanding.front();
        reading.outstanding.pop_front();
        resolve(reading, block, BlockOutcome::Fate::Lost);
    }
}

void LinkStatistics::cut(bool lineQuiet) {
    if (m_known.empty()) {
        // Nothing sent yet that the bytes could be.
        stray(0, m_pending.size());
        consume(m_pending.size());
        if (lineQuiet) {
            endStray();
        }
        return;
    }
    // Enough bytes to judge every place that is tried.
    const qsizetype needed = m_longest + kLookAhead;
    qsizetype pos = 0;
    while (pos < m_pending.size()) {
        const qsizetype available = m_pending.size() - pos;
        // A block whole and intact right here needs no look further: nothing after it could be
        // a better match, and waiting would hold the last block of a burst until the next.
        std::optional<Match> match = intactAt(pos);
        if (!match && pos == 0 && m_afterQuiet && !lineQuiet) {
            match = wholeAfterQuiet();
        }
        if (!match && !lineQuiet && available < needed) {
            break;
        }
        if (!match) {
            match = bestMatchAt(pos, lineQuiet);
        }
        if (match && match->errors > 0 && !m_inStep) {
            // Counting began inside a block, or after bytes no block fits: a repeating pattern
            // a few bytes off passes for a damaged block, and every later block would follow it
            // off by as much. The block whole and intact further on, within its own length, is
            // where the blocks are.
            const QByteArray& block = m_known[match->candidate];
            if (!lineQuiet && available < 2 * block.size()) {
                break;
            }
            for (qsizetype shift = match->shift + 1; shift < block.size(); ++shift) {
                if (available - shift >= block.size() &&
                    std::memcmp(m_pending.constData() + pos + shift, block.constData(),
                                std::size_t(block.size())) == 0) {
                    match = Match{match->candidate, shift, block.size(), 0};
                    break;
                }
            }
        }
        if (!match) {
            if (lineQuiet && available < m_longest) {
                stray(pos, m_pending.size());
                pos = m_pending.size();
                break;
            }
            // No block starts at any place tried.
            const qsizetype skip = std::min<qsizetype>(available, kLookAhead + 1);
            stray(pos, pos + skip);
            pos += skip;
            m_inStep = false;
            continue;
        }
        const qsizetype start = pos + match->shift;
        if (match->shift > 0) {
            stray(pos, start);
        }
        endStray();
        m_piece = m_pending.mid(start, match->length);
        const qsizetype after = start + match->length;
        judgePiece(timeOf(start), timeOf(after - 1), false,
                   after < m_pending.size() && m_pending.size() - after >= m_longest / 2 &&
                       timeOf(after) == timeOf(after - 1));
        m_inStep = match->length == m_known[match->candidate].size();
        pos = start + match->length;
    }
    consume(pos);
    m_afterQuiet = m_afterQuiet && pos == 0;
    if (lineQuiet) {
        endStray();
        m_inStep = false;
        m_afterQuiet = true;
    }
}

// A block that begins after a quiet line begins at its first byte: once a block's length has
// come, it is that block, damaged or not, as long as nothing follows it that could say
// otherwise. A far end that loops slowly sent blocks back is not kept waiting for the line to
// go quiet again.
std::optional<LinkStatistics::Match> LinkStatistics::wholeAfterQuiet() const {
    for (std::size_t c = 0; c < m_known.size(); ++c) {
        const QByteArray& block = m_known[c];
        if (m_pending.size() != block.size()) {
            continue;
        }
        if (const auto comparison =
                compare(m_pending.constData(), block.size(), block.constData())) {
            return Match{c, 0, block.size(), comparison->errors};
        }
    }
    return std::nullopt;
}

std::optional<LinkStatistics::Match> LinkStatistics::intactAt(qsizetype pos) const {
    std::optional<Match> found;
    for (std::size_t c = 0; c < m_known.size(); ++c) {
        const QByteArray& block = m_known[c];
        if (m_pending.size() - pos >= block.size() && (!found || block.size() > found->length) &&
            std::memcmp(m_pending.constData() + pos, block.constData(),
                        std::size_t(block.size())) == 0) {
            found = Match{c, 0, block.size(), 0};
        }
    }
    return found;
}

std::optional<LinkStatistics::Match> LinkStatistics::bestMatchAt(qsizetype pos,
                                                                 bool lineQuiet) const {
    const char* data = m_pending.constData();
    const qsizetype size = m_pending.size();
    std::optional<Match> best;
    std::int64_t bestBits = 0;
    for (qsizetype shift = 0; shift <= kLookAhead && pos + shift < size; ++shift) {
        for (std::size_t c = 0; c < m_known.size(); ++c) {
            const QByteArray& block = m_known[c];
            // A later place of a short block would be the next block, not this one.
            if (shift >= block.size()) {
                continue;
            }
            const qsizetype have = std::min(block.size(), size - pos - shift);
            // Cut short only by a quiet line, and at least half of it there.
            if (have < block.size() && (!lineQuiet || !longEnoughToJudge(have, block.size()))) {
                continue;
            }
            const auto comparison = compare(data + pos + shift, have, block.constData());
            if (!comparison) {
                continue;
            }
            const Match match{c, shift, have, comparison->errors};
            if (match.errors == 0 && have == block.size()) {
                return match;
            }
            if (!best || match.errors * bestBits < best->errors * comparison->bits) {
                best = match;
                bestBits = comparison->bits;
            }
        }
    }
    return best;
}

void LinkStatistics::stray(qsizetype pos, qsizetype end) {
    if (end <= pos) {
        return;
    }
    if (m_strayLength == 0) {
        m_strayStart = timeOf(pos);
    }
    m_strayEnd = timeOf(end - 1);
    // Only a run shorter than a block can be one; more of it need not be kept.
    const qsizetype keep = std::min(end - pos, std::max<qsizetype>(m_longest - m_stray.size(), 0));
    m_stray.append(m_pending.constData() + pos, keep);
    m_strayLength += end - pos;
}

void LinkStatistics::endStray() {
    if (m_strayLength == 0) {
        return;
    }
    // A block that lost its first bytes (its tail came) or its last ones (the next block came
    // right after its head), compared over what came; else a piece of no block.
    std::optional<bool> tail;
    std::int64_t fewest = 0;
    std::int64_t fewestBits = 1;
    if (m_strayLength == m_stray.size()) {
        for (const QByteArray& block : m_known) {
            const qsizetype have = m_stray.size();
            if (have == block.size() || !longEnoughToJudge(have, block.size())) {
                continue;
            }
            for (const bool atEnd : {false, true}) {
                const char* expected = block.constData() + (atEnd ? block.size() - have : 0);
                const auto c = compare(m_stray.constData(), have, expected);
                if (c && (!tail || c->errors * fewestBits < fewest * c->bits)) {
                    tail = atEnd;
                    fewest = c->errors;
                    fewestBits = c->bits;
                }
            }
        }
    }
    if (tail) {
        m_piece = m_stray;
        judgePiece(m_strayStart, m_strayEnd, *tail, false);
    } else {
        for (Reading& reading : m_readings) {
            ++reading.figures.unmatched;
        }
    }
    m_stray.clear();
    m_strayLength = 0;
}

Millis LinkStatistics::timeOf(qsizetype offset) const {
    return readTimeOf(m_reads, offset, m_lastByte);
}

void LinkStatistics::consume(qsizetype bytes) {
    dropPending(m_pending, m_reads, bytes);
}

void LinkStatistics::judgePiece(Millis start, Millis end, bool tail, bool moreInRead) {
    m_pieceStart = start;
    m_pieceEnd = end;
    m_pieceTail = tail;
    const std::optional<Millis> spacing = sendSpacing();
    // Another block came in the same read, or this one came too soon after the last: held up
    // on the way, with the blocks around it.
    m_heldUp = moreInRead || (m_lastReturn && spacing && 2 * (end - *m_lastReturn) < *spacing);
    // Returns closer together than half an interval: their blocks went out at least an
    // interval apart, so at least one of them is off by a quarter of one, and nearer to a
    // neighbour's round trip than the median has room for.
    if (!m_timingBlurred && m_lastReturn && spacing && 2 * (end - *m_lastReturn) < *spacing) {
        m_timingBlurred = true;
        for (Reading& reading : m_readings) {
            showRtt(reading);
        }
    }
    m_lastReturn = end;
    m_verdicts.clear();
    // Certain only where no way of pairing could make it another block.
    std::optional<Pairing> first;
    bool certain = true;
    for (Reading& reading : m_readings) {
        const std::optional<Pairing> pairing = pair(reading);
        if (!first) {
            first = pairing;
        }
        certain = certain && pairing && pairing->alone && pairing->sentAt == first->sentAt;
    }
    if (certain) {
        for (Reading& reading : m_readings) {
            recordCertainRtt(reading, end - first->sentAt);
            if (m_keepBlocks) {
                reading.blocks[std::size_t(first->sequence)].rttMs =
                    std::int32_t((end - first->sentAt).count());
            }
        }
    }
    m_piece.clear();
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
    } else if (longEnoughToJudge(m_piece.size(), block.size())) {
        const qsizetype have = m_piece.size();
        const char* expected = block.constData() + (m_pieceTail ? block.size() - have : 0);
        std::int64_t errors = 0;
        for (qsizetype i = 0; i < have; ++i) {
            errors += std::popcount(static_cast<unsigned char>(m_piece[i] ^ expected[i]));
        }
        verdict.bits = 8 * std::int64_t(have);
        verdict.errors = errors;
        verdict.damaged = errors * kMaxDamageShareDivisor <= verdict.bits;
    }
    m_verdicts.push_back(verdict);
    return m_verdicts.back();
}

std::optional<LinkStatistics::Pairing> LinkStatistics::pair(Reading& reading) {
    // A block can only come back after it was written, and only before its time-out. No line
    // brings a block back within the millisecond it was written, but a short one over a
    // loopback plug may come back before the clock turns: a block written in the millisecond
    // the return began is that block only where no block written before could be. (With the
    // interval equal to the echo delay each return comes as the next block goes out.)
    bool sameMillisecond = false;
    const auto eligible = [&](const Outstanding& o) {
        return (o.sentAt < m_pieceStart || (sameMillisecond && o.sentAt == m_pieceStart)) &&
               m_pieceStart < o.sentAt + m_timeout;
    };
    const std::optional<Millis> median = reading.timedMedian;
    // Returns held up together came back in the order their blocks went out: the next block
    // in line after the one paired last, not the one whose round trip their late arrival
    // would match, which would leave the blocks they echo behind to be counted as lost.
    bool inLine = m_heldUp && reading.lastPaired.has_value();
    // The block chosen among those the piece could be, and how many there were.
    const auto best = [&](bool identical) {
        auto found = reading.outstanding.end();
        Millis distance = Millis::max();
        std::int64_t seen = 0;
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
            } else if (inLine) {
                if (found == reading.outstanding.end() && o->sentAt > *reading.lastPaired) {
                    found = o;
                }
            } else if (const Millis d = std::chrono::abs(m_pieceEnd - o->sentAt - *median);
                       d < distance) {
                // The round trip nearest the usual one; the oldest wins a tie.
                distance = d;
                found = o;
            }
            ++seen;
        }
        return std::pair(found, seen);
    };
    const auto choose = [&] {
        sameMillisecond = false;
        auto chosen = best(true);
        if (chosen.first == reading.outstanding.end()) {
            chosen = best(false);
        }
        if (chosen.first == reading.outstanding.end()) {
            sameMillisecond = true;
            chosen = best(true);
            if (chosen.first == reading.outstanding.end()) {
                chosen = best(false);
            }
        }
        return chosen;
    };
    auto chosen = choose();
    if (chosen.first == reading.outstanding.end() && inLine) {
        inLine = false;
        chosen = choose();
    }
    const auto [match, candidates] = chosen;
    if (match == reading.outstanding.end()) {
        ++reading.figures.unmatched;
        return std::nullopt;
    }
    const Verdict verdict = verdictFor(match->block);
    const Outstanding block = *match;
    const Millis sentAt = block.sentAt;
    reading.outstanding.erase(match);
    const Millis rtt = m_pieceEnd - sentAt;
    if (const auto spacing = sendSpacing();
        median && spacing && 2 * abs(rtt - *median) > *spacing) {
        ++reading.misfits;
    }
    reading.lastPaired = std::max(reading.lastPaired.value_or(sentAt), sentAt);
    reading.figures.inFlight = std::max(reading.figures.inFlight, candidates);
    recordTimedRtt(reading, rtt);
    ++(verdict.identical ? reading.figures.intact : reading.figures.damaged);
    resolve(reading, block,
            verdict.identical ? BlockOutcome::Fate::Intact : BlockOutcome::Fate::Damaged,
            verdict.errors, verdict.bits);
    if (m_keepBlocks && !m_timingBlurred) {
        reading.blocks[std::size_t(block.sequence)].rttMs = std::int32_t(rtt.count());
    }
    return Pairing{sentAt, candidates == 1, block.sequence};
}

}  // namespace kcon::datatests

#include "datatests/receive_statistics.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <utility>

namespace kcon::datatests {

namespace {

// A stretch of bytes that differs from a block in more than this share of its bits is not
// that block damaged: it is something else on the line.
constexpr int kMaxDamageShareDivisor = 4;
// Random bytes differ from a block in half of their bits; a block, even a badly damaged one,
// rarely in more than three eighths of its first bytes. Checking those first keeps the search
// through garbage cheap.
constexpr qsizetype kPrefixBytes = 16;
constexpr std::int64_t kPrefixMaxErrors = 3 * 8 * kPrefixBytes / 8;
// A passive-mode read answer around a block: "!" A1 A2 N before it, 0x0D after it.
constexpr qsizetype kFrameHead = 4;
constexpr char kFrameLead = '!';
constexpr char kFrameEnd = 0x0D;
// Blocks arriving closer together than this share of the interval, and than the limit, were
// held up together on this side; the limit keeps the wait for more of them short.
constexpr int kTogetherDivisor = 4;
constexpr Millis kTogetherLimit{40};
// Reads held up longer than this are not waited for: a block's beginning, the line quiet since,
// was a block cut short.
constexpr Millis kReadHoldUpLimit{5000};
// Before this many gaps are known, a learned interval is not trusted.
constexpr std::size_t kGapsToLearn = 3;
// The grid follows the sender's clock by this share of each arrival's distance from its slot.
constexpr int kGridFollowDivisor = 4;
// Arrivals may stray this share of the interval around their slot.
constexpr double kJitterShare = 0.3;
// Most of the data unlike the expected blocks, or blocks this wrong, is the wrong pattern.
constexpr double kWrongPatternBitErrorRate = 0.05;
constexpr std::int64_t kWrongPatternBlocks = 3;

struct Comparison {
    std::int64_t errors = 0;
    std::int64_t bits = 0;
};

// Bit errors of `have` bytes at `data` against the start of `block`; nullopt once they pass
// what a damaged block may have.
std::optional<Comparison> compare(const char* data, qsizetype have, const QByteArray& block) {
    const std::int64_t limit = 8 * std::int64_t(have) / kMaxDamageShareDivisor;
    const char* expected = block.constData();
    std::int64_t errors = 0;
    for (qsizetype i = 0; i < have; ++i) {
        errors += std::popcount(static_cast<unsigned char>(data[i] ^ expected[i]));
        if (errors > limit || (i + 1 == kPrefixBytes && errors > kPrefixMaxErrors)) {
            return std::nullopt;
        }
    }
    return Comparison{errors, 8 * std::int64_t(have)};
}

}  // namespace

std::optional<double> ReceiveFigures::bitErrorRate() const {
    if (bitsCompared == 0) {
        return std::nullopt;
    }
    return double(bitErrors) / double(bitsCompared);
}

std::optional<double> ReceiveFigures::lossRate() const {
    const std::int64_t slotCount = lost + blocks();
    if (slotCount == 0) {
        return std::nullopt;
    }
    return double(lost) / double(slotCount);
}

ReceiveStatistics::ReceiveStatistics(std::vector<QByteArray> candidates,
                                     std::optional<Millis> interval, Millis quiet, Millis stretch,
                                     int stretches)
    : m_candidates(std::move(candidates)),
      m_chosenInterval(interval),
      m_quiet(quiet),
      m_stretch(std::max(stretch, Millis{1})),
      m_stretches(std::size_t(std::max(stretches, 1))) {
    std::erase_if(m_candidates, [](const QByteArray& block) { return block.isEmpty(); });
    for (const QByteArray& block : m_candidates) {
        m_longest = std::max(m_longest, block.size());
    }
    m_figures.interval = m_chosenInterval;
}

void ReceiveStatistics::bytesReceived(const QByteArray& bytes, Millis at) {
    passTime(at);
    m_figures.bytesReceived += bytes.size();
    if (m_candidates.empty()) {
        m_figures.strayBytes += bytes.size();
        return;
    }
    if (m_cutShort) {
        endOrResume(bytes);
    }
    m_pending.append(bytes);
    m_reads.push_back({m_pending.size(), at});
    m_lastByte = at;
    cut(false);
    placeFound(at);
    updateOverdue(at);
}

void ReceiveStatistics::advance(Millis now) {
    // Seen a second time with nothing read in between: the line was quiet, not the reader,
    // unless the bytes are a block's beginning, whose rest may wait unread (the console's
    // reads held up while its timers go on). That is judged by what comes next, or once the
    // line has been quiet longer than any hold-up.
    const bool seenBefore = m_cutShort.has_value();
    passTime(now);
    if (seenBefore && m_cutShort &&
        (!beginsBlock(m_cutShort->bytes) || now - m_lastByte >= kReadHoldUpLimit)) {
        const CutShort held = *std::exchange(m_cutShort, std::nullopt);
        if (held.found) {
            m_found.push_back(*held.found);
        } else {
            m_figures.strayBytes += held.bytes.size();
        }
        placeFound(now);
        updateOverdue(now);
    }
}

void ReceiveStatistics::passTime(Millis now) {
    if (!m_pending.isEmpty() && now - m_lastByte >= m_quiet) {
        cut(true);
    }
    placeFound(now);
    updateOverdue(now);
    stretchAt(now);
}

bool ReceiveStatistics::beginsBlock(const QByteArray& bytes) const {
    return std::any_of(m_candidates.begin(), m_candidates.end(), [&](const QByteArray& block) {
        return bytes.size() <= block.size() && compare(bytes.constData(), bytes.size(), block);
    });
}

// A block cut short by a quiet line, and then bytes that go on with it: the reader, not the
// line, was quiet (the console held up, its reads waiting), and the block is whole after all.
void ReceiveStatistics::endOrResume(const QByteArray& next) {
    const CutShort held = *std::exchange(m_cutShort, std::nullopt);
    const qsizetype have = held.bytes.size();
    if (held.found) {
        const QByteArray& block = m_candidates[std::size_t(held.found->match.candidate)];
        const qsizetype more = std::min(block.size() - have, next.size());
        if (more == 0 || !compare(next.constData(), more, block.mid(have))) {
            m_found.push_back(*held.found);
            return;
        }
    }
    // Bytes too few to be judged go back in any case: cut with what follows, they are found
    // as stray again if they were.
    m_pending.prepend(held.bytes);
    for (Read& read : m_reads) {
        read.end += have;
    }
    m_reads.push_front({have, held.at});
}

bool ReceiveStatistics::looksUnlikeExpected() const {
    const ReceiveFigures& f = m_figures;
    if (f.bytesReceived < 2 * std::int64_t(m_longest)) {
        return false;
    }
    const std::int64_t matched = f.bitsCompared / 8;
    const auto ber = f.bitErrorRate();
    return f.strayBytes > matched || (f.intact == 0 && f.damaged >= kWrongPatternBlocks && ber &&
                                      *ber > kWrongPatternBitErrorRate);
}

bool ReceiveStatistics::intervalMismatch() const {
    if (!m_chosenInterval || !m_figures.gapMedian) {
        return false;
    }
    const double chosen = double(m_chosenInterval->count());
    return std::abs(double(m_figures.gapMedian->count()) - chosen) > kJitterShare * chosen;
}

void ReceiveStatistics::cut(bool lineQuiet) {
    // Enough bytes to judge every place that is tried, and the end of a read answer.
    const qsizetype needed = m_longest + kLookAhead + 1;
    qsizetype pos = 0;
    while (pos < m_pending.size()) {
        const qsizetype available = m_pending.size() - pos;
        // The block found last, whole and intact right here, needs no look further: nothing
        // after it could be a better match. Waiting for the look-ahead behind a short block
        // would keep blocks uncounted while their slots pass.
        std::optional<Match> match = intactLastPatternAt(pos);
        if (!match && !lineQuiet && available < needed) {
            break;
        }
        if (!match) {
            match = bestMatchAt(pos, lineQuiet);
        }
        if (match && match->errors > 0 && !m_inStep) {
            // Counting began inside a block, or after stray bytes: a repeating pattern one
            // byte off passes for a damaged block, and every later block would follow it one
            // byte off. The block whole and intact further on, within its own length, is where
            // the blocks are.
            const QByteArray& block = m_candidates[std::size_t(match->candidate)];
            if (!lineQuiet && available < 2 * block.size()) {
                break;
            }
            for (qsizetype shift = match->shift + 1; shift < block.size(); ++shift) {
                if (available - shift >= block.size() &&
                    std::memcmp(m_pending.constData() + pos + shift, block.constData(),
                                block.size()) == 0) {
                    match = Match{match->candidate, shift, block.size(), 0,
                                  8 * std::int64_t(block.size())};
                    break;
                }
            }
        }
        if (!match && lineQuiet && available < m_longest) {
            // Too little for any block, and the line quiet: the start of a block whose rest
            // the reader has not seen yet, or stray bytes. Kept aside until the line shows.
            m_cutShort = CutShort{std::nullopt, m_pending.mid(pos), timeOf(pos)};
            pos = m_pending.size();
            break;
        }
        if (!match) {
            // No block starts at any place tried: those bytes are stray.
            const qsizetype skip = std::min<qsizetype>(available, kLookAhead + 1);
            m_figures.strayBytes += skip;
            pos += skip;
            m_inStep = false;
            continue;
        }
        const qsizetype start = pos + match->shift;
        const qsizetype frame = unwrapFrame(start, *match);
        m_figures.strayBytes += match->shift - frame;
        const Found found{*match, timeOf(start - frame), frame > 0};
        if (match->length < m_candidates[std::size_t(match->candidate)].size()) {
            // Cut short by the quiet line: kept aside until the line shows what it was.
            m_cutShort = CutShort{found, m_pending.mid(start, match->length), found.at};
        } else {
            m_found.push_back(found);
            m_inStep = true;
        }
        pos = start + match->length + (frame > 0 ? 1 : 0);
    }
    consume(pos);
}

// Blocks that came together, in one read or in reads right after each other, were held up on
// this side (the console busy, a pause in a handler, a stalled machine): the sender sent them an
// interval apart, so the last of them arrived at its time and the others an interval apart
// before it. A group is placed once nothing more can join it.
void ReceiveStatistics::placeFound(Millis now) {
    const std::optional<Millis> interval = this->interval();
    const Millis together = togetherWithin();
    // Blocks of the read whose bytes still wait may have more of their kind to come.
    const std::optional<Millis> unfinished =
        m_pending.isEmpty() ? std::nullopt : std::optional(timeOf(0));
    std::size_t first = 0;
    while (first < m_found.size()) {
        std::size_t end = first + 1;
        while (end < m_found.size() && (m_found[end].at == m_found[end - 1].at ||
                                        m_found[end].at - m_found[end - 1].at < together)) {
            ++end;
        }
        const Millis last = m_found[end - 1].at;
        const bool mayGrow =
            end == m_found.size() &&
            (now - last < together ||
             (unfinished && (*unfinished == last || *unfinished - last < together)));
        if (mayGrow) {
            break;
        }
        for (std::size_t i = first; i < end; ++i) {
            const auto later = std::int64_t(end - 1 - i);
            const Millis at = last - (interval ? later * *interval : Millis{0});
            blockArrived(m_found[i].match, at, m_found[i].framed);
        }
        first = end;
    }
    m_found.erase(m_found.begin(), m_found.begin() + qsizetype(first));
}

// The earliest slot the blocks not yet placed may fill: those cut and waiting for the rest of
// their group (placed back from its last), or the first bytes not yet cut.
Millis ReceiveStatistics::earliestUnplaced(Millis interval) const {
    Millis earliest = Millis::max();
    if (!m_found.empty()) {
        earliest = m_found.back().at - std::int64_t(m_found.size() - 1) * interval;
    }
    if (!m_pending.isEmpty()) {
        earliest = std::min(earliest, timeOf(0));
    }
    if (m_cutShort) {
        earliest = std::min(earliest, m_cutShort->at);
    }
    return earliest;
}

Millis ReceiveStatistics::togetherWithin() const {
    const std::optional<Millis> interval = this->interval();
    return interval ? std::min(*interval / kTogetherDivisor, kTogetherLimit) : Millis{0};
}

std::optional<ReceiveStatistics::Match> ReceiveStatistics::bestMatchAt(qsizetype pos,
                                                                       bool lineQuiet) const {
    // The block found last is looked for first, alone: in a stream of one kind of block, a
    // short candidate must not cut a damaged long one where its bytes happen to stand.
    if (m_figures.pattern >= 0) {
        if (auto match = intactLastPatternAt(pos)) {
            return match;
        }
        if (auto match = bestMatchAt(pos, lineQuiet, m_figures.pattern)) {
            return match;
        }
    }
    return bestMatchAt(pos, lineQuiet, -1);
}

std::optional<ReceiveStatistics::Match> ReceiveStatistics::bestMatchAt(qsizetype pos,
                                                                       bool lineQuiet,
                                                                       int only) const {
    const char* data = m_pending.constData();
    const qsizetype size = m_pending.size();
    std::optional<Match> best;
    for (qsizetype shift = 0; shift <= kLookAhead && pos + shift < size; ++shift) {
        for (std::size_t c = 0; c < m_candidates.size(); ++c) {
            if (only >= 0 && int(c) != only) {
                continue;
            }
            const QByteArray& block = m_candidates[c];
            // A later place of a short block would be the next block, not this one.
            if (shift >= block.size()) {
                continue;
            }
            const qsizetype have = std::min(block.size(), size - pos - shift);
            // Cut short only by a quiet line, and at least half of it there.
            if (have < block.size() && (!lineQuiet || 2 * have < block.size())) {
                continue;
            }
            const auto comparison = compare(data + pos + shift, have, block);
            if (!comparison) {
                continue;
            }
            const Match match{int(c), shift, have, comparison->errors, comparison->bits};
            if (match.errors == 0 && have == block.size()) {
                return match;
            }
            if (!best || match.errors * best->bits < best->errors * match.bits) {
                best = match;
            }
        }
    }
    return best;
}

std::optional<ReceiveStatistics::Match> ReceiveStatistics::intactLastPatternAt(
    qsizetype pos) const {
    if (m_figures.pattern < 0) {
        return std::nullopt;
    }
    const QByteArray& last = m_candidates[std::size_t(m_figures.pattern)];
    if (m_pending.size() - pos < last.size() ||
        std::memcmp(m_pending.constData() + pos, last.constData(), last.size()) != 0) {
        return std::nullopt;
    }
    return Match{m_figures.pattern, 0, last.size(), 0, 8 * std::int64_t(last.size())};
}

// The bytes of a read answer's head before the block at `blockStart`, or 0 when it is bare.
qsizetype ReceiveStatistics::unwrapFrame(qsizetype blockStart, const Match& match) const {
    const qsizetype headStart = blockStart - kFrameHead;
    const qsizetype end = blockStart + match.length;
    if (match.shift < kFrameHead || end >= m_pending.size()) {
        return 0;
    }
    const bool framed = m_pending[headStart] == kFrameLead &&
                        static_cast<unsigned char>(m_pending[blockStart - 1]) == match.length &&
                        m_pending[end] == kFrameEnd;
    return framed ? kFrameHead : 0;
}

Millis ReceiveStatistics::timeOf(qsizetype offset) const {
    return readTimeOf(m_reads, offset, m_lastByte);
}

void ReceiveStatistics::consume(qsizetype bytes) {
    dropPending(m_pending, m_reads, bytes);
}

void ReceiveStatistics::blockArrived(const Match& match, Millis at, bool framed) {
    // A read answer comes when the operator reads, not when the block was sent.
    if (!framed && !placeOnGrid(at)) {
        ++m_figures.duplicated;
        return;
    }
    m_figures.pattern = match.candidate;
    const bool intact =
        match.errors == 0 && match.length == m_candidates[std::size_t(match.candidate)].size();
    ++(intact ? m_figures.intact : m_figures.damaged);
    m_figures.bitErrors += match.errors;
    m_figures.bitsCompared += match.bits;
    if (LinkInterval* stretch = &stretchAt(at); stretch->start <= at) {
        ++stretch->resolved;
        stretch->bitErrors += match.errors;
        stretch->bitsCompared += match.bits;
    }
}

bool ReceiveStatistics::placeOnGrid(Millis at) {
    const std::optional<Millis> interval = this->interval();
    // Every arrival's gap counts for the learned interval, duplicates too: an interval learned
    // twice too long would otherwise hold itself up, every other block a duplicate. Blocks read
    // together say nothing about it.
    std::optional<Millis> arrivalGap;
    if (m_lastAnyArrival && at > *m_lastAnyArrival) {
        arrivalGap = at - *m_lastAnyArrival;
    }
    m_lastAnyArrival = at;
    const auto noteGap = [&] {
        if (arrivalGap) {
            m_gapHistogram.add(*arrivalGap);
            learnGap(*arrivalGap);
        }
    };
    if (!m_inRun) {
        m_inRun = true;
        m_slotAt = at;
        m_lastArrival = at;
        return true;
    }
    const Millis gap = at - *m_lastArrival;
    if (!interval) {
        // Still learning the interval: nothing can be said about slots yet.
        noteGap();
        m_slotAt = at;
        m_lastArrival = at;
        return true;
    }
    const auto slotsSince = [&] {
        return std::llround(double((at - m_slotAt).count()) / double(interval->count()));
    };
    auto slotCount = slotsSince();
    if (slotCount <= 0 && m_lastStep > 1) {
        // The block before came so late that it passed for the next slot's, with a loss
        // before it; this one, in its slot, shows that it was not.
        m_slotAt -= *interval;
        --m_lastStep;
        --m_lostPlaced;
        if (LinkInterval& stretch = stretchAt(*m_lastArrival); stretch.lost > 0) {
            --stretch.lost;
            --stretch.resolved;
        }
        slotCount = slotsSince();
    }
    if (slotCount <= 0) {
        noteGap();
        return false;
    }
    m_lastArrival = at;
    m_lastStep = slotCount;
    if (slotCount - 1 > kPauseSlots) {
        // The sender paused: a new run starts here, and the silence is no loss.
        if (!m_figures.pausedNow) {
            ++m_figures.pauses;
        }
        m_figures.pausedNow = false;
        m_pausedBefore += gap;
        m_figures.paused = m_pausedBefore;
        m_slotAt = at;
        m_lastStep = 1;
        return true;
    }
    if (m_figures.pausedNow) {
        // The silence that looked like a pause has its blocks after all: they were held up on
        // this side and came together, the sender never stopped.
        --m_figures.pauses;
        m_figures.pausedNow = false;
    }
    m_lostPlaced += slotCount - 1;
    if (slotCount > 1) {
        LinkInterval& stretch = stretchAt(at);
        stretch.resolved += slotCount - 1;
        stretch.lost += slotCount - 1;
    }
    noteGap();
    m_slotAt += slotCount * *interval;
    m_slotAt += (at - m_slotAt) / kGridFollowDivisor;
    return true;
}

void ReceiveStatistics::learnGap(Millis gap) {
    m_gaps[m_gapCount % kLearnGaps] = gap;
    ++m_gapCount;
    m_figures.gapMedian = m_gapHistogram.quantile(0.5);
    m_figures.gapP99 = m_gapHistogram.quantile(0.99);
    m_figures.interval = interval();
}

std::optional<Millis> ReceiveStatistics::interval() const {
    if (m_chosenInterval) {
        return m_chosenInterval;
    }
    if (m_gapCount < kGapsToLearn) {
        return std::nullopt;
    }
    std::array<Millis, kLearnGaps> gaps = m_gaps;
    const auto known = qsizetype(std::min(m_gapCount, kLearnGaps));
    const auto middle = gaps.begin() + known / 2;
    std::nth_element(gaps.begin(), middle, gaps.begin() + known);
    // Arrivals are known to the read: blocks every 50 ms read every 4 ms come 48 and 52 ms
    // apart. The mean of the gaps near the median is the sender's interval; gaps spanning a
    // loss or a duplicate's short one stay out of it.
    const Millis median = *middle;
    Millis sum{0};
    int near = 0;
    for (qsizetype i = 0; i < known; ++i) {
        if (std::abs(double((gaps[std::size_t(i)] - median).count())) <=
            kJitterShare * double(median.count())) {
            sum += gaps[std::size_t(i)];
            ++near;
        }
    }
    const Millis mean{std::llround(double(sum.count()) / double(std::max(near, 1)))};
    return std::max(near > 0 ? mean : median, Millis{1});
}

void ReceiveStatistics::updateOverdue(Millis now) {
    std::int64_t overdue = 0;
    const std::optional<Millis> interval = this->interval();
    if (m_inRun && interval) {
        // A slot is overdue once half an interval has passed it with no block. Bytes not yet
        // cut into blocks may hold the blocks of the slots after they came.
        const Millis judged = std::min(now, earliestUnplaced(*interval));
        const double slotCount = double((judged - m_slotAt).count()) / double(interval->count());
        overdue = std::max<std::int64_t>(0, std::int64_t(std::floor(slotCount - 0.5)));
        if (overdue > kPauseSlots) {
            if (!m_figures.pausedNow) {
                ++m_figures.pauses;
                m_figures.pausedNow = true;
            }
            overdue = 0;
        }
    }
    m_figures.lost = m_lostPlaced + overdue;
    m_figures.paused =
        m_pausedBefore + (m_figures.pausedNow && m_lastArrival ? now - *m_lastArrival : Millis{0});
}

LinkInterval& ReceiveStatistics::stretchAt(Millis at) {
    const Millis start = at - at % m_stretch;
    if (m_history.empty()) {
        m_history.push_back({start});
    }
    while (m_history.back().start < start) {
        m_history.push_back({m_history.back().start + m_stretch});
        if (m_history.size() > m_stretches) {
            m_history.pop_front();
        }
    }
    // A block that began in an earlier read than the last belongs to its own stretch.
    for (auto stretch = m_history.rbegin(); stretch != m_history.rend(); ++stretch) {
        if (stretch->start <= at) {
            return *stretch;
        }
    }
    return m_history.front();
}

}  // namespace kcon::datatests

/*
 * Loses a block whole with probability loss, then flips bits by counting down a geometric gap
 * between errors. The gap carries over from one block to the next, so there is one random draw per
 * flipped bit rather than one per bit.
 */
#include "simulation/link_impairment.h"

#include <algorithm>
#include <limits>

namespace kcon::sim {

LinkImpairment::LinkImpairment(double loss, double bitErrorRate, std::uint64_t seed)
    : m_loss(loss), m_bitErrorRate(bitErrorRate), m_random(seed) {
    drawGap();
}

// A rate of 0 or less never flips a bit; a rate of 1 or more gives a gap of 0, which flips every
// bit.
void LinkImpairment::drawGap() {
    if (m_bitErrorRate <= 0) {
        m_untilError = std::numeric_limits<std::int64_t>::max();
    } else if (m_bitErrorRate >= 1) {
        m_untilError = 0;
    } else {
        m_untilError = std::geometric_distribution<std::int64_t>(m_bitErrorRate)(m_random);
    }
}

std::optional<QByteArray> LinkImpairment::pass(QByteArray block) {
    if (m_loss > 0 && std::bernoulli_distribution(std::min(m_loss, 1.0))(m_random)) {
        return std::nullopt;
    }
    const std::int64_t bits = 8 * std::int64_t(block.size());
    std::int64_t at = 0;
    // Example: with a gap of 10 in a 16-bit block, bit 10 is flipped and at becomes 11. If the
    // next gap drawn is 20, the loop stops, and 20 - 5 = 15 intact bits carry into the next block.
    while (bits - at > m_untilError) {
        at += m_untilError;
        block[qsizetype(at / 8)] = char(block[qsizetype(at / 8)] ^ (1 << (at % 8)));
        ++at;
        drawGap();
    }
    m_untilError -= bits - at;
    return block;
}

}  // namespace kcon::sim

#pragma once

// What the radio link does to a block on its way to the far station and back: it may lose the
// block whole, and it flips each bit with the given probability. Seeded, so that a run can be
// repeated exactly.

#include <QByteArray>

#include <cstdint>
#include <optional>
#include <random>

namespace kcon::sim {

class LinkImpairment {
public:
    // loss: the probability that a block is lost; bitErrorRate: that a bit is flipped.
    LinkImpairment(double loss, double bitErrorRate, std::uint64_t seed);

    // The block as it comes back; nullopt when it is lost.
    std::optional<QByteArray> pass(QByteArray block);

    bool isClean() const { return m_loss <= 0 && m_bitErrorRate <= 0; }

private:
    double m_loss;
    double m_bitErrorRate;
    std::mt19937_64 m_random;
    // Bits still to go through intact before the next flipped one: error gaps are geometric,
    // which flips each bit independently without a draw per bit.
    std::int64_t m_untilError = 0;
    void drawGap();
};

}  // namespace kcon::sim

// The simulator's radio link: block loss and bit errors at the rates it is given, repeatable
// by seed.

#include "simulation/link_impairment.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>

namespace kcon::sim {
namespace {

// Totals for one run; `bits` counts only blocks that came back, so the error rate is measured
// against delivered bits.
struct Outcome {
    int lost = 0;
    std::int64_t bits = 0;
    std::int64_t flipped = 0;
    QByteArray all;  // every block as it came back, in order
};

// One LinkImpairment passes the same 19-byte block each time, so the outcome depends only on the
// rates, the seed and the count.
Outcome run(double loss, double ber, std::uint64_t seed, int blocks) {
    LinkImpairment link(loss, ber, seed);
    const QByteArray block = QByteArray::fromHex("000102030405060708090A0B0C0D0E0F101112");
    Outcome outcome;
    for (int i = 0; i < blocks; ++i) {
        const auto back = link.pass(block);
        if (!back) {
            ++outcome.lost;
            continue;
        }
        outcome.all += *back;
        outcome.bits += 8 * back->size();
        for (qsizetype k = 0; k < back->size(); ++k) {
            // The XOR leaves one set bit per flipped bit, and popcount counts them; indexing
            // `block` by k relies on pass returning a block of the same size.
            outcome.flipped += std::popcount(static_cast<unsigned char>((*back)[k] ^ block[k]));
        }
    }
    return outcome;
}

TEST(LinkImpairment, LossAndBitErrorsWithinFiveSigmaOfTheirRates) {
    constexpr int kBlocks = 20000;
    const Outcome o = run(0.1, 1e-3, 7, kBlocks);
    // Loss is binomial: 20000 blocks at 0.1 give a mean of 2000 and a sigma of sqrt(1800), about
    // 42, so the tolerance is about 212.
    EXPECT_NEAR(o.lost, 0.1 * kBlocks, 5 * std::sqrt(kBlocks * 0.1 * 0.9));
    const double expected = 1e-3 * double(o.bits);
    // Flips are treated as Poisson, with a sigma equal to the square root of their expected count.
    EXPECT_NEAR(double(o.flipped), expected, 5 * std::sqrt(expected));
}

TEST(LinkImpairment, TheSameSeedGivesTheSameRunAndNoRatesChangeNothing) {
    EXPECT_EQ(run(0.2, 1e-2, 3, 500).all, run(0.2, 1e-2, 3, 500).all);
    EXPECT_NE(run(0.2, 1e-2, 3, 500).all, run(0.2, 1e-2, 4, 500).all);
    const Outcome clean = run(0, 0, 1, 100);
    EXPECT_EQ(clean.lost, 0);
    EXPECT_EQ(clean.flipped, 0);
    // A bit error rate of 1 flips every delivered bit.
    const Outcome everything = run(0, 1, 1, 3);
    EXPECT_EQ(everything.flipped, everything.bits);
    EXPECT_EQ(run(1, 0, 1, 50).lost, 50);
}

}  // namespace
}  // namespace kcon::sim

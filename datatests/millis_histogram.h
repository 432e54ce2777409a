#pragma once

// Durations counted in whole milliseconds up to a span (longer ones count at its end), so that
// a median or a 99th percentile costs the same memory over a run of any length.

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>

namespace kcon::datatests {

class MillisHistogram {
public:
    using Millis = std::chrono::milliseconds;
    static constexpr Millis kSpan{10000};

    void add(Millis value);
    // The smallest time that at least the share q of all values took no longer than; nullopt
    // before any value.
    std::optional<Millis> quantile(double q) const;
    std::int64_t count() const { return m_count; }

private:
    std::array<std::uint32_t, kSpan.count() + 1> m_bins{};
    // The same counts summed over runs of kCoarse bins, so that a quantile is found in two
    // short scans instead of one over every millisecond.
    static constexpr std::size_t kCoarse = 100;
    std::array<std::uint32_t, kSpan.count() / kCoarse + 1> m_coarse{};
    std::int64_t m_count = 0;
};

}  // namespace kcon::datatests

/*
 * Counts each duration in a millisecond bin and in its coarse bin; a quantile skips whole coarse
 * bins up to the first one that reaches the rank, then scans that bin's milliseconds.
 */
#include "datatests/millis_histogram.h"

#include <algorithm>
#include <cmath>

namespace kcon::datatests {

void MillisHistogram::add(Millis value) {
    const auto bin = std::size_t(std::clamp<Millis::rep>(value.count(), 0, kSpan.count()));
    ++m_bins[bin];
    ++m_coarse[bin / kCoarse];
    ++m_count;
}

std::optional<MillisHistogram::Millis> MillisHistogram::quantile(double q) const {
    if (m_count == 0) {
        return std::nullopt;
    }
    // With 5 values and q 0.5 the rank is ceil(2.5), the 3rd value; q 0 still asks for the 1st.
    const auto rank = std::max<std::int64_t>(1, std::int64_t(std::ceil(q * double(m_count))));
    std::int64_t seen = 0;
    std::size_t coarse = 0;
    while (coarse + 1 < m_coarse.size() && seen + m_coarse[coarse] < rank) {
        seen += m_coarse[coarse++];
    }
    for (std::size_t bin = coarse * kCoarse; bin < m_bins.size(); ++bin) {
        seen += m_bins[bin];
        if (seen >= rank) {
            return Millis(Millis::rep(bin));
        }
    }
    return kSpan;
}

}  // namespace kcon::datatests

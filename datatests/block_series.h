#pragma once

// The per-block series of a link test as CSV, one line per block in the order sent: for
// plotting a run, and the same columns wherever a run's blocks are kept.

#include "datatests/link_statistics.h"

#include <QByteArray>
#include <QDateTime>

#include <vector>

namespace kcon::datatests {

// The header line's columns: sequence (from 1), sent_ms (since the first block), sent_at (its
// time of day, ISO 8601 with the offset), outcome (intact, damaged, lost, outstanding), rtt_ms
// (empty where the round trip is not known), bit_errors (empty for a block that did not come
// back). A run with markers has one more column at the end, marker: on the block each was made
// at, "M1" and its note ("M1 2 km, hill", quoted as CSV quotes), several joined by "; ";
// without markers (kcon-cli's runs) the columns are these six alone.
inline constexpr char kBlockSeriesHeader[] = "sequence,sent_ms,sent_at,outcome,rtt_ms,bit_errors";
inline constexpr char kMarkerColumn[] = "marker";

// firstSentAt: the time of day of the first block.
QByteArray blockSeriesCsv(const std::vector<BlockOutcome>& blocks, const QDateTime& firstSentAt,
                          const std::vector<LinkMarker>& markers = {});

}  // namespace kcon::datatests

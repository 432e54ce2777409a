/*
 * Builds a link test's blocks as CSV text: a header line, then one row per block in the given
 * order with its sequence number, its milliseconds since the first block, that offset added to
 * firstSentAt, a fate word, the round trip and the bit errors. Markers are first gathered per
 * block into lists of names and notes, and the marker column appears only when any markers were
 * given.
 */
#include "datatests/block_series.h"

#include "core/value_text.h"

#include <QStringList>

#include <algorithm>

namespace kcon::datatests {

namespace {

const char* fateWord(BlockOutcome::Fate fate) {
    switch (fate) {
        case BlockOutcome::Fate::Intact:
            return "intact";
        case BlockOutcome::Fate::Damaged:
            return "damaged";
        case BlockOutcome::Fate::Lost:
            return "lost";
        case BlockOutcome::Fate::Outstanding:
            break;
    }
    // Outstanding, and any value outside the listed cases, gives "outstanding".
    return "outstanding";
}

bool cameBack(BlockOutcome::Fate fate) {
    return fate == BlockOutcome::Fate::Intact || fate == BlockOutcome::Fate::Damaged;
}

// A field quoted where it holds a comma, a quote or a line break, its quotes doubled.
QByteArray csvField(const QString& text) {
    QByteArray bytes = text.toUtf8();
    if (bytes.contains(',') || bytes.contains('"') || bytes.contains('\n') ||
        bytes.contains('\r')) {
        bytes.replace("\"", "\"\"");
        bytes = '"' + bytes + '"';
    }
    return bytes;
}

}  // namespace

QByteArray blockSeriesCsv(const std::vector<BlockOutcome>& blocks, const QDateTime& firstSentAt,
                          const std::vector<LinkMarker>& markers) {
    // The markers by block, from 1; a marker past the last block (none can be) goes on it.
    std::vector<QStringList> marked(markers.empty() ? 0 : blocks.size());
    for (const LinkMarker& marker : markers) {
        // Markers given with no blocks have nowhere to go, and the clamp below needs a non-empty
        // range.
        if (marked.empty()) {
            break;
        }
        // The clamp also puts a block of 0 or less on block 1; with 3 blocks, block 5 gives index
        // 2.
        const auto index =
            std::size_t(std::clamp<std::int64_t>(marker.block, 1, qint64(marked.size())) - 1);
        const QString name = QStringLiteral("M%1").arg(marker.number);
        marked[index] << (marker.note.isEmpty() ? name : name + QLatin1Char(' ') + marker.note);
    }
    QByteArray csv = QByteArray(kBlockSeriesHeader);
    if (!markers.empty()) {
        csv += ',' + QByteArray(kMarkerColumn);
    }
    csv += '\n';
    const Millis first = blocks.empty() ? Millis{0} : blocks.front().sentAt;
    qint64 sequence = 0;
    for (const BlockOutcome& block : blocks) {
        // Times count from the first block's sentAt, so the first row's sent_ms is 0, and sent_at
        // adds each offset to firstSentAt.
        const qint64 sentMs = (block.sentAt - first).count();
        csv += QByteArray::number(++sequence) + ',' + QByteArray::number(sentMs) + ',' +
               core::isoTime(firstSentAt.addMSecs(sentMs)).toLatin1() + ',' + fateWord(block.fate) +
               ',' + (block.rtt ? QByteArray::number(qint64(block.rtt->count())) : QByteArray()) +
               ',' + (cameBack(block.fate) ? QByteArray::number(block.bitErrors) : QByteArray());
        if (!markers.empty()) {
            // sequence was already incremented for this row, so sequence - 1 is this block's index
            // in marked.
            csv += ',' + csvField(marked[std::size_t(sequence - 1)].join(QStringLiteral("; ")));
        }
        csv += '\n';
    }
    return csv;
}

}  // namespace kcon::datatests

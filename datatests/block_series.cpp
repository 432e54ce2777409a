#include "datatests/block_series.h"

#include "core/value_text.h"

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
    return "outstanding";
}

bool cameBack(BlockOutcome::Fate fate) {
    return fate == BlockOutcome::Fate::Intact || fate == BlockOutcome::Fate::Damaged;
}

}  // namespace

QByteArray blockSeriesCsv(const std::vector<BlockOutcome>& blocks, const QDateTime& firstSentAt) {
    QByteArray csv = QByteArray(kBlockSeriesHeader) + '\n';
    const Millis first = blocks.empty() ? Millis{0} : blocks.front().sentAt;
    qint64 sequence = 0;
    for (const BlockOutcome& block : blocks) {
        const qint64 sentMs = (block.sentAt - first).count();
        csv += QByteArray::number(++sequence) + ',' + QByteArray::number(sentMs) + ',' +
               core::isoTime(firstSentAt.addMSecs(sentMs)).toLatin1() + ',' + fateWord(block.fate) +
               ',' + (block.rtt ? QByteArray::number(qint64(block.rtt->count())) : QByteArray()) +
               ',' + (cameBack(block.fate) ? QByteArray::number(block.bitErrors) : QByteArray()) +
               '\n';
    }
    return csv;
}

}  // namespace kcon::datatests

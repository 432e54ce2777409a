/*
 * Records what passes over the serial link as numbered rows in a bounded ring, and renders rows as
 * display text, text-file lines and CSV, with a filter for the view. Once attached as the
 * SerialLink's observer, it gets writes, reads, line changes and port events. Reads gather in one
 * unread row until the parser calls understood with how many trailing bytes it has not yet
 * consumed; the consumed part then becomes a row. Dropped bytes with the same meaning and line
 * state merge into one held row. Because the held row is emitted before any other row, rows keep
 * the order of events on the line. Writes between blockBegun and blockEnded gather into one data
 * row.
 */
#include "core/link_monitor.h"

#include "core/command_table.h"
#include "core/hex_text.h"
#include "core/monitor_texts.h"
#include "core/serial_link.h"
#include "core/value_text.h"
#include "ui/toolkit.h"

#include <QDateTime>
#include <QStringList>

namespace kcon::core {

namespace {

namespace mt = monitor_texts;

// A run of skipped bytes is put out at this size even while it grows, so that a line of noise
// still shows.
constexpr qsizetype kMaxHeldBytes = 4096;

// Held noise merges only while DTR and RTS are unchanged, so a line change always separates rows.
bool sameLine(const MonitorRow& row, bool dtr, bool rts) {
    return row.dtr == dtr && row.rts == rts;
}

RowKind kindFor(Reading reading) {
    return reading == Reading::Data ? RowKind::Data : RowKind::Reply;
}

QString bit(bool value) {
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

// Text containing a comma, quote or newline is quoted and its quotes are doubled: a"b,c becomes
// "a""b,c".
QString csvField(const QString& text) {
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\n'))) {
        return text;
    }
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// No separators: bytes D7 FE give "D7FE".
QString plainHex(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toHex()).toUpper();
}

}  // namespace

LinkMonitor::LinkMonitor(ui::Toolkit& toolkit, Limits limits)
    : m_toolkit(toolkit), m_limits(limits) {}

// Unhooks only if the link still points at this monitor, leaving any observer set since in place.
LinkMonitor::~LinkMonitor() {
    if (m_link != nullptr && m_link->observer() == this) {
        m_link->setObserver(nullptr);
    }
}

// The start time is taken only at the first attach, so times keep counting across detach and
// attach. The epoch taken at the same moment turns monotonic milliseconds into wall-clock times.
void LinkMonitor::attach(SerialLink& link) {
    if (!m_started) {
        m_started = true;
        m_startMonotonic = m_toolkit.monotonicTime();
        m_startEpoch = m_toolkit.currentDateTime().toMSecsSinceEpoch();
    }
    m_link = &link;
    // Rows begun before the next lineChanged carry the link's current DTR and RTS.
    m_dtr = link.dtr();
    m_rts = link.rts();
    m_open = link.isOpen();
    link.setObserver(this);
}

void LinkMonitor::detach() {
    if (m_link == nullptr) {
        return;
    }
    // Held noise, then pending unread bytes, then an open block: rows come out in the order their
    // bytes arrived.
    flush();
    emitUnread();
    if (m_inBlock) {
        blockEnded();
    }
    if (m_link->observer() == this) {
        m_link->setObserver(nullptr);
    }
    m_link = nullptr;
}

void LinkMonitor::clear() {
    // Row numbers keep increasing after a clear, because m_nextNumber is not reset. A held row is
    // discarded without being emitted, while unread bytes and an open block are kept.
    m_droppedRows += m_rows.size();
    m_rows.clear();
    m_rowBytes = 0;
    m_hasHeld = false;
}

void LinkMonitor::flush() {
    emitHeld();
}

qint64 LinkMonitor::now() const {
    return (m_toolkit.monotonicTime() - m_startMonotonic).count();
}

MonitorRow LinkMonitor::begin(RowDirection direction, RowKind kind) const {
    MonitorRow row;
    row.millis = now();
    // A row 1500 ms after the first attach gets the start epoch plus 1500, unaffected by
    // wall-clock changes since then.
    row.epochMillis = m_startEpoch + row.millis;
    row.direction = direction;
    row.kind = kind;
    row.dtr = m_dtr;
    row.rts = m_rts;
    return row;
}

void LinkMonitor::emitRow(MonitorRow row) {
    row.number = m_nextNumber++;
    // While m_lastMillis is negative, the gap is 0.
    row.gapMillis = m_lastMillis < 0 ? 0 : row.millis - m_lastMillis;
    m_lastMillis = row.millis;
    if (m_rowHandler) {
        m_rowHandler(row);
    }
    // A read shares the port's buffer, whose block is often many times the bytes read (Qt's
    // serial port reads into blocks of 32 KB and hands out the whole block): kept as it is, a
    // ring of 16 MB of line bytes would hold eight times that. The row keeps its own copy.
    row.bytes.squeeze();
    m_rowBytes += row.bytes.size();
    m_rows.push_back(std::move(row));
    // The oldest rows leave until both limits hold. A single row larger than the byte limit
    // empties the ring, itself included.
    while (!m_rows.empty() && (m_rows.size() > m_limits.rows || m_rowBytes > m_limits.bytes)) {
        m_rowBytes -= m_rows.front().bytes.size();
        m_rows.pop_front();
        ++m_droppedRows;
    }
}

void LinkMonitor::emitHeld() {
    if (m_hasHeld) {
        m_hasHeld = false;
        emitRow(std::move(m_held));
    }
}

void LinkMonitor::emitUnread() {
    if (m_hasUnread) {
        m_hasUnread = false;
        // Unread bytes emitted at close or detach were never reported by the parser, and are
        // marked as such.
        m_unread.meaning = mt::kUnread;
        emitRow(std::move(m_unread));
    }
}

void LinkMonitor::portOpened(const QString& device, const QString& settings) {
    emitHeld();
    m_open = true;
    MonitorRow row = begin(RowDirection::Line, RowKind::Line);
    row.meaning = mt::kPortOpened.arg(device, settings);
    emitRow(std::move(row));
}

void LinkMonitor::portClosed() {
    emitHeld();
    emitUnread();
    m_open = false;
    MonitorRow row = begin(RowDirection::Line, RowKind::Line);
    row.meaning = mt::kPortClosed;
    emitRow(std::move(row));
}

void LinkMonitor::lineChanged(bool dtr, bool rts) {
    m_dtr = dtr;
    m_rts = rts;
    // The link keeps DTR and RTS while closed and puts them on the line at the opening.
    if (!m_open) {
        return;
    }
    emitHeld();
    MonitorRow row = begin(RowDirection::Line, RowKind::Line);
    row.meaning = mt::kLineChanged.arg(bit(dtr), bit(rts));
    emitRow(std::move(row));
}

void LinkMonitor::written(const QByteArray& bytes, bool dtr, bool rts) {
    m_dtr = dtr;
    m_rts = rts;
    // The first write in a block stamps the row's time and line state and keeps the meaning given
    // to blockBegun. Later writes only append bytes, so the row shows when the block began.
    if (m_inBlock) {
        if (m_block.bytes.isEmpty()) {
            const QString what = m_block.meaning;
            m_block = begin(RowDirection::ToModule, RowKind::Data);
            m_block.meaning = what;
        }
        m_block.bytes += bytes;
        return;
    }
    emitHeld();
    // Bytes that are not a known frame but start with the lead byte still count as a command, one
    // of unknown meaning; anything else is data.
    const std::optional<QString> frame = describeFrame(bytes);
    MonitorRow row = begin(RowDirection::ToModule, frame ? RowKind::Command : RowKind::Data);
    row.bytes = bytes;
    if (frame) {
        row.meaning = *frame;
    } else if (!bytes.isEmpty() && std::uint8_t(bytes[0]) == kLeadByte) {
        row.kind = RowKind::Command;
        row.meaning = mt::kUnknownCommand;
    } else {
        row.meaning = mt::kUnknownBytes;
    }
    emitRow(std::move(row));
}

void LinkMonitor::read(const QByteArray& bytes) {
    // Reads concatenate into one row, stamped at the first read, until understood splits it.
    if (!m_hasUnread) {
        m_hasUnread = true;
        m_unread = begin(RowDirection::FromModule, RowKind::Reply);
    }
    m_unread.bytes += bytes;
}

void LinkMonitor::blockBegun(const QString& what) {
    emitHeld();
    // A new block closes an open one, so blocks never nest.
    if (m_inBlock) {
        blockEnded();
    }
    m_inBlock = true;
    m_block = MonitorRow{};
    m_block.meaning = what;
}

void LinkMonitor::blockEnded() {
    if (!m_inBlock) {
        return;
    }
    m_inBlock = false;
    // A block with no writes leaves no row.
    if (!m_block.bytes.isEmpty()) {
        emitRow(std::move(m_block));
    }
}

void LinkMonitor::understood(Reading reading, const QString& meaning, qsizetype unparsed) {
    // unparsed counts the trailing bytes the parser has not consumed. With 10 bytes unread and
    // unparsed 3, the first 7 become the row and 3 stay unread. unparsed of 10 or more means
    // nothing was consumed.
    if (!m_hasUnread || unparsed >= m_unread.bytes.size()) {
        return;  // a reset with nothing under way; or nothing but bytes to be looked at again
    }
    MonitorRow row = std::move(m_unread);
    m_hasUnread = unparsed > 0;
    if (m_hasUnread) {
        // Read at the same time on the same line: only the bytes are apart.
        m_unread = row;
        m_unread.bytes = row.bytes.right(unparsed);
        row.bytes.chop(unparsed);
    }
    if (reading == Reading::Dropped) {
        // Noise with the same meaning and line state extends the held row; otherwise the previous
        // held row goes out first.
        if (m_hasHeld && m_held.meaning == meaning && sameLine(m_held, row.dtr, row.rts)) {
            m_held.bytes += row.bytes;
        } else {
            emitHeld();
            m_held = std::move(row);
            m_held.meaning = meaning;
            m_hasHeld = true;
        }
        // A long run of noise therefore shows in chunks of 4096 bytes or more, instead of waiting
        // for its end.
        if (m_held.bytes.size() >= kMaxHeldBytes) {
            emitHeld();
        }
        return;
    }
    emitHeld();
    row.kind = kindFor(reading);
    row.meaning = meaning;
    emitRow(std::move(row));
}

// --- Rows as text ---

QString directionText(RowDirection direction) {
    switch (direction) {
        case RowDirection::ToModule:
            return mt::kToModule;
        case RowDirection::FromModule:
            return mt::kFromModule;
        case RowDirection::Line:
            break;
    }
    return mt::kLine;
}

QString kindText(RowKind kind) {
    switch (kind) {
        case RowKind::Command:
            return mt::kKindCommand;
        case RowKind::Reply:
            return mt::kKindReply;
        case RowKind::Data:
            return mt::kKindData;
        case RowKind::Line:
            break;
    }
    return mt::kKindLine;
}

// A negative maxBytes means no limit. D7 FE 01 with maxBytes 2 gives "D7 FE" followed by the
// more-bytes text counting 3.
QString hexText(const QByteArray& bytes, qsizetype maxBytes) {
    const bool cut = maxBytes >= 0 && bytes.size() > maxBytes;
    const QByteArray shown = cut ? bytes.left(maxBytes) : bytes;
    QString text = QString::fromLatin1(shown.toHex(' ')).toUpper();
    if (cut) {
        text += QLatin1Char(' ') + mt::kMoreBytes.arg(bytes.size());
    }
    return text;
}

QString printableText(const QByteArray& bytes, qsizetype maxBytes) {
    const qsizetype length = maxBytes >= 0 ? std::min(maxBytes, bytes.size()) : bytes.size();
    QString text(length, Qt::Uninitialized);
    for (qsizetype i = 0; i < length; ++i) {
        const auto byte = static_cast<std::uint8_t>(bytes[i]);
        // Only printable ASCII from 0x20 to 0x7E is shown as itself; other bytes show as '.'.
        text[i] = byte >= 0x20 && byte < 0x7F ? QChar(byte) : QLatin1Char('.');
    }
    if (length < bytes.size()) {
        text += QStringLiteral("…");
    }
    return text;
}

namespace {

QString lineText(const MonitorRow& row, const QString& direction) {
    QStringList fields = {QString::number(row.millis), QStringLiteral("+%1").arg(row.gapMillis),
                          direction, QStringLiteral("DTR=%1").arg(bit(row.dtr)),
                          QStringLiteral("RTS=%1").arg(bit(row.rts))};
    // Rows without bytes, such as line events, omit both the hex and the ASCII fields.
    if (!row.bytes.isEmpty()) {
        fields << hexText(row.bytes)
               << QLatin1Char('|') + printableText(row.bytes) + QLatin1Char('|');
    }
    fields << row.meaning;
    return fields.join(QLatin1Char(' '));
}

}  // namespace

QString rowText(const MonitorRow& row) {
    return lineText(row, directionText(row.direction));
}

QString directionWord(RowDirection direction) {
    switch (direction) {
        case RowDirection::ToModule:
            return QStringLiteral("to_module");
        case RowDirection::FromModule:
            return QStringLiteral("from_module");
        case RowDirection::Line:
            break;
    }
    return QStringLiteral("line");
}

QString kindWord(RowKind kind) {
    switch (kind) {
        case RowKind::Command:
            return QStringLiteral("command");
        case RowKind::Reply:
            return QStringLiteral("reply");
        case RowKind::Data:
            return QStringLiteral("data");
        case RowKind::Line:
            break;
    }
    return QStringLiteral("line");
}

QString textFileHeader() {
    return QStringLiteral("time_ms gap_ms direction DTR RTS hex |ascii| meaning");
}

QString textFileLine(const MonitorRow& row) {
    return lineText(row, directionWord(row.direction));
}

QString csvHeader() {
    return QStringLiteral("number,millis,gap_millis,time,direction,kind,dtr,rts,hex,meaning");
}

QString csvLine(const MonitorRow& row) {
    const QString time = isoTime(QDateTime::fromMSecsSinceEpoch(row.epochMillis));
    const QStringList fields = {QString::number(row.number),
                                QString::number(row.millis),
                                QString::number(row.gapMillis),
                                time,
                                directionWord(row.direction),
                                kindWord(row.kind),
                                bit(row.dtr),
                                bit(row.rts),
                                plainHex(row.bytes),
                                csvField(row.meaning)};
    return fields.join(QLatin1Char(','));
}

bool rowMatches(const MonitorRow& row, const RowFilter& filter) {
    switch (row.direction) {
        case RowDirection::ToModule:
            if (!filter.toModule) {
                return false;
            }
            break;
        case RowDirection::FromModule:
            if (!filter.fromModule) {
                return false;
            }
            break;
        // Line rows pass the direction check whatever the filter says, leaving them to lineEvents.
        case RowDirection::Line:
            break;
    }
    const bool kindShown = (row.kind == RowKind::Command && filter.commands) ||
                           (row.kind == RowKind::Reply && filter.replies) ||
                           (row.kind == RowKind::Data && filter.data) ||
                           (row.kind == RowKind::Line && filter.lineEvents);
    if (!kindShown) {
        return false;
    }
    const QString search = filter.search.trimmed();
    // A search that appears in the meaning, ignoring case, matches first; otherwise it is tried as
    // hex bytes.
    if (search.isEmpty() || row.meaning.contains(search, Qt::CaseInsensitive)) {
        return true;
    }
    // "d7 fe" or "D7:FE" becomes "D7FE". An odd number of digits cannot line up with whole bytes,
    // so it matches nothing.
    QString hex = search.toUpper();
    hex.remove(QLatin1Char(' '));
    hex.remove(QLatin1Char(':'));
    if (hex.isEmpty() || hex.size() % 2 != 0) {
        return false;
    }
    const QString bytes = plainHex(row.bytes);
    for (qsizetype at = bytes.indexOf(hex); at >= 0; at = bytes.indexOf(hex, at + 1)) {
        // Only even offsets count, so "7F" does not match D7 FE, whose "D7FE" holds 7F at offset
        // 1, across the byte boundary.
        if (at % 2 == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace kcon::core

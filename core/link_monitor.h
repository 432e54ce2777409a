#pragma once

// The link monitor: every event on the serial line as a row, with what the console made of it.
// It observes the link (SerialLink::setObserver); the link, the senders and the reply parser
// report where they act, so a row says what the console did, never what a second reading of
// the bytes would guess. Rows live in a bounded ring; those pushed out are counted.

#include "core/link_observer.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>

namespace kcon::ui {
class Toolkit;
}

namespace kcon::core {

class SerialLink;

enum class RowDirection : std::uint8_t { ToModule, FromModule, Line };
enum class RowKind : std::uint8_t { Command, Reply, Data, Line };

struct MonitorRow {
    std::uint64_t number = 0;  // from 1 since the monitor started, never reused
    qint64 millis = 0;         // since the monitor started
    qint64 gapMillis = 0;      // since the row before it (0 for the first)
    qint64 epochMillis = 0;    // the time of day, milliseconds since 1970 (UTC)
    RowDirection direction = RowDirection::Line;
    RowKind kind = RowKind::Line;
    bool dtr = false;
    bool rts = false;
    QByteArray bytes;
    QString meaning;
};

// The ring's bounds: the rows kept, and the line bytes they hold together.
struct MonitorLimits {
    std::size_t rows = 100000;
    qsizetype bytes = 16 * 1024 * 1024;
};

class LinkMonitor final : public LinkObserver {
public:
    using Limits = MonitorLimits;
    explicit LinkMonitor(ui::Toolkit& toolkit, Limits limits = {});
    ~LinkMonitor() override;
    LinkMonitor(const LinkMonitor&) = delete;
    LinkMonitor& operator=(const LinkMonitor&) = delete;

    // Observes `link` from now on; the first attach starts the monitor's clock.
    void attach(SerialLink& link);
    // Stops observing; bytes still waiting for the parser's word become a row of their own.
    void detach();
    bool isAttached() const { return m_link != nullptr; }

    const std::deque<MonitorRow>& rows() const { return m_rows; }
    const Limits& limits() const { return m_limits; }
    // Rows pushed out of the ring by newer ones (or cleared).
    std::uint64_t droppedRows() const { return m_droppedRows; }
    // Every row made since the start, kept or not.
    std::uint64_t rowsMade() const { return m_nextNumber - 1; }
    void clear();
    // Puts out a run of skipped bytes that is still growing.
    void flush();
    // Called with each row as it is made (kcon-cli --trace).
    void setRowHandler(std::function<void(const MonitorRow&)> handler) {
        m_rowHandler = std::move(handler);
    }

    // LinkObserver
    void portOpened(const QString& device, const QString& settings) override;
    void portClosed() override;
    void lineChanged(bool dtr, bool rts) override;
    void written(const QByteArray& bytes, bool dtr, bool rts) override;
    void read(const QByteArray& bytes) override;
    void blockBegun(const QString& what) override;
    void blockEnded() override;
    void understood(Reading reading, const QString& meaning, qsizetype unparsed = 0) override;

private:
    // A row begun at the current time with the current line state.
    MonitorRow begin(RowDirection direction, RowKind kind) const;
    void emitRow(MonitorRow row);
    void emitHeld();
    void emitUnread();
    qint64 now() const;

    ui::Toolkit& m_toolkit;
    Limits m_limits;
    SerialLink* m_link = nullptr;
    bool m_started = false;
    std::chrono::milliseconds m_startMonotonic{0};
    qint64 m_startEpoch = 0;
    bool m_dtr = false;
    bool m_rts = false;
    bool m_open = false;

    std::deque<MonitorRow> m_rows;
    qsizetype m_rowBytes = 0;
    std::uint64_t m_droppedRows = 0;
    std::uint64_t m_nextNumber = 1;
    qint64 m_lastMillis = -1;

    // Bytes read that the parser has not spoken for yet, from the time of the first.
    MonitorRow m_unread;
    bool m_hasUnread = false;
    // A run of skipped bytes, grown while the parser goes on skipping.
    MonitorRow m_held;
    bool m_hasHeld = false;
    // The writes of a named block.
    MonitorRow m_block;
    bool m_inBlock = false;

    std::function<void(const MonitorRow&)> m_rowHandler;
};

// --- Rows as text ---
QString directionText(RowDirection direction);
QString kindText(RowKind kind);
// "D7 FF 02"; more than `maxBytes` bytes end in "… (N 字节)" (`monitor_texts::kMoreBytes`).
QString hexText(const QByteArray& bytes, qsizetype maxBytes = -1);
// Printable ASCII as it is, every other byte as ".".
QString printableText(const QByteArray& bytes, qsizetype maxBytes = -1);
// One line: time, gap, direction, DTR, RTS, hex, printable, meaning.
QString rowText(const MonitorRow& row);
// The direction and the kind in the words files and scripts read, the same in every language:
// "to_module", "from_module", "line"; "command", "reply", "data", "line".
QString directionWord(RowDirection direction);
QString kindWord(RowKind kind);
// Rows in a file: the words above in place of the shown ones, under a header line naming the
// columns. The meaning stays as the monitor made it.
QString csvHeader();
QString csvLine(const MonitorRow& row);
QString textFileHeader();
QString textFileLine(const MonitorRow& row);

// What the operator filters and searches rows by.
struct RowFilter {
    bool toModule = true;
    bool fromModule = true;
    bool commands = true;
    bool replies = true;
    bool data = true;
    bool lineEvents = true;
    // Matched against the meaning (case ignored) and against the bytes as hex, at byte
    // boundaries, spaces and colons ignored ("d7ff", "D7:FF", "设置频率").
    QString search;
};
bool rowMatches(const MonitorRow& row, const RowFilter& filter);

}  // namespace kcon::core

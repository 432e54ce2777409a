/*
 * Turns the simulator's received and sent bytes into numbered, timed link-monitor rows for a
 * pcapng recorder. Incoming bytes become a command row when describeFrame recognises them, and a
 * data row otherwise; outgoing bytes become a reply or a data row. Both kinds go through add,
 * which stamps each row with the monotonic time since construction plus the wall-clock time taken
 * then.
 */
#include "tools/sim/capture_log.h"

#include "core/command_table.h"
#include "core/monitor_texts.h"

#include <QDateTime>

#include <optional>

namespace kcon::sim {

CaptureLog::CaptureLog(const QString& path, const QString& device)
    : m_recorder(path, QStringLiteral("kcon-sim"), device),
      m_startEpoch(QDateTime::currentMSecsSinceEpoch()) {
    m_clock.start();
}

void CaptureLog::received(const QByteArray& bytes) {
    const std::optional<QString> frame = core::describeFrame(bytes);
    add(core::RowDirection::ToModule, frame ? core::RowKind::Command : core::RowKind::Data, bytes,
        frame.value_or(core::monitor_texts::kReceivedData));
}

void CaptureLog::sent(const QByteArray& bytes, bool reply) {
    add(core::RowDirection::FromModule, reply ? core::RowKind::Reply : core::RowKind::Data, bytes,
        reply ? kReply : core::monitor_texts::kReceivedData);
}

void CaptureLog::add(core::RowDirection direction, core::RowKind kind, const QByteArray& bytes,
                     const QString& meaning) {
    core::MonitorRow row;
    row.number = ++m_rows;
    row.millis = m_clock.elapsed();
    // The first row has nothing before it, so its gap is 0: rows at 0, 120 and 150 ms get gaps 0,
    // 120 and 30.
    row.gapMillis = m_rows == 1 ? 0 : row.millis - m_lastMillis;
    m_lastMillis = row.millis;
    row.epochMillis = m_startEpoch + row.millis;
    row.direction = direction;
    row.kind = kind;
    row.bytes = bytes;
    row.meaning = meaning;
    m_recorder.add(row);
}

}  // namespace kcon::sim

#pragma once

// kcon-sim's --pcapng capture.

#include "core/link_monitor.h"
#include "core/monitor_files.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>

#include <cstdint>

namespace kcon::sim {

// What the simulator received and sent, as rows of the console's link monitor for a pcapng
// capture: received bytes go "PC→模块" as on the console's side, so the two captures compare.
class CaptureLog {
public:
    CaptureLog(const QString& path, const QString& device);
    bool ok() const { return m_recorder.ok(); }
    const QString& error() const { return m_recorder.error(); }
    bool finish() { return m_recorder.finish(); }

    void received(const QByteArray& bytes);
    void sent(const QByteArray& bytes, bool reply);

private:
    void add(core::RowDirection direction, core::RowKind kind, const QByteArray& bytes,
             const QString& meaning);

    const QString kReply = QStringLiteral("模块应答");
    core::PcapngRecorder m_recorder;
    QElapsedTimer m_clock;
    qint64 m_startEpoch;
    std::uint64_t m_rows = 0;
    qint64 m_lastMillis = 0;
};

}  // namespace kcon::sim

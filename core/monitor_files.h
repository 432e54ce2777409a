#pragma once

// The link monitor's rows written to a file: pcapng for Wireshark, CSV for scripts, or the rows
// as text. Every file is written through QSaveFile, unbuffered, so that a full disk or a
// missing permission is seen and an old file of that name stays as it was.

#include "core/link_monitor.h"

#include <QSaveFile>
#include <QString>

#include <memory>
#include <vector>

namespace kcon::core {

enum class MonitorFileFormat { Pcapng, Csv, Text };
// By the name's ending: ".pcapng", ".csv", anything else text.
MonitorFileFormat monitorFileFormat(const QString& path);

// Writes the rows; empty on success, otherwise the reason.
QString saveMonitorRows(const QString& path, const std::vector<const MonitorRow*>& rows,
                        const QString& device);

// A pcapng capture written row by row while a run goes on (kcon-cli --pcapng, kcon-sim
// --pcapng) and put in place at the end.
class PcapngRecorder {
public:
    // Opens the file; error() tells why it could not be.
    PcapngRecorder(const QString& path, const QString& application, const QString& device);
    ~PcapngRecorder();
    bool ok() const { return m_error.isEmpty(); }
    const QString& error() const { return m_error; }
    void add(const MonitorRow& row);
    // Puts the file in place; false (with error()) when a write failed on the way.
    bool finish();

private:
    void write(const QByteArray& bytes);

    std::unique_ptr<QSaveFile> m_file;
    QString m_error;
};

}  // namespace kcon::core

#pragma once

// The link monitor's rows written to a file: pcapng for Wireshark, CSV for scripts, or the rows
// as text. The window's files are written through QSaveFile, unbuffered, so that a full disk or
// a missing permission is seen and an old file of that name stays as it was.

#include "core/link_monitor.h"

#include <QFile>
#include <QString>

#include <vector>

namespace kcon::core {

enum class MonitorFileFormat { Pcapng, Csv, Text };
// By the name's ending: ".pcapng", ".csv", anything else text.
MonitorFileFormat monitorFileFormat(const QString& path);

// Writes the rows in the format the name ends with; empty on success, otherwise the reason.
QString saveMonitorRows(const QString& path, const std::vector<const MonitorRow*>& rows,
                        const QString& device);
// The same in the format given, whatever the name.
QString saveMonitorRows(const QString& path, MonitorFileFormat format,
                        const std::vector<const MonitorRow*>& rows, const QString& device);

// A pcapng capture written row by row while a run goes on (kcon-cli --pcapng, kcon-sim
// --pcapng). Unlike the files saved from the window, each block goes straight to the named file
// as it comes, unbuffered, and every write is checked: a run that fills the disk half-way keeps
// the blocks written up to then, a capture Wireshark reads, instead of losing all of it with a
// replacement file that cannot be put in place; and a device or a link named as the capture
// (/dev/full, a pipe) is written, never replaced by a file of that name. After a failed write
// nothing more is written.
class PcapngRecorder {
public:
    // Opens the file (emptied) and writes the header; error() tells why either failed.
    PcapngRecorder(const QString& path, const QString& application, const QString& device);
    ~PcapngRecorder();
    PcapngRecorder(const PcapngRecorder&) = delete;
    PcapngRecorder& operator=(const PcapngRecorder&) = delete;

    // False when the file could not be opened, or once a write failed.
    bool ok() const { return m_error.isEmpty(); }
    // The file was opened: a failure since is one of writing.
    bool opened() const { return m_opened; }
    const QString& error() const { return m_error; }
    // False when the row could not be written (now or earlier).
    bool add(const MonitorRow& row);
    // Closes the file; false (with error()) when a write failed on the way.
    bool finish();

private:
    bool write(const QByteArray& bytes);

    QFile m_file;
    bool m_opened = false;
    qint64 m_whole = 0;  // bytes of the blocks written whole
    QString m_error;
};

}  // namespace kcon::core

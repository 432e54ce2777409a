/*
 * Builds the link monitor's rows into a file's contents in one of three formats for the window's
 * saves, and streams pcapng blocks into an open file while a run goes on. Saves pick the format by
 * the name's ending, build the whole file in memory and pass it to saveFileContents.
 * PcapngRecorder writes the header when it is constructed and then one packet block for each
 * add(). It counts in m_whole the bytes of blocks written whole, so a failed write can cut the
 * file back to the last whole block.
 */
#include "core/monitor_files.h"

#include "core/pcapng.h"
#include "core/work_files.h"

namespace kcon::core {

namespace {

// The application name written into the header of the files saved from the window.
const QString kApplication = QStringLiteral("kcon");

// In CSV and text, the header and every row end with CRLF, so an empty row list still gives a file
// holding only the header.
QByteArray contents(MonitorFileFormat format, const std::vector<const MonitorRow*>& rows,
                    const QString& device) {
    QByteArray out;
    switch (format) {
        case MonitorFileFormat::Pcapng:
            out = pcapngHeader(kApplication, device);
            for (const MonitorRow* row : rows) {
                out += pcapngPacket(*row);
            }
            break;
        case MonitorFileFormat::Csv:
            out = csvHeader().toUtf8() + "\r\n";
            for (const MonitorRow* row : rows) {
                out += csvLine(*row).toUtf8() + "\r\n";
            }
            break;
        case MonitorFileFormat::Text:
            out = textFileHeader().toUtf8() + "\r\n";
            for (const MonitorRow* row : rows) {
                out += textFileLine(*row).toUtf8() + "\r\n";
            }
            break;
    }
    return out;
}

}  // namespace

MonitorFileFormat monitorFileFormat(const QString& path) {
    // Case is ignored, so "LOG.PCAPNG" is pcapng; any other ending, and a name with none, gives
    // text.
    if (path.endsWith(QStringLiteral(".pcapng"), Qt::CaseInsensitive)) {
        return MonitorFileFormat::Pcapng;
    }
    if (path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive)) {
        return MonitorFileFormat::Csv;
    }
    return MonitorFileFormat::Text;
}

QString saveMonitorRows(const QString& path, const std::vector<const MonitorRow*>& rows,
                        const QString& device) {
    return saveMonitorRows(path, monitorFileFormat(path), rows, device);
}

QString saveMonitorRows(const QString& path, MonitorFileFormat format,
                        const std::vector<const MonitorRow*>& rows, const QString& device) {
    return saveFileContents(path, contents(format, rows, device));
}

PcapngRecorder::PcapngRecorder(const QString& path, const QString& application,
                               const QString& device)
    : m_file(path) {
    // Truncate empties an existing file, and Unbuffered makes each write reach the device at once,
    // so an error shows on the write that met it. When opening fails, m_opened stays false and no
    // header is written.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        m_error = m_file.errorString();
        return;
    }
    m_opened = true;
    write(pcapngHeader(application, device));
}

PcapngRecorder::~PcapngRecorder() {
    finish();
}

bool PcapngRecorder::write(const QByteArray& bytes) {
    // Once m_error is set, ok() is false, so every later add returns false without writing.
    if (!ok() || !m_file.isOpen()) {
        return false;
    }
    // A file that takes part of a block (a full disk, a size limit) says why only when asked to
    // take the rest.
    qsizetype done = 0;
    while (done < bytes.size()) {
        const qint64 written = m_file.write(bytes.constData() + done, bytes.size() - done);
        if (written <= 0) {
            m_error = m_file.errorString();
            // The part of a block would end the capture with a packet Wireshark calls cut
            // short: the file ends after the last whole block where it can be cut back.
            if (done > 0 && m_file.size() > m_whole) {
                m_file.resize(m_whole);
            }
            return false;
        }
        done += written;
    }
    // m_whole grows only after a whole block has gone out. For example, after a 100-byte header,
    // if a 60-byte packet fails after 40 bytes, the file holds 140 bytes and is resized back to
    // 100.
    m_whole += bytes.size();
    return true;
}

bool PcapngRecorder::add(const MonitorRow& row) {
    return write(pcapngPacket(row));
}

bool PcapngRecorder::finish() {
    // The destructor calls this again; closing a QFile that is already closed does nothing. The
    // result is ok(), which reflects a failure to open and any failed write.
    m_file.close();
    return ok();
}

}  // namespace kcon::core

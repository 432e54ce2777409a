#include "core/monitor_files.h"

#include "core/pcapng.h"
#include "core/work_files.h"

namespace kcon::core {

namespace {

const QString kApplication = QStringLiteral("kcon");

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
            for (const MonitorRow* row : rows) {
                out += rowText(*row).toUtf8() + "\r\n";
            }
            break;
    }
    return out;
}

}  // namespace

MonitorFileFormat monitorFileFormat(const QString& path) {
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
    return saveFileContents(path, contents(monitorFileFormat(path), rows, device));
}

PcapngRecorder::PcapngRecorder(const QString& path, const QString& application,
                               const QString& device)
    : m_file(std::make_unique<QSaveFile>(path)) {
    if (!m_file->open(QIODevice::WriteOnly)) {
        m_error = m_file->errorString();
        return;
    }
    write(pcapngHeader(application, device));
}

PcapngRecorder::~PcapngRecorder() {
    if (m_file->isOpen()) {
        m_file->cancelWriting();
        m_file->commit();
    }
}

void PcapngRecorder::write(const QByteArray& bytes) {
    if (ok() && m_file->write(bytes) != bytes.size()) {
        m_error = m_file->errorString();
    }
}

void PcapngRecorder::add(const MonitorRow& row) {
    write(pcapngPacket(row));
}

bool PcapngRecorder::finish() {
    if (!m_file->isOpen()) {
        return false;
    }
    if (!ok()) {
        m_file->cancelWriting();
        m_file->commit();
        return false;
    }
    if (!m_file->commit()) {
        m_error = m_file->errorString();
        return false;
    }
    return true;
}

}  // namespace kcon::core

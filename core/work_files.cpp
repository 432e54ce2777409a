#include "core/work_files.h"

#include "core/texts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace kcon::core {

WorkFiles::WorkFiles(QString directory) : m_directory(std::move(directory)) {}

QString WorkFiles::path(const QString& fileName) const {
    return QDir(m_directory).filePath(fileName);
}

FileRead WorkFiles::read(const QString& fileName) const {
    return readFile(path(fileName));
}

FileRead readFile(const QString& path) {
    QFile file(path);
    if (!file.exists()) {
        return {FileRead::Status::Missing, {}, {}};
    }
    if (!file.open(QIODevice::ReadOnly)) {
        return {FileRead::Status::Unreadable, {}, file.errorString()};
    }
    // The size is checked on what is read, not on what the directory says: a device or a
    // growing file must not be read without bound.
    QByteArray bytes = file.read(kMaxFileBytes + 1);
    if (bytes.size() > kMaxFileBytes) {
        return {FileRead::Status::TooLarge, {}, texts::kFileTooLarge.arg(kMaxFileBytes)};
    }
    if (file.error() != QFileDevice::NoError) {
        return {FileRead::Status::Unreadable, {}, file.errorString()};
    }
    return {FileRead::Status::Ok, std::move(bytes), {}};
}

QString WorkFiles::writeLine(const QString& fileName, const QByteArray& line) const {
    return saveFileContents(path(fileName), line + "\r\n");
}

QString saveFileContents(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        return file.errorString();
    }
    // Unbuffered, so a short write (a full disk, a size limit) is seen here: QSaveFile's own
    // flush at commit can report a partly written file as saved.
    if (file.write(bytes) != bytes.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        file.commit();
        return reason;
    }
    if (!file.commit()) {
        return file.errorString();
    }
    return {};
}

QString readFailureMessage(const WorkFiles& files, const QString& fileName, const FileRead& read) {
    const QString reason = read.missing() ? texts::kFileMissing : read.error;
    return texts::kFileReadFailed.arg(QDir::toNativeSeparators(files.path(fileName)), reason);
}

QString writeFailureMessage(const WorkFiles& files, const QString& fileName,
                            const QString& reason) {
    return texts::kFileWriteFailed.arg(QDir::toNativeSeparators(files.path(fileName)), reason);
}

}  // namespace kcon::core

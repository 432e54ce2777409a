#pragma once

// The console's files: small one-line text files in one directory (the current directory of
// the console, a temporary one in tests). Every file is read whole and replaced whole; a
// replacement is written beside the old file and renamed over it, so a crash, a kill or a full
// disk in the middle of a write leaves the old file as it was.

#include <QByteArray>
#include <QString>

namespace kcon::core {

// The largest file the console reads. The data files hold a few hundred bytes; a file larger
// than this is refused with a message rather than shown and sent byte by byte. Showing a file
// of this size as hex text holds the window for well under 100 ms; a megabyte held it for half
// a second.
inline constexpr qint64 kMaxFileBytes = 128 * 1024;

struct FileRead {
    enum class Status { Ok, Missing, TooLarge, Unreadable };
    Status status = Status::Missing;
    QByteArray bytes;  // the whole file when Ok
    QString error;     // the reason, for the operator, when neither Ok nor Missing

    bool ok() const { return status == Status::Ok; }
    bool missing() const { return status == Status::Missing; }
};

class WorkFiles {
public:
    explicit WorkFiles(QString directory);

    const QString& directory() const { return m_directory; }
    QString path(const QString& fileName) const;

    FileRead read(const QString& fileName) const;
    // Replaces the file with `line` followed by CR LF. Returns an empty string on success,
    // otherwise the reason; the old file is then untouched.
    QString writeLine(const QString& fileName, const QByteArray& line) const;

private:
    QString m_directory;
};

// The file at `path`, read whole as WorkFiles::read reads its files.
FileRead readFile(const QString& path);

// Replaces the file at `path` with `bytes` through QSaveFile. Returns an empty string on
// success, otherwise the reason; the old file is then untouched.
QString saveFileContents(const QString& path, const QByteArray& bytes);

// "文件 <path> ...: <reason>" messages for the operator, titled 警告.
QString readFailureMessage(const WorkFiles& files, const QString& fileName, const FileRead& read);
QString writeFailureMessage(const WorkFiles& files, const QString& fileName, const QString& reason);

}  // namespace kcon::core

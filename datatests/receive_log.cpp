#include "datatests/receive_log.h"

#include "core/hex_text.h"
#include "core/main_window.h"
#include "core/serial_link.h"
#include "core/texts.h"
#include "core/timings.h"
#include "core/value_text.h"
#include "core/work_files.h"
#include "datatests/data_texts.h"
#include "ui/toolkit.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

#include <unistd.h>

namespace kcon::datatests {

namespace {

using core::timings::kEndOfBurst;
using core::timings::kLogFailureReport;
using core::timings::kLogFlush;

// Sorts as text in time order and reads the same whatever the desktop's language.
const QString kLineTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz");
const QString kSuggestedNameTimeFormat = QStringLiteral("yyyyMMdd-HHmmss");

// A file written on at its end that does not end with a line break (the last line of a log cut
// short by a crash) would have the first new line glued to it.
bool endsInsideALine(const QString& path) {
    // Only a regular file is read: opening a pipe or a device to look could hang the window.
    if (!QFileInfo(path).isFile()) {
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() == 0 || !file.seek(file.size() - 1)) {
        return false;
    }
    char last = '\n';
    return file.getChar(&last) && last != '\n';
}

// The names under which a program reaches its own standard output.
bool namesStandardOutput(const QString& path) {
    return path == QLatin1String("/dev/stdout") || path == QLatin1String("/dev/fd/1") ||
           path == QLatin1String("/proc/self/fd/1");
}

// Opened by name, standard output would be a file description of its own: its position starts
// at 0 whatever the shell has written, so a redirected log overwrites the file's head, and the
// shell's next write (`{ kcon-cli log; echo END; } > f`) lands over the log's first line. Through
// the descriptor the program was given, the log goes where the shell's position is and moves it
// on, and a pipe or a device is never asked to seek to an end it does not have.
std::unique_ptr<QFile> openLogFile(const QString& path) {
    auto file = std::make_unique<QFile>(path);
    // Unbuffered: each flush is one write to the file, so a short one is seen at once.
    if (namesStandardOutput(path)) {
        file->open(STDOUT_FILENO, QIODevice::WriteOnly | QIODevice::Unbuffered,
                   QFileDevice::DontCloseHandle);
    } else if (QFileInfo::exists(path) && !QFileInfo(path).isFile()) {
        // A pipe or a device has no end to append at.
        file->open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    } else {
        file->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered);
    }
    return file;
}

}  // namespace

ReceiveLog::ReceiveLog(core::MainWindow& main, core::SerialLink& link, ui::Toolkit& toolkit,
                       const core::WorkFiles& files)
    : m_link(link),
      m_toolkit(toolkit),
      m_files(files),
      m_burstTimer(toolkit.createTimer("receiveLogBurst")),
      m_flushTimer(toolkit.createTimer("receiveLogFlush")),
      m_reportTimer(toolkit.createTimer("receiveLogReport")) {
    m_item = &main.dataMenu->addAction("receiveLog", texts::kReceiveLogStart);
    m_item->onTriggered([this] { toggle(); });
    m_burstTimer->setInterval(kEndOfBurst);
    m_burstTimer->onTick([this] { burstTick(); });
    m_flushTimer->setInterval(kLogFlush);
    m_flushTimer->onTick([this] { flushTick(); });
    m_reportTimer->setInterval(kLogFailureReport);
    m_reportTimer->onTick([this] {
        m_reportTimer->stop();
        m_toolkit.messageBox(m_failure, core::texts::kTitleWarning, ui::MessageIcon::Warning);
    });
}

ReceiveLog::~ReceiveLog() {
    if (isLogging()) {
        finish();  // nobody is left to tell of a failure
    }
}

QString ReceiveLog::fileName() const {
    return m_file ? m_fileName : QString();
}

void ReceiveLog::portLost() {
    if (isLogging()) {
        stop();
    }
}

void ReceiveLog::toggle() {
    if (isLogging()) {
        stop();
    } else {
        start();
    }
}

void ReceiveLog::start() {
    const QString stamp = m_toolkit.currentDateTime().toString(kSuggestedNameTimeFormat);
    const core::Connection connection = m_link.connection();
    const std::optional<QString> path = m_toolkit.saveFileName(
        texts::kReceiveLogPickTitle, QDir(m_files.directory()).absolutePath(),
        texts::kReceiveLogSuggestedName.arg(stamp));
    // A port lost while the picker was open stops every log, and so this one before it starts:
    // the lost-port message that follows says why nothing is written.
    if (!path || path->isEmpty() || m_link.hasEnded(connection)) {
        return;
    }
    // Standard output goes on from wherever its writer left it.
    const bool continueLine = !namesStandardOutput(*path) && endsInsideALine(*path);
    auto file = openLogFile(*path);
    if (!file->isOpen()) {
        m_lastError = file->errorString();
        m_toolkit.messageBox(
            texts::kReceiveLogOpenFailed.arg(QDir::toNativeSeparators(*path), file->errorString()),
            core::texts::kTitleWarning, ui::MessageIcon::Warning);
        return;
    }
    m_file = std::move(file);
    m_fileName = *path;
    m_pending = continueLine ? QByteArray("\n") : QByteArray();
    m_lineBytes = -1;
    m_tap = m_link.addReceiveTap([this](const QByteArray& bytes) { received(bytes); });
    m_flushTimer->start();
    showCaption();
}

void ReceiveLog::stop() {
    const QString message = finish();
    if (!message.isEmpty()) {
        m_toolkit.messageBox(message, core::texts::kTitleWarning, ui::MessageIcon::Warning);
    }
}

QString ReceiveLog::finish() {
    closeLine();
    const QString message = failureMessage(writePending());
    close();
    return message;
}

void ReceiveLog::close() {
    m_link.removeReceiveTap(m_tap);
    m_tap = 0;
    m_burstTimer->stop();
    m_flushTimer->stop();
    m_file.reset();
    m_pending.clear();
    m_lineBytes = -1;
    showCaption();
}

void ReceiveLog::received(const QByteArray& bytes) {
    m_lastByte = m_toolkit.monotonicTime();
    if (!m_burstTimer->isActive()) {
        m_burstTimer->setInterval(kEndOfBurst);
        m_burstTimer->start();
    }
    for (qsizetype at = 0; at < bytes.size();) {
        if (m_lineBytes < 0) {
            openLine();
        }
        const qsizetype take = std::min<qsizetype>(kLogLineBytes - m_lineBytes, bytes.size() - at);
        m_pending +=
            core::toHexColon(take == bytes.size() ? bytes : bytes.mid(at, take)).toLatin1();
        m_lineBytes += int(take);
        at += take;
        if (m_lineBytes == kLogLineBytes) {
            closeLine();
        }
    }
    if (m_pending.size() < kLogWriteAhead) {
        return;
    }
    const QString message = failureMessage(writePending());
    if (!message.isEmpty()) {
        // A message box here would run the event loop in the middle of the receive handler's
        // read: it is shown as soon as the handler has returned.
        close();
        m_failure = message;
        m_reportTimer->start();
    }
}

void ReceiveLog::openLine() {
    const QDateTime now = m_toolkit.currentDateTime();
    const QByteArray time =
        (m_isoTimes ? core::isoTime(now) : now.toString(kLineTimeFormat)).toLatin1();
    // Hex-colon text needs no escaping inside a JSON string.
    m_pending += m_jsonLines ? "{\"time\": \"" + time + "\", \"bytes\": \"" : time + '\t';
    m_lineBytes = 0;
}

void ReceiveLog::closeLine() {
    if (m_lineBytes >= 0) {
        m_pending += m_jsonLines ? "\"}\n" : "\n";
        m_lineBytes = -1;
    }
}

void ReceiveLog::burstTick() {
    const auto quiet = m_toolkit.monotonicTime() - m_lastByte;
    if (quiet < kEndOfBurst) {
        // Bytes came since the timer was started: the burst ends a full quiet time after them.
        m_burstTimer->setInterval(std::chrono::duration_cast<ui::Millis>(kEndOfBurst - quiet));
        return;
    }
    m_burstTimer->stop();
    closeLine();
}

void ReceiveLog::flushTick() {
    const QString message = failureMessage(writePending());
    if (!message.isEmpty()) {
        close();
        m_toolkit.messageBox(message, core::texts::kTitleWarning, ui::MessageIcon::Warning);
    }
}

QString ReceiveLog::writePending() {
    if (!m_file) {
        return {};
    }
    // A file that takes part of the text (a full disk, a size limit) says why only when asked
    // to take the rest.
    qsizetype done = 0;
    while (done < m_pending.size()) {
        const qint64 written = m_file->write(m_pending.constData() + done, m_pending.size() - done);
        if (written <= 0) {
            m_pending.remove(0, done);
            m_lastError = m_file->errorString();
            return m_lastError;
        }
        done += written;
    }
    m_pending.clear();
    return {};
}

QString ReceiveLog::failureMessage(const QString& reason) const {
    if (reason.isEmpty()) {
        return {};
    }
    return texts::kReceiveLogWriteFailed.arg(QDir::toNativeSeparators(fileName()), reason);
}

void ReceiveLog::showCaption() {
    m_item->setText(isLogging() ? texts::kReceiveLogStop : texts::kReceiveLogStart);
}

}  // namespace kcon::datatests

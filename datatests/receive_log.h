#pragma once

// The receive log: the last item of the data menu writes every byte the console reads, module
// replies and plain bytes alike, to a file the operator picks, one line per burst:
//
//     2026-12-14 01:52:03.123<TAB>D7:FD:01:02:<LF>
//
// The time is local, to the millisecond, of the moment the line's first byte was read. A
// burst ends after the receive area's quiet time; a burst longer than kLogLineBytes goes on in
// further lines, each with its own time, so a gapless stream never makes one unbounded line.
//
// The text goes to the file as it comes: held in memory only until the next flush (every
// kLogFlush, or sooner once kLogWriteAhead bytes wait), written straight to the file (no
// replacement file: a crash keeps everything up to the last flush, a partly written line
// included). An existing file is written on at its end; standard output (/dev/stdout), at the
// position its writer has reached, never seeking. A write that fails stops the log with a
// message and leaves in the file what was written.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

namespace kcon::ui {
class Action;
class Timer;
class Toolkit;
}  // namespace kcon::ui
namespace kcon::core {
class MainWindow;
class SerialLink;
class WorkFiles;
}  // namespace kcon::core

namespace kcon::datatests {

// Received bytes per line of the log: a burst of any length stays readable, and no line holds
// more than a few kilobytes of text.
inline constexpr int kLogLineBytes = 1024;
// Text that waits longer than this is written at once, whatever the flush timer says: memory
// stays bounded however fast the bytes come.
inline constexpr qsizetype kLogWriteAhead = 64 * 1024;

class ReceiveLog {
public:
    // Adds its item at the end of the data menu.
    ReceiveLog(core::MainWindow& main, core::SerialLink& link, ui::Toolkit& toolkit,
               const core::WorkFiles& files);
    // The console is closing: what has come in is written and the file closed.
    ~ReceiveLog();
    ReceiveLog(const ReceiveLog&) = delete;
    ReceiveLog& operator=(const ReceiveLog&) = delete;

    bool isLogging() const { return m_file != nullptr; }
    // The file being written; empty when not logging.
    QString fileName() const;

    // The port is gone: the log ends with everything read up to then.
    void portLost();

    // Why the last open or write of the file failed (the system's words); empty if none did.
    const QString& lastError() const { return m_lastError; }

    // Each line as one JSON object instead, for programs that read the log:
    //     {"time": "2026-12-14T01:52:03.123+01:00", "bytes": "D7:FD:01:02:"}
    // Takes effect at the next start.
    void setJsonLines(bool json) { m_jsonLines = json; }
    // Each line's time in ISO 8601 with its offset from UTC (core::isoTime), as kcon-cli
    // writes every time. The window's log keeps the form above: its files are written on at
    // their end, and one file should not change its form half-way.
    void setIsoTimes(bool iso) { m_isoTimes = iso; }

private:
    void toggle();
    void start();
    // Ends the open line, writes what waits and closes the file. Returns the operator's message
    // when the last write failed, empty otherwise.
    QString finish();
    // Closes the file without writing anything more.
    void close();
    // finish(), telling the operator of a failure.
    void stop();

    void received(const QByteArray& bytes);
    void openLine();
    void closeLine();
    void burstTick();
    void flushTick();
    // Writes what waits; the reason when the file took less, empty otherwise.
    QString writePending();
    QString failureMessage(const QString& reason) const;
    void showCaption();

    core::SerialLink& m_link;
    ui::Toolkit& m_toolkit;
    const core::WorkFiles& m_files;
    ui::Action* m_item = nullptr;  // "记录接收数据……" / "停止记录接收数据"
    bool m_jsonLines = false;
    bool m_isoTimes = false;
    QString m_lastError;
    std::unique_ptr<ui::Timer> m_burstTimer;
    std::unique_ptr<ui::Timer> m_flushTimer;
    std::unique_ptr<ui::Timer> m_reportTimer;  // tells a failure met inside the receive path

    std::unique_ptr<QFile> m_file;
    QString m_fileName;  // as picked: a file opened on standard output has no name of its own
    int m_tap = 0;
    QByteArray m_pending;                     // text not yet written
    int m_lineBytes = -1;                     // bytes in the open line; -1: no line open
    std::chrono::milliseconds m_lastByte{0};  // monotonic time of the last byte read
    QString m_failure;                        // the message m_reportTimer shows
};

}  // namespace kcon::datatests

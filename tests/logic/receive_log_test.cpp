// The receive log: the data menu's last item writes every byte read to a file the operator
// picks, one timed line per burst, as it comes; a failed write stops it and keeps what was
// written.

#include "datatests/receive_log.h"
#include "core/hex_text.h"
#include "core/receive_handler.h"
#include "tests/logic/data_test_fixture.h"

#include <QDateTime>
#include <QFileInfo>

#include "tests/file_size_limit.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

namespace kcon::testing {
namespace {

const QString kStart = QStringLiteral("记录接收数据……");
const QString kStop = QStringLiteral("停止记录接收数据");

// The local time the first byte of each test comes at.
const QDateTime kFirstByte(QDate(2026, 12, 14), QTime(1, 52, 3, 123));

QByteArray pattern(int count, int from = 0) {
    QByteArray bytes;
    for (int i = 0; i < count; ++i) {
        bytes.append(char((from + i) & 0xFF));
    }
    return bytes;
}

QByteArray hex(const QByteArray& bytes) {
    return core::toHexColon(bytes).toLatin1();
}

class ReceiveLog : public ::testing::Test, public DataTestFixture {
protected:
    void SetUp() override {
        connectModule(sim::Mode::Active);
        restartTime();
    }

    // The tests' bytes begin 100 ms from now, and the clock then reads kFirstByte.
    void restartTime() {
        m_origin = clock.now() + 100ms;
        toolkit.setBaseDateTime(kFirstByte.addMSecs(-m_origin.count()));
    }

    QString logPath() { return filePath(QStringLiteral("rx.log")); }
    QByteArray log() { return fileBytes(QStringLiteral("rx.log")); }
    QString item() { return toolkit.action("receiveLog")->text(); }

    void startLog(const QString& path) {
        toolkit.answerNextFilePick(path);
        ASSERT_TRUE(toolkit.trigger("receiveLog"));
    }
    void stopLog() { ASSERT_TRUE(toolkit.trigger("receiveLog")); }

    // Bytes read `at` after the first byte's time.
    void bytesAt(std::chrono::milliseconds at, const QByteArray& bytes) {
        port.injectAt(m_origin + at - clock.now(), bytes);
    }
    // The clock at `at` after the first byte's time.
    void advanceTo(std::chrono::milliseconds at) { clock.advance(m_origin + at - clock.now()); }
    void expectStopped() {
        EXPECT_EQ(item(), kStart);
        EXPECT_FALSE(toolkit.timer("receiveLogFlush")->isActive());
        EXPECT_FALSE(toolkit.timer("receiveLogBurst")->isActive());
    }

    std::chrono::milliseconds m_origin{0};
};

TEST_F(ReceiveLog, OneTimedLinePerBurstOfRepliesAndPlainBytesAlike) {
    EXPECT_EQ(toolkit.menu("dataMenu")->itemTexts(),
              (QStringList{"建立用户数据", "修改用户数据", "用户数据显示", "标准数据显示", "-",
                           "接收统计……", "记录接收数据……", "通信监视……"}));
    startLog(logPath());
    ASSERT_EQ(toolkit.filePicks().size(), 1u);
    const headless::FilePickRecord& pick = toolkit.filePicks().front();
    EXPECT_EQ(pick.title,
              QStringLiteral("记录接收数据到文件（选择已有的文件时，在其末尾接着记录）"));
    EXPECT_EQ(pick.directory, QDir(dataDir.path()).absolutePath());
    EXPECT_EQ(pick.suggestedName, QStringLiteral("receive-20261214-015203.log"));
    EXPECT_EQ(item(), kStop);

    bytesAt(0ms, hexBytes("01 02 03"));
    bytesAt(199ms, hexBytes("04"));  // within the quiet time: the same burst
    bytesAt(600ms, hexBytes("AA"));  // 401 ms later: a burst of its own
    // A module reply, parsed into the status panel and logged like any byte.
    clock.advance(1s);
    state().reply_flag = true;
    core::resetReplyParser(state(), console.link());
    bytesAt(1234ms, hexBytes("D7 F8 02 00"));
    advanceTo(1500ms);
    EXPECT_FALSE(state().reply_flag);
    stopLog();

    EXPECT_EQ(log(),
              "2026-12-14 01:52:03.123\t01:02:03:04:\n"
              "2026-12-14 01:52:03.723\tAA:\n"
              "2026-12-14 01:52:04.357\tD7:F8:02:00:\n");
    expectStopped();
    EXPECT_THAT(toolkit.messages(), ::testing::IsEmpty());
    // Stopped: nothing more is written.
    port.inject(hexBytes("55"));
    clock.advance(2s);
    EXPECT_TRUE(log().endsWith("D7:F8:02:00:\n"));
}

TEST_F(ReceiveLog, AGaplessStreamGoesOnInLinesOfBoundedLengthEachWithItsOwnTime) {
    startLog(logPath());
    const QByteArray first = pattern(datatests::kLogLineBytes);
    const QByteArray second = pattern(1000, 7);
    const QByteArray third = pattern(100, 50);
    bytesAt(0ms, first);
    bytesAt(150ms, second);
    bytesAt(300ms, third);
    advanceTo(1000ms);
    stopLog();

    const QByteArray secondLine = second + third.left(24);
    EXPECT_EQ(log(), "2026-12-14 01:52:03.123\t" + hex(first) + "\n" + "2026-12-14 01:52:03.273\t" +
                         hex(secondLine) + "\n" + "2026-12-14 01:52:03.423\t" + hex(third.mid(24)) +
                         "\n");
}

TEST_F(ReceiveLog, WhatComesInReachesTheFileWithinASecondAndAtOnceWhenMuchWaits) {
    startLog(logPath());
    // The log started 100 ms before the first byte; its flushes come every second from then.
    // A byte every 100 ms: one burst, still going on at the first flush.
    const QByteArray stream = pattern(9);
    for (int i = 0; i < stream.size(); ++i) {
        bytesAt(i * 100ms, stream.mid(i, 1));
    }
    advanceTo(899ms);
    EXPECT_EQ(log(), "");
    // Written as far as it has come, so a crash keeps it.
    advanceTo(900ms);
    EXPECT_EQ(log(), "2026-12-14 01:52:03.123\t" + hex(stream));
    advanceTo(1900ms);
    EXPECT_EQ(log(), "2026-12-14 01:52:03.123\t" + hex(stream) + "\n");

    // More text than the write-ahead: written in the read that brought it, not a second later.
    const QByteArray flood = pattern(int(datatests::kLogWriteAhead / 3) + 1);
    bytesAt(2000ms, flood);
    advanceTo(2001ms);
    EXPECT_GE(log().size(), datatests::kLogWriteAhead);
    stopLog();
    EXPECT_EQ(log().count('\n'),
              1 + (flood.size() + datatests::kLogLineBytes - 1) / datatests::kLogLineBytes);
}

TEST_F(ReceiveLog, AnExistingFileIsWrittenOnAtItsEnd) {
    struct Case {
        const char* name;
        QByteArray before;
        QByteArray after;
    };
    const Case cases[] = {
        {"whole lines stay", "2026-12-13 23:00:00.000\tEE:\n",
         "2026-12-13 23:00:00.000\tEE:\n2026-12-14 01:52:03.123\t01:\n"},
        {"a line cut short by a crash is ended first", "2026-12-13 23:00:00.000\tEE:F",
         "2026-12-13 23:00:00.000\tEE:F\n2026-12-14 01:52:03.123\t01:\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(QStringLiteral("rx.log"), c.before);
        startLog(logPath());
        bytesAt(0ms, hexBytes("01"));
        advanceTo(300ms);
        stopLog();
        EXPECT_EQ(log(), c.after);
        restartTime();
    }
}

TEST_F(ReceiveLog, AFileThatCannotBeOpenedIsSaidAndNothingIsLogged) {
    const QString missingDirectory = filePath(QStringLiteral("no-such-dir/rx.log"));
    for (const QString& path : {missingDirectory, dataDir.path()}) {
        SCOPED_TRACE(path.toStdString());
        toolkit.clearMessages();
        startLog(path);
        ASSERT_EQ(toolkit.messages().size(), 1u);
        EXPECT_EQ(toolkit.messages()[0].title, QStringLiteral("警告"));
        EXPECT_TRUE(toolkit.messages()[0].text.startsWith(
            QStringLiteral("无法打开记录文件 %1：\r\r").arg(path)));
        EXPECT_TRUE(toolkit.messages()[0].text.endsWith(QStringLiteral("接收数据没有记录。")));
        expectStopped();
    }
    EXPECT_FALSE(QFileInfo::exists(missingDirectory));

    // Cancelling the picker does nothing at all.
    toolkit.clearMessages();
    toolkit.answerNextFilePick(std::nullopt);
    ASSERT_TRUE(toolkit.trigger("receiveLog"));
    EXPECT_EQ(item(), kStart);
    EXPECT_THAT(toolkit.messages(), ::testing::IsEmpty());
}

// A full disk on demand: the file may grow to 100 bytes.
TEST_F(ReceiveLog, AFailedWriteStopsTheLogWithAMessageAndKeepsWhatWasWritten) {
    struct Case {
        const char* name;
        QByteArray bytes;  // read at 0 ms
        std::chrono::milliseconds stoppedAt;
        std::size_t messagesThen;
    };
    const Case cases[] = {
        {"at the flush", pattern(40), 900ms, 1},
        // A message box inside the receive handler's read would run the event loop there: it
        // comes once the handler has returned.
        {"in the read that passes the write-ahead", pattern(int(datatests::kLogWriteAhead / 3) + 1),
         0ms, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(logPath());
        toolkit.clearMessages();
        restartTime();
        startLog(logPath());
        {
            const FileSizeLimit limit(100);
            bytesAt(0ms, c.bytes);
            advanceTo(c.stoppedAt - 1ms);
            EXPECT_EQ(item(), kStop);
            advanceTo(c.stoppedAt);
            EXPECT_EQ(item(), kStart);
            EXPECT_EQ(toolkit.messages().size(), c.messagesThen);
            clock.advance(1ms);
        }
        ASSERT_EQ(toolkit.messages().size(), 1u);
        EXPECT_EQ(toolkit.messages()[0].title, QStringLiteral("警告"));
        EXPECT_EQ(toolkit.messages()[0].text,
                  QStringLiteral("写入记录文件 %1 失败：\r\rFile too large\r\r"
                                 "记录已经停止，此前记录的数据保留在文件中。")
                      .arg(logPath()));
        expectStopped();
        const QByteArray expected = "2026-12-14 01:52:03.123\t" + hex(c.bytes);
        EXPECT_EQ(log(), expected.left(100));
        // Stopped for good: later bytes and flushes write nothing.
        port.inject(hexBytes("55"));
        clock.advance(3s);
        EXPECT_EQ(log().size(), 100);
    }
}

TEST_F(ReceiveLog, ALostPortEndsTheLogWithEverythingReadUpToThen) {
    startLog(logPath());
    bytesAt(0ms, hexBytes("01 02"));
    advanceTo(50ms);  // before the first flush, inside the burst
    port.failPort(QStringLiteral("unplugged"));
    clock.advance(1ms);
    EXPECT_EQ(log(), "2026-12-14 01:52:03.123\t01:02:\n");
    EXPECT_EQ(item(), kStart);
}

// The whole console goes with the main window's close: the log's last words reach the file.
TEST(ReceiveLogClosing, ClosingTheConsoleWritesWhatCameInAndClosesTheFile) {
    headless::VirtualClock clock;
    QTemporaryDir dir;
    headless::HeadlessToolkit toolkit{clock};
    headless::FakeSerialPort port{clock};
    headless::VirtualSleeper sleeper{clock};
    auto console = std::make_unique<app::Console>(toolkit, port, sleeper, dir.path());
    console->start();
    ASSERT_EQ(console->link().open(), core::LinkError::None);
    const QString path = QDir(dir.path()).filePath(QStringLiteral("rx.log"));
    toolkit.answerNextFilePick(path);
    ASSERT_TRUE(toolkit.trigger("receiveLog"));
    port.inject(hexBytes("0A 0B"));
    clock.advance(10ms);
    ASSERT_TRUE(toolkit.closeWindow("main"));
    console.reset();

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().endsWith("\t0A:0B:\n"));
}

}  // namespace
}  // namespace kcon::testing

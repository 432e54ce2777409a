// The data files: the standard data written at start, the three reading rules over raw file
// contents, and the atomic replacement of a file.

#include "datatests/data_files.h"
#include "core/work_files.h"

#include "tests/logic/console_fixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "tests/file_size_limit.h"

#include <gtest/gtest.h>

namespace kcon::testing {
namespace {

// Returns the whole file, or a marker text when it cannot be opened, so a missing file fails the
// comparisons below instead of ending the test.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

TEST(DataFiles, StartWritesTheStandardFilesByteExact) {
    ConsoleFixture f;
    // A hand-changed stand20.mak is put in place before start, so the byte checks below prove that
    // start overwrites a file already there.
    QFile stale(QDir(f.dataDir.path()).filePath("stand20.mak"));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("changed by hand\r\n");
    stale.close();

    f.start();

    // Per file: its length on disk, how many bytes the group reading gives, and the hex of its
    // last bytes. Three characters per byte plus CR LF give the lengths: 19 × 3 + 2 = 59, 47 × 3 +
    // 2 = 143, 191 × 3 + 2 = 575.
    struct Expected {
        const char* file;
        qsizetype length;
        qsizetype bytes;
        const char* tail;
    };
    for (const Expected& e : {Expected{"stand20.mak", 59, 19, "10 11 12"},
                              Expected{"stand48.mak", 143, 47, "DD DD DD DD DD"},
                              Expected{"stand192.mak", 575, 191, "FF FF FF FF FF"}}) {
        SCOPED_TRACE(e.file);
        const QByteArray file = fileBytes(QDir(f.dataDir.path()).filePath(e.file));
        EXPECT_EQ(file.size(), e.length);
        EXPECT_TRUE(file.endsWith("\r\n"));
        const QByteArray bytes = datatests::groupRead(file);
        EXPECT_EQ(bytes.size(), e.bytes);
        EXPECT_TRUE(bytes.endsWith(hexBytes(e.tail)));
    }
    // The console's state holds the second standard text, the 48 one, as it was written.
    EXPECT_EQ(f.state().stand48, datatests::standardData()[1].text);
    EXPECT_TRUE(datatests::groupRead(fileBytes(QDir(f.dataDir.path()).filePath("stand192.mak")))
                    .startsWith(hexBytes("00 00 00 00 00 00 11")));
}

// One raw file content with what each reading rule must make of it; lineBytes is the hex that
// lineReadBytes gives for the line read's text.
struct ReadCase {
    const char* name;
    QByteArray file;
    const char* group;  // hex of the group read
    const char* field;  // text of the field read
    const char* line;   // text of the line read
    const char* lineBytes;
};

TEST(DataFiles, ReadingRulesTakeWhatTheyFind) {
    // Group reading takes the raw bytes three at a time and makes each byte from the first two
    // characters, and any character but 0-9 and A-F reads 0. For "00:1,1:\r\n" the groups are
    // "00:", "1,1" and ":\r\n", giving 00 10 00. A remainder under three characters gives nothing,
    // so "\r\n" reads empty. The field read drops quotes and commas and joins the lines, while the
    // line read keeps the characters as they stand.
    const ReadCase cases[] = {
        {"as written", "00:11:\r\n", "00 11", "00:11:", "00:11:", "00 11"},
        {"lower case reads 0", "0a:1B:\r\n", "00 1B", "0a:1B:", "0a:1B:", "00 1B"},
        {"comma", "00:1,1:\r\n", "00 10 00", "00:11:", "00:1,1:", "00 10"},
        {"odd length", "12:3\r\n", "12 30", "12:3", "12:3", "12"},
        {"junk", "zz:G1:\r\n", "00 01", "zz:G1:", "zz:G1:", "00 01"},
        {"empty", "", "", "", "", ""},
        {"only a line break", "\r\n", "", "", "", ""},
        {"no line break", "AB:CD:", "AB CD", "AB:CD:", "AB:CD:", "AB CD"},
        {"quoted field", "\"AB:\",CD:\r\n", "0A 00 CD", "AB:CD:", "\"AB:\",CD:", "0A 00 CD"},
        {"leading spaces", "  AB:\r\n", "00 B0", "AB:", "  AB:", "00 B0"},
        {"two lines", "AB:\r\nCD:\r\n", "AB 00 D0", "AB:CD:", "AB:CD:", "AB CD"},
        {"binary", QByteArray("\xff\x00\x41\x42\x43\x3a", 6), "00 BC", "\xef\xbf\xbd", "", ""},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(datatests::groupRead(c.file).toHex(' ').toUpper(), QByteArray(c.group));
        // Raw binary is checked only by the group rule: "\xff\x00A" reads 00 and "BC:" reads BC.
        if (QByteArray(c.name) != "binary") {
            EXPECT_EQ(datatests::fieldRead(c.file), QString::fromUtf8(c.field));
            EXPECT_EQ(datatests::lineRead(c.file), QString::fromUtf8(c.line));
            // lineReadBytes is fed the line read's text, so this checks the two in a chain: seven
            // characters "00:1,1:" make two groups, 00 and 10.
            EXPECT_EQ(datatests::lineReadBytes(datatests::lineRead(c.file)).toHex(' ').toUpper(),
                      QByteArray(c.lineBytes));
        }
    }
}

TEST(DataFiles, ReadsOfMissingLargeAndNormalFiles) {
    QTemporaryDir dir;
    const core::WorkFiles files(dir.path());
    EXPECT_TRUE(files.read(QStringLiteral("none.mak")).missing());

    // writeLine appends CR LF, as the last check shows, so this file holds kMaxFileBytes + 2 bytes
    // and is past the limit. An empty returned string means the write succeeded.
    ASSERT_TRUE(
        files.writeLine(QStringLiteral("big.mak"), QByteArray(core::kMaxFileBytes, 'A')).isEmpty());
    const core::FileRead big = files.read(QStringLiteral("big.mak"));
    EXPECT_EQ(big.status, core::FileRead::Status::TooLarge);
    EXPECT_TRUE(big.bytes.isEmpty());
    // The failure message must name the limit in bytes.
    EXPECT_TRUE(core::readFailureMessage(files, QStringLiteral("big.mak"), big)
                    .contains(QString::number(core::kMaxFileBytes)));

    ASSERT_TRUE(files.writeLine(QStringLiteral("small.mak"), "00:11:").isEmpty());
    EXPECT_EQ(files.read(QStringLiteral("small.mak")).bytes, QByteArray("00:11:\r\n"));
}

// A write cut short (here by the file size limit, which stops root as well as anyone) must
// leave the old file as it was.
TEST(DataFiles, AFailedWriteKeepsTheOldFile) {
    QTemporaryDir dir;
    const core::WorkFiles files(dir.path());
    ASSERT_TRUE(files.writeLine(datatests::kUserDataFile, "00:11:").isEmpty());

    // The limit holds only while fullDisk lives, so the checks after the block read the file
    // without it. The new content of 12 characters plus CR LF is over the 4-byte limit.
    QString reason{};
    {
        const FileSizeLimit fullDisk(4);
        reason = files.writeLine(datatests::kUserDataFile, "AA:BB:CC:DD:");
    }

    EXPECT_FALSE(reason.isEmpty());
    EXPECT_EQ(fileBytes(files.path(datatests::kUserDataFile)), QByteArray("00:11:\r\n"));
    // Only the data file is left in the directory, so the failed replacement leaves no other file
    // behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{datatests::kUserDataFile});
}

TEST(DataFiles, AnUnwritableDirectoryIsSaidOnceAndTheConsoleStarts) {
    headless::VirtualClock clock;
    headless::HeadlessToolkit toolkit{clock};
    headless::FakeSerialPort port{clock};
    headless::VirtualSleeper sleeper{clock};
    QTemporaryDir dir;
    // A directory that does not exist cannot be written by anyone, root included.
    app::Console console{toolkit, port, sleeper, dir.filePath(QStringLiteral("gone"))};
    console.start();
    clock.advance(50ms);

    // One warning for all three standard files, not one per file.
    ASSERT_EQ(toolkit.messages().size(), 1u);
    const headless::MessageBoxRecord& message = toolkit.messages()[0];
    EXPECT_EQ(message.title, QStringLiteral("警告"));
    for (const char* file : {"stand20.mak", "stand48.mak", "stand192.mak"}) {
        EXPECT_TRUE(message.text.contains(QLatin1String(file))) << file;
    }
    // The set-up dialog still shows, so the console went on starting after the failed writes.
    const auto* setup = toolkit.window("canshuset");
    EXPECT_TRUE(setup && setup->isShown());
}

}  // namespace
}  // namespace kcon::testing

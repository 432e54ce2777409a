// Where kcon-cli's output goes, as a shell on a production line sends it: the receive log on
// standard output among the shell's own writes, standard output and captures that cannot be
// written (/dev/full, a closed pipe, a disk that fills during the run). The built program
// against kcon-sim on a pseudo-terminal, run by bash exactly as a script would.

#include "sim_process.h"

#include "tests/qstring_printer.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <QtEndian>

#include <gmock/gmock.h>

#include <sys/stat.h>

namespace kcon::testing {
namespace {

using ::testing::HasSubstr;

struct ShellResult {
    int exitCode = -1;  // of the shell: the script says which status it reports
    QString out;
    QString err;
};

// The script under bash, with kcon-cli as $CLI and the simulator's port as $PORT; messages in
// English, whatever the machine's locale and the window's remembered language.
ShellResult runShell(const QString& script, const QString& port, const QString& directory) {
    static const QTemporaryDir configHome;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("LANGUAGE"));
    environment.remove(QStringLiteral("LC_MESSAGES"));
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome.path());
    environment.insert(QStringLiteral("CLI"), QStringLiteral(KCON_CLI_PATH));
    environment.insert(QStringLiteral("PORT"), port);
    QProcess shell;
    shell.setProcessEnvironment(environment);
    shell.setWorkingDirectory(directory);
    shell.start(QStringLiteral("bash"), {QStringLiteral("-c"), script});
    ShellResult result;
    if (!shell.waitForFinished(60000)) {
        shell.kill();
        shell.waitForFinished();
        ADD_FAILURE() << "did not end: " << script.toStdString();
        return result;
    }
    result.exitCode = shell.exitStatus() == QProcess::NormalExit ? shell.exitCode() : -1;
    result.out = QString::fromUtf8(shell.readAllStandardOutput());
    result.err = QString::fromUtf8(shell.readAllStandardError());
    return result;
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The blocks of a pcapng file, if it is a whole one: a section header first, every block's
// two lengths equal, the last block ending at the file's end. -1 otherwise.
int wholePcapngBlocks(const QByteArray& file) {
    const auto u32 = [&file](qsizetype at) {
        return qFromLittleEndian<quint32>(file.constData() + at);
    };
    if (file.size() < 12 || u32(0) != 0x0A0D0D0Au) {
        return -1;
    }
    int blocks = 0;
    qsizetype at = 0;
    while (at < file.size()) {
        if (file.size() - at < 12) {
            return -1;
        }
        const quint32 length = u32(at + 4);
        if (length < 12 || length % 4 != 0 || length > file.size() - at ||
            u32(at + length - 4) != length) {
            return -1;
        }
        at += length;
        ++blocks;
    }
    return blocks;
}

// kcon-cli's log gives its times in ISO 8601 with the offset.
const QRegularExpression kLogLine(QStringLiteral(
    "^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}[+-]\\d\\d:\\d\\d\t([0-9A-F]{2}:)+$"));
const QRegularExpression kJsonLogLine(QStringLiteral(
    "^\\{\"time\": \"\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}[+-]\\d\\d:\\d\\d\", "
    "\"bytes\": \"([0-9A-F]{2}:)+\"\\}$"));

// A log on standard output is written at the shell's position in the file and moves it on:
// what the shell writes before and after stays whole, in order.
TEST(CliOutput, ALogOnStandardOutputIsWrittenWhereTheShellIs) {
    // Blocks well apart, so that each is a line of its own even on a loaded machine.
    const SimProcess sim({QStringLiteral("--send"), QStringLiteral("standard:19"),
                          QStringLiteral("--interval"), QStringLiteral("500")});
    ASSERT_FALSE(sim.path().isEmpty());
    QTemporaryDir work;
    struct Case {
        const char* script;
        const char* before;  // the lines the shell writes first
        bool json;
    };
    const Case cases[] = {
        {"{ $CLI log --port $PORT --duration 2; echo END; } > f", "", false},
        {"{ $CLI log --port $PORT --duration 1 --output -; echo END; } > f", "", false},
        {"{ $CLI log --port $PORT --duration 1 --json; echo END; } > f", "", true},
        {"echo OLD > f; { echo BEGIN; $CLI log --port $PORT --duration 1; echo END; } >> f",
         "OLD\nBEGIN\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        QFile::remove(work.filePath(QStringLiteral("f")));
        const ShellResult run = runShell(QString::fromLatin1(c.script), sim.path(), work.path());
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.err, QString());
        const QString written = QString::fromUtf8(fileBytes(work.filePath(QStringLiteral("f"))));
        ASSERT_TRUE(written.startsWith(QLatin1String(c.before))) << written.toStdString();
        ASSERT_TRUE(written.endsWith(QStringLiteral("\nEND\n"))) << written.toStdString();
        const QStringList lines =
            written.mid(qsizetype(qstrlen(c.before))).chopped(5).split(QLatin1Char('\n'));
        // An empty log would leave one empty line here, which is no log line.
        for (const QString& line : lines) {
            EXPECT_TRUE((c.json ? kJsonLogLine : kLogLine).match(line).hasMatch())
                << line.toStdString();
        }
    }
}

// Standard output that takes nothing: the command's own message, once, exit status 5, and
// nothing from Qt beside it.
TEST(CliOutput, StandardOutputThatFailsIsSaidOnceWithExitFive) {
    const SimProcess sim({QStringLiteral("--send"), QStringLiteral("standard:19"),
                          QStringLiteral("--interval"), QStringLiteral("200")});
    ASSERT_FALSE(sim.path().isEmpty());
    QTemporaryDir work;
    struct Case {
        const char* script;
        const char* said;
    };
    const Case cases[] = {
        {"$CLI log --port $PORT --duration 2 > /dev/full; echo $? >&3",
         "the receive log stopped: /dev/stdout could not be written: No space left on device"},
        {"$CLI log --port $PORT --duration 2 --json > /dev/full; echo $? >&3",
         "No space left on device"},
        {"$CLI log --port $PORT --duration 2 --output /dev/full; echo $? >&3",
         "the receive log stopped: /dev/full could not be written: No space left on device"},
        {"$CLI log --port $PORT --duration 3 | head -1 > /dev/null; echo ${PIPESTATUS[0]} >&3",
         "the receive log stopped: /dev/stdout could not be written: Broken pipe"},
        {"$CLI monitor --port $PORT --duration 1 > /dev/full; echo $? >&3",
         "cannot write the results to standard output: No space left on device"},
        {"$CLI send --port $PORT > /dev/full; echo $? >&3",
         "cannot write the results to standard output: No space left on device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        // The status goes to descriptor 3, the shell's standard output; kcon-cli's own
        // standard output is what the script makes of it.
        const ShellResult run = runShell(
            QStringLiteral("exec 3>&1; ") + QString::fromLatin1(c.script), sim.path(), work.path());
        EXPECT_EQ(run.out.trimmed(), QStringLiteral("5"));
        EXPECT_THAT(run.err.toStdString(), HasSubstr(c.said));
        EXPECT_EQ(run.err.count(QLatin1Char('\n')), 1) << run.err.toStdString();
    }
}

// A capture that cannot be written is exit status 5 with its cause, for every command; it is
// found out before anything is sent when not even the capture's header goes in.
TEST(CliOutput, ACaptureToAFullDeviceIsExitFiveBeforeAnythingIsSent) {
    struct stat before {};
    ASSERT_EQ(::stat("/dev/full", &before), 0);
    ASSERT_TRUE(S_ISCHR(before.st_mode));
    // A module that never answers: a command that got as far as the port would end otherwise.
    const SimProcess sim({QStringLiteral("--silent")});
    ASSERT_FALSE(sim.path().isEmpty());
    QTemporaryDir work;
    const char* const commands[] = {
        "status", "search", "set --mode active", "send", "linktest --count 2", "log", "monitor",
    };
    for (const char* command : commands) {
        SCOPED_TRACE(command);
        const ShellResult run = runShell(
            QStringLiteral("$CLI %1 --port $PORT --pcapng /dev/full").arg(QLatin1String(command)),
            sim.path(), work.path());
        EXPECT_EQ(run.exitCode, 5);
        EXPECT_EQ(run.err, QStringLiteral("kcon-cli: --pcapng: cannot write /dev/full: No space "
                                          "left on device\n"));
        EXPECT_EQ(run.out, QString());
    }
    // Written, never replaced by a file of that name.
    struct stat after {};
    ASSERT_EQ(::stat("/dev/full", &after), 0);
    EXPECT_TRUE(S_ISCHR(after.st_mode));
    EXPECT_EQ(after.st_rdev, before.st_rdev);
}

// A disk that fills during a run (here a file size limit of 1 KiB, which binds root too; its
// signal ignored as a full disk sends none): the command goes on to its end and prints its
// results, the capture keeps its whole blocks up to there, and the exit status is 5.
TEST(CliOutput, ACaptureThatFillsTheDiskKeepsWhatWasWrittenWithExitFive) {
    const SimProcess sim({});
    ASSERT_FALSE(sim.path().isEmpty());
    QTemporaryDir work;
    const ShellResult run =
        runShell(QStringLiteral("trap '' XFSZ; ulimit -f 1; $CLI status --port $PORT --pcapng "
                                "capture.pcapng; echo \"exit=$?\""),
                 sim.path(), work.path());
    EXPECT_THAT(run.out.toStdString(), HasSubstr("version=K47-V2.10-A\n"));
    EXPECT_TRUE(run.out.endsWith(QStringLiteral("exit=5\n"))) << run.out.toStdString();
    EXPECT_EQ(run.err, QStringLiteral("kcon-cli: the capture stopped: capture.pcapng could not "
                                      "be written: File too large. The frames recorded before it "
                                      "stay in the file.\n"));
    const QByteArray capture = fileBytes(work.filePath(QStringLiteral("capture.pcapng")));
    EXPECT_GT(capture.size(), 512);
    EXPECT_LE(capture.size(), 1024);
    // The section header, the interface and at least the first rows, every block whole.
    EXPECT_GT(wholePcapngBlocks(capture), 3);
}

}  // namespace
}  // namespace kcon::testing

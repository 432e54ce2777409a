// kcon-cli as a script runs it: the built program against kcon-sim on a pseudo-terminal, real
// time, real serial port.

#include "sim_process.h"

#include "tests/qstring_printer.h"

#include "production/record_store.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

#include <gmock/gmock.h>

#include <functional>

#include <signal.h>
#include <sys/stat.h>

namespace kcon::testing {
namespace {

using ::testing::HasSubstr;

// What one run of kcon-cli left behind. exitCode stays -1 when the run was cut off after its wait
// or ended by a signal. out and err are read as UTF-8, and only once the program has ended.
struct Result {
    int exitCode = -1;
    QString out;
    QString err;

    // The value printed under a key; empty when there is no such line.
    QString value(const QString& key) const {
        // Lines have the form key=value, and the first line that starts with the key and an equals
        // sign wins. For the key "tx_frequency", the line "tx_frequency=433925" gives mid(13),
        // which is "433925". A line "verified.tx_frequency=ok" does not match. A line
        // "port_number=" gives an empty string, just as a missing key does, which is why the
        // status test looks for that whole line instead.
        for (const QString& line : out.split(QLatin1Char('\n'))) {
            if (line.startsWith(key + QLatin1Char('='))) {
                return line.mid(key.size() + 1);
            }
        }
        return {};
    }
};

// kcon-cli's messages as under the C locale (English), whatever the machine's locale and the
// window's remembered choice; env adds to or overrides that.
QProcessEnvironment cliEnvironment(const QStringList& env = {}) {
    // One empty directory serves every run in this process as the configuration home, so a
    // language the window remembered in the user's own settings is never read. Being static, it
    // lasts until the program ends.
    static const QTemporaryDir configHome;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // With LANGUAGE and LC_MESSAGES removed and LC_ALL forced to C.UTF-8, kcon-cli sees the C
    // locale, which it answers in English. The message checks below can then match English words
    // on any machine.
    environment.remove(QStringLiteral("LANGUAGE"));
    environment.remove(QStringLiteral("LC_MESSAGES"));
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome.path());
    // Each entry splits at its first equals sign only, since section(…, 1) keeps everything after
    // it. "LC_ALL=zh_CN.UTF-8" sets LC_ALL to "zh_CN.UTF-8", overriding the C locale set above.
    for (const QString& variable : env) {
        environment.insert(variable.section(QLatin1Char('='), 0, 0),
                           variable.section(QLatin1Char('='), 1));
    }
    return environment;
}

Result runCli(const QStringList& arguments,
              const std::function<void(QProcess&)>& prepare = nullptr) {
    QProcess cli;
    // The default environment is set before prepare runs, so prepare can replace it whole, as the
    // language test does. It can also change other process settings, such as where standard output
    // goes.
    cli.setProcessEnvironment(cliEnvironment());
    if (prepare) {
        prepare(cli);
    }
    // KCON_CLI_PATH is a string macro naming the built kcon-cli. The arguments go to it as a list,
    // with no shell in between.
    cli.start(QStringLiteral(KCON_CLI_PATH), arguments);
    Result result;
    // The longest run here, a set of every kind, takes about 25 s.
    if (!cli.waitForFinished(90000)) {
        // On a time-out the process is killed and reaped, and the failure is recorded. The
        // returned result keeps exitCode -1 and empty output.
        cli.kill();
        cli.waitForFinished();
        ADD_FAILURE() << "kcon-cli did not end: " << arguments.join(' ').toStdString();
        return result;
    }
    // A crash or a signal is reported as -1, so it never matches an expected exit status.
    // QProcess's exitCode is only meaningful after a normal exit.
    result.exitCode = cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1;
    result.out = QString::fromUtf8(cli.readAllStandardOutput());
    result.err = QString::fromUtf8(cli.readAllStandardError());
    return result;
}

// Both forms carry the same fields: 14 newline-terminated lines, and a JSON object of 14 keys.
TEST(CliE2e, StatusPrintsThePanelAsLinesAndAsJson) {
    const SimProcess sim({});
    ASSERT_FALSE(sim.path().isEmpty());
    const Result lines = runCli({QStringLiteral("status"), QStringLiteral("--port"), sim.path()});
    ASSERT_EQ(lines.exitCode, 0) << lines.err.toStdString();
    EXPECT_EQ(lines.out.count(QLatin1Char('\n')), 14);
    EXPECT_EQ(lines.value(QStringLiteral("mode")), QStringLiteral("active"));
    EXPECT_EQ(lines.value(QStringLiteral("tx_frequency")), QStringLiteral("433925"));
    EXPECT_EQ(lines.value(QStringLiteral("version")), QStringLiteral("K47-V2.10-A"));
    // The port is echoed as given, a pseudo-terminal path.
    EXPECT_EQ(lines.value(QStringLiteral("port")), sim.path());
    // A pseudo-terminal has no number in the set-up dialog's list.
    EXPECT_TRUE(lines.out.contains(QStringLiteral("\nport_number=\n")));
    EXPECT_EQ(lines.value(QStringLiteral("status")), QStringLiteral("working"));

    const Result json = runCli(
        {QStringLiteral("status"), QStringLiteral("--port"), sim.path(), QStringLiteral("--json")});
    ASSERT_EQ(json.exitCode, 0) << json.err.toStdString();
    const QJsonObject object = QJsonDocument::fromJson(json.out.toUtf8()).object();
    EXPECT_EQ(object.size(), 14);
    EXPECT_EQ(object.value(QStringLiteral("rx_frequency")).toInteger(), 433875);
    EXPECT_EQ(object.value(QStringLiteral("data_bits")).toInteger(), 8);
    // The port number that the line form prints as an empty value is null in the JSON form.
    EXPECT_TRUE(object.value(QStringLiteral("port_number")).isNull());
}

// Exit statuses seen in this file: 0 done, 1 a measured result failed its limit, 2 a refused
// argument or value, 3 no module answered, 4 the port does not exist, 5 the results could not be
// written.
TEST(CliE2e, ASilentModuleIsExitThreeAndAMissingPortExitFour) {
    const SimProcess sim({QStringLiteral("--silent")});
    ASSERT_FALSE(sim.path().isEmpty());
    const Result silent = runCli({QStringLiteral("status"), QStringLiteral("--port"), sim.path()});
    EXPECT_EQ(silent.exitCode, 3);
    EXPECT_THAT(silent.err.toStdString(), HasSubstr("no module answered"));
    const Result missing = runCli(
        {QStringLiteral("status"), QStringLiteral("--port"), QStringLiteral("/dev/kcon-none")});
    EXPECT_EQ(missing.exitCode, 4);
    EXPECT_THAT(missing.err.toStdString(), HasSubstr("/dev/kcon-none does not exist"));
    // Once, in the command line's words: not the console's box as well.
    EXPECT_EQ(missing.err.count(QLatin1Char('\n')), 1) << missing.err.toStdString();
}

TEST(CliE2e, MessagesSpeakTheLocalesLanguageOrTheOneGiven) {
    struct Case {
        QStringList env;
        QStringList lang;
        const char* said;
    };
    const Case cases[] = {
        {{}, {}, "serial port /dev/kcon-none does not exist"},
        {{QStringLiteral("LC_ALL=zh_CN.UTF-8")}, {}, "串口 /dev/kcon-none 不存在"},
        {{QStringLiteral("LC_ALL=de_DE.UTF-8")}, {}, "serial port /dev/kcon-none does not exist"},
        {{QStringLiteral("LC_ALL=en_US.UTF-8")},
         {QStringLiteral("--lang"), QStringLiteral("zh")},
         "串口 /dev/kcon-none 不存在"},
        {{}, {QStringLiteral("--lang"), QStringLiteral("fr")}, "the languages are zh and en"},
    };
    // The unknown --lang fr is refused as a usage error with exit 2, and every other case exits 4
    // for the missing port. The German locale falls back to English, and --lang zh wins over an
    // English locale.
    for (const Case& c : cases) {
        const QStringList arguments =
            QStringList{QStringLiteral("status"), QStringLiteral("--port"),
                        QStringLiteral("/dev/kcon-none")} +
            c.lang;
        // Each language case replaces the whole environment through prepare, so it starts again
        // from cliEnvironment with only its own variables on top.
        const Result result = runCli(
            arguments, [&c](QProcess& cli) { cli.setProcessEnvironment(cliEnvironment(c.env)); });
        EXPECT_EQ(result.exitCode, c.lang.contains(QStringLiteral("fr")) ? 2 : 4);
        EXPECT_THAT(result.err.toStdString(), HasSubstr(c.said)) << c.env.join(' ').toStdString();
        // On failure, nothing goes to standard output; the words go to standard error alone.
        EXPECT_TRUE(result.out.isEmpty());
    }
}

TEST(CliE2e, SetsOfEveryKindAreVerifiedByTheReReadAndABadValueIsRefused) {
    const SimProcess sim({});
    ASSERT_FALSE(sim.path().isEmpty());
    // A frequency that is not accepted stops the set with exit 2, and the refusal quotes the value
    // back.
    const Result refused = runCli({QStringLiteral("set"), QStringLiteral("--port"), sim.path(),
                                   QStringLiteral("--tx"), QStringLiteral("433910")});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_THAT(refused.err.toStdString(), HasSubstr("'433910'"));

    // One set changes seven fields at once. The address is given in hex as 0xC8 and reads back in
    // decimal as 200. Each field gets its own verified.<key>=ok line.
    const Result set =
        runCli({QStringLiteral("set"), QStringLiteral("--port"), sim.path(), QStringLiteral("--tx"),
                QStringLiteral("433950"), QStringLiteral("--rx"), QStringLiteral("433900"),
                QStringLiteral("--mode"), QStringLiteral("passive"), QStringLiteral("--address"),
                QStringLiteral("0xC8"), QStringLiteral("--work-form"),
                QStringLiteral("power-saving"), QStringLiteral("--station"),
                QStringLiteral("slave"), QStringLiteral("--module-speed"), QStringLiteral("9600")});
    ASSERT_EQ(set.exitCode, 0) << set.err.toStdString();
    for (const char* key :
         {"tx_frequency", "rx_frequency", "mode", "address", "work_form", "station", "speed"}) {
        EXPECT_EQ(set.value(QStringLiteral("verified.") + QLatin1String(key)), QStringLiteral("ok"))
            << key;
    }
    // The module keeps them: a fresh status at its new speed reads them.
    const Result status = runCli({QStringLiteral("status"), QStringLiteral("--port"), sim.path(),
                                  QStringLiteral("--speed"), QStringLiteral("9600")});
    ASSERT_EQ(status.exitCode, 0) << status.err.toStdString();
    EXPECT_EQ(status.value(QStringLiteral("tx_frequency")), QStringLiteral("433950"));
    EXPECT_EQ(status.value(QStringLiteral("address")), QStringLiteral("200"));
    EXPECT_EQ(status.value(QStringLiteral("station")), QStringLiteral("slave"));
}

TEST(CliE2e, SearchFindsAModuleAt4800NineBit) {
    const SimProcess sim(
        {QStringLiteral("--speed"), QStringLiteral("4800"), QStringLiteral("--nine-bit")});
    ASSERT_FALSE(sim.path().isEmpty());
    const Result search = runCli({QStringLiteral("search"), QStringLiteral("--port"), sim.path()});
    ASSERT_EQ(search.exitCode, 0) << search.err.toStdString();
    // The search reports a nine-bit module as parity mark alongside 9 data bits.
    EXPECT_EQ(search.value(QStringLiteral("speed")), QStringLiteral("4800"));
    EXPECT_EQ(search.value(QStringLiteral("parity")), QStringLiteral("mark"));
    EXPECT_EQ(search.value(QStringLiteral("data_bits")), QStringLiteral("9"));
}

TEST(CliE2e, LinkTestPassesAndFailsItsLossThreshold) {
    const SimProcess sim({QStringLiteral("--echo"), QStringLiteral("--loss"), QStringLiteral("0.2"),
                          QStringLiteral("--seed"), QStringLiteral("7")});
    ASSERT_FALSE(sim.path().isEmpty());
    const QStringList test = {
        QStringLiteral("linktest"), QStringLiteral("--port"), sim.path(),
        QStringLiteral("--count"),  QStringLiteral("40"),     QStringLiteral("--interval"),
        QStringLiteral("100")};
    // The same 40-block run is judged against two limits. A 60 % limit passes with exit 0. A 1 %
    // limit fails with exit 1, while result=failed still goes to standard output and the reason to
    // standard error.
    const Result lenient =
        runCli(test + QStringList{QStringLiteral("--max-loss"), QStringLiteral("60")});
    ASSERT_EQ(lenient.exitCode, 0) << lenient.err.toStdString();
    EXPECT_EQ(lenient.value(QStringLiteral("sent")), QStringLiteral("40"));
    // A missing loss_percent reads as 0.0 and so fails the lower bound.
    const double loss = lenient.value(QStringLiteral("loss_percent")).toDouble();
    // 20 % of 40 blocks: well inside these bounds for any seed.
    EXPECT_GT(loss, 2.0);
    EXPECT_LT(loss, 50.0);
    EXPECT_EQ(lenient.value(QStringLiteral("result")), QStringLiteral("passed"));

    const Result strict =
        runCli(test + QStringList{QStringLiteral("--max-loss"), QStringLiteral("1")});
    EXPECT_EQ(strict.exitCode, 1);
    EXPECT_EQ(strict.value(QStringLiteral("result")), QStringLiteral("failed"));
    EXPECT_THAT(strict.err.toStdString(), HasSubstr("is above --max-loss"));
}

// The window's 模块串口设置 changes the module's data bits, and so does the command line: both
// ways, the frame heard in the format the module listens in, verified in the new one.
TEST(CliE2e, DataBitsAreSetBothWays) {
    const SimProcess sim({});
    ASSERT_FALSE(sim.path().isEmpty());
    const QStringList set = {QStringLiteral("set"), QStringLiteral("--port"), sim.path(),
                             QStringLiteral("--yes"), QStringLiteral("--data-bits")};
    // The first run takes the module from its default eight bits to nine and reports parity mark.
    // The second run passes --nine-bit because the module now listens in nine-bit frames, and it
    // sets eight again.
    const Result nine = runCli(set + QStringList{QStringLiteral("9")});
    ASSERT_EQ(nine.exitCode, 0) << nine.err.toStdString();
    EXPECT_EQ(nine.value(QStringLiteral("verified.data_bits")), QStringLiteral("ok"));
    EXPECT_EQ(nine.value(QStringLiteral("parity")), QStringLiteral("mark"));

    const Result eight =
        runCli(set + QStringList{QStringLiteral("8"), QStringLiteral("--nine-bit")});
    ASSERT_EQ(eight.exitCode, 0) << eight.err.toStdString();
    EXPECT_EQ(eight.value(QStringLiteral("verified.data_bits")), QStringLiteral("ok"));
    // The module keeps it: a fresh status in eight-bit mode reads it.
    const Result status = runCli({QStringLiteral("status"), QStringLiteral("--port"), sim.path()});
    ASSERT_EQ(status.exitCode, 0) << status.err.toStdString();
    EXPECT_EQ(status.value(QStringLiteral("data_bits")), QStringLiteral("8"));
}

// Results that did not reach standard output are no pass, whatever the command.
TEST(CliE2e, ResultsThatCannotBeWrittenAreExitFive) {
    const SimProcess sim({QStringLiteral("--echo")});
    ASSERT_FALSE(sim.path().isEmpty());
    const QStringList port = {QStringLiteral("--port"), sim.path()};
    const QStringList commands[] = {
        {QStringLiteral("status")},
        {QStringLiteral("status"), QStringLiteral("--json")},
        {QStringLiteral("search")},
        {QStringLiteral("set"), QStringLiteral("--mode"), QStringLiteral("active")},
        {QStringLiteral("linktest"), QStringLiteral("--count"), QStringLiteral("2"),
         QStringLiteral("--interval"), QStringLiteral("100")},
        {QStringLiteral("--help")},
    };
    for (const QStringList& command : commands) {
        const Result full =
            runCli(command + (command.front() == QStringLiteral("--help") ? QStringList() : port),
                   [](QProcess& cli) { cli.setStandardOutputFile(QStringLiteral("/dev/full")); });
        EXPECT_EQ(full.exitCode, 5) << command.join(' ').toStdString();
        EXPECT_THAT(full.err.toStdString(), HasSubstr("cannot write the results"))
            << command.join(' ').toStdString();
    }
}

// A reader that goes away, or a hang-up, ends the program as Ctrl+C does: its temporary files
// and the port's lock go with it.
TEST(CliE2e, AClosedPipeAndAHangUpLeaveNothingBehind) {
    // The simulator keeps sending standard blocks every 100 ms, so kcon-cli log always has
    // something to write.
    const SimProcess sim({QStringLiteral("--send"), QStringLiteral("standard:20"),
                          QStringLiteral("--interval"), QStringLiteral("100")});
    ASSERT_FALSE(sim.path().isEmpty());
    QTemporaryDir temporary;
    const auto leftInTemporary = [&temporary] {
        // Everything in the directory except . and ..; an empty list means kcon-cli removed
        // everything it made there.
        return QDir(temporary.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    };
    const auto inTemporary = [&temporary](QProcess& process) {
        // TMPDIR points kcon-cli's temporary files into this directory so they can be counted. The
        // rest of the environment is the machine's own, not cliEnvironment's.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TMPDIR"), temporary.path());
        process.setProcessEnvironment(environment);
    };

    QProcess pipe;
    inTemporary(pipe);
    // head closes the pipe after 10 bytes. PIPESTATUS[0] is kcon-cli's exit status, not head's,
    // and bash echoes it on its own standard output, where "5" is expected. A reader that goes
    // away therefore counts as results that cannot be written. The paths are single-quoted for the
    // shell.
    pipe.start(
        QStringLiteral("bash"),
        {QStringLiteral("-c"), QStringLiteral("'%1' log --port '%2' | head -c 10 > /dev/null; "
                                              "echo \"${PIPESTATUS[0]}\"")
                                   .arg(QStringLiteral(KCON_CLI_PATH), sim.path())});
    ASSERT_TRUE(pipe.waitForFinished(60000));
    EXPECT_EQ(QString::fromLatin1(pipe.readAllStandardOutput()).trimmed(), QStringLiteral("5"));
    // bash's standard error carries kcon-cli's, since the pipeline does not redirect it.
    EXPECT_THAT(pipe.readAllStandardError().toStdString(), HasSubstr("the receive log stopped"));
    EXPECT_TRUE(leftInTemporary().isEmpty()) << leftInTemporary().join(' ').toStdString();

    QProcess hangUp;
    inTemporary(hangUp);
    hangUp.start(QStringLiteral(KCON_CLI_PATH),
                 {QStringLiteral("log"), QStringLiteral("--port"), sim.path()});
    ASSERT_TRUE(hangUp.waitForStarted());
    // Logging once the first bytes are out.
    ASSERT_TRUE(hangUp.waitForReadyRead(20000));
    // Files are present while logging, so an empty directory after the hang-up shows they were
    // removed, not that they were never made.
    ASSERT_FALSE(leftInTemporary().isEmpty());
    ::kill(pid_t(hangUp.processId()), SIGHUP);
    ASSERT_TRUE(hangUp.waitForFinished(10000));
    EXPECT_EQ(hangUp.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(hangUp.exitCode(), 0);
    EXPECT_TRUE(leftInTemporary().isEmpty()) << leftInTemporary().join(' ').toStdString();
    // The port's lock went with it: another opener is not told it is in use.
    const Result after = runCli({QStringLiteral("status"), QStringLiteral("--port"), sim.path()});
    EXPECT_EQ(after.exitCode, 0) << after.err.toStdString();
}

// Each refusal before anything is sent: its exit status and its words, once, in English.
TEST(CliE2e, RefusalsHaveTheirExitStatusAndOneMessage) {
    QTemporaryDir directory;
    const QString fifo = directory.filePath(QStringLiteral("fifo"));
    // A named pipe is a path that exists but is not a regular file. /dev/null, a character device,
    // is used below as another such path.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // A 305-character name under /dev cannot exist, and it is still reported as a missing port
    // with exit 4.
    const QString longPath = QStringLiteral("/dev/") + QString(300, QLatin1Char('x'));
    struct Case {
        QStringList arguments;
        int exitCode;
        const char* message;
    };
    // Port numbers take plain decimal only: a sign, a fraction and even 0x are refused by quoting
    // the text back. 2147483647 is a number in form, but it falls outside 1 to 8, so it gets the
    // range message instead.
    const Case cases[] = {
        {{QStringLiteral("status"), QStringLiteral("--port"), QStringLiteral("-1")}, 2, "'-1'"},
        {{QStringLiteral("status"), QStringLiteral("--port"), QStringLiteral("+1")}, 2, "'+1'"},
        {{QStringLiteral("status"), QStringLiteral("--port"), QStringLiteral("1.0")}, 2, "'1.0'"},
        {{QStringLiteral("status"), QStringLiteral("--port"), QStringLiteral("0x9")}, 2, "'0x9'"},
        {{QStringLiteral("status"), QStringLiteral("--port"), QStringLiteral("2147483647")},
         2,
         "a port number is 1 to 8"},
        {{QStringLiteral("status"), QStringLiteral("--port"), QStringLiteral("/dev/ttyUSB97")},
         4,
         "serial port /dev/ttyUSB97 does not exist"},
        {{QStringLiteral("status"), QStringLiteral("--port"), longPath}, 4, "does not exist"},
        {{QStringLiteral("log"), QStringLiteral("--output"),
          directory.filePath(QStringLiteral("missing/received.log"))},
         2,
         "does not exist"},
        {{QStringLiteral("log"), QStringLiteral("--output"), directory.path()},
         2,
         "is a directory"},
        {{QStringLiteral("send"), QStringLiteral("--file"), directory.path()}, 2, "is a directory"},
        {{QStringLiteral("send"), QStringLiteral("--file"), fifo}, 2, "not a regular file"},
        {{QStringLiteral("linktest"), QStringLiteral("--file"), QStringLiteral("/dev/null")},
         2,
         "not a regular file"},
        {{QStringLiteral("send"), QStringLiteral("--file"), directory.filePath("none.mak")},
         2,
         "no such file"},
    };
    for (const Case& refused : cases) {
        const Result result = runCli(refused.arguments);
        const std::string said = result.err.toStdString();
        EXPECT_EQ(result.exitCode, refused.exitCode) << refused.arguments.join(' ').toStdString();
        EXPECT_THAT(said, HasSubstr(refused.message));
        EXPECT_TRUE(result.out.isEmpty());
        // One message (a usage error adds its hint line), and no Chinese box beside it.
        EXPECT_LE(result.err.count(QLatin1Char('\n')), 2) << said;
        // Any CJK ideograph here would mean the Chinese form of a message was printed beside the
        // English one.
        EXPECT_FALSE(
            result.err.contains(QRegularExpression(QStringLiteral("[\\x{4e00}-\\x{9fff}]"))))
            << said;
    }
}

TEST(CliE2e, ALogToStandardOutputSaysNothingElse) {
    const SimProcess sim({QStringLiteral("--send"), QStringLiteral("standard:19"),
                          QStringLiteral("--interval"), QStringLiteral("200")});
    ASSERT_FALSE(sim.path().isEmpty());
    // The simulator sends every 200 ms and the log runs for one second into /dev/stdout. The log
    // itself reaches standard output, standard error stays empty, and the expected text is a tab
    // followed by colon-separated hex bytes.
    const Result log = runCli({QStringLiteral("log"), QStringLiteral("--port"), sim.path(),
                               QStringLiteral("--duration"), QStringLiteral("1"),
                               QStringLiteral("--output"), QStringLiteral("/dev/stdout")});
    EXPECT_EQ(log.exitCode, 0);
    EXPECT_TRUE(log.err.isEmpty()) << log.err.toStdString();
    EXPECT_THAT(log.out.toStdString(), HasSubstr("\t00:01:02:"));
}

// The README's production-line script, as printed there, against modules with a mild link:
// a lost block and a flipped bit or two in 50 do not fail a good module.
// The README's production command in one run: two units side by side, one good (a little
// loss, within the limits), one whose link damages bits; both kept in the record store with
// their figures and limits.
TEST(CliE2e, ProveProvesUnitsSideBySideAndKeepsEachAttempt) {
    // KCON_SOURCE_DIR is a string macro naming the source tree. The command is the indented block
    // from "kcon-cli prove --profile" to the next blank line. Its backslash-newline continuations
    // are joined, it is split on spaces, and mid(1) drops the program's name, leaving only its
    // arguments.
    QFile readme(QStringLiteral(KCON_SOURCE_DIR "/README.md"));
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(readme.readAll());
    const qsizetype start = text.indexOf(QStringLiteral("    kcon-cli prove --profile"));
    ASSERT_GE(start, 0);
    const qsizetype end = text.indexOf(QStringLiteral("\n\n"), start);
    QStringList arguments = text.mid(start, end - start)
                                .remove(QStringLiteral("\\\n"))
                                .split(QLatin1Char(' '), Qt::SkipEmptyParts)
                                .mid(1);
    // The good unit loses 1 % of what it echoes, while the damaging one flips bits at a rate of 1
    // %. Both are seeded with 3 so each run repeats.
    const SimProcess good({QStringLiteral("--echo"), QStringLiteral("--loss"),
                           QStringLiteral("0.01"), QStringLiteral("--seed"), QStringLiteral("3")});
    const SimProcess damaging({QStringLiteral("--echo"), QStringLiteral("--ber"),
                               QStringLiteral("0.01"), QStringLiteral("--seed"),
                               QStringLiteral("3")});
    ASSERT_FALSE(good.path().isEmpty());
    ASSERT_FALSE(damaging.path().isEmpty());
    // The first two adapters become the simulated units; the third is left out.
    const qsizetype third = arguments.indexOf(QStringLiteral("/dev/ttyUSB2=SN-1003"));
    // remove(third - 1, 2) drops the word before that argument and the argument itself. Requiring
    // an index of 1 or more keeps third - 1 inside the list.
    ASSERT_GE(third, 1);
    arguments.remove(third - 1, 2);
    // replaceInStrings replaces inside each word, so "/dev/ttyUSB0=SN-1001" becomes the good
    // simulator's path followed by "=SN-1001".
    arguments.replaceInStrings(QStringLiteral("/dev/ttyUSB0"), good.path());
    arguments.replaceInStrings(QStringLiteral("/dev/ttyUSB1"), damaging.path());
    QTemporaryDir work;
    const QString records = work.filePath(QStringLiteral("records.sqlite"));
    // The profile is saved from the good unit into the work directory, which is also the prove
    // run's working directory. The records keep its name as given, "order.json".
    const Result saved = runCli({QStringLiteral("profile"), QStringLiteral("save"),
                                 work.filePath(QStringLiteral("order.json")),
                                 QStringLiteral("--port"), good.path()});
    ASSERT_EQ(saved.exitCode, 0) << saved.err.toStdString();
    const Result proven = runCli(arguments + QStringList{QStringLiteral("--records"), records},
                                 [&](QProcess& cli) { cli.setWorkingDirectory(work.path()); });
    // One failing unit makes the whole run exit 1. The output has three lines: one before the
    // units, then a tab-separated row each for SN-1001 and SN-1002, giving the unit, its port and
    // its verdict.
    EXPECT_EQ(proven.exitCode, 1) << proven.err.toStdString();
    const QStringList lines = proven.out.trimmed().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 3) << proven.out.toStdString();
    EXPECT_THAT(lines[1].toStdString(),
                ::testing::StartsWith("SN-1001\t" + good.path().toStdString() + "\tpassed\t1\t"));
    EXPECT_THAT(lines[2].toStdString(),
                ::testing::AllOf(HasSubstr("SN-1002"), HasSubstr("\tfailed\t"),
                                 HasSubstr("ber 0.00921 is above 0.0001")));

    QString error;
    const auto store = production::RecordStore::open(records, &error);
    ASSERT_TRUE(store) << error.toStdString();
    const auto kept = store->list({}, &error);
    ASSERT_TRUE(kept) << error.toStdString();
    // There are two records, one per unit. Each has three steps, the profile's name, and a first
    // measurement with an upper limit of 2.0 and a value.
    ASSERT_EQ(kept->size(), 2u);
    for (const production::UnitRecord& record : *kept) {
        SCOPED_TRACE(record.unitId.toStdString());
        EXPECT_EQ(record.steps.size(), 3u);
        EXPECT_EQ(record.profileFile, QStringLiteral("order.json"));
        const production::Measurement& per = record.measurements.front();
        EXPECT_EQ(per.upper, 2.0);
        EXPECT_TRUE(per.value.has_value());
        // SN-1001 is the good unit and must have passed; SN-1002, the only other unit, must have
        // failed.
        const production::Verdict expected = record.unitId == QStringLiteral("SN-1001")
                                                 ? production::Verdict::Passed
                                                 : production::Verdict::Failed;
        EXPECT_EQ(record.verdict, expected);
    }
}

// A golden module's profile brings a module that differs in every field to it, over real
// pseudo-terminals, the second one found by --speed auto; applied again, nothing is written.
TEST(CliE2e, AProfileSavedFromOneModuleIsAppliedToAnotherAndProven) {
    // The golden module differs from the simulator's defaults in every field: passive mode,
    // address 18, its own frequencies, 9600 in nine-bit frames, power-saving and slave. Each run
    // uses --speed auto, so the speed and format each module listens in are found, not given.
    const SimProcess golden(
        {QStringLiteral("--mode"), QStringLiteral("passive"), QStringLiteral("--address"),
         QStringLiteral("18"), QStringLiteral("--freq"), QStringLiteral("434100,434050"),
         QStringLiteral("--speed"), QStringLiteral("9600"), QStringLiteral("--nine-bit"),
         QStringLiteral("--work-form"), QStringLiteral("power-saving"), QStringLiteral("--station"),
         QStringLiteral("slave")});
    const SimProcess other({});
    ASSERT_FALSE(golden.path().isEmpty());
    ASSERT_FALSE(other.path().isEmpty());
    QTemporaryDir dir;
    const QString profile = dir.filePath(QStringLiteral("golden.json"));
    const Result saved = runCli({QStringLiteral("profile"), QStringLiteral("save"), profile,
                                 QStringLiteral("--port"), golden.path(), QStringLiteral("--speed"),
                                 QStringLiteral("auto")});
    ASSERT_EQ(saved.exitCode, 0) << saved.err.toStdString();

    const Result applied = runCli({QStringLiteral("profile"), QStringLiteral("apply"), profile,
                                   QStringLiteral("--port"), other.path(),
                                   QStringLiteral("--speed"), QStringLiteral("auto")});
    ASSERT_EQ(applied.exitCode, 0) << applied.err.toStdString();
    // The first apply writes all eight fields, in this order, and verifies them by reading them
    // back.
    EXPECT_EQ(
        applied.value(QStringLiteral("written")),
        QStringLiteral("tx_frequency,rx_frequency,mode,address,work_form,station,speed,data_bits"));
    EXPECT_EQ(applied.value(QStringLiteral("result")), QStringLiteral("verified"));

    const Result again = runCli({QStringLiteral("profile"), QStringLiteral("apply"), profile,
                                 QStringLiteral("--port"), other.path(), QStringLiteral("--speed"),
                                 QStringLiteral("auto")});
    ASSERT_EQ(again.exitCode, 0) << again.err.toStdString();
    // The second apply finds nothing to write. Its empty written value may be the first line or a
    // later one, so both forms are accepted.
    EXPECT_TRUE(again.out.contains(QStringLiteral("\nwritten=\n")) ||
                again.out.startsWith(QStringLiteral("written=\n")))
        << again.out.toStdString();
}

}  // namespace
}  // namespace kcon::testing

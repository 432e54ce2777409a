// The kcon program's first contact with its user: a bad command line and a missing display
// end it with one clear line and a failure code, never an abort.

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace {

struct KconRun {
    QProcess::ExitStatus status;
    int exitCode;
    QString errors;
};

// Runs the built kcon with the given environment and collects standard error. A run that does not
// end within 30 seconds fails the test, but its status and exit code are still returned as they
// stand.
KconRun runKcon(const QStringList& arguments, const QProcessEnvironment& environment) {
    QProcess kcon;
    kcon.setProcessEnvironment(environment);
    kcon.start(QStringLiteral(KCON_PATH), arguments);
    EXPECT_TRUE(kcon.waitForFinished(30000));
    return {kcon.exitStatus(), kcon.exitCode(),
            QString::fromLocal8Bit(kcon.readAllStandardError())};
}

TEST(CommandLine, ARepeatedPortNumberIsAUsageError) {
    const KconRun run = runKcon({"--port", "2=/dev/null", "--port", "2=/dev/zero"},
                                QProcessEnvironment::systemEnvironment());
    EXPECT_EQ(run.status, QProcess::NormalExit);
    // Exit code 2 is the usage error, and the message names the number that was given twice.
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.errors.contains(QStringLiteral("port number 2 is given twice")))
        << run.errors.toStdString();
}

// A block name is checked while the command line is read, so "bogus" is refused with exit code 2
// before the demo starts.
TEST(CommandLine, ADemoBlockThatIsNoneIsAUsageErrorBeforeAnythingStarts) {
    const KconRun run =
        runKcon({"--demo", "--demo-send", "bogus"}, QProcessEnvironment::systemEnvironment());
    EXPECT_EQ(run.status, QProcess::NormalExit);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.errors.contains(QStringLiteral("--demo-send: 'bogus' is no block")))
        << run.errors.toStdString();
}

TEST(CommandLine, NoUsableDisplayEndsWithOneLine) {
    // Tries an empty platform name and an unknown one, with neither display variable set.
    for (const char* platform : {"", "no-such-platform"}) {
        SCOPED_TRACE(platform);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QString::fromLatin1(platform));
        const KconRun run = runKcon({}, environment);
        EXPECT_EQ(run.status, QProcess::NormalExit);  // no abort, no core dump
        EXPECT_EQ(run.exitCode, 1);
        // Exactly one newline: the program's own line, with nothing from Qt beside it.
        EXPECT_EQ(run.errors.count(QLatin1Char('\n')), 1) << run.errors.toStdString();
        EXPECT_TRUE(run.errors.startsWith(QStringLiteral("kcon: cannot open a display")))
            << run.errors.toStdString();
    }
}

}  // namespace

// kcon-cli as a script runs it: the built program against kcon-sim on a pseudo-terminal, real
// time, real serial port.

#include "sim_process.h"

#include "tests/qstring_printer.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>

#include <gmock/gmock.h>

namespace kcon::testing {
namespace {

using ::testing::HasSubstr;

struct Result {
    int exitCode = -1;
    QString out;
    QString err;

    // The value printed under a key; empty when there is no such line.
    QString value(const QString& key) const {
        for (const QString& line : out.split(QLatin1Char('\n'))) {
            if (line.startsWith(key + QLatin1Char('='))) {
                return line.mid(key.size() + 1);
            }
        }
        return {};
    }
};

Result runCli(const QStringList& arguments) {
    QProcess cli;
    cli.start(QStringLiteral(KCON_CLI_PATH), arguments);
    Result result;
    // The longest run here, a set of every kind, takes about 25 s.
    if (!cli.waitForFinished(90000)) {
        cli.kill();
        cli.waitForFinished();
        ADD_FAILURE() << "kcon-cli did not end: " << arguments.join(' ').toStdString();
        return result;
    }
    result.exitCode = cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1;
    result.out = QString::fromUtf8(cli.readAllStandardOutput());
    result.err = QString::fromUtf8(cli.readAllStandardError());
    return result;
}

TEST(CliE2e, StatusPrintsThePanelAsLinesAndAsJson) {
    const SimProcess sim({});
    ASSERT_FALSE(sim.path().isEmpty());
    const Result lines = runCli({QStringLiteral("status"), QStringLiteral("--port"), sim.path()});
    ASSERT_EQ(lines.exitCode, 0) << lines.err.toStdString();
    EXPECT_EQ(lines.out.count(QLatin1Char('\n')), 13);
    EXPECT_EQ(lines.value(QStringLiteral("mode")), QStringLiteral("主动模式"));
    EXPECT_EQ(lines.value(QStringLiteral("tx_frequency")), QStringLiteral("433.925"));
    EXPECT_EQ(lines.value(QStringLiteral("version")), QStringLiteral("K47-V2.10-A"));
    EXPECT_EQ(lines.value(QStringLiteral("status")), QStringLiteral("模块已经开始工作"));

    const Result json = runCli(
        {QStringLiteral("status"), QStringLiteral("--port"), sim.path(), QStringLiteral("--json")});
    ASSERT_EQ(json.exitCode, 0) << json.err.toStdString();
    const QJsonObject object = QJsonDocument::fromJson(json.out.toUtf8()).object();
    EXPECT_EQ(object.size(), 13);
    EXPECT_EQ(object.value(QStringLiteral("rx_frequency")).toString(), QStringLiteral("433.875"));
    EXPECT_EQ(object.value(QStringLiteral("data_bits")).toString(), QStringLiteral("八位方式"));
}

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
}

TEST(CliE2e, SetsOfEveryKindAreVerifiedByTheReReadAndABadValueIsRefused) {
    const SimProcess sim({});
    ASSERT_FALSE(sim.path().isEmpty());
    const Result refused = runCli({QStringLiteral("set"), QStringLiteral("--port"), sim.path(),
                                   QStringLiteral("--tx"), QStringLiteral("433910")});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_THAT(refused.err.toStdString(), HasSubstr("'433910'"));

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
    EXPECT_EQ(status.value(QStringLiteral("tx_frequency")), QStringLiteral("433.950"));
    EXPECT_EQ(status.value(QStringLiteral("address")), QStringLiteral("43:38:"));
    EXPECT_EQ(status.value(QStringLiteral("station")), QStringLiteral("从站"));
}

TEST(CliE2e, SearchFindsAModuleAt4800NineBit) {
    const SimProcess sim(
        {QStringLiteral("--speed"), QStringLiteral("4800"), QStringLiteral("--nine-bit")});
    ASSERT_FALSE(sim.path().isEmpty());
    const Result search = runCli({QStringLiteral("search"), QStringLiteral("--port"), sim.path()});
    ASSERT_EQ(search.exitCode, 0) << search.err.toStdString();
    EXPECT_EQ(search.value(QStringLiteral("speed")), QStringLiteral("4800"));
    EXPECT_EQ(search.value(QStringLiteral("data_bits_mode")), QStringLiteral("nine-bit"));
}

TEST(CliE2e, LinkTestPassesAndFailsItsLossThreshold) {
    const SimProcess sim({QStringLiteral("--echo"), QStringLiteral("--loss"), QStringLiteral("0.2"),
                          QStringLiteral("--seed"), QStringLiteral("7")});
    ASSERT_FALSE(sim.path().isEmpty());
    const QStringList test = {
        QStringLiteral("linktest"), QStringLiteral("--port"), sim.path(),
        QStringLiteral("--count"),  QStringLiteral("40"),     QStringLiteral("--interval"),
        QStringLiteral("100")};
    const Result lenient =
        runCli(test + QStringList{QStringLiteral("--max-loss"), QStringLiteral("60")});
    ASSERT_EQ(lenient.exitCode, 0) << lenient.err.toStdString();
    EXPECT_EQ(lenient.value(QStringLiteral("sent")), QStringLiteral("40"));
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

}  // namespace
}  // namespace kcon::testing

// kcon-cli records as a script on the line runs it: the built program finds the store under
// the user's data directory, exports it as CSV, and says a file that is no store with exit
// status 7 and nothing on standard output.

#include "production/record_store.h"
#include "tests/qstring_printer.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gmock/gmock.h>

namespace kcon::testing {
namespace {

using namespace production;

struct CliResult {
    int exitCode = -1;
    QString out;
    QString err;
};

CliResult records(const QString& dataHome, const QStringList& arguments) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    environment.remove(QStringLiteral("LANGUAGE"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dataHome);
    QProcess cli;
    cli.setProcessEnvironment(environment);
    cli.start(QStringLiteral(KCON_CLI_PATH), QStringList{QStringLiteral("records")} + arguments);
    CliResult run;
    if (!cli.waitForFinished(30000)) {
        cli.kill();
        cli.waitForFinished();
        ADD_FAILURE() << "kcon-cli records did not end";
        return run;
    }
    run.exitCode = cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1;
    run.out = QString::fromUtf8(cli.readAllStandardOutput());
    run.err = QString::fromUtf8(cli.readAllStandardError());
    return run;
}

TEST(RecordsEndToEnd, TheProgramExportsTheDefaultStoreAndRefusesAFileThatIsNoStore) {
    QTemporaryDir dataHome;
    {
        QString error;
        auto store =
            RecordStore::open(dataHome.filePath(QStringLiteral("kcon/records.sqlite")), &error);
        ASSERT_TRUE(store) << error.toStdString();
        for (const char* unit : {"SN1", "SN2", "SN1"}) {
            UnitRecord record;
            record.unitId = QString::fromLatin1(unit);
            record.startedAt = QDateTime::currentDateTime();
            record.verdict = Verdict::Passed;
            ASSERT_TRUE(store->add(record, &error)) << error.toStdString();
        }
    }
    const CliResult csv = records(dataHome.path(), {QStringLiteral("--csv")});
    EXPECT_EQ(csv.exitCode, 0) << csv.err.toStdString();
    const QStringList lines = csv.out.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 5);  // header, three attempts, the last line's end
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("uuid,unit_id,attempt,verdict")));
    EXPECT_EQ(lines[3].section(QLatin1Char(','), 1, 2), QStringLiteral("SN1,2"));

    const QString notes = dataHome.filePath(QStringLiteral("notes.txt"));
    QFile file(notes);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("unit,verdict\nSN1,passed\n");
    file.close();
    const CliResult refused = records(dataHome.path(), {QStringLiteral("--records"), notes});
    EXPECT_EQ(refused.exitCode, 7);
    EXPECT_TRUE(refused.out.isEmpty());
    EXPECT_EQ(refused.err, QStringLiteral("kcon-cli: %1 is not a kcon record store: it is not an "
                                          "SQLite database file.\n")
                               .arg(notes));
}

}  // namespace
}  // namespace kcon::testing

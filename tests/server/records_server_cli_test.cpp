#include "production/record_store.h"
#include "production/server_sync.h"
#include "tests/server/pg_cluster.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kcon::production {
namespace {

using testing::HasSubstr;

struct CliRun {
    int code = -1;
    std::string out;
    std::string err;
};

// kcon-cli as a script runs it, in a home of its own (kcon.conf).
CliRun kconCli(const QStringList& arguments, const QString& home) {
    QProcess cli;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    environment.insert(QStringLiteral("LANG"), QStringLiteral("C"));
    cli.setProcessEnvironment(environment);
    cli.start(QStringLiteral(KCON_CLI_PATH), arguments);
    cli.waitForFinished(60000);
    return {cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1,
            cli.readAllStandardOutput().toStdString(), cli.readAllStandardError().toStdString()};
}

// init-server and sync as a station's operator runs them: the server from the command line or
// from kcon.conf, what waits copied once, and the reasons when it cannot be.
TEST(RecordsServerCli, InitServerAndSyncLandWhatWaitsOnce) {
    const QString uri = test::freshDatabase(QStringLiteral("cli"));
    ASSERT_FALSE(uri.isEmpty());
    QTemporaryDir home;
    const QString store = home.filePath(QStringLiteral("records.sqlite"));

    CliRun run = kconCli(
        {QStringLiteral("records"), QStringLiteral("sync"), QStringLiteral("--records"), store},
        home.path());
    EXPECT_EQ(run.code, 2);
    EXPECT_THAT(run.err, HasSubstr("No records server is set"));

    // Kept while the server had no tables: queued.
    {
        QString error;
        auto local = RecordStore::open(store, &error);
        ASSERT_TRUE(local) << error.toStdString();
        ServerSync sync(*local, parseServerUri(uri, &error));
        for (int i = 0; i < 3; ++i) {
            UnitRecord record =
                test::sampleRecord(QStringLiteral("SN-%1").arg(i), QStringLiteral("a"), i);
            ASSERT_TRUE(sync.keep(record, &error)) << error.toStdString();
        }
        EXPECT_EQ(sync.pending(), 3);
    }
    run = kconCli({QStringLiteral("records"), QStringLiteral("sync"), QStringLiteral("--records"),
                   store, QStringLiteral("--records-server"), uri},
                  home.path());
    EXPECT_EQ(run.code, 1);
    EXPECT_THAT(run.out, HasSubstr("pending=3"));
    EXPECT_THAT(run.err, HasSubstr("kcon-cli records init-server"));

    run = kconCli({QStringLiteral("records"), QStringLiteral("init-server"),
                   QStringLiteral("--records-server"), uri},
                  home.path());
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr("schema_version=1"));

    // The server kept in kcon.conf, as the window's options keep it.
    QDir().mkpath(home.filePath(QStringLiteral(".config/kcon")));
    QFile conf(home.filePath(QStringLiteral(".config/kcon/kcon.conf")));
    ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
    conf.write(QStringLiteral("[General]\nrecords_server=%1\n").arg(uri).toUtf8());
    conf.close();
    for (const int copied : {3, 0}) {
        run = kconCli(
            {QStringLiteral("records"), QStringLiteral("sync"), QStringLiteral("--records"), store},
            home.path());
        EXPECT_EQ(run.code, 0) << run.err;
        EXPECT_THAT(run.out, HasSubstr("copied=" + std::to_string(copied) + "\npending=0"));
    }
    // The shared store listed as the station's is, every station's attempts or one's.
    run = kconCli({QStringLiteral("records"), QStringLiteral("--server"), QStringLiteral("--csv"),
                   QStringLiteral("--verdict"), QStringLiteral("failed")},
                  home.path());
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(QString::fromStdString(run.out).count(QLatin1Char('\n')), 4) << run.out;
    EXPECT_THAT(run.out, HasSubstr("SN-2"));
    run = kconCli({QStringLiteral("records"), QStringLiteral("--server"),
                   QStringLiteral("--station"), QStringLiteral("elsewhere")},
                  home.path());
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out, "");
    run = kconCli({QStringLiteral("records"), QStringLiteral("--station"), QStringLiteral("a")},
                  home.path());
    EXPECT_EQ(run.code, 2);
    EXPECT_THAT(run.err, HasSubstr("give --server"));
}

}  // namespace
}  // namespace kcon::production

#include "production/server_sync.h"
#include "production/record_store.h"
#include "tests/server/pg_cluster.h"

#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace kcon::production {
namespace {

using test::sampleRecord;
using testing::HasSubstr;

ServerAddress addressOf(const QString& uri) {
    QString error;
    const auto address = parseServerUri(uri, &error);
    EXPECT_TRUE(address) << error.toStdString();
    return address.value_or(ServerAddress{});
}

// The server's database made and its schema created; its URI.
QString initialisedServer(const QString& database, const QString& dir = test::clusterDir()) {
    const QString uri = test::freshDatabase(database, dir);
    QString error;
    auto store = ServerStore::connect(addressOf(uri), &error);
    EXPECT_TRUE(store && store->initServer(&error)) << error.toStdString();
    return uri;
}

// The unit ids the server holds, each once per attempt.
std::vector<std::string> serverUnits(const QString& uri) {
    QString error;
    auto store = ServerStore::connect(addressOf(uri), &error);
    std::vector<std::string> units;
    const auto listed = store ? store->list({}, &error) : std::nullopt;
    EXPECT_TRUE(listed) << error.toStdString();
    for (const UnitRecord& r : listed.value_or(std::vector<UnitRecord>{})) {
        units.push_back(r.unitId.toStdString());
    }
    return units;
}

struct Station {
    QTemporaryDir dir;
    std::unique_ptr<RecordStore> store;
    Station() {
        QString error;
        store = RecordStore::open(dir.filePath(QStringLiteral("records.sqlite")), &error);
        EXPECT_TRUE(store) << error.toStdString();
    }
    std::size_t localCount() {
        QString error;
        return store->list({}, &error).value_or(std::vector<UnitRecord>{}).size();
    }
};

using V = std::vector<std::string>;

// The server stopped in the middle of a run of proofs: every proof keeps its record, the
// copies wait in the queue, no proof waits for the server again until kRetryAfter, and the
// next proof after that (or a sync) lands each of them once.
TEST(ServerSync, AServerAwayQueuesTheRecordsAndTheyLandOnceWhenItIsBack) {
    const QString dir = test::clusterDir() + QStringLiteral("-away");
    ASSERT_TRUE(test::clusterScript(QStringLiteral("start"), dir));
    const QString uri = initialisedServer(QStringLiteral("away"), dir);
    Station station;
    ServerSync sync(*station.store, addressOf(uri));
    auto now = std::chrono::steady_clock::time_point{};
    sync.setClock([&now] { return now; });
    QString error;

    UnitRecord first = sampleRecord(QStringLiteral("SN-1"), QStringLiteral("a"), 1);
    ASSERT_TRUE(sync.keep(first, &error)) << error.toStdString();
    EXPECT_EQ(first.attempt, 1);
    EXPECT_EQ(sync.pending(), 0);
    ASSERT_TRUE(test::clusterScript(QStringLiteral("pause"), dir));

    UnitRecord second = sampleRecord(QStringLiteral("SN-2"), QStringLiteral("a"), 2);
    ASSERT_TRUE(sync.keep(second, &error)) << error.toStdString();
    EXPECT_EQ(sync.pending(), 1);
    EXPECT_THAT(sync.lastError().toStdString(), HasSubstr(uri.toStdString()));
    ASSERT_TRUE(test::clusterScript(QStringLiteral("resume"), dir));

    // Within the pause after a failure the proof does not try.
    now += kRetryAfter - std::chrono::seconds(1);
    UnitRecord third = sampleRecord(QStringLiteral("SN-3"), QStringLiteral("a"), 3);
    ASSERT_TRUE(sync.keep(third, &error)) << error.toStdString();
    EXPECT_EQ(sync.pending(), 2);
    EXPECT_EQ(serverUnits(uri), (V{"SN-1"}));

    now += std::chrono::seconds(2);
    UnitRecord fourth = sampleRecord(QStringLiteral("SN-4"), QStringLiteral("a"), 4);
    ASSERT_TRUE(sync.keep(fourth, &error)) << error.toStdString();
    EXPECT_EQ(sync.pending(), 0);
    EXPECT_EQ(sync.lastError(), QString());
    EXPECT_EQ(serverUnits(uri), (V{"SN-1", "SN-2", "SN-3", "SN-4"}));

    // Away again: the sync says why and keeps them; back: it lands them, once.
    ASSERT_TRUE(test::clusterScript(QStringLiteral("pause"), dir));
    UnitRecord fifth = sampleRecord(QStringLiteral("SN-5"), QStringLiteral("a"), 5);
    ASSERT_TRUE(sync.keep(fifth, &error)) << error.toStdString();
    ServerSync::SyncResult result = sync.syncAll();
    EXPECT_EQ(result.copied, 0);
    EXPECT_EQ(result.state.pending, 1);
    EXPECT_THAT(result.failure.toStdString(), HasSubstr(uri.toStdString()));
    ASSERT_TRUE(test::clusterScript(QStringLiteral("resume"), dir));
    // Another process on the station syncs, as kcon-cli records sync does.
    ServerSync other(*station.store, addressOf(uri));
    result = other.syncAll();
    EXPECT_EQ(result.copied, 1);
    EXPECT_EQ(result.state.pending, 0);
    EXPECT_EQ(other.syncAll().copied, 0);
    EXPECT_EQ(serverUnits(uri), (V{"SN-1", "SN-2", "SN-3", "SN-4", "SN-5"}));
    EXPECT_EQ(station.localCount(), 5u);
    test::clusterScript(QStringLiteral("stop"), dir);
}

// A server that refuses: the proof keeps its record and goes on, the queue says why.
TEST(ServerSync, RefusalsKeepTheRecordLocallyAndSayWhy) {
    const QString dir = test::clusterDir();
    ASSERT_FALSE(test::freshDatabase(QStringLiteral("syncnoschema")).isEmpty());
    struct Case {
        const char* what;
        QString uri;
        const char* password;
        std::string reason;
    };
    const Case cases[] = {
        {"wrong password", test::uriOf(dir, QStringLiteral("postgres"), QStringLiteral("kcon_pw")),
         "wrong", "password authentication failed"},
        {"missing database", test::uriOf(dir, QStringLiteral("nosuchdb")), nullptr,
         "database \"nosuchdb\" does not exist"},
        {"missing schema", test::uriOf(dir, QStringLiteral("syncnoschema")), nullptr,
         "kcon-cli records init-server"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.password != nullptr) {
            qputenv("PGPASSWORD", c.password);
        }
        Station station;
        ServerSync sync(*station.store, addressOf(c.uri));
        UnitRecord record = sampleRecord(QStringLiteral("SN-1"), QStringLiteral("a"));
        QString error;
        EXPECT_TRUE(sync.keep(record, &error)) << error.toStdString();
        qunsetenv("PGPASSWORD");
        EXPECT_EQ(station.localCount(), 1u);
        EXPECT_EQ(sync.pending(), 1);
        EXPECT_THAT(sync.lastError().toStdString(), HasSubstr(c.reason));
    }
}

// A station killed after its own store took the record and before the server did: the next
// sync copies it, once; so does a sync after the server took it but before the queue knew.
TEST(ServerSync, AStationKilledBetweenItsWriteAndTheCopyLosesNothing) {
    const QString uri = initialisedServer(QStringLiteral("killed"));
    Station station;
    // The server's attempts are held locked, so the copy waits there when the station dies.
    QSqlDatabase lock = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("lock"));
    lock.setHostName(test::socketOf(test::clusterDir()));
    lock.setUserName(QStringLiteral("kcon"));
    lock.setDatabaseName(QStringLiteral("killed"));
    ASSERT_TRUE(lock.open());
    QSqlQuery locking(lock);
    ASSERT_TRUE(locking.exec(QStringLiteral("BEGIN")));
    ASSERT_TRUE(locking.exec(QStringLiteral("LOCK TABLE attempts IN ACCESS EXCLUSIVE MODE")));

    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        QString error;
        auto store = RecordStore::open(station.store->path(), &error);
        ServerSync sync(*store, addressOf(uri));
        UnitRecord record = sampleRecord(QStringLiteral("SN-K"), QStringLiteral("a"));
        sync.keep(record, &error);
        _exit(0);
    }
    for (int i = 0; i < 200 && station.localCount() == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    // Killed while its copy waits on the server: no answer from the server ever reached it.
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the station ended before it was killed";
    locking.exec(QStringLiteral("COMMIT"));
    ASSERT_EQ(station.localCount(), 1u);

    ServerSync sync(*station.store, addressOf(uri));
    EXPECT_EQ(sync.pending(), 1);
    EXPECT_EQ(sync.syncAll().copied, 1);
    EXPECT_EQ(sync.pending(), 0);
    EXPECT_EQ(serverUnits(uri), (V{"SN-K"}));

    // The server took a record whose queue entry stayed (killed before it was taken off).
    UnitRecord record = sampleRecord(QStringLiteral("SN-L"), QStringLiteral("a"), 5);
    ServerSync away(*station.store,
                    addressOf(test::uriOf(test::clusterDir(), QStringLiteral("nosuchdb"))));
    QString error;
    ASSERT_TRUE(away.keep(record, &error));
    ASSERT_EQ(sync.pending(), 1);
    auto server = ServerStore::connect(addressOf(uri), &error);
    ASSERT_TRUE(server && server->copy(record, &error)) << error.toStdString();
    EXPECT_EQ(sync.syncAll().copied, 1);
    EXPECT_EQ(sync.pending(), 0);
    EXPECT_EQ(serverUnits(uri), (V{"SN-K", "SN-L"}));
    locking = QSqlQuery();
    lock.close();
}

}  // namespace
}  // namespace kcon::production

#include "production/server_store.h"
#include "tests/server/pg_cluster.h"

#include <QThread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

namespace kcon::production {
namespace {

using test::freshDatabase;
using test::sampleRecord;
using testing::HasSubstr;

std::unique_ptr<ServerStore> connectTo(const QString& uri, QString* error = nullptr) {
    QString why;
    const auto address = parseServerUri(uri, &why);
    if (!address) {
        ADD_FAILURE() << why.toStdString();
        return nullptr;
    }
    auto store = ServerStore::connect(*address, &why);
    if (error != nullptr) {
        *error = why;
    } else if (!store) {
        ADD_FAILURE() << why.toStdString();
    }
    return store;
}

std::unique_ptr<ServerStore> initialised(const QString& database) {
    auto store = connectTo(freshDatabase(database));
    QString error;
    if (store && !store->initServer(&error)) {
        ADD_FAILURE() << error.toStdString();
        return nullptr;
    }
    return store;
}

void expectSame(const UnitRecord& got, const UnitRecord& want) {
    EXPECT_EQ(got.id, want.id);
    EXPECT_EQ(got.unitId, want.unitId);
    EXPECT_EQ(got.attempt, want.attempt);
    EXPECT_EQ(got.station, want.station);
    EXPECT_EQ(got.operatorName, want.operatorName);
    EXPECT_EQ(got.kconVersion, want.kconVersion);
    EXPECT_EQ(got.device, want.device);
    EXPECT_EQ(got.port, want.port);
    EXPECT_EQ(got.startedAt, want.startedAt);
    // As the station wrote it: the same offset, not the server's.
    EXPECT_EQ(got.startedAt.toString(Qt::ISODateWithMs),
              want.startedAt.toString(Qt::ISODateWithMs));
    EXPECT_EQ(got.endedAt, want.endedAt);
    EXPECT_EQ(got.profileFile, want.profileFile);
    EXPECT_EQ(got.profileSha256, want.profileSha256);
    EXPECT_EQ(got.moduleVersion, want.moduleVersion);
    EXPECT_EQ(got.settingsBefore, want.settingsBefore);
    EXPECT_EQ(got.settingsAfter, want.settingsAfter);
    EXPECT_EQ(got.verdict, want.verdict);
    EXPECT_EQ(got.reason, want.reason);
    ASSERT_EQ(got.steps.size(), want.steps.size());
    for (std::size_t i = 0; i < want.steps.size(); ++i) {
        EXPECT_EQ(got.steps[i].name, want.steps[i].name);
        EXPECT_EQ(got.steps[i].outcome, want.steps[i].outcome);
        EXPECT_EQ(got.steps[i].message, want.steps[i].message);
        EXPECT_EQ(got.steps[i].startedAt, want.steps[i].startedAt);
        EXPECT_EQ(got.steps[i].endedAt, want.steps[i].endedAt);
    }
    ASSERT_EQ(got.measurements.size(), want.measurements.size());
    for (std::size_t i = 0; i < want.measurements.size(); ++i) {
        const Measurement& g = got.measurements[i];
        const Measurement& w = want.measurements[i];
        EXPECT_EQ(g.name, w.name);
        EXPECT_EQ(g.value, w.value);
        EXPECT_EQ(g.unit, w.unit);
        EXPECT_EQ(g.lower, w.lower);
        EXPECT_EQ(g.upper, w.upper);
        EXPECT_EQ(g.comparison, w.comparison);
        EXPECT_EQ(g.outcome, w.outcome);
    }
}

TEST(ServerUri, ReadsWhatLibpqTakesAndNeverAPassword) {
    struct Case {
        const char* uri;
        const char* host;  // nullptr: refused
        int port;
        const char* database;
        const char* user;
        const char* options;
        const char* refusal;
    };
    const Case cases[] = {
        {"postgresql://station@db.line:6543/records?sslmode=require", "db.line", 6543, "records",
         "station", "sslmode=require;connect_timeout=5;tcp_user_timeout=5000", nullptr},
        {"postgres://db.line/records", "db.line", -1, "records", "",
         "connect_timeout=5;tcp_user_timeout=5000", nullptr},
        {"postgresql:///records?host=/run/postgresql&connect_timeout=2", "/run/postgresql", -1,
         "records", "", "connect_timeout=2;tcp_user_timeout=5000", nullptr},
        {"postgresql://%2Fvar%2Frun/kcon?user=st1", "/var/run", -1, "kcon", "st1",
         "connect_timeout=5;tcp_user_timeout=5000", nullptr},
        {"postgresql://station:secret@db.line/records", nullptr, 0, "", "", "", "~/.pgpass"},
        {"postgresql://db.line/records?password=secret", nullptr, 0, "", "", "", "~/.pgpass"},
        {"postgresql://a.line,b.line/records", nullptr, 0, "", "", "", "a.line,b.line"},
        {"postgresql://db.line/records?sslmode=always", nullptr, 0, "", "", "", "verify-full"},
        {"postgresql://db.line/records?options=-cfoo", nullptr, 0, "", "", "", "sslmode"},
        {"mysql://db.line/records", nullptr, 0, "", "", "", "mysql://db.line/records"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uri);
        QString error;
        const auto address = parseServerUri(QString::fromUtf8(c.uri), &error);
        if (c.host == nullptr) {
            EXPECT_FALSE(address);
            EXPECT_THAT(error.toStdString(), HasSubstr(c.refusal));
            continue;
        }
        ASSERT_TRUE(address) << error.toStdString();
        EXPECT_EQ(address->host, QString::fromUtf8(c.host));
        EXPECT_EQ(address->port, c.port);
        EXPECT_EQ(address->database, QString::fromUtf8(c.database));
        EXPECT_EQ(address->user, QString::fromUtf8(c.user));
        EXPECT_EQ(address->connectOptions, QString::fromUtf8(c.options));
    }
}

TEST(ServerStore, ARecordLandsWholeAndOnceHoweverOftenItIsCopied) {
    const auto store = initialised(QStringLiteral("lands"));
    ASSERT_TRUE(store);
    const UnitRecord record = sampleRecord(QStringLiteral("SN-1"), QStringLiteral("station-a"));
    QString error;
    ASSERT_TRUE(store->copy(record, &error)) << error.toStdString();
    // A retry after a copy whose answer was lost, and one by a second connection.
    ASSERT_TRUE(store->copy(record, &error)) << error.toStdString();
    const auto other = connectTo(test::uriOf(test::clusterDir(), QStringLiteral("lands")));
    ASSERT_TRUE(other);
    ASSERT_TRUE(other->copy(record, &error)) << error.toStdString();

    const auto listed = other->list({}, &error);
    ASSERT_TRUE(listed) << error.toStdString();
    ASSERT_EQ(listed->size(), 1u);
    expectSame(listed->front(), record);
    // initServer again changes nothing.
    ASSERT_TRUE(store->initServer(&error)) << error.toStdString();
    EXPECT_EQ(store->list({}, &error)->size(), 1u);
}

TEST(ServerStore, ListsByTheStationsFiltersAndTheStation) {
    const auto store = initialised(QStringLiteral("filters"));
    ASSERT_TRUE(store);
    std::vector<UnitRecord> records = {
        sampleRecord(QStringLiteral("SN-1"), QStringLiteral("a"), 1),
        sampleRecord(QStringLiteral("SN-2"), QStringLiteral("b"), 2),
        sampleRecord(QStringLiteral("SN-1"), QStringLiteral("b"), 3),
        sampleRecord(QStringLiteral("SN-3"), QStringLiteral("a"), 4),
    };
    records[2].attempt = 2;
    records[2].verdict = Verdict::Passed;
    records[2].reason.clear();
    QString error;
    // Copied out of order: the list is by start time.
    for (const int i : {3, 1, 0, 2}) {
        ASSERT_TRUE(store->copy(records[static_cast<std::size_t>(i)], &error))
            << error.toStdString();
    }
    const auto units = [&](const ServerFilter& filter) {
        std::vector<std::string> found;
        QString why;
        const auto listed = store->list(filter, &why);
        EXPECT_TRUE(listed) << why.toStdString();
        for (const UnitRecord& r : listed.value_or(std::vector<UnitRecord>{})) {
            found.push_back((r.unitId + QLatin1Char('@') + r.station).toStdString());
        }
        return found;
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(units({}), (V{"SN-1@a", "SN-2@b", "SN-1@b", "SN-3@a"}));
    ServerFilter filter;
    filter.station = QStringLiteral("b");
    EXPECT_EQ(units(filter), (V{"SN-2@b", "SN-1@b"}));
    filter = {};
    filter.records.unitId = QStringLiteral("SN-1");
    EXPECT_EQ(units(filter), (V{"SN-1@a", "SN-1@b"}));
    filter.records.verdict = Verdict::Failed;
    EXPECT_EQ(units(filter), (V{"SN-1@a"}));
    filter = {};
    filter.records.latestPerUnit = true;
    EXPECT_EQ(units(filter), (V{"SN-2@b", "SN-1@b", "SN-3@a"}));
    // The units whose last attempt failed, not each unit's last failure.
    filter.records.verdict = Verdict::Failed;
    EXPECT_EQ(units(filter), (V{"SN-2@b", "SN-3@a"}));
    filter = {};
    // 09:02 and 09:03 at +08:00, given in UTC.
    filter.records.from = QDateTime(QDate(2026, 12, 15), QTime(1, 2), Qt::UTC);
    filter.records.to = QDateTime(QDate(2026, 12, 15), QTime(1, 4), Qt::UTC);
    EXPECT_EQ(units(filter), (V{"SN-2@b", "SN-1@b"}));
}

// Two stations copying at the same time, each on its own connection.
TEST(ServerStore, TwoWritersAtOnceLandEveryRecord) {
    ASSERT_TRUE(initialised(QStringLiteral("writers")));
    const QString uri = test::uriOf(test::clusterDir(), QStringLiteral("writers"));
    constexpr int kEach = 100;
    std::vector<UnitRecord> shared;  // both copy these too: one row each all the same
    for (int i = 0; i < 10; ++i) {
        shared.push_back(sampleRecord(QStringLiteral("S-%1").arg(i), QStringLiteral("x")));
    }
    const auto writer = [&](const QString& station, int* failures) {
        QString error;
        auto store = ServerStore::connect(*parseServerUri(uri, &error), &error);
        if (!store) {
            *failures = kEach;
            return;
        }
        for (int i = 0; i < kEach; ++i) {
            UnitRecord r = sampleRecord(QStringLiteral("U-%1").arg(i), station);
            *failures += store->copy(r, &error) ? 0 : 1;
            *failures += store->copy(shared[static_cast<std::size_t>(i % 10)], &error) ? 0 : 1;
        }
    };
    int failuresA = 0;
    int failuresB = 0;
    std::thread a(writer, QStringLiteral("a"), &failuresA);
    std::thread b(writer, QStringLiteral("b"), &failuresB);
    a.join();
    b.join();
    EXPECT_EQ(failuresA, 0);
    EXPECT_EQ(failuresB, 0);
    const auto store = connectTo(uri);
    ASSERT_TRUE(store);
    QString error;
    const auto listed = store->list({}, &error);
    ASSERT_TRUE(listed) << error.toStdString();
    EXPECT_EQ(listed->size(), 2u * kEach + shared.size());
    ServerFilter filter;
    filter.station = QStringLiteral("x");
    EXPECT_EQ(store->list(filter, &error)->size(), shared.size());
}

// What a station meets when the server is not as it should be: each says what is wrong, and
// nothing is half there.
TEST(ServerStore, RefusalsSayWhatIsWrong) {
    const QString dir = test::clusterDir();
    ASSERT_FALSE(freshDatabase(QStringLiteral("noschema")).isEmpty());
    // The role the README gives a station: insert and read the records, nothing more.
    ASSERT_TRUE(initialised(QStringLiteral("roles")));
    ASSERT_TRUE(
        test::runSql(QStringLiteral("roles"),
                     {QStringLiteral("DROP ROLE IF EXISTS kcon_station_test"),
                      QStringLiteral("CREATE ROLE kcon_station_test LOGIN"),
                      QStringLiteral("GRANT SELECT ON kcon_schema TO kcon_station_test"),
                      QStringLiteral("GRANT SELECT, INSERT ON attempts, steps, measurements TO "
                                     "kcon_station_test")}));

    struct Case {
        const char* what;
        QString uri;
        const char* password;  // PGPASSWORD, or nullptr
        std::string connectError;
        std::string copyError;
    };
    const Case cases[] = {
        {"wrong password", test::uriOf(dir, QStringLiteral("postgres"), QStringLiteral("kcon_pw")),
         "wrong", "password authentication failed for user \"kcon_pw\"", ""},
        {"missing database", test::uriOf(dir, QStringLiteral("nosuchdb")), nullptr,
         "database \"nosuchdb\" does not exist", ""},
        {"missing schema", test::uriOf(dir, QStringLiteral("noschema")), nullptr, "",
         "kcon-cli records init-server"},
        {"nothing listens", test::uriOf(dir + QStringLiteral("-none"), QStringLiteral("x")),
         nullptr, "No such file or directory", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.password != nullptr) {
            qputenv("PGPASSWORD", c.password);
        }
        QString error;
        auto store = connectTo(c.uri, &error);
        qunsetenv("PGPASSWORD");
        if (!c.connectError.empty()) {
            EXPECT_FALSE(store);
            EXPECT_THAT(error.toStdString(), HasSubstr(c.connectError));
            EXPECT_THAT(error.toStdString(), HasSubstr(c.uri.toStdString()));
            continue;
        }
        ASSERT_TRUE(store) << error.toStdString();
        EXPECT_FALSE(store->copy(sampleRecord(QStringLiteral("SN"), QStringLiteral("a")), &error));
        EXPECT_THAT(error.toStdString(), HasSubstr(c.copyError));
        EXPECT_FALSE(store->list({}, &error));
        EXPECT_THAT(error.toStdString(), HasSubstr(c.copyError));
    }

    // The station's role copies, again and again, and lists, but may not change the schema.
    auto station =
        connectTo(test::uriOf(dir, QStringLiteral("roles"), QStringLiteral("kcon_station_test")));
    ASSERT_TRUE(station);
    const UnitRecord record = sampleRecord(QStringLiteral("SN-9"), QStringLiteral("a"));
    QString error;
    EXPECT_TRUE(station->copy(record, &error)) << error.toStdString();
    EXPECT_TRUE(station->copy(record, &error)) << error.toStdString();
    const auto listed = station->list({}, &error);
    ASSERT_TRUE(listed) << error.toStdString();
    EXPECT_EQ(listed->size(), 1u);
    ASSERT_TRUE(test::runSql(QStringLiteral("roles"),
                             {QStringLiteral("UPDATE kcon_schema SET version = 2")}));
    auto late = connectTo(test::uriOf(dir, QStringLiteral("roles")));
    ASSERT_TRUE(late);
    EXPECT_FALSE(late->initServer(&error));
    EXPECT_THAT(error.toStdString(), HasSubstr("2"));
    EXPECT_FALSE(late->copy(record, &error));
}

}  // namespace
}  // namespace kcon::production

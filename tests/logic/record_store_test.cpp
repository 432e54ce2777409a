// The record store: attempts numbered per unit with re-tests kept, the filters, files brought
// up to date from an empty and an older schema, files refused with a sentence naming them, and
// a writer killed mid-record that leaves no half record.

#include "production/record_store.h"
#include "production/record_export.h"
#include "production/record_texts.h"
#include "tests/qstring_printer.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gmock/gmock.h>

#include <csignal>
#include <set>

#include <sys/wait.h>
#include <unistd.h>

namespace kcon::testing {
namespace {

using namespace production;
namespace t = record_texts;
using ::testing::HasSubstr;

// The instant every record's start is counted from, at a fixed offset of 3600 s, so tests can
// check that the offset comes back unchanged from the store and appears as +01:00 in the exported
// text.
const QDateTime kMorning(QDate(2026, 12, 15), QTime(9, 0), Qt::OffsetFromUTC, 3600);

// A whole record: three steps, the four link figures, settings before and after.
UnitRecord recordOf(const QString& unitId, Verdict verdict, int minutesAfterMorning = 0) {
    // Attempt and id are not set here; after add, the tests expect the record that was passed in
    // to carry an attempt number and a non-null id.
    UnitRecord record;
    record.unitId = unitId;
    record.station = QStringLiteral("line-3");
    record.operatorName = QStringLiteral("wang");
    record.kconVersion = QStringLiteral("1.4.0");
    record.device = QStringLiteral("/dev/ttyUSB0");
    record.port = QStringLiteral("1");
    // Each caller gives its own minute, so records start in the order they are added; the filter
    // tests' time ranges are reckoned in these minutes.
    record.startedAt = kMorning.addSecs(60 * minutesAfterMorning);
    // Ends 42 s after its start; the CSV line in the export test shows this as the end time.
    record.endedAt = record.startedAt.addSecs(42);
    record.profileFile = QStringLiteral("order-17.json");
    // Sixty-four characters, the length of a hex SHA-256 digest; no test reads this content.
    record.profileSha256 = QString(64, QLatin1Char('a'));
    record.moduleVersion = QStringLiteral("KS-433 V2.1");
    record.settingsBefore = {{QStringLiteral("speed"), 1200}};
    // Before and after differ, so a mix-up between the two settings fields would change the JSON.
    record.settingsAfter = {{QStringLiteral("speed"), 9600}, {QStringLiteral("address"), 10}};
    // Captures record by reference, so every step takes the start and end already set above; this
    // lambda must come after those two assignments.
    const auto step = [&](const char* name, StepOutcome outcome, const char* message) {
        return ProofStep{QString::fromLatin1(name), outcome, QString::fromLatin1(message),
                         record.startedAt, record.endedAt};
    };
    // Only the link-test outcome follows the verdict; its message stays the same in every record.
    record.steps = {step(step_name::kApply, StepOutcome::Passed, "2 fields written"),
                    step(step_name::kVerify, StepOutcome::Passed, "every field matches"),
                    step(step_name::kLinkTest,
                         verdict == Verdict::Passed ? StepOutcome::Passed : StepOutcome::Failed,
                         "packet error rate 4 % over 2 %")};
    // An invalid QDateTime stands for a step not yet ended; the round trip expects it back
    // invalid, and the JSON expects null.
    record.steps.back().endedAt = QDateTime();  // not ended: stored as none
    // Four measurements cover the outcomes: a failed limit, a passed limit, one not measured with
    // no value, and one only logged with no limits. The CSV header in the export test lists their
    // columns in this same order.
    record.measurements = {
        {QStringLiteral("per_percent"), 4.0, QStringLiteral("%"), std::nullopt, 2.0,
         Comparison::LessOrEqual, MeasurementOutcome::Failed},
        {QStringLiteral("ber"), 1.25e-5, QString(), std::nullopt, 1e-4, Comparison::LessOrEqual,
         MeasurementOutcome::Passed},
        {QStringLiteral("rtt_median_ms"), std::nullopt, QStringLiteral("ms"), std::nullopt,
         std::nullopt, Comparison::Logged, MeasurementOutcome::NotMeasured},
        {QStringLiteral("loss_percent"), 2.0, QStringLiteral("%"), std::nullopt, std::nullopt,
         Comparison::Logged, MeasurementOutcome::Logged}};
    record.verdict = verdict;
    // The reason is empty only for a pass.
    record.reason = verdict == Verdict::Passed ? QString() : QStringLiteral("linktest: per");
    return record;
}

// Each test gets its own temporary folder. The store path sits under a subfolder that does not
// exist yet, so the first open must create it.
struct RecordStoreTest : ::testing::Test {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("kcon/records.sqlite"));

    // May return null. The expectation records the store's error text, and callers still ASSERT on
    // the result.
    std::unique_ptr<RecordStore> openStore(const QString& file) {
        QString error;
        auto store = RecordStore::open(file, &error);
        EXPECT_TRUE(store) << error.toStdString();
        return store;
    }
    // Expects open to fail and returns its message, which callers compare with the record_texts
    // sentences.
    QString refusal(const QString& file) {
        QString error;
        EXPECT_FALSE(RecordStore::open(file, &error)) << file.toStdString();
        return error;
    }
    // On failure this marks the test failed and returns an empty list, so the caller's size checks
    // fail instead of reading a missing value.
    std::vector<UnitRecord> listOf(RecordStore& store, const RecordFilter& filter = {}) {
        QString error;
        auto records = store.list(filter, &error);
        EXPECT_TRUE(records) << error.toStdString();
        return records.value_or(std::vector<UnitRecord>{});
    }
    // A file of our own making through a plain connection, as another program would.
    void withConnection(const QString& file, const std::function<void(QSqlDatabase&)>& work) {
        // A fresh name for each call, so no two calls share a named Qt connection.
        const QString name = QStringLiteral("test-%1").arg(++connections);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(file);
            ASSERT_TRUE(db.open());
            work(db);
            db.close();
        }
        // Reached only after db has left the inner scope; Qt warns when a connection is removed
        // while a QSqlDatabase still refers to it.
        QSqlDatabase::removeDatabase(name);
    }
    // A failing statement is reported with the SQLite error text, but the test keeps running.
    static void exec(QSqlDatabase& db, const QString& statement) {
        QSqlQuery query(db);
        EXPECT_TRUE(query.exec(statement))
            << statement.toStdString() << ": " << query.lastError().text().toStdString();
    }
    static QVariant one(QSqlDatabase& db, const QString& statement) {
        QSqlQuery query(db);
        EXPECT_TRUE(query.exec(statement) && query.next()) << statement.toStdString();
        return query.value(0);
    }
    int connections = 0;
};

// Attempts must be numbered per unit and kept across reopening.
TEST_F(RecordStoreTest, AttemptsAreNumberedPerUnitAndEveryReTestIsKeptWhole) {
    {
        // The store lives in an inner scope and is destroyed before the reopen below, so the
        // numbering can only come from the file.
        auto store = openStore(path);
        ASSERT_TRUE(store);
        EXPECT_EQ(store->path(), path);
        // Unit and expected attempt: U-1 counts 1, 2, 3 while U-2's first attempt sits between
        // them.
        const std::vector<std::pair<QString, int>> adds{{QStringLiteral("U-1"), 1},
                                                        {QStringLiteral("U-1"), 2},
                                                        {QStringLiteral("U-2"), 1},
                                                        {QStringLiteral("U-1"), 3}};
        int minute = 0;
        for (const auto& [unit, attempt] : adds) {
            // minute++ gives each record a later start, so the oldest-first list comes back in the
            // order of adding.
            UnitRecord record = recordOf(unit, Verdict::Failed, minute++);
            QString error;
            ASSERT_TRUE(store->add(record, &error)) << error.toStdString();
            EXPECT_EQ(record.attempt, attempt);
            EXPECT_FALSE(record.id.isNull());
        }
    }
    // Numbering goes on in the file, not in the object.
    auto store = openStore(path);
    ASSERT_TRUE(store);
    UnitRecord retest = recordOf(QStringLiteral("U-1"), Verdict::Passed, 10);
    ASSERT_TRUE(store->add(retest, nullptr));
    // U-1 already holds attempts 1 to 3 in the file, so this one is 4.
    EXPECT_EQ(retest.attempt, 4);

    const auto records = listOf(*store);
    ASSERT_EQ(records.size(), 5u);
    std::vector<int> attempts;
    for (const UnitRecord& record : records) {
        attempts.push_back(record.attempt);
    }
    // The list is ordered by start time (minutes 0, 1, 2, 3, 10), so it reads U-1/1, U-1/2, U-2/1,
    // U-1/3, U-1/4.
    EXPECT_THAT(attempts, ::testing::ElementsAre(1, 2, 1, 3, 4));
    // Every figure comes back as written: offsets, none for what was not there, the JSON.
    const UnitRecord& back = records.back();
    // Comparing the JSON checks every figure at once against the record that add filled with id
    // and attempt.
    EXPECT_EQ(recordJson(back), recordJson(retest));
    // The stored start keeps its own offset and is not turned into UTC.
    EXPECT_EQ(back.startedAt.offsetFromUtc(), 3600);
    EXPECT_FALSE(back.steps.back().endedAt.isValid());
    // measurements[2] had no value; it must come back empty, not as zero.
    EXPECT_FALSE(back.measurements[2].value);

    // The same id twice is refused, and nothing of it is stored.
    UnitRecord again = retest;
    QString error;
    EXPECT_FALSE(store->add(again, &error));
    // The refusal names the file and the id without braces.
    EXPECT_EQ(error, t::kDuplicate.arg(path, retest.id.toString(QUuid::WithoutBraces)));
    // Still five records: the refused add left nothing behind.
    EXPECT_EQ(listOf(*store).size(), 5u);
}

// Each filter on its own and in combination, against five records laid out by unit, verdict and
// minute.
TEST_F(RecordStoreTest, FiltersByUnitVerdictTimeAndLatestAttempt) {
    auto store = openStore(path);
    ASSERT_TRUE(store);
    // U-1 fails at 0, passes at 10; U-2 passes at 5, fails at 20; U-3 errs at 30.
    const std::vector<std::tuple<QString, Verdict, int>> adds{
        {QStringLiteral("U-1"), Verdict::Failed, 0},
        {QStringLiteral("U-2"), Verdict::Passed, 5},
        {QStringLiteral("U-1"), Verdict::Passed, 10},
        {QStringLiteral("U-2"), Verdict::Failed, 20},
        {QStringLiteral("U-3"), Verdict::Error, 30}};
    for (const auto& [unit, verdict, minute] : adds) {
        UnitRecord record = recordOf(unit, verdict, minute);
        ASSERT_TRUE(store->add(record, nullptr));
    }
    // Turns a minute into the instant at kMorning's offset.
    const auto at = [](int minute) { return kMorning.addSecs(60 * minute); };
    struct Case {
        const char* what;
        RecordFilter filter;
        QStringList expected;  // unit/attempt, oldest first
    };
    // Each case's filter, as its fields are set.
    const auto filter = [](const std::function<void(RecordFilter&)>& set) {
        RecordFilter made;
        set(made);
        return made;
    };
    const std::vector<Case> cases{
        {"all", {}, {"U-1/1", "U-2/1", "U-1/2", "U-2/2", "U-3/1"}},
        {"one unit", filter([](auto& f) { f.unitId = QStringLiteral("U-1"); }), {"U-1/1", "U-1/2"}},
        {"a verdict", filter([](auto& f) { f.verdict = Verdict::Failed; }), {"U-1/1", "U-2/2"}},
        // From is taken, to is not; a time in another offset is the same instant.
        {"a range",
         filter([&](auto& f) {
             // From is given in UTC and to in +01:00. The range [5, 20) takes U-2/1 at 5 and U-1/2
             // at 10, and leaves out U-2/2 at exactly 20.
             f.from = at(5).toUTC();
             f.to = at(20);
         }),
         {"U-2/1", "U-1/2"}},
        {"latest", filter([](auto& f) { f.latestPerUnit = true; }), {"U-1/2", "U-2/2", "U-3/1"}},
        // The units whose last attempt failed, not each unit's last failure.
        {"latest failed",
         filter([](auto& f) {
             // The latest attempts are U-1/2 passed, U-2/2 failed and U-3/1 error; of these only
             // U-2/2 failed. U-1/1 failed too, but it is not U-1's latest.
             f.latestPerUnit = true;
             f.verdict = Verdict::Failed;
         }),
         {"U-2/2"}},
        {"latest in a range",
         filter([&](auto& f) {
             // Only records before minute 15 count here: U-1's last one is attempt 2 at minute 10,
             // U-2's is attempt 1 at minute 5, and U-3 at minute 30 is out. So the range is
             // applied before the latest attempt is picked.
             f.latestPerUnit = true;
             f.to = at(15);
         }),
         {"U-2/1", "U-1/2"}},
        {"nothing", filter([](auto& f) { f.unitId = QStringLiteral("U-9"); }), {}},
    };
    for (const Case& c : cases) {
        QStringList listed;
        for (const UnitRecord& record : listOf(*store, c.filter)) {
            listed << QStringLiteral("%1/%2").arg(record.unitId).arg(record.attempt);
        }
        // c.what names the failing case in the message.
        EXPECT_EQ(listed, c.expected) << c.what;
    }
}

TEST_F(RecordStoreTest, AnEmptyFileAndAVersionOneFileAreBroughtUpToDate) {
    // Collects the application id, user version, journal mode and the table names in name order
    // into one list, read through a plain connection.
    const auto schemaOf = [&](const QString& file) {
        QStringList schema;
        withConnection(file, [&](QSqlDatabase& db) {
            schema << one(db, QStringLiteral("PRAGMA application_id")).toString()
                   << one(db, QStringLiteral("PRAGMA user_version")).toString()
                   << one(db, QStringLiteral("PRAGMA journal_mode")).toString();
            QSqlQuery tables(db);
            tables.exec(QStringLiteral(
                "SELECT name FROM sqlite_schema WHERE type = 'table' ORDER BY name"));
            while (tables.next()) {
                schema << tables.value(0).toString();
            }
        });
        return schema;
    };
    // The layout every opened file must reach: this application id, version 2, WAL journaling, and
    // four tables, server_queue among them.
    const QStringList current{QString::number(0x6B636F6E),    QStringLiteral("2"),
                              QStringLiteral("wal"),          QStringLiteral("attempts"),
                              QStringLiteral("measurements"), QStringLiteral("server_queue"),
                              QStringLiteral("steps")};

    // No file, and a file of no bytes (as a crash right after creating it leaves).
    const QString empty = dir.filePath(QStringLiteral("empty.sqlite"));
    // A temporary QFile opened for writing creates a zero-byte file and closes it at the end of
    // the statement.
    QFile(empty).open(QIODevice::WriteOnly);
    // A missing file and a zero-byte file must both open and end up with the same layout.
    for (const QString& file : {path, empty}) {
        ASSERT_TRUE(openStore(file));
        EXPECT_EQ(schemaOf(file), current) << file.toStdString();
    }

    // A store as a version-1 kcon left it, with a record in it.
    const QString older = dir.filePath(QStringLiteral("v1.sqlite"));
    // A version-1 layout: the same tables without server_queue, application_id 1801678702 (the
    // same number as the current list's 0x6B636F6E), user_version 1, and one attempt at +08:00
    // with one measurement.
    withConnection(older, [&](QSqlDatabase& db) {
        for (const char* statement : {
                 "PRAGMA journal_mode = WAL",
                 "CREATE TABLE attempts (uuid TEXT PRIMARY KEY NOT NULL, unit_id TEXT NOT NULL "
                 "CHECK (unit_id <> ''), attempt INTEGER NOT NULL CHECK (attempt >= 1), station "
                 "TEXT NOT NULL, operator TEXT NOT NULL, kcon_version TEXT NOT NULL, device TEXT "
                 "NOT NULL, port TEXT NOT NULL, started_at TEXT NOT NULL, started_ms INTEGER NOT "
                 "NULL, ended_at TEXT, profile_file TEXT NOT NULL, profile_sha256 TEXT NOT NULL, "
                 "module_version TEXT NOT NULL, settings_before TEXT NOT NULL, settings_after "
                 "TEXT NOT NULL, verdict TEXT NOT NULL CHECK (verdict IN ('passed', 'failed', "
                 "'error', 'aborted')), reason TEXT NOT NULL, UNIQUE (unit_id, attempt))",
                 "CREATE INDEX attempts_by_start ON attempts (started_ms)",
                 "CREATE TABLE steps (attempt_uuid TEXT NOT NULL REFERENCES attempts (uuid), "
                 "position INTEGER NOT NULL, name TEXT NOT NULL, outcome TEXT NOT NULL, message "
                 "TEXT NOT NULL, started_at TEXT, ended_at TEXT, PRIMARY KEY (attempt_uuid, "
                 "position)) WITHOUT ROWID",
                 "CREATE TABLE measurements (attempt_uuid TEXT NOT NULL REFERENCES attempts "
                 "(uuid), position INTEGER NOT NULL, name TEXT NOT NULL, value REAL, unit TEXT "
                 "NOT NULL, lower REAL, upper REAL, comparison TEXT NOT NULL, outcome TEXT NOT "
                 "NULL, PRIMARY KEY (attempt_uuid, position)) WITHOUT ROWID",
                 "INSERT INTO attempts VALUES ('6f1c7a52-3c1e-4b8e-9d3a-0a6e2f1b9c01', 'U-7', 1, "
                 "'line-1', 'li', '1.3.0', '/dev/ttyUSB1', '2', '2026-12-01T08:00:00.000+08:00', "
                 "1764547200000, '2026-12-01T08:00:30.000+08:00', 'order-9.json', '', '', '{}', "
                 "'{}', 'passed', '')",
                 "INSERT INTO measurements VALUES ('6f1c7a52-3c1e-4b8e-9d3a-0a6e2f1b9c01', 0, "
                 "'ber', 0.0, '', NULL, 0.0001, 'le', 'passed')",
                 "PRAGMA application_id = 1801678702",
                 "PRAGMA user_version = 1",
             }) {
            // Each statement runs through exec, so an SQL error fails the test.
            exec(db, QString::fromLatin1(statement));
        }
    });
    {
        // Opening upgrades the file, and the old row must still read back whole, with its +08:00
        // offset and its measurement's upper limit.
        auto store = openStore(older);
        ASSERT_TRUE(store);
        const auto records = listOf(*store);
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].unitId, QStringLiteral("U-7"));
        EXPECT_EQ(records[0].startedAt.offsetFromUtc(), 8 * 3600);
        ASSERT_EQ(records[0].measurements.size(), 1u);
        EXPECT_EQ(records[0].measurements[0].upper, 1e-4);
        UnitRecord retest = recordOf(QStringLiteral("U-7"), Verdict::Passed);
        ASSERT_TRUE(store->add(retest, nullptr));
        // The retest continues from the migrated attempt 1, so the numbering reads the old rows.
        EXPECT_EQ(retest.attempt, 2);
    }
    // Checked after the store has closed: the old file now matches the current layout,
    // server_queue included.
    EXPECT_EQ(schemaOf(older), current);
}

TEST_F(RecordStoreTest, FilesThatAreNoUsableStoreAreRefusedNamingTheFile) {
    const auto fileAt = [&](const char* name) { return dir.filePath(QString::fromLatin1(name)); };
    // A valid SQLite file with only a table of its own, which must be refused as not a store.
    const QString otherProgram = fileAt("other.sqlite");
    withConnection(otherProgram, [&](QSqlDatabase& db) {
        exec(db, QStringLiteral("CREATE TABLE contacts (name TEXT)"));
    });
    const QString text = fileAt("notes.txt");
    QFile notes(text);
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    // 8192 bytes that carry no SQLite header.
    notes.write(QByteArray(8192, 'x'));
    notes.close();
    const QString newer = fileAt("newer.sqlite");
    ASSERT_TRUE(openStore(newer));
    // A real store whose user_version is then raised to 3; the refusal gives the found version 3
    // and the supported version 2.
    withConnection(newer,
                   [&](QSqlDatabase& db) { exec(db, QStringLiteral("PRAGMA user_version = 3")); });
    // A store whose pages past the first are overwritten: the header still says SQLite.
    const QString damaged = fileAt("damaged.sqlite");
    {
        auto store = openStore(damaged);
        ASSERT_TRUE(store);
        // Forty records make the file grow past four 4096-byte pages, as the size assertion below
        // checks.
        for (int i = 0; i < 40; ++i) {
            UnitRecord record = recordOf(QStringLiteral("U-%1").arg(i), Verdict::Passed, i);
            ASSERT_TRUE(store->add(record, nullptr));
        }
    }
    withConnection(damaged, [&](QSqlDatabase& db) {
        // The truncating checkpoint copies the WAL into the main file and empties it, so the
        // overwrite below hits the data itself and no WAL pages shadow it.
        exec(db, QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    });
    QFile bytes(damaged);
    ASSERT_TRUE(bytes.open(QIODevice::ReadWrite));
    ASSERT_GT(bytes.size(), 4 * 4096);
    // The first 4096 bytes, which hold the header, are kept; the next three pages are filled with
    // one byte value.
    bytes.seek(4096);
    bytes.write(QByteArray(3 * 4096, '\x5a'));
    bytes.close();
    const QString readOnly = fileAt("archived.sqlite");
    ASSERT_TRUE(openStore(readOnly));
    // Owner and group may only read, which must be refused as read-only.
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ReadGroup);

    EXPECT_EQ(refusal(otherProgram), t::kNotAStore.arg(otherProgram));
    EXPECT_EQ(refusal(text), t::kNotSqlite.arg(text));
    EXPECT_EQ(refusal(newer), t::kNewer.arg(newer).arg(3).arg(2));
    EXPECT_EQ(refusal(readOnly), t::kReadOnly.arg(readOnly));
    // The real message carries more text where the second argument goes, so the sentence is filled
    // with an empty detail, its last character is dropped, and it is matched as a substring.
    EXPECT_THAT(refusal(damaged).toStdString(),
                HasSubstr(t::kDamaged.arg(damaged, QString()).chopped(1).toStdString()));
    // A folder that cannot be made.
    const QString underFile = text + QStringLiteral("/records.sqlite");
    EXPECT_EQ(refusal(underFile), t::kNoFolder.arg(underFile, text));
}

TEST_F(RecordStoreTest, ALockedStoreIsSaidAndNothingOfTheRecordIsWritten) {
    auto store = openStore(path);
    ASSERT_TRUE(store);
    UnitRecord first = recordOf(QStringLiteral("U-1"), Verdict::Passed);
    ASSERT_TRUE(store->add(first, nullptr));
    // Another program writing: the record waits the short busy time, then is said.
    withConnection(path, [&](QSqlDatabase& db) {
        // The other connection holds the write lock, so add waits for the busy time and then fails
        // with kLocked.
        exec(db, QStringLiteral("BEGIN IMMEDIATE"));
        UnitRecord record = recordOf(QStringLiteral("U-1"), Verdict::Passed, 1);
        QString error;
        EXPECT_FALSE(store->add(record, &error));
        EXPECT_EQ(error, t::kLocked.arg(path).arg(1000));
        exec(db, QStringLiteral("ROLLBACK"));
    });
    // Another program holding the file to itself: not even opened.
    store.reset();
    withConnection(path, [&](QSqlDatabase& db) {
        // Exclusive locking mode together with BEGIN EXCLUSIVE keeps even a reader out, so open
        // fails with the same locked sentence.
        exec(db, QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"));
        exec(db, QStringLiteral("BEGIN EXCLUSIVE"));
        EXPECT_EQ(refusal(path), t::kLocked.arg(path).arg(1000));
        exec(db, QStringLiteral("ROLLBACK"));
    });
    store = openStore(path);
    ASSERT_TRUE(store);
    UnitRecord retest = recordOf(QStringLiteral("U-1"), Verdict::Passed, 2);
    ASSERT_TRUE(store->add(retest, nullptr));
    // Attempt 2, not 3: the record blocked earlier left no row behind.
    EXPECT_EQ(retest.attempt, 2);
    EXPECT_EQ(listOf(*store).size(), 2u);
}

// The child writes records until it is killed; every record the store then holds is whole.
TEST_F(RecordStoreTest, AWriterKilledMidRecordLeavesNoHalfRecord) {
    // The child writes one byte to the pipe after each committed add. The parent reads 25 of them
    // before killing it, so at least 25 records are known to be in.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        ::close(ready[0]);
        auto store = RecordStore::open(path, nullptr);
        // Loops until add or the pipe write fails. The kill normally ends it first; _exit skips
        // destructors and exit handlers in the child.
        for (int i = 0; store; ++i) {
            // i % 3 rotates three units, so the kill lands while attempts are being numbered for
            // several units.
            UnitRecord record = recordOf(QStringLiteral("U-%1").arg(i % 3), Verdict::Failed, i);
            if (!store->add(record, nullptr) || ::write(ready[1], "+", 1) != 1) {
                break;
            }
        }
        ::_exit(1);
    }
    ::close(ready[1]);
    char written = 0;
    for (int i = 0; i < 25; ++i) {
        ASSERT_EQ(::read(ready[0], &written, 1), 1);
    }
    ::kill(writer, SIGKILL);
    int status = 0;
    ::waitpid(writer, &status, 0);
    ::close(ready[0]);
    // Checks that the kill ended the writer and not its own exit.
    EXPECT_TRUE(WIFSIGNALED(status));

    // A record begun on a connection that then dies with its process, never committed.
    const pid_t dying = ::fork();
    ASSERT_GE(dying, 0);
    if (dying == 0) {
        const QString name = QStringLiteral("dying");
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        QSqlQuery query(db);
        if (db.open() && query.exec(QStringLiteral("BEGIN IMMEDIATE")) &&
            query.exec(QStringLiteral(
                "INSERT INTO attempts VALUES ('00000000-0000-4000-8000-000000000001', 'HALF', 1, "
                "'', '', '', '', '', '2026-12-15T09:00:00.000+01:00', 1797321600000, NULL, '', "
                "'', '', '{}', '{}', 'passed', '')")) &&
            query.exec(QStringLiteral("INSERT INTO steps VALUES "
                                      "('00000000-0000-4000-8000-000000000001', 0, 'apply', "
                                      "'passed', '', NULL, NULL)"))) {
            ::raise(SIGKILL);
        }
        ::_exit(1);
    }
    ::waitpid(dying, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the half record was not begun";

    // Reopening must drop the uncommitted transaction: there is no HALF, and every record has all
    // three steps and four measurements.
    auto store = openStore(path);
    ASSERT_TRUE(store);
    const auto records = listOf(*store);
    EXPECT_GE(records.size(), 25u);
    // Counts attempts per unit in list order; since the list is oldest first, each unit's attempts
    // must climb 1, 2, 3 with no gaps.
    std::map<QString, int> last;
    for (const UnitRecord& record : records) {
        EXPECT_NE(record.unitId, QStringLiteral("HALF"));
        EXPECT_EQ(record.steps.size(), 3u);
        EXPECT_EQ(record.measurements.size(), 4u);
        EXPECT_EQ(record.attempt, ++last[record.unitId]) << record.unitId.toStdString();
    }
    UnitRecord next = recordOf(QStringLiteral("HALF"), Verdict::Passed);
    ASSERT_TRUE(store->add(next, nullptr));
    // HALF gets attempt 1, so the dead transaction's attempt 1 left nothing.
    EXPECT_EQ(next.attempt, 1);
}

// Units proven side by side: each prover opens the same store, new, at the same moment.
TEST_F(RecordStoreTest, ProversStartingTogetherOnANewStoreAllKeepTheirRecords) {
    // Six children each open the not-yet-existing store at once and add one record; a child exits
    // with 0 only if both open and add succeed.
    constexpr int kProvers = 6;
    std::vector<pid_t> provers;
    for (int i = 0; i < kProvers; ++i) {
        const pid_t prover = ::fork();
        ASSERT_GE(prover, 0);
        if (prover == 0) {
            auto store = RecordStore::open(path, nullptr);
            // A distinct unit for each child, so every record is attempt 1 and none collide on
            // numbering.
            UnitRecord record = recordOf(QStringLiteral("SN-%1").arg(i), Verdict::Passed, i);
            ::_exit(store && store->add(record, nullptr) ? 0 : 1);
        }
        provers.push_back(prover);
    }
    for (const pid_t prover : provers) {
        int status = 0;
        ::waitpid(prover, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    auto store = openStore(path);
    ASSERT_TRUE(store);
    EXPECT_EQ(listOf(*store).size(), std::size_t(kProvers));
}

// Two stations writing the same unit's re-tests into one store at once: each attempt is numbered
// once, none is refused for a number the other took.
TEST_F(RecordStoreTest, TwoWritersAtOnceNumberEveryAttemptOnce) {
    // Creates the store first, so the two children race only on add.
    ASSERT_TRUE(openStore(path));
    std::vector<pid_t> writers;
    // Two children each add twenty attempts of U-1; any refusal exits with 1, which the status
    // check catches.
    for (int w = 0; w < 2; ++w) {
        const pid_t writer = ::fork();
        ASSERT_GE(writer, 0);
        if (writer == 0) {
            auto store = RecordStore::open(path, nullptr);
            for (int i = 0; store && i < 20; ++i) {
                UnitRecord record = recordOf(QStringLiteral("U-1"), Verdict::Failed, i);
                if (!store->add(record, nullptr)) {
                    ::_exit(1);
                }
            }
            ::_exit(store ? 0 : 1);
        }
        writers.push_back(writer);
    }
    for (const pid_t writer : writers) {
        int status = 0;
        ::waitpid(writer, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    auto store = openStore(path);
    ASSERT_TRUE(store);
    std::set<int> attempts;
    for (const UnitRecord& record : listOf(*store)) {
        attempts.insert(record.attempt);
    }
    // Forty distinct numbers whose largest is 40: each of the forty adds got a number of its own
    // while the two writers interleaved.
    EXPECT_EQ(attempts.size(), 40u);
    EXPECT_EQ(*attempts.rbegin(), 40);
}

TEST(RecordExport, JsonHasEveryFigureAndCsvOneLinePerAttempt) {
    UnitRecord record = recordOf(QStringLiteral("U-1"), Verdict::Failed);
    // A fixed id and attempt let the CSV line be matched exactly.
    record.id = QUuid::fromString(QStringLiteral("6f1c7a52-3c1e-4b8e-9d3a-0a6e2f1b9c01"));
    record.attempt = 2;
    // A comma and double quotes in the reason exercise CSV quoting.
    record.reason = QStringLiteral("linktest: per 4 % > 2 %, \"late\"");

    const QJsonObject json = recordJson(record);
    // QJsonObject keeps its keys sorted, so the list is alphabetical.
    EXPECT_EQ(json.keys(),
              (QStringList{"attempt", "device", "ended_at", "kcon_version", "measurements",
                           "module_version", "operator", "port", "profile_file", "profile_sha256",
                           "reason", "settings_after", "settings_before", "started_at", "station",
                           "steps", "unit_id", "uuid", "verdict"}));
    EXPECT_EQ(json.value(QStringLiteral("started_at")).toString(),
              QStringLiteral("2026-12-15T09:00:00.000+01:00"));
    EXPECT_EQ(json.value(QStringLiteral("verdict")).toString(), QStringLiteral("failed"));
    const QJsonArray steps = json.value(QStringLiteral("steps")).toArray();
    ASSERT_EQ(steps.size(), 3);
    // The third step's end, cleared in recordOf, is null in the JSON.
    EXPECT_TRUE(steps[2].toObject().value(QStringLiteral("ended_at")).isNull());
    const QJsonObject per = json.value(QStringLiteral("measurements")).toArray()[0].toObject();
    // Compact output of the first measurement: lower is null because it was empty, upper and value
    // print as 2 and 4, and LessOrEqual is written as le.
    EXPECT_EQ(QJsonDocument(per).toJson(QJsonDocument::Compact),
              QByteArray(R"({"comparison":"le","lower":null,"name":"per_percent","outcome":)"
                         R"("failed","unit":"%","upper":2,"value":4})"));
    // recordsJson writes an array, and each element equals the single-record JSON.
    const QJsonArray all = QJsonDocument::fromJson(recordsJson({record, record})).array();
    EXPECT_EQ(all.size(), 2);
    EXPECT_EQ(all[1].toObject(), json);

    // The text ends with a newline, so splitting on '\n' leaves an empty third part.
    const QList<QByteArray> lines = recordsCsv({record}).split('\n');
    ASSERT_EQ(lines.size(), 3);  // header, the attempt, the end
    EXPECT_EQ(lines[0],
              "uuid,unit_id,attempt,verdict,reason,started_at,ended_at,station,operator,device,"
              "profile,per_percent,per_percent_lower,per_percent_upper,per_percent_outcome,ber,"
              "ber_lower,ber_upper,ber_outcome,rtt_median_ms,rtt_median_ms_lower,"
              "rtt_median_ms_upper,rtt_median_ms_outcome,loss_percent,loss_percent_lower,"
              "loss_percent_upper,loss_percent_outcome");
    // The reason is quoted, with its inner quotes doubled. Each measurement gives value, lower,
    // upper and outcome, and empty limits are empty fields: 4,,2,failed for the packet error rate,
    // and ,,,not_measured for the round trip with no value. The file column holds the profile
    // file's name.
    EXPECT_EQ(lines[1],
              "6f1c7a52-3c1e-4b8e-9d3a-0a6e2f1b9c01,U-1,2,failed,\"linktest: per 4 % > 2 %, "
              "\"\"late\"\"\",2026-12-15T09:00:00.000+01:00,2026-12-15T09:00:42.000+01:00,"
              "line-3,wang,/dev/ttyUSB0,order-17.json,4,,2,failed,1.25e-05,,1e-04,passed,,,,"
              "not_measured,2,,,logged");
    EXPECT_TRUE(lines[2].isEmpty());
}

}  // namespace
}  // namespace kcon::testing

/*
 * Keeps unit records in one SQLite file that several programs may share. open checks the driver,
 * folder and file, reads the file's mark and schema version, refuses a foreign, newer or damaged
 * file, switches to WAL with full sync and foreign keys, and upgrades an older schema under the
 * write lock. Only then does it hand out a RecordStore holding a named Qt connection, which the
 * destructor drops. add writes one attempt, its steps and its measurements in one write
 * transaction and numbers it per unit. forEach and list rebuild records from three ordered queries
 * read in one snapshot.
 */
#include "production/record_store.h"

#include "core/value_text.h"
#include "production/record_texts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QStringList>
#include <QVariant>

#include <atomic>
#include <chrono>
#include <initializer_list>

#include <unistd.h>

namespace kcon::production {

namespace {

namespace t = record_texts;

// Long enough for another station's write to end (a few milliseconds), short enough that a
// store held by a program left open is said at once rather than waited on.
constexpr std::chrono::milliseconds kBusyTimeout{1000};

// "kcon" in the file's header: tells a kcon store from any other SQLite file.
constexpr qint64 kApplicationId = 0x6B636F6E;

// --- Every statement the store runs ---

// The schema, each version as the statements that make it from the one before; a file is
// brought up to date by running those above its own version, all in one transaction.
struct SchemaChange {
    // The version a file has once these statements have run; entries are listed in rising order,
    // because the migration runs them in array order.
    int version;
    std::initializer_list<const char*> statements;
};

// A file that already has a version never runs that entry again, so a later layout goes in as a
// new entry here rather than as an edit to an earlier one.
const SchemaChange kSchemaChanges[] = {
    {1,
     {"CREATE TABLE attempts ("
      " uuid TEXT PRIMARY KEY NOT NULL,"
      " unit_id TEXT NOT NULL CHECK (unit_id <> ''),"
      " attempt INTEGER NOT NULL CHECK (attempt >= 1),"
      " station TEXT NOT NULL,"
      " operator TEXT NOT NULL,"
      " kcon_version TEXT NOT NULL,"
      " device TEXT NOT NULL,"
      " port TEXT NOT NULL,"
      " started_at TEXT NOT NULL,"     // ISO 8601 with the offset the station had
      " started_ms INTEGER NOT NULL,"  // the same instant in ms since 1970 UTC: filters, order
      " ended_at TEXT,"
      " profile_file TEXT NOT NULL,"
      " profile_sha256 TEXT NOT NULL,"
      " module_version TEXT NOT NULL,"
      " settings_before TEXT NOT NULL,"  // JSON objects
      " settings_after TEXT NOT NULL,"
      " verdict TEXT NOT NULL CHECK (verdict IN ('passed', 'failed', 'error', 'aborted')),"
      " reason TEXT NOT NULL,"
      " UNIQUE (unit_id, attempt))",
      "CREATE INDEX attempts_by_start ON attempts (started_ms)",
      "CREATE TABLE steps ("
      " attempt_uuid TEXT NOT NULL REFERENCES attempts (uuid),"
      " position INTEGER NOT NULL,"
      " name TEXT NOT NULL,"
      " outcome TEXT NOT NULL,"
      " message TEXT NOT NULL,"
      " started_at TEXT,"
      " ended_at TEXT,"
      " PRIMARY KEY (attempt_uuid, position)) WITHOUT ROWID",
      "CREATE TABLE measurements ("
      " attempt_uuid TEXT NOT NULL REFERENCES attempts (uuid),"
      " position INTEGER NOT NULL,"
      " name TEXT NOT NULL,"
      " value REAL,"
      " unit TEXT NOT NULL,"
      " lower REAL,"
      " upper REAL,"
      " comparison TEXT NOT NULL,"
      " outcome TEXT NOT NULL,"
      " PRIMARY KEY (attempt_uuid, position)) WITHOUT ROWID"}},
    {2,
     {"CREATE TABLE server_queue ("
      " attempt_uuid TEXT PRIMARY KEY NOT NULL REFERENCES attempts (uuid),"
      " queued_at TEXT NOT NULL,"
      " tries INTEGER NOT NULL DEFAULT 0,"
      " last_error TEXT)"}},
};
// Ties the last entry to the version open writes into user_version: a change added without raising
// kSchemaVersion, or the reverse, stops the build.
static_assert(std::size(kSchemaChanges) == RecordStore::kSchemaVersion);

namespace sql {
constexpr char kApplicationIdRead[] = "PRAGMA application_id";
constexpr char kVersionRead[] = "PRAGMA user_version";
// Counts the file's tables, indexes and other objects; zero means a new or empty file, which open
// may take over even though it has no mark.
constexpr char kObjectCount[] = "SELECT count(*) FROM sqlite_schema";
// Stops at the first problem found and answers with the single word ok when there is none.
constexpr char kQuickCheck[] = "PRAGMA quick_check(1)";
constexpr char kWal[] = "PRAGMA journal_mode = WAL";
// A record the operator saw written survives a power cut too.
constexpr char kSynchronous[] = "PRAGMA synchronous = FULL";
// SQLite leaves foreign keys off unless each connection turns them on, so open runs this on every
// opening, not only when it creates the file.
constexpr char kForeignKeys[] = "PRAGMA foreign_keys = ON";
constexpr char kApplicationIdWrite[] = "PRAGMA application_id = %1";
constexpr char kVersionWrite[] = "PRAGMA user_version = %1";
// The write lock is taken at once, so the attempt number read is still the last one when the
// record goes in, whoever else writes to the store.
constexpr char kWriteBegin[] = "BEGIN IMMEDIATE";
// A read transaction: one snapshot for several statements.
constexpr char kReadBegin[] = "BEGIN";
constexpr char kCommit[] = "COMMIT";
constexpr char kRollback[] = "ROLLBACK";
// coalesce turns the max of no rows into 0, so a unit's first attempt is 1, as the CHECK requires;
// with attempts 1 and 2 already stored, the next one is 3.
constexpr char kNextAttempt[] =
    "SELECT coalesce(max(attempt), 0) + 1 FROM attempts WHERE unit_id = ?";
constexpr char kInsertAttempt[] =
    "INSERT INTO attempts (uuid, unit_id, attempt, station, operator, kcon_version, device, "
    "port, started_at, started_ms, ended_at, profile_file, profile_sha256, module_version, "
    "settings_before, settings_after, verdict, reason) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
constexpr char kInsertStep[] =
    "INSERT INTO steps (attempt_uuid, position, name, outcome, message, started_at, ended_at) "
    "VALUES (?, ?, ?, ?, ?, ?, ?)";
constexpr char kInsertMeasurement[] =
    "INSERT INTO measurements (attempt_uuid, position, name, value, unit, lower, upper, "
    "comparison, outcome) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)";
// %1: the filter's conditions on `a`. The three lists come in the same order, so that each
// attempt's steps and measurements follow on from it.
constexpr char kSelectAttempts[] =
    "SELECT a.uuid, a.unit_id, a.attempt, a.station, a.operator, a.kcon_version, a.device, "
    "a.port, a.started_at, a.ended_at, a.profile_file, a.profile_sha256, a.module_version, "
    "a.settings_before, a.settings_after, a.verdict, a.reason "
    "FROM attempts a WHERE %1 ORDER BY a.started_ms, a.rowid";
// Joined to attempts and filtered by the same %1, so it holds the steps of the listed attempts
// only, grouped per attempt in the attempts' order and by position within each.
constexpr char kSelectSteps[] =
    "SELECT s.attempt_uuid, s.name, s.outcome, s.message, s.started_at, s.ended_at "
    "FROM attempts a JOIN steps s ON s.attempt_uuid = a.uuid WHERE %1 "
    "ORDER BY a.started_ms, a.rowid, s.position";
// The same shape as the step list, for measurements.
constexpr char kSelectMeasurements[] =
    "SELECT m.attempt_uuid, m.name, m.value, m.unit, m.lower, m.upper, m.comparison, "
    "m.outcome FROM attempts a JOIN measurements m ON m.attempt_uuid = a.uuid WHERE %1 "
    "ORDER BY a.started_ms, a.rowid, m.position";
// The unit's last attempt among those in the time range (%1: its conditions on `b`).
constexpr char kLatestOfUnit[] =
    "a.attempt = (SELECT max(b.attempt) FROM attempts b WHERE b.unit_id = a.unit_id%1)";
}  // namespace sql

// --- Errors in words ---

int sqliteCode(const QSqlError& error) {
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    // Qt gives the driver's code as text. SQLite's extended codes keep the primary code in their
    // low eight bits, so the mask reduces each variant of, say, busy to plain busy; -1 means there
    // was no number.
    return ok ? code & 0xff : -1;
}

QString reasonOf(const QSqlError& error) {
    // The driver's own message when there is one, otherwise Qt's text for the error.
    const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    return text.trimmed();
}

// SQLite's result codes that have a sentence of their own.
constexpr int kBusy = 5;
constexpr int kLocked = 6;
constexpr int kReadOnly = 8;
constexpr int kCorrupt = 11;
constexpr int kFull = 13;
constexpr int kNotADatabase = 26;

// The sentence for a failed statement; `general` (file, reason) for any other failure.
QString sentence(const QString& path, const QSqlError& error, const core::Text& general) {
    switch (sqliteCode(error)) {
        case kBusy:
        case kLocked:
            // Busy and locked both mean another connection kept the file past the timeout, so the
            // sentence gives the wait in milliseconds.
            return t::kLocked.arg(path).arg(kBusyTimeout.count());
        case kReadOnly:
            return t::kReadOnly.arg(path);
        case kCorrupt:
            return t::kDamaged.arg(path, reasonOf(error));
        case kNotADatabase:
            return t::kNotSqlite.arg(path);
        case kFull:
            return t::kDiskFull.arg(path);
        default:
            // Any other code, or -1, uses the caller's general sentence with the database's
            // reason.
            return general.arg(path, reasonOf(error));
    }
}

QString connectionName() {
    // Qt names its connections for the whole process, so a fresh number on each call lets several
    // stores, or a reopened one, exist side by side; the counter is atomic, so no two threads get
    // the same name.
    static std::atomic<int> next{0};
    return QStringLiteral("kcon-records-%1").arg(next++);
}

void dropConnection(const QString& name) {
    {
        // The handle lives only in this block: removeDatabase must not run while a QSqlDatabase
        // still refers to the connection.
        QSqlDatabase db = QSqlDatabase::database(name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// One statement with its values; its error when it failed.
std::optional<QSqlError> run(QSqlQuery& query, const QString& statement,
                             const QVariantList& values = {}) {
    // The statement is prepared afresh on each call, and values are bound by position, in the
    // order of its ? marks.
    if (!query.prepare(statement)) {
        return query.lastError();
    }
    for (const QVariant& value : values) {
        query.addBindValue(value);
    }
    if (!query.exec()) {
        return query.lastError();
    }
    return std::nullopt;
}

std::optional<QSqlError> runEach(QSqlDatabase& db, std::initializer_list<const char*> statements) {
    QSqlQuery query(db);
    for (const char* statement : statements) {
        // Stops at the first failure and leaves the earlier statements done; the migration wraps
        // its call in a transaction so that all of them hold or none.
        if (auto failed = run(query, QString::fromLatin1(statement))) {
            return failed;
        }
    }
    return std::nullopt;
}

// The first column of a one-row statement.
std::optional<QSqlError> readOne(QSqlDatabase& db, const char* statement, QVariant& value) {
    QSqlQuery query(db);
    if (auto failed = run(query, QString::fromLatin1(statement))) {
        return failed;
    }
    // No row and no error still counts as a failure, so a caller never takes an empty value for an
    // answer.
    if (!query.next()) {
        return query.lastError().isValid() ? query.lastError()
                                           : QSqlError(QString(), QStringLiteral("no answer"));
    }
    value = query.value(0);
    return std::nullopt;
}

// What the file says it is, read in one transaction: another program creating the store at the
// same moment is seen before or after, never half-way (its tables without its mark).
std::optional<QSqlError> readIdentity(QSqlDatabase& db, QVariant& applicationId, QVariant& version,
                                      QVariant& objects) {
    QSqlQuery query(db);
    std::optional<QSqlError> failed = run(query, QLatin1String(sql::kReadBegin));
    if (!failed) {
        failed = readOne(db, sql::kApplicationIdRead, applicationId);
    }
    if (!failed) {
        failed = readOne(db, sql::kVersionRead, version);
    }
    if (!failed) {
        failed = readOne(db, sql::kObjectCount, objects);
    }
    if (failed) {
        // The rollback's own result is ignored: the caller sees the first error.
        run(query, QLatin1String(sql::kRollback));
        return failed;
    }
    return run(query, QLatin1String(sql::kCommit));
}

// A file the operator (or the system) has marked read-only; root, whom the mode does not
// stop, is held to it too, as the mark says the records must stay as they are.
bool readOnlyFile(const QString& path) {
    constexpr auto anyWrite =
        QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    // Either test is enough: no write bit in the mode, or the process being denied write access.
    return !(QFile::permissions(path) & anyWrite) ||
           ::access(QFile::encodeName(path).constData(), W_OK) != 0;
}

// --- Values to and from their columns ---

// Text as it is, never NULL: an empty field is a field without text.
QString textColumn(const QString& text) {
    // Every text column is NOT NULL, so a null QString goes in as an empty one.
    return text.isNull() ? QStringLiteral("") : text;
}

QVariant timeColumn(const QDateTime& time) {
    // An invalid time is bound as NULL of string type; ended_at and the step times are the columns
    // that allow NULL.
    return time.isValid() ? QVariant(core::isoTime(time)) : QVariant(QMetaType(QMetaType::QString));
}

// The form the store writes (core::isoTime, "2026-12-15T09:00:00.000+08:00") read by hand: Qt's
// general ISO reader is most of the cost of listing a large store. Anything else goes to it.
QDateTime timeOf(const QVariant& column) {
    if (column.isNull()) {
        return QDateTime();
    }
    const QString text = column.toString();
    static constexpr char kForm[] = "0000-00-00T00:00:00.000+00:00";
    constexpr qsizetype kLength = sizeof(kForm) - 1;
    // Each position must fit the pattern: a '0' wants an ASCII digit, because the arithmetic below
    // subtracts '0'; '+' takes either sign; any other character must match itself.
    bool shaped = text.size() == kLength;
    for (qsizetype i = 0; shaped && i < kLength; ++i) {
        const QChar c = text[i];
        shaped = kForm[i] == '0'   ? c.isDigit() && c.unicode() < 128
                 : kForm[i] == '+' ? c == QLatin1Char('+') || c == QLatin1Char('-')
                                   : c == QLatin1Char(kForm[i]);
    }
    if (!shaped) {
        return QDateTime::fromString(text, Qt::ISODateWithMs);
    }
    const auto number = [&text](qsizetype from, qsizetype digits) {
        int value = 0;
        for (qsizetype i = from; i < from + digits; ++i) {
            value = value * 10 + (text[i].unicode() - '0');
        }
        return value;
    };
    // The offset in seconds, from the hours at 24 and the minutes at 27: "+08:00" gives
    // (8·60+0)·60 = 28800, and a '-' at 23 turns "-05:30" into −19800.
    const int offset = (number(24, 2) * 60 + number(27, 2)) * 60;
    const QDateTime time(QDate(number(0, 4), number(5, 2), number(8, 2)),
                         QTime(number(11, 2), number(14, 2), number(17, 2), number(20, 3)),
                         Qt::OffsetFromUTC, text[23] == QLatin1Char('-') ? -offset : offset);
    // Digits in the right shape can still name no real time, such as month 13; those go to Qt's
    // reader as well.
    return time.isValid() ? time : QDateTime::fromString(text, Qt::ISODateWithMs);
}

QVariant numberColumn(const std::optional<double>& number) {
    return number ? QVariant(*number) : QVariant(QMetaType(QMetaType::Double));
}

std::optional<double> numberOf(const QVariant& column) {
    if (column.isNull()) {
        return std::nullopt;
    }
    return column.toDouble();
}

QString jsonColumn(const QJsonObject& object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Text that does not parse as a JSON object reads as an empty object, not as an error.
QJsonObject jsonOf(const QVariant& column) {
    return QJsonDocument::fromJson(column.toString().toUtf8()).object();
}

QString uuidText(const QUuid& id) {
    return id.toString(QUuid::WithoutBraces);
}

// The filter as conditions on `a` (the attempts) and the values of their placeholders.
struct Selection {
    QString conditions;
    QVariantList values;
};

Selection selectionOf(const RecordFilter& filter) {
    // The always-true "1" keeps the joined conditions from ever being empty, so the WHERE clause
    // always has something, whatever the filter holds.
    QStringList conditions{QStringLiteral("1")};
    QVariantList values;
    QStringList range;
    QVariantList rangeValues;
    if (filter.from) {
        // The range is kept as patterns with %1 for the table alias, because the latest-attempt
        // subquery needs the same bounds on b.
        range << QStringLiteral("%1.started_ms >= ?");
        rangeValues << filter.from->toMSecsSinceEpoch();
    }
    if (filter.to) {
        range << QStringLiteral("%1.started_ms < ?");
        rangeValues << filter.to->toMSecsSinceEpoch();
    }
    if (filter.unitId) {
        conditions << QStringLiteral("a.unit_id = ?");
        values << *filter.unitId;
    }
    for (const QString& condition : range) {
        conditions << condition.arg(QLatin1Char('a'));
    }
    // Values must follow the order of their ? marks in the joined text: unit first, then the range
    // on a, then the range on b, then the verdict.
    values << rangeValues;
    // The latest attempt is taken before the verdict is looked at: `--latest --verdict failed`
    // lists the units whose last attempt failed, not the last failure of each unit.
    if (filter.latestPerUnit) {
        QString inRange;
        for (const QString& condition : range) {
            inRange += QStringLiteral(" AND ") + condition.arg(QLatin1Char('b'));
        }
        // With a unit, a start and latestPerUnit set, the text is "1 AND a.unit_id = ? AND
        // a.started_ms >= ? AND a.attempt = (… WHERE b.unit_id = a.unit_id AND b.started_ms >=
        // ?)", and the values are unit, start, start.
        conditions << QString::fromLatin1(sql::kLatestOfUnit).arg(inRange);
        values << rangeValues;
    }
    if (filter.verdict) {
        conditions << QStringLiteral("a.verdict = ?");
        values << verdictWord(*filter.verdict);
    }
    return {conditions.join(QStringLiteral(" AND ")), values};
}

}  // namespace

QString RecordStore::defaultPath() {
    // Qt's generic data location for the user, with kcon/records.sqlite under it.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/kcon/records.sqlite");
}

RecordStore::RecordStore(QString path, QString connectionName)
    : m_path(std::move(path)), m_connectionName(std::move(connectionName)) {}

RecordStore::~RecordStore() {
    // The connection named at open is closed and removed together with the store.
    dropConnection(m_connectionName);
}

std::unique_ptr<RecordStore> RecordStore::open(const QString& path, QString* error) {
    // Gives a null store, and fills error only when the caller passed one.
    const auto refuse = [error](const QString& why) {
        if (error != nullptr) {
            *error = why;
        }
        return nullptr;
    };
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE"))) {
        return refuse(t::kNoDriver.arg(path));
    }
    const QFileInfo file(path);
    // mkpath also succeeds when the folder already exists, so this fails only when the folder
    // cannot be made.
    if (!QDir().mkpath(file.absolutePath())) {
        return refuse(t::kNoFolder.arg(path, file.absolutePath()));
    }
    if (file.exists() && !file.isFile()) {
        return refuse(t::kCannotOpen.arg(path, QStringLiteral("not a file")));
    }
    // A read-only file is refused here, before any connection exists.
    if (file.exists() && readOnlyFile(path)) {
        return refuse(t::kReadOnly.arg(path));
    }

    const QString name = connectionName();
    std::optional<QString> refusal;
    {
        // The connection is opened inside this block so that the db handle is gone before
        // dropConnection runs on a refusal.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        // SQLite waits up to kBusyTimeout for a busy file before reporting busy.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeout.count()));
        const auto failed = [&](const QSqlError& why) {
            refusal = sentence(path, why, t::kCannotOpen);
        };
        QVariant applicationId;
        QVariant version;
        QVariant objects;
        QVariant check;
        QVariant journal;
        // Each check runs only if every check before it passed, and the first one that fails sets
        // the refusal.
        if (!db.open()) {
            failed(db.lastError());
        } else if (auto identityFailed = readIdentity(db, applicationId, version, objects)) {
            failed(*identityFailed);
        } else if (applicationId.toLongLong() != kApplicationId && objects.toLongLong() != 0) {
            refusal = t::kNotAStore.arg(path);
        } else if (version.toInt() > kSchemaVersion) {
            refusal = t::kNewer.arg(path).arg(version.toInt()).arg(kSchemaVersion);
        } else if (auto checkFailed = readOne(db, sql::kQuickCheck, check)) {
            failed(*checkFailed);
        } else if (check.toString() != QStringLiteral("ok")) {
            refusal = t::kDamaged.arg(path, check.toString());
        } else if (auto walFailed = readOne(db, sql::kWal, journal)) {
            failed(*walFailed);
        } else if (journal.toString() != QStringLiteral("wal")) {
            refusal = t::kCannotOpen.arg(path, QStringLiteral("the WAL journal cannot be used"));
        } else if (auto pragmasFailed = runEach(db, {sql::kSynchronous, sql::kForeignKeys})) {
            failed(*pragmasFailed);
        } else if (version.toInt() < kSchemaVersion) {
            // Another program may have brought it up to date meanwhile: read again under the
            // write lock.
            QSqlQuery query(db);
            std::optional<QSqlError> migrateFailed = run(query, QLatin1String(sql::kWriteBegin));
            if (!migrateFailed) {
                migrateFailed = readOne(db, sql::kVersionRead, version);
            }
            for (const SchemaChange& change : kSchemaChanges) {
                // Only changes above the version read under the lock run: a new file (version 0)
                // gets 1 and 2, a version 1 file gets 2, and a file brought up to date meanwhile
                // gets none.
                if (!migrateFailed && change.version > version.toInt()) {
                    migrateFailed = runEach(db, change.statements);
                }
            }
            if (!migrateFailed) {
                // The mark and the version are written in the same transaction as the tables, so a
                // file never has the new tables without them.
                migrateFailed =
                    run(query, QString::fromLatin1(sql::kApplicationIdWrite).arg(kApplicationId));
            }
            if (!migrateFailed) {
                migrateFailed =
                    run(query, QString::fromLatin1(sql::kVersionWrite).arg(kSchemaVersion));
            }
            if (!migrateFailed) {
                migrateFailed = run(query, QLatin1String(sql::kCommit));
            }
            if (migrateFailed) {
                // The rollback undoes every change the migration made, so the file keeps its old
                // version.
                run(query, QLatin1String(sql::kRollback));
                failed(*migrateFailed);
            }
        }
    }
    if (refusal) {
        dropConnection(name);
        return refuse(*refusal);
    }
    return std::unique_ptr<RecordStore>(new RecordStore(path, name));
}

bool RecordStore::add(UnitRecord& record, QString* error) {
    const auto refuse = [&](const QString& why) {
        if (error != nullptr) {
            *error = why;
        }
        return false;
    };
    // Both refusals come before any transaction starts: unit_id must not be empty, and started_ms
    // is worked out from startedAt.
    if (record.unitId.isEmpty()) {
        return refuse(t::kNoUnitId.arg(m_path));
    }
    if (!record.startedAt.isValid()) {
        return refuse(t::kCannotWrite.arg(m_path, QStringLiteral("the record has no start time")));
    }
    if (record.id.isNull()) {
        // A record without an id gets one here and keeps it even if the write then fails.
        record.id = QUuid::createUuid();
    }
    const QString uuid = uuidText(record.id);
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    QSqlQuery query(db);
    if (auto failed = run(query, QLatin1String(sql::kWriteBegin))) {
        // A lock not obtained within the timeout ends here with the busy sentence, and nothing is
        // written.
        return refuse(sentence(m_path, *failed, t::kCannotWrite));
    }
    std::optional<QSqlError> failed = run(query, QLatin1String(sql::kNextAttempt), {record.unitId});
    int attempt = 0;
    if (!failed) {
        query.next();
        attempt = query.value(0).toInt();
        // finish releases the count's result so that the same query can be prepared again for the
        // insert.
        query.finish();
        // Values follow kInsertAttempt's column list; started_at keeps the station's offset, while
        // started_ms is the same instant used for filtering and ordering.
        failed = run(query, QLatin1String(sql::kInsertAttempt),
                     {uuid, record.unitId, attempt, textColumn(record.station),
                      textColumn(record.operatorName), textColumn(record.kconVersion),
                      textColumn(record.device), textColumn(record.port),
                      core::isoTime(record.startedAt), record.startedAt.toMSecsSinceEpoch(),
                      timeColumn(record.endedAt), textColumn(record.profileFile),
                      textColumn(record.profileSha256), textColumn(record.moduleVersion),
                      jsonColumn(record.settingsBefore), jsonColumn(record.settingsAfter),
                      verdictWord(record.verdict), textColumn(record.reason)});
    }
    // A step's position is its index in the vector, so reading back by position returns the steps
    // in their original order.
    for (std::size_t i = 0; !failed && i < record.steps.size(); ++i) {
        const ProofStep& step = record.steps[i];
        failed =
            run(query, QLatin1String(sql::kInsertStep),
                {uuid, static_cast<int>(i), textColumn(step.name), stepOutcomeWord(step.outcome),
                 textColumn(step.message), timeColumn(step.startedAt), timeColumn(step.endedAt)});
    }
    for (std::size_t i = 0; !failed && i < record.measurements.size(); ++i) {
        const Measurement& m = record.measurements[i];
        failed = run(query, QLatin1String(sql::kInsertMeasurement),
                     {uuid, static_cast<int>(i), textColumn(m.name), numberColumn(m.value),
                      textColumn(m.unit), numberColumn(m.lower), numberColumn(m.upper),
                      comparisonWord(m.comparison), measurementOutcomeWord(m.outcome)});
    }
    if (!failed) {
        failed = run(query, QLatin1String(sql::kCommit));
    }
    if (failed) {
        const QSqlError why = *failed;
        // The rollback removes the whole attempt, so a failed add never leaves part of its steps
        // or measurements behind.
        run(query, QLatin1String(sql::kRollback));
        // The one constraint a caller's record can break: an id given twice.
        if (why.databaseText().contains(QLatin1String("attempts.uuid"))) {
            return refuse(t::kDuplicate.arg(m_path, uuid));
        }
        return refuse(sentence(m_path, why, t::kCannotWrite));
    }
    // attempt is set only after the commit, so a record whose write failed keeps its old number.
    record.attempt = attempt;
    return true;
}

std::optional<std::vector<UnitRecord>> RecordStore::list(const RecordFilter& filter,
                                                         QString* error) {
    std::vector<UnitRecord> records;
    // Gathers each visited record; after a failure nothing partial is returned, only nullopt and
    // the error.
    if (!forEach(
            filter, [&](const UnitRecord& record) { records.push_back(record); }, error)) {
        return std::nullopt;
    }
    return records;
}

bool RecordStore::forEach(const RecordFilter& filter,
                          const std::function<void(const UnitRecord&)>& visit, QString* error) {
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    const Selection selection = selectionOf(filter);
    QSqlQuery attempts(db);
    QSqlQuery steps(db);
    QSqlQuery measurements(db);
    // Forward-only, because each list is read once, in step with the other two.
    for (QSqlQuery* query : {&attempts, &steps, &measurements}) {
        query->setForwardOnly(true);
    }
    QSqlQuery transaction(db);
    // One snapshot for the three lists, whatever is written meanwhile.
    std::optional<QSqlError> failed = run(transaction, QLatin1String(sql::kReadBegin));
    const auto select = [&](QSqlQuery& query, const char* statement) {
        if (!failed) {
            failed = run(query, QString::fromLatin1(statement).arg(selection.conditions),
                         selection.values);
        }
    };
    select(attempts, sql::kSelectAttempts);
    select(steps, sql::kSelectSteps);
    select(measurements, sql::kSelectMeasurements);
    QString damage;
    // The step and measurement lists are each kept one row ahead: rows go to the current attempt
    // while their uuid matches it, then wait for the next attempt.
    bool stepAhead = !failed && steps.next();
    bool measurementAhead = !failed && measurements.next();
    // Reading stops at the first damaged attempt; records visited before it have already been
    // passed to visit.
    while (!failed && damage.isEmpty() && attempts.next()) {
        UnitRecord record;
        const QString uuid = attempts.value(0).toString();
        record.id = QUuid::fromString(uuid);
        record.unitId = attempts.value(1).toString();
        record.attempt = attempts.value(2).toInt();
        record.station = attempts.value(3).toString();
        record.operatorName = attempts.value(4).toString();
        record.kconVersion = attempts.value(5).toString();
        record.device = attempts.value(6).toString();
        record.port = attempts.value(7).toString();
        record.startedAt = timeOf(attempts.value(8));
        record.endedAt = timeOf(attempts.value(9));
        record.profileFile = attempts.value(10).toString();
        record.profileSha256 = attempts.value(11).toString();
        record.moduleVersion = attempts.value(12).toString();
        record.settingsBefore = jsonOf(attempts.value(13));
        record.settingsAfter = jsonOf(attempts.value(14));
        // The verdict is checked after the reason is read, so a word the store does not know ends
        // the listing as damage rather than being guessed.
        const auto verdict = verdictFromWord(attempts.value(15).toString());
        record.reason = attempts.value(16).toString();
        if (!verdict) {
            damage = QStringLiteral("attempt %1 has no verdict").arg(uuid);
            break;
        }
        record.verdict = *verdict;
        // An attempt with three steps takes rows while steps.value(0) equals its uuid, and stops
        // at the first row of the next attempt, which stays ahead for that one.
        for (; stepAhead && steps.value(0).toString() == uuid; stepAhead = steps.next()) {
            ProofStep step;
            step.name = steps.value(1).toString();
            const auto outcome = stepOutcomeFromWord(steps.value(2).toString());
            // An unreadable step is still consumed, so the lists stay aligned; damage then keeps
            // the attempt from being visited and ends the loop.
            step.outcome = outcome.value_or(StepOutcome::Error);
            step.message = steps.value(3).toString();
            step.startedAt = timeOf(steps.value(4));
            step.endedAt = timeOf(steps.value(5));
            if (!outcome) {
                damage = QStringLiteral("a step of attempt %1 has no outcome").arg(uuid);
            }
            record.steps.push_back(step);
        }
        for (; measurementAhead && measurements.value(0).toString() == uuid;
             measurementAhead = measurements.next()) {
            Measurement m;
            m.name = measurements.value(1).toString();
            m.value = numberOf(measurements.value(2));
            m.unit = measurements.value(3).toString();
            m.lower = numberOf(measurements.value(4));
            m.upper = numberOf(measurements.value(5));
            const auto comparison = comparisonFromWord(measurements.value(6).toString());
            const auto outcome = measurementOutcomeFromWord(measurements.value(7).toString());
            m.comparison = comparison.value_or(Comparison::Logged);
            m.outcome = outcome.value_or(MeasurementOutcome::NotMeasured);
            if (!comparison || !outcome) {
                damage = QStringLiteral("a measurement of attempt %1 is not readable").arg(uuid);
            }
            record.measurements.push_back(m);
        }
        // Only an attempt whose steps and measurements all read cleanly reaches visit.
        if (damage.isEmpty()) {
            visit(record);
        }
    }
    // A step read fails as next() returning false; the error tells it from the end.
    for (QSqlQuery* query : {&attempts, &steps, &measurements}) {
        // Only the first error is kept, and every query is finished either way so that the read
        // transaction can end.
        if (!failed && query->lastError().isValid()) {
            failed = query->lastError();
        }
        query->finish();
    }
    // The commit only ends the read snapshot, and its result is not checked.
    run(transaction, QLatin1String(sql::kCommit));
    if (failed || !damage.isEmpty()) {
        if (error != nullptr) {
            *error = failed ? sentence(m_path, *failed, t::kCannotRead)
                            : t::kDamaged.arg(m_path, damage);
        }
        return false;
    }
    return true;
}

}  // namespace kcon::production

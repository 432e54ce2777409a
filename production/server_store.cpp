#include "production/server_store.h"

#include "production/server_texts.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QUrl>
#include <QUrlQuery>
#include <QVariant>

#include <atomic>
#include <cmath>
#include <utility>

namespace kcon::production {

namespace {

// Qt SQL's PostgreSQL driver; connect refuses early when the Qt build has no such plugin.
const QString kDriver = QStringLiteral("QPSQL");

// libpq's parameters a URI may carry, besides host, port, dbname and user, which go to their
// own settings. A password never: kcon keeps none.
const QStringList kPassedParameters = {
    QStringLiteral("sslmode"),
    QStringLiteral("connect_timeout"),
    QStringLiteral("service"),
    QStringLiteral("application_name"),
    QStringLiteral("sslrootcert"),
    QStringLiteral("sslcert"),
    QStringLiteral("sslkey"),
    QStringLiteral("sslcrl"),
    QStringLiteral("passfile"),
    QStringLiteral("tcp_user_timeout"),
    QStringLiteral("keepalives"),
    QStringLiteral("keepalives_idle"),
    QStringLiteral("target_session_attrs"),
};
// The only values sslmode may take; parseServerUri lists them in its refusal when another value is
// given.
const QStringList kSslModes = {QStringLiteral("disable"),   QStringLiteral("allow"),
                               QStringLiteral("prefer"),    QStringLiteral("require"),
                               QStringLiteral("verify-ca"), QStringLiteral("verify-full")};

// The server's schema, version by version: kMigrations[v] brings version v to v + 1.
const std::vector<QStringList>& migrations() {
    // Built once, on first call. initServer runs every list from the server's version up to
    // kSchemaVersion inside one transaction, so a schema is either fully brought up or left as it
    // was. A server already at a version skips that version's list.
    static const std::vector<QStringList> steps = {
        {
            QStringLiteral(
                "CREATE TABLE attempts ("
                " uuid uuid PRIMARY KEY,"
                " unit_id text NOT NULL,"
                " attempt integer NOT NULL,"
                " station text NOT NULL,"
                " operator text NOT NULL,"
                " kcon_version text NOT NULL,"
                " device text NOT NULL,"
                " port text NOT NULL,"
                " started_at timestamptz NOT NULL,"
                " ended_at timestamptz,"
                // The station's offset from UTC, so that times read back as it wrote them.
                " utc_offset_s integer NOT NULL,"
                " profile_file text NOT NULL,"
                " profile_sha256 text NOT NULL,"
                " module_version text NOT NULL,"
                " settings_before jsonb NOT NULL,"
                " settings_after jsonb NOT NULL,"
                " verdict text NOT NULL CHECK (verdict IN ('passed', 'failed', 'error', "
                "'aborted')),"
                " reason text NOT NULL,"
                " copied_at timestamptz NOT NULL DEFAULT now())"),
            QStringLiteral("CREATE INDEX attempts_started ON attempts (started_at)"),
            QStringLiteral("CREATE INDEX attempts_unit ON attempts (unit_id, started_at)"),
            QStringLiteral("CREATE INDEX attempts_station ON attempts (station, started_at)"),
            QStringLiteral("CREATE TABLE steps ("
                           " attempt_uuid uuid NOT NULL REFERENCES attempts (uuid),"
                           " position integer NOT NULL,"
                           " name text NOT NULL,"
                           " outcome text NOT NULL,"
                           " message text NOT NULL,"
                           " started_at timestamptz,"
                           " ended_at timestamptz,"
                           " PRIMARY KEY (attempt_uuid, position))"),
            QStringLiteral("CREATE TABLE measurements ("
                           " attempt_uuid uuid NOT NULL REFERENCES attempts (uuid),"
                           " position integer NOT NULL,"
                           " name text NOT NULL,"
                           " value double precision,"
                           " unit text NOT NULL,"
                           " lower double precision,"
                           " upper double precision,"
                           " comparison text NOT NULL,"
                           " outcome text NOT NULL,"
                           " PRIMARY KEY (attempt_uuid, position))"),
        },
    };
    return steps;
}

// One statement, so one transaction, and one round trip: the attempt, then its steps and
// measurements only when the attempt was new. A second copy of the same UUID inserts nothing.
const QString kCopy = QStringLiteral(
    "WITH a AS ("
    " INSERT INTO attempts (uuid, unit_id, attempt, station, operator, kcon_version, device,"
    " port, started_at, ended_at, utc_offset_s, profile_file, profile_sha256, module_version,"
    " settings_before, settings_after, verdict, reason)"
    " VALUES (CAST(? AS uuid), ?, ?, ?, ?, ?, ?, ?, CAST(? AS timestamptz),"
    " CAST(? AS timestamptz), ?, ?, ?, ?, CAST(? AS jsonb), CAST(? AS jsonb), ?, ?)"
    " ON CONFLICT (uuid) DO NOTHING RETURNING uuid),"
    " s AS (INSERT INTO steps (attempt_uuid, position, name, outcome, message, started_at,"
    " ended_at)"
    " SELECT a.uuid, j.position, j.name, j.outcome, j.message, j.started_at, j.ended_at"
    " FROM a, jsonb_to_recordset(CAST(? AS jsonb)) AS j(position integer, name text,"
    " outcome text, message text, started_at timestamptz, ended_at timestamptz))"
    " INSERT INTO measurements (attempt_uuid, position, name, value, unit, lower, upper,"
    " comparison, outcome)"
    " SELECT a.uuid, j.position, j.name, j.value, j.unit, j.lower, j.upper, j.comparison,"
    " j.outcome"
    " FROM a, jsonb_to_recordset(CAST(? AS jsonb)) AS j(position integer, name text,"
    " value double precision, unit text, lower double precision, upper double precision,"
    " comparison text, outcome text)");

// Each store needs its own name in Qt's connection registry; the atomic counter keeps two stores
// made on different threads from sharing one.
QString nextConnectionName() {
    static std::atomic<int> counter{0};
    return QStringLiteral("kcon-records-server-%1").arg(++counter);
}

// An invalid time becomes a null string, which the callers turn into SQL NULL or JSON null.
QString isoTime(const QDateTime& time) {
    return time.isValid() ? time.toString(Qt::ISODateWithMs) : QString();
}

// Turns a null QString into an empty one, so the NOT NULL text columns receive '' rather than NULL
// for fields that were never set.
QVariant text(const QString& value) {
    return value.isNull() ? QVariant(QLatin1String("")) : QVariant(value);
}

// A null QVariant typed as a string, so formatValue writes NULL for a start or end time that was
// never set.
QVariant timeOrNull(const QDateTime& time) {
    return time.isValid() ? QVariant(isoTime(time)) : QVariant(QMetaType(QMetaType::QString));
}

// JSON has no NaN or infinity, so non-finite values are sent as null, like absent ones, and land
// as NULL in the double precision columns.
QJsonValue numberOrNull(const std::optional<double>& value) {
    return value && std::isfinite(*value) ? QJsonValue(*value) : QJsonValue();
}

QJsonValue timeJson(const QDateTime& time) {
    return time.isValid() ? QJsonValue(isoTime(time)) : QJsonValue();
}

// The compact form keeps the embedded JSON on one line inside the generated SQL.
QString compactJson(const QJsonObject& object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}
QString compactJson(const QJsonArray& array) {
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

// A time column read as milliseconds since the epoch, shown at the station's offset.
QDateTime timeAt(const QVariant& msecs, int offsetSeconds) {
    // A NULL column gives an invalid QDateTime. For example, 0 ms with offset 3600 reads as 01:00
    // at +01:00.
    if (msecs.isNull()) {
        return {};
    }
    return QDateTime::fromMSecsSinceEpoch(msecs.toLongLong(), Qt::OffsetFromUTC, offsetSeconds);
}

// Reading instants as epoch milliseconds bypasses the driver's own timestamptz conversion; round
// keeps the millisecond precision, so 12.3456 s becomes 12346.
QString epochMs(const QString& column) {
    return QStringLiteral("CAST(round(extract(epoch FROM %1) * 1000) AS bigint)").arg(column);
}

// NULL maps back to an absent value, the reverse of numberOrNull.
std::optional<double> optionalNumber(const QVariant& value) {
    if (value.isNull()) {
        return std::nullopt;
    }
    return value.toDouble();
}

// Text that does not parse, or is not an object, gives an empty object rather than an error.
QJsonObject jsonObject(const QString& text) {
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

// The statement with each ? replaced by its value as the driver quotes it (libpq's escaping).
// One round trip, and no server-side statement left to free: a statement prepared on a
// connection the server has cut makes the driver warn when it is dropped.
QString withValues(const QSqlDatabase& db, const QString& sql, const QVariantList& values) {
    // Walks the statement, copying the text up to each ? and then the formatted value; values
    // beyond the last ? are dropped and the tail is copied as it stands. For example, "a = ? AND b
    // = ?" with 'x' and 3 gives "a = 'x' AND b = 3". Only ? marks in the statement are searched,
    // so a ? inside a value stays data.
    QString result;
    qsizetype at = 0;
    for (const QVariant& value : values) {
        const qsizetype mark = sql.indexOf(QLatin1Char('?'), at);
        if (mark < 0) {
            break;
        }
        // The field takes the value's own type, so the driver chooses the quoting: strings quoted
        // and escaped, numbers bare, a null value as NULL.
        QSqlField field(QString(), value.metaType());
        field.setValue(value);
        result += sql.mid(at, mark - at) + db.driver()->formatValue(field);
        at = mark + 1;
    }
    return result + sql.mid(at);
}

// libpq's reason, as it gave it, on one line.
QString reasonOf(const QSqlError& error) {
    // databaseText is the message from the server or libpq. Qt's own text is used only when that
    // is empty, and simplified folds a multi-line message into one line.
    QString reason = error.databaseText().trimmed();
    if (reason.isEmpty()) {
        reason = error.text().trimmed();
    }
    return reason.simplified();
}

}  // namespace

// The URI stored under kServerSettingKey in the kcon/kcon settings, trimmed; empty when it is not
// set.
QString configuredServerUri() {
    const QSettings settings(QStringLiteral("kcon"), QStringLiteral("kcon"));
    return settings.value(QLatin1String(kServerSettingKey)).toString().trimmed();
}

// Refuses a password, more than one host, an unknown parameter or a value that could break the
// options string. Everything it accepts ends up in the address's fields or in connectOptions.
std::optional<ServerAddress> parseServerUri(const QString& uri, QString* error) {
    const auto refuse = [error](const QString& why) {
        if (error != nullptr) {
            *error = why;
        }
        return std::nullopt;
    };
    const QString trimmed = uri.trimmed();
    const bool schemeKnown = trimmed.startsWith(QLatin1String("postgresql://")) ||
                             trimmed.startsWith(QLatin1String("postgres://"));
    if (!schemeKnown) {
        return refuse(server_texts::kNotAUri.arg(uri));
    }
    const QString rest = trimmed.mid(trimmed.indexOf(QLatin1String("//")) + 2);
    const QString authority = rest.left(rest.indexOf(QRegularExpression(QStringLiteral("[/?]"))));
    // The password goes before the last '@' of the authority, after the user's ':'.
    const qsizetype at = authority.lastIndexOf(QLatin1Char('@'));
    // With no '@', at is -1: the user part is empty and mid(at + 1) is the whole authority.
    if (at >= 0 && authority.left(at).contains(QLatin1Char(':'))) {
        return refuse(server_texts::kPasswordInUri);
    }
    // libpq accepts host1,host2 lists, but the address keeps a single host, so a comma in the host
    // part is refused.
    if (authority.mid(at + 1).contains(QLatin1Char(','))) {
        return refuse(server_texts::kSeveralHosts.arg(authority.mid(at + 1)));
    }
    // libpq takes a socket's directory in the host's place, percent-encoded
    // (postgresql://%2Fvar%2Frun/db), which is no host name to QUrl.
    QString socketHost;
    QString parsed = trimmed;
    // The host part stops at the port's ':'; in the example above it is host1.
    const QString hostPart = authority.mid(at + 1).section(QLatin1Char(':'), 0, 0);
    if (hostPart.startsWith(QLatin1String("%2F"), Qt::CaseInsensitive)) {
        socketHost = QUrl::fromPercentEncoding(hostPart.toUtf8());
        // hostAt is where the host part begins in trimmed: after the //, then past the user and
        // its '@'. Putting localhost there lets QUrl parse the rest in strict mode, while
        // socketHost keeps the decoded directory.
        const qsizetype hostAt = trimmed.indexOf(QLatin1String("//")) + 2 + at + 1;
        parsed.replace(hostAt, hostPart.size(), QStringLiteral("localhost"));
    }
    const QUrl url(parsed, QUrl::StrictMode);
    if (!url.isValid()) {
        return refuse(server_texts::kNotAUri.arg(uri));
    }

    ServerAddress address;
    // A socket directory, when given, takes the place of QUrl's placeholder host; a host= query
    // item below overrides both.
    address.host = socketHost.isEmpty() ? url.host(QUrl::FullyDecoded) : socketHost;
    // -1 when the URI has no port; connect then leaves the port to the driver.
    address.port = url.port(-1);
    address.user = url.userName(QUrl::FullyDecoded);
    // The path without its leading '/' is the database name; no path gives an empty name.
    address.database = url.path(QUrl::FullyDecoded).mid(1);
    QStringList options;
    bool timeoutGiven = false;
    bool userTimeoutGiven = false;
    const QUrlQuery query(url);
    // Query items are decoded before they are checked, so an encoded key or value is judged as
    // plain text.
    for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (key == QLatin1String("password")) {
            return refuse(server_texts::kPasswordInUri);
        }
        if (key == QLatin1String("host")) {
            address.host = value;
        } else if (key == QLatin1String("port")) {
            bool ok = false;
            address.port = value.toInt(&ok);
            if (!ok || address.port < 1 || address.port > 65535) {
                return refuse(
                    server_texts::kBadParameter.arg(key, value, QStringLiteral("1 … 65535")));
            }
        } else if (key == QLatin1String("dbname")) {
            address.database = value;
        } else if (key == QLatin1String("user")) {
            address.user = value;
        } else if (kPassedParameters.contains(key)) {
            if (key == QLatin1String("sslmode") && !kSslModes.contains(value)) {
                return refuse(server_texts::kBadParameter.arg(key, value, kSslModes.join(u", ")));
            }
            // Nothing may leave the key=value form: the driver joins them with spaces.
            if (value.isEmpty() ||
                value.contains(QRegularExpression(QStringLiteral("[\\s;'\\\\]")))) {
                return refuse(server_texts::kBadParameter.arg(key, value, QStringLiteral("…")));
            }
            // Records whether the URI set its own time-outs, so the defaults below are added only
            // when they are absent.
            timeoutGiven = timeoutGiven || key == QLatin1String("connect_timeout");
            userTimeoutGiven = userTimeoutGiven || key == QLatin1String("tcp_user_timeout");
            options << key + QLatin1Char('=') + value;
        } else {
            // The refusal lists every accepted key: host, port, dbname and user first, then the
            // passed parameters.
            QStringList known = {QStringLiteral("host"), QStringLiteral("port"),
                                 QStringLiteral("dbname"), QStringLiteral("user")};
            known << kPassedParameters;
            return refuse(server_texts::kUnknownParameter.arg(key, known.join(u", ")));
        }
    }
    // Uses kConnectTimeout's count as connect_timeout when the URI gives none.
    if (!timeoutGiven) {
        options << QStringLiteral("connect_timeout=%1").arg(kConnectTimeout.count());
    }
    // A network that goes silent after the connection was made holds a copy no longer than
    // the server would.
    if (!userTimeoutGiven) {
        // libpq reads tcp_user_timeout in milliseconds, hence the conversion of kCopyTimeout.
        options << QStringLiteral("tcp_user_timeout=%1")
                       .arg(std::chrono::milliseconds(kCopyTimeout).count());
    }
    // QPSQL takes its connect options separated by ';'.
    address.connectOptions = options.join(QLatin1Char(';'));
    // The trimmed URI names the server in messages; it holds no password, because one would have
    // been refused above.
    address.shown = trimmed;
    return address;
}

// Returns an open connection, or null with error set; the schema is not looked at here.
std::unique_ptr<ServerStore> ServerStore::connect(const ServerAddress& address, QString* error) {
    const auto fail = [error](const QString& why) {
        if (error != nullptr) {
            *error = why;
        }
        return nullptr;
    };
    if (!QSqlDatabase::isDriverAvailable(kDriver)) {
        return fail(server_texts::kNoDriver);
    }
    const QString name = nextConnectionName();
    // The store is made before the connection is registered, so on any failure below its
    // destructor closes the connection and removes the name. db is declared later and so destroyed
    // first, leaving no handle when removeDatabase runs.
    std::unique_ptr<ServerStore> store(new ServerStore(address, name));
    QSqlDatabase db = QSqlDatabase::addDatabase(kDriver, name);
    // Empty fields and a port not above zero stay unset, so libpq chooses its defaults for them.
    if (!address.host.isEmpty()) {
        db.setHostName(address.host);
    }
    if (address.port > 0) {
        db.setPort(address.port);
    }
    if (!address.database.isEmpty()) {
        db.setDatabaseName(address.database);
    }
    if (!address.user.isEmpty()) {
        db.setUserName(address.user);
    }
    db.setConnectOptions(address.connectOptions);
    if (!db.open()) {
        return fail(server_texts::kCannotConnect.arg(address.shown, reasonOf(db.lastError())));
    }
    QSqlQuery setup(db);
    // A server that takes too long to copy is given up on at the time-out; the copy, one
    // statement, then leaves nothing behind. Messages stay quiet: libpq's notices would go to
    // standard error.
    const auto timeoutMs = std::chrono::milliseconds(kCopyTimeout).count();
    // Both settings last for the session, so they cover every later statement on this connection;
    // initServer and list lift the time-out only for their own work.
    if (!setup.exec(QStringLiteral("SET statement_timeout = %1").arg(timeoutMs)) ||
        !setup.exec(QStringLiteral("SET client_min_messages = warning"))) {
        return fail(server_texts::kCannotConnect.arg(address.shown, reasonOf(setup.lastError())));
    }
    return store;
}

ServerStore::ServerStore(ServerAddress address, QString connectionName)
    : m_address(std::move(address)), m_connectionName(std::move(connectionName)) {}

// The inner block ends db's lifetime before removeDatabase, which expects no handle to the
// connection to remain.
ServerStore::~ServerStore() {
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        if (db.isOpen()) {
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

// Also false when the name was never registered, since database() then returns an invalid handle.
bool ServerStore::isOpen() const {
    return QSqlDatabase::database(m_connectionName, false).isOpen();
}

// Creates or upgrades the server's tables under an exclusive lock on kcon_schema and writes the
// new version. On success, later copies and lists skip checkSchema's query.
bool ServerStore::initServer(QString* error) {
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    QSqlQuery query(db);
    // Every failure rolls back, so no half-made schema or version row stays behind; the message
    // carries the init-server label.
    const auto fail = [&](const QSqlError& sqlError) {
        const QString why = server_texts::kServerFailed.arg(
            m_address.shown, QStringLiteral("init-server"), reasonOf(sqlError));
        db.rollback();
        if (error != nullptr) {
            *error = why;
        }
        return false;
    };
    // Creating the tables is not held to a copy's time-out.
    if (!query.exec(QStringLiteral("SET statement_timeout = 0"))) {
        return fail(query.lastError());
    }
    // The transaction starts after the time-out is lifted and before the CREATE, so the lock and
    // all migrations fall inside it.
    if (!db.transaction()) {
        return fail(db.lastError());
    }
    if (!query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS kcon_schema (version integer "
                                   "NOT NULL)")) ||
        // Two stations initialising at once: the second waits and then finds it done.
        !query.exec(QStringLiteral("LOCK TABLE kcon_schema IN EXCLUSIVE MODE")) ||
        !query.exec(QStringLiteral("SELECT max(version) FROM kcon_schema"))) {
        return fail(query.lastError());
    }
    // An empty table gives NULL from max, read as version 0: nothing has been created yet.
    int version = 0;
    if (query.next() && !query.value(0).isNull()) {
        version = query.value(0).toInt();
    }
    if (version > kSchemaVersion) {
        db.rollback();
        if (error != nullptr) {
            *error =
                server_texts::kNewerSchema.arg(m_address.shown).arg(version).arg(kSchemaVersion);
        }
        return false;
    }
    // For example, a server at version 0 runs migrations()[0] and each list after it until v
    // reaches kSchemaVersion; a server that is already current runs none.
    for (int v = version; v < kSchemaVersion; ++v) {
        for (const QString& statement : migrations()[static_cast<std::size_t>(v)]) {
            if (!query.exec(statement)) {
                return fail(query.lastError());
            }
        }
    }
    // kcon_schema keeps one row. It is rewritten only when a migration ran, so a current server's
    // table is left untouched.
    if (version != kSchemaVersion) {
        if (!query.exec(QStringLiteral("DELETE FROM kcon_schema")) ||
            !query.exec(QStringLiteral("INSERT INTO kcon_schema (version) VALUES (%1)")
                            .arg(kSchemaVersion))) {
            return fail(query.lastError());
        }
    }
    if (!db.commit()) {
        return fail(db.lastError());
    }
    // Puts back the copy time-out that connect set, now that the long work is done.
    const auto timeoutMs = std::chrono::milliseconds(kCopyTimeout).count();
    query.exec(QStringLiteral("SET statement_timeout = %1").arg(timeoutMs));
    // Lets checkSchema return at once from now on.
    m_schemaChecked = true;
    return true;
}

// Only reads the version and never creates anything; once a check has passed, this store does not
// ask the server again.
bool ServerStore::checkSchema(QString* error) {
    if (m_schemaChecked) {
        return true;
    }
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    // A missing kcon_schema table is told apart, so the user gets the no-schema message instead of
    // the server's raw reason.
    if (!query.exec(QStringLiteral("SELECT max(version) FROM kcon_schema"))) {
        // 42P01: no such table.
        if (error != nullptr) {
            *error = query.lastError().nativeErrorCode() == QLatin1String("42P01")
                         ? server_texts::kNoSchema.arg(m_address.shown)
                         : server_texts::kServerFailed.arg(m_address.shown, QStringLiteral("read"),
                                                           reasonOf(query.lastError()));
        }
        return false;
    }
    // max over an empty table is NULL, which toInt reads as 0 and which is reported as no schema.
    const int version = query.next() ? query.value(0).toInt() : 0;
    if (version != kSchemaVersion) {
        if (error != nullptr) {
            // kNoSchema takes only the server; the version messages also take the version found
            // and the version expected.
            const core::Text& text = version == 0               ? server_texts::kNoSchema
                                     : version > kSchemaVersion ? server_texts::kNewerSchema
                                                                : server_texts::kOlderSchema;
            *error = version == 0 ? text.arg(m_address.shown)
                                  : text.arg(m_address.shown).arg(version).arg(kSchemaVersion);
        }
        return false;
    }
    m_schemaChecked = true;
    return true;
}

// Sends one record as a single statement. An existing UUID inserts nothing, so copying the same
// record again succeeds without a duplicate, and a failed copy leaves nothing on the server.
bool ServerStore::copy(const UnitRecord& record, QString* error) {
    if (!checkSchema(error)) {
        return false;
    }
    // Steps and measurements travel as JSON arrays that jsonb_to_recordset unpacks on the server.
    // Positions count from 0 in the record's order and become part of each table's key.
    QJsonArray steps;
    int position = 0;
    for (const ProofStep& step : record.steps) {
        steps.append(QJsonObject{{QStringLiteral("position"), position++},
                                 {QStringLiteral("name"), step.name},
                                 {QStringLiteral("outcome"), stepOutcomeWord(step.outcome)},
                                 {QStringLiteral("message"), step.message},
                                 {QStringLiteral("started_at"), timeJson(step.startedAt)},
                                 {QStringLiteral("ended_at"), timeJson(step.endedAt)}});
    }
    QJsonArray measurements;
    position = 0;
    for (const Measurement& m : record.measurements) {
        measurements.append(
            QJsonObject{{QStringLiteral("position"), position++},
                        {QStringLiteral("name"), m.name},
                        {QStringLiteral("value"), numberOrNull(m.value)},
                        {QStringLiteral("unit"), m.unit},
                        {QStringLiteral("lower"), numberOrNull(m.lower)},
                        {QStringLiteral("upper"), numberOrNull(m.upper)},
                        {QStringLiteral("comparison"), comparisonWord(m.comparison)},
                        {QStringLiteral("outcome"), measurementOutcomeWord(m.outcome)}});
    }
    // The order matches kCopy's placeholders: eighteen attempt fields, then the steps array, then
    // the measurements array, twenty in all. utc_offset_s comes from the start time, or 0 when
    // there is none; list uses it to show every time of the attempt at that offset.
    const QVariantList values = {
        record.id.toString(QUuid::WithoutBraces),
        text(record.unitId),
        record.attempt,
        text(record.station),
        text(record.operatorName),
        text(record.kconVersion),
        text(record.device),
        text(record.port),
        timeOrNull(record.startedAt),
        timeOrNull(record.endedAt),
        record.startedAt.isValid() ? record.startedAt.offsetFromUtc() : 0,
        text(record.profileFile),
        text(record.profileSha256),
        text(record.moduleVersion),
        compactJson(record.settingsBefore),
        compactJson(record.settingsAfter),
        verdictWord(record.verdict),
        text(record.reason),
        compactJson(steps),
        compactJson(measurements),
    };
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    QSqlQuery query(db);
    // The whole insert is one statement, so an error leaves nothing behind; the message carries
    // the copy label.
    if (!query.exec(withValues(db, kCopy, values))) {
        if (error != nullptr) {
            *error = server_texts::kServerFailed.arg(m_address.shown, QStringLiteral("copy"),
                                                     reasonOf(query.lastError()));
        }
        return false;
    }
    return true;
}

// Returns the matching records with their steps and measurements, or nothing with error set. The
// filter becomes SQL text that is reused in three reads.
std::optional<std::vector<UnitRecord>> ServerStore::list(const ServerFilter& filter,
                                                         QString* error) {
    if (!checkSchema(error)) {
        return std::nullopt;
    }
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    // Conditions and their values are appended in the same order, so each ? meets its own value
    // when withValues fills them.
    QStringList where;
    QVariantList values;
    const RecordFilter& f = filter.records;
    if (f.unitId) {
        where << QStringLiteral("unit_id = ?");
        values << *f.unitId;
    }
    if (f.from) {
        where << QStringLiteral("started_at >= CAST(? AS timestamptz)");
        values << isoTime(*f.from);
    }
    if (f.to) {
        where << QStringLiteral("started_at < CAST(? AS timestamptz)");
        values << isoTime(*f.to);
    }
    if (filter.station) {
        where << QStringLiteral("station = ?");
        values << *filter.station;
    }
    // chosen is the set of attempts the filter picks; each of the three reads below nests it as a
    // subquery.
    QString chosen = QStringLiteral("SELECT * FROM attempts");
    if (!where.isEmpty()) {
        chosen += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    }
    // As the station's store does: the latest attempt is taken before the verdict is looked
    // at, so latest with failed lists the units whose last attempt failed.
    if (f.latestPerUnit) {
        // DISTINCT ON keeps the first row for each unit_id in the given order: the latest start,
        // with ties going to the larger UUID. For example, a unit with attempt 1 passed and
        // attempt 2 failed keeps only attempt 2, so it is listed under failed.
        chosen = QStringLiteral(
                     "SELECT DISTINCT ON (unit_id) * FROM (%1) AS f ORDER BY unit_id, "
                     "started_at DESC, uuid DESC")
                     .arg(chosen);
    }
    if (f.verdict) {
        // The verdict's ? comes last in the text, after every ? inside chosen, which matches the
        // order of values.
        chosen = QStringLiteral("SELECT * FROM (%1) AS v WHERE verdict = ?").arg(chosen);
        values << verdictWord(*f.verdict);
    }

    // Ends the transaction before reporting, so the connection is not left inside it; the message
    // carries the list label.
    const auto fail = [&](const QSqlQuery& query) {
        if (error != nullptr) {
            *error = server_texts::kServerFailed.arg(m_address.shown, QStringLiteral("list"),
                                                     reasonOf(query.lastError()));
        }
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        return std::nullopt;
    };
    QSqlQuery query(db);
    // Rows are read once, front to back, so the driver need not keep them for moving back.
    query.setForwardOnly(true);
    // The three reads see one state of the server, and a long list is not held to a copy's
    // time-out.
    if (!query.exec(QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY")) ||
        !query.exec(QStringLiteral("SET LOCAL statement_timeout = 0"))) {
        return fail(query);
    }
    // Each of the three statements embeds chosen exactly once and holds no other ?, so the same
    // values list fills all of them.
    const auto run = [&](const QString& sql) { return query.exec(withValues(db, sql, values)); };
    // Times come back as epoch milliseconds and are rebuilt at the station's stored offset, so
    // 09:00 written at +08:00 reads back as 09:00 at +08:00.
    const QString attemptsSql =
        QStringLiteral(
            "SELECT CAST(uuid AS text), unit_id, attempt, station, operator, "
            "kcon_version, device, port, %1, %2, utc_offset_s, profile_file, "
            "profile_sha256, module_version, CAST(settings_before AS text), "
            "CAST(settings_after AS text), verdict, reason FROM (%3) AS c "
            "ORDER BY started_at, station, unit_id, attempt")
            .arg(epochMs(QStringLiteral("started_at")), epochMs(QStringLiteral("ended_at")),
                 chosen);
    if (!run(attemptsSql)) {
        return fail(query);
    }
    std::vector<UnitRecord> records;
    // Maps each attempt's UUID text to its place in records, so steps and measurements can be
    // attached as their rows stream in.
    QHash<QString, std::size_t> index;
    while (query.next()) {
        UnitRecord r;
        const QString uuid = query.value(0).toString();
        r.id = QUuid::fromString(uuid);
        r.unitId = query.value(1).toString();
        r.attempt = query.value(2).toInt();
        r.station = query.value(3).toString();
        r.operatorName = query.value(4).toString();
        r.kconVersion = query.value(5).toString();
        r.device = query.value(6).toString();
        r.port = query.value(7).toString();
        const int offset = query.value(10).toInt();
        r.startedAt = timeAt(query.value(8), offset);
        r.endedAt = timeAt(query.value(9), offset);
        r.profileFile = query.value(11).toString();
        r.profileSha256 = query.value(12).toString();
        r.moduleVersion = query.value(13).toString();
        r.settingsBefore = jsonObject(query.value(14).toString());
        r.settingsAfter = jsonObject(query.value(15).toString());
        // A verdict word that is not understood becomes Error instead of failing the list.
        r.verdict = verdictFromWord(query.value(16).toString()).value_or(Verdict::Error);
        r.reason = query.value(17).toString();
        index.insert(uuid, records.size());
        records.push_back(std::move(r));
    }
    // Selecting the ids through chosen again, in the same snapshot, picks the attempts already
    // read.
    const QString chosenIds = QStringLiteral("SELECT uuid FROM (%1) AS c").arg(chosen);
    if (!run(QStringLiteral("SELECT CAST(attempt_uuid AS text), name, outcome, message, %1, %2 "
                            "FROM steps WHERE attempt_uuid IN (%3) ORDER BY attempt_uuid, "
                            "position")
                 .arg(epochMs(QStringLiteral("started_at")), epochMs(QStringLiteral("ended_at")),
                      chosenIds))) {
        return fail(query);
    }
    while (query.next()) {
        const auto found = index.constFind(query.value(0).toString());
        // A row whose attempt was not read is skipped.
        if (found == index.constEnd()) {
            continue;
        }
        UnitRecord& r = records[*found];
        // Steps carry no offset of their own, so they take their attempt's offset.
        const int offset = r.startedAt.offsetFromUtc();
        ProofStep step;
        step.name = query.value(1).toString();
        step.outcome = stepOutcomeFromWord(query.value(2).toString()).value_or(StepOutcome::Error);
        step.message = query.value(3).toString();
        step.startedAt = timeAt(query.value(4), offset);
        step.endedAt = timeAt(query.value(5), offset);
        r.steps.push_back(std::move(step));
    }
    if (!run(QStringLiteral("SELECT CAST(attempt_uuid AS text), name, value, unit, lower, upper, "
                            "comparison, outcome FROM measurements WHERE attempt_uuid IN (%1) "
                            "ORDER BY attempt_uuid, position")
                 .arg(chosenIds))) {
        return fail(query);
    }
    while (query.next()) {
        const auto found = index.constFind(query.value(0).toString());
        if (found == index.constEnd()) {
            continue;
        }
        Measurement m;
        m.name = query.value(1).toString();
        m.value = optionalNumber(query.value(2));
        m.unit = query.value(3).toString();
        m.lower = optionalNumber(query.value(4));
        m.upper = optionalNumber(query.value(5));
        // Unknown comparison and outcome words become Logged and NotMeasured.
        m.comparison = comparisonFromWord(query.value(6).toString()).value_or(Comparison::Logged);
        m.outcome = measurementOutcomeFromWord(query.value(7).toString())
                        .value_or(MeasurementOutcome::NotMeasured);
        records[*found].measurements.push_back(std::move(m));
    }
    // Committing ends the read-only snapshot; if it fails, the error is reported and the
    // transaction rolled back like any other failure.
    if (!query.exec(QStringLiteral("COMMIT"))) {
        return fail(query);
    }
    return records;
}

}  // namespace kcon::production

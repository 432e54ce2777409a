#pragma once

// The line's shared record store: every station's attempts in one PostgreSQL database, through
// Qt SQL's QPSQL driver. The station's own SQLite store stays the first place a record goes;
// this one gets a copy (production/server_sync.h keeps what could not be copied yet).
//
// The server is named by a PostgreSQL connection URI as every PostgreSQL tool takes it:
//   postgresql://user@host:port/database?sslmode=require
//   postgresql:///database?host=/run/postgresql        (a Unix socket's directory)
// kcon keeps no password: libpq takes it from ~/.pgpass, a service file (?service=NAME) or
// PGPASSWORD; a URI with a password is refused. TLS is used when the server offers it
// (libpq's sslmode=prefer); ?sslmode=require insists on it.
//
// Time-out: connecting waits at most kConnectTimeout, and a copy (one statement, so one
// transaction) at most kCopyTimeout; a server that is down, slow or unreachable holds a proof
// up by no more than their sum.
//
// Schema (version 1), in the server's database, created and upgraded by initServer():
//   kcon_schema   one row: the schema's version
//   attempts      one row per attempt, keyed by its UUID, with the station that made it
//   steps         (attempt_uuid, position) -> name, outcome, message, started_at, ended_at
//   measurements  (attempt_uuid, position) -> name, value, unit, lower, upper, comparison,
//                 outcome
// The tables are the station store's; the server's attempts are not unique by (unit_id,
// attempt), since every station numbers its own attempts. A copy inserts only, so a role
// with INSERT and SELECT on them is enough for a station (README).

#include "production/record_store.h"
#include "production/unit_record.h"

#include <QString>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace kcon::production {

inline constexpr std::chrono::seconds kConnectTimeout{5};
// The key of the server's URI in ~/.config/kcon/kcon.conf (QSettings "kcon", "kcon"), shared
// by the window's 生产测试 options and kcon-cli.
inline constexpr char kServerSettingKey[] = "records_server";
inline constexpr std::chrono::seconds kCopyTimeout{5};

// A connection URI read into what the QPSQL driver is given.
struct ServerAddress {
    QString host;   // a name, an address or a Unix socket's directory; empty: libpq's default
    int port = -1;  // -1: libpq's default
    QString database;
    QString user;
    // libpq's keywords, "key=value" joined by ';' as QSqlDatabase::setConnectOptions takes
    // them: sslmode, connect_timeout (kConnectTimeout unless given), service, ...
    QString connectOptions;
    // The URI as it may be shown: it never holds a password.
    QString shown;
};

// The URI kept under kServerSettingKey in kcon.conf; empty when none.
QString configuredServerUri();

// Reads a postgresql:// (or postgres://) URI; nullopt with `error` set (naming what is wrong)
// when it is not one kcon takes: another scheme, a password in it, several hosts, an unknown
// parameter.
std::optional<ServerAddress> parseServerUri(const QString& uri, QString* error);

// What list() takes beyond the station store's filter.
struct ServerFilter {
    RecordFilter records;
    std::optional<QString> station;
};

class ServerStore {
public:
    static constexpr int kSchemaVersion = 1;

    // Connects, waiting at most kConnectTimeout. Null with `error` set (a sentence naming the
    // server and libpq's reason: refused login, no such database, unreachable) when it
    // cannot. The schema is checked by copy() and list(), not here, so that init-server can
    // connect to a database that has none.
    static std::unique_ptr<ServerStore> connect(const ServerAddress& address, QString* error);

    ~ServerStore();
    ServerStore(const ServerStore&) = delete;
    ServerStore& operator=(const ServerStore&) = delete;

    const ServerAddress& address() const { return m_address; }

    // Creates the tables, or brings an older schema up to date, in one transaction. False
    // with `error` set when the schema is newer than this kcon or the role may not create.
    bool initServer(QString* error);

    // Copies the record (which has its UUID) in one transaction. An attempt the server holds
    // already is left as it is: a copy made again never makes a second row. False with
    // `error` set when it did not land (and then nothing of it did).
    bool copy(const UnitRecord& record, QString* error);

    // The attempts the filter lets through, every station's, oldest first, with their steps
    // and measurements. Nothing with `error` set when the server cannot be read.
    std::optional<std::vector<UnitRecord>> list(const ServerFilter& filter, QString* error);

    // Whether the connection is still there, as far as the driver knows.
    bool isOpen() const;

private:
    ServerStore(ServerAddress address, QString connectionName);
    // The schema's version is the one this kcon writes; `error` says why not.
    bool checkSchema(QString* error);

    ServerAddress m_address;
    QString m_connectionName;
    bool m_schemaChecked = false;
};

}  // namespace kcon::production

// records sync and records init-server: the station's queue drained into the shared store, and
// the shared store's tables made; and the listing records --server runs.

#include "app/cli_records_server.h"

#include "app/cli_commands.h"
#include "app/cli_session.h"
#include "app/cli_value.h"
#include "production/server_sync.h"
#include "production/server_texts.h"

#include <QFileInfo>
#include <QSettings>

namespace kcon::app {

std::optional<production::ServerAddress> chosenRecordsServer(const CliRequest& request,
                                                             QString* error) {
    error->clear();
    QString uri = request.recordsServer.uri;
    if (uri.isEmpty()) {
        // The window takes the same setting.
        uri = production::configuredServerUri();
    }
    if (uri.isEmpty()) {
        return std::nullopt;
    }
    return production::parseServerUri(uri, error);
}

namespace {

// The server the command names; nothing when none is set (a usage error), having said why.
std::optional<production::ServerAddress> namedServer(CliSession& session) {
    QString error;
    auto address = chosenRecordsServer(session.request(), &error);
    if (!address) {
        session.fail(error.isEmpty() ? production::server_texts::kNoServer.toString() : error);
    }
    return address;
}

// The server, connected; null when it cannot be reached, having said why.
std::unique_ptr<production::ServerStore> connectedServer(CliSession& session,
                                                         const production::ServerAddress& address) {
    QString error;
    auto server = production::ServerStore::connect(address, &error);
    if (!server) {
        session.fail(error);
    }
    return server;
}

}  // namespace

std::optional<std::vector<production::UnitRecord>> listServerRecords(
    CliSession& session, const production::RecordFilter& filter) {
    const auto address = namedServer(session);
    const auto server = address ? connectedServer(session, *address) : nullptr;
    if (!server) {
        return std::nullopt;
    }
    production::ServerFilter serverFilter;
    serverFilter.records = filter;
    serverFilter.station = session.request().recordsServer.station;
    QString error;
    auto records = server->list(serverFilter, &error);
    if (!records) {
        session.fail(error);
    }
    return records;
}

int runRecordsInitServer(CliSession& session) {
    const auto address = namedServer(session);
    if (!address) {
        return exit_code::kUsage;
    }
    const auto server = connectedServer(session, *address);
    if (!server) {
        return exit_code::kCheckFailed;
    }
    QString error;
    if (!server->initServer(&error)) {
        session.fail(error);
        return exit_code::kCheckFailed;
    }
    session.printPairs({{QStringLiteral("server"), CliValue::text(server->address().shown)},
                        {QStringLiteral("schema_version"),
                         CliValue::number(qint64(production::ServerStore::kSchemaVersion))}});
    return exit_code::kPassed;
}

int runRecordsSync(CliSession& session) {
    const CliRequest& request = session.request();
    const auto address = namedServer(session);
    if (!address) {
        return exit_code::kUsage;
    }
    QString error;
    const QString file = request.records.file.isEmpty() ? production::RecordStore::defaultPath()
                                                        : request.records.file;
    // A sync never makes a store: a mistyped name is said, not taken for an empty queue.
    if (!QFileInfo::exists(file)) {
        session.fail(
            production::server_texts::kQueueFailed.arg(file, QStringLiteral("no such file")));
        return exit_code::kOutputFailed;
    }
    auto store = production::RecordStore::open(file, &error);
    if (!store) {
        session.fail(error);
        return exit_code::kOutputFailed;
    }
    production::ServerSync sync(*store, *address);
    const production::ServerSync::SyncResult result = sync.syncAll();
    session.printPairs(
        {{QStringLiteral("server"), CliValue::text(address->shown)},
         {QStringLiteral("copied"), CliValue::number(qint64(result.copied))},
         {QStringLiteral("pending"), CliValue::number(qint64(result.state.pending))},
         {QStringLiteral("last_error"),
          result.state.lastError.isEmpty() ? CliValue() : CliValue::text(result.state.lastError)}});
    // Why they still wait: the sync's own failure, else the last copy's.
    if (!result.failure.isEmpty()) {
        session.fail(result.failure);
    } else if (result.state.pending > 0) {
        session.fail(result.state.lastError);
    }
    return result.state.pending == 0 && result.failure.isEmpty() ? exit_code::kPassed
                                                                 : exit_code::kCheckFailed;
}

}  // namespace kcon::app

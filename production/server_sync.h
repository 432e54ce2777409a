#pragma once

// Local first, then the line's server: a station keeps every attempt in its own store and
// copies it to the shared one (production/server_store.h). What could not be copied waits in
// the station store's server_queue with the reason of the last failure, and is copied at the
// next proof and by `kcon-cli records sync`; the copy is keyed by the attempt's UUID, so a
// copy made twice (a station killed after the server took it, two stations draining, a retry)
// never makes a second row.
//
// An attempt is queued before it is written to the station's store and taken off the queue
// once the server holds it, so a station killed anywhere in between leaves it queued: the next
// sync copies it, once. A queue entry whose attempt never reached the store (killed before the
// write) is dropped by a later sync.
//
// The server never fails a proof and holds it up by at most its time-outs
// (kConnectTimeout + kCopyTimeout); once it could not be reached, further proofs of the same
// run queue their attempts without trying for kRetryAfter.

#include "production/record_store.h"
#include "production/server_store.h"
#include "production/unit_record.h"

#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace kcon::production {

inline constexpr std::chrono::seconds kRetryAfter{30};

// How the copies to the server stand, for prove's summary and the window.
struct ServerQueueState {
    int pending = 0;    // attempts in the station's store the server does not hold yet
    QString lastError;  // why the last copy failed; empty when none waits
};

class ServerSync {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // `store`: the station's store, open. `server`: none when no server is configured; then
    // keep() only writes the station's store and nothing is queued.
    ServerSync(RecordStore& store, std::optional<ServerAddress> server);
    ~ServerSync();
    ServerSync(const ServerSync&) = delete;
    ServerSync& operator=(const ServerSync&) = delete;

    bool hasServer() const { return m_server.has_value(); }

    // Keeps the record: queued (with a server), written to the station's store (its id and
    // attempt set as RecordStore::add sets them), then copied, and what waited before it
    // copied too for up to kCopyTimeout. False with `error` set only when the station's store
    // could not take it: the server's failures go to the queue and to lastError().
    bool keep(UnitRecord& record, QString* error);

    struct SyncResult {
        int copied = 0;  // attempts the server took in this sync
        ServerQueueState state;
        // The sync could not begin or stopped (no server set, unreachable, the queue
        // unreadable); the attempts stay queued.
        QString failure;
    };
    // Copies every queued attempt, oldest first, whatever the pause after a failure. Stops at
    // the first that cannot reach the server; an attempt the server refuses for itself stays
    // queued with the reason, and the rest go on.
    SyncResult syncAll();

    // How many wait and why the last copy failed, as the station's store holds it: the
    // same for every process on the station.
    ServerQueueState state() const;
    int pending() const { return state().pending; }
    QString lastError() const { return state().lastError; }

    // For tests: the time the pause after a failure is measured on.
    void setClock(Clock clock) { m_clock = std::move(clock); }

private:
    // The connection, made when none is open; null with `error` set when it cannot be.
    ServerStore* server(QString* error);
    // Copies the record; with `dequeue`, takes it off the queue once the server holds it.
    bool copyQueued(const UnitRecord& record, QString* error, bool dequeue = true);
    void noteFailure(const QString& uuid, const QString& error);
    // Copies queued attempts, oldest first, until `deadline` (none: all).
    SyncResult drain(std::optional<std::chrono::steady_clock::time_point> deadline);

    RecordStore& m_store;
    std::optional<ServerAddress> m_server;
    std::unique_ptr<ServerStore> m_connection;
    QString m_queueConnection;  // Qt SQL's name for this object's own connection to the store
    Clock m_clock;
    std::optional<std::chrono::steady_clock::time_point> m_unreachableSince;
    QString m_unreachableError;
};

}  // namespace kcon::production

#include "production/server_sync.h"

#include "production/server_texts.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QUuid>

#include <algorithm>
#include <atomic>
#include <functional>
#include <utility>
#include <vector>

namespace kcon::production {

namespace {

// A queue entry whose attempt is not in the store this long after it was queued was left by
// a station killed before its write; younger ones may be a write under way in another process.
constexpr std::chrono::minutes kOrphanAfter{10};

// A copy that failed this soon did not wait for a slow server.
constexpr std::chrono::seconds kQuickRefusal{1};

// How long the queue's changes in a drain wait to be committed together.
constexpr std::chrono::milliseconds kQueueBatch{200};

QString nextConnectionName() {
    static std::atomic<int> counter{0};
    return QStringLiteral("kcon-server-queue-%1").arg(++counter);
}

QString uuidText(const QUuid& id) {
    return id.toString(QUuid::WithoutBraces);
}

QString nowText() {
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

QString reasonOf(const QSqlError& error) {
    const QString text = error.databaseText().trimmed();
    return (text.isEmpty() ? error.text() : text).simplified();
}

struct QueueEntry {
    QString uuid;
    QString unitId;  // empty: the attempt is not in the store
    QDateTime queuedAt;
};

}  // namespace

ServerSync::ServerSync(RecordStore& store, std::optional<ServerAddress> server)
    : m_store(store),
      m_server(std::move(server)),
      m_queueConnection(nextConnectionName()),
      m_clock([] { return std::chrono::steady_clock::now(); }) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_queueConnection);
    db.setDatabaseName(m_store.path());
    // The store's own connection, or another station process, may be writing.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    db.open();
}

ServerSync::~ServerSync() {
    m_connection.reset();
    {
        QSqlDatabase db = QSqlDatabase::database(m_queueConnection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_queueConnection);
}

ServerStore* ServerSync::server(QString* error) {
    if (!m_server) {
        *error = server_texts::kNoServer;
        return nullptr;
    }
    if (!m_connection) {
        m_connection = ServerStore::connect(*m_server, error);
    }
    return m_connection.get();
}

bool ServerSync::keep(UnitRecord& record, QString* error) {
    if (!m_server) {
        return m_store.add(record, error);
    }
    const auto started = m_clock();
    if (record.id.isNull()) {
        record.id = QUuid::createUuid();
    }
    const QString uuid = uuidText(record.id);
    QSqlDatabase db = QSqlDatabase::database(m_queueConnection, false);
    QSqlQuery queue(db);
    // Queued first: a station killed after the write and before the copy leaves it queued.
    // Should the queue not take it, the copy below still runs and a failure queues it then.
    queue.prepare(
        QStringLiteral("INSERT OR IGNORE INTO server_queue (attempt_uuid, queued_at, "
                       "tries) VALUES (?, ?, 0)"));
    queue.addBindValue(uuid);
    queue.addBindValue(nowText());
    const bool queued = queue.exec();
    if (!m_store.add(record, error)) {
        if (queued) {
            queue.prepare(QStringLiteral("DELETE FROM server_queue WHERE attempt_uuid = ?"));
            queue.addBindValue(uuid);
            queue.exec();
        }
        return false;
    }
    if (m_unreachableSince && started - *m_unreachableSince < kRetryAfter) {
        noteFailure(uuid, m_unreachableError);
        return true;
    }
    QString why;
    if (!copyQueued(record, &why)) {
        noteFailure(uuid, why);
        return true;
    }
    drain(started + kConnectTimeout + kCopyTimeout);
    return true;
}

bool ServerSync::copyQueued(const UnitRecord& record, QString* error, bool dequeue) {
    // A connection kept from an earlier copy may have been cut since (the server restarted):
    // a copy refused at once on it is tried again, once, on a fresh one.
    const bool reused = static_cast<bool>(m_connection);
    for (bool again = reused;; again = false) {
        ServerStore* store = server(error);
        if (store == nullptr) {
            m_unreachableSince = m_clock();
            m_unreachableError = *error;
            return false;
        }
        m_unreachableSince.reset();
        const auto began = std::chrono::steady_clock::now();
        if (store->copy(record, error)) {
            break;
        }
        // Whatever broke, the next copy starts on a fresh connection.
        m_connection.reset();
        if (!again || std::chrono::steady_clock::now() - began > kQuickRefusal) {
            return false;
        }
    }
    if (!dequeue) {
        return true;
    }
    QSqlQuery queue(QSqlDatabase::database(m_queueConnection, false));
    queue.prepare(QStringLiteral("DELETE FROM server_queue WHERE attempt_uuid = ?"));
    queue.addBindValue(uuidText(record.id));
    if (!queue.exec()) {
        // The server has it; a later sync copies it again, harmlessly.
        *error = server_texts::kQueueFailed.arg(m_store.path(), reasonOf(queue.lastError()));
    }
    return true;
}

void ServerSync::noteFailure(const QString& uuid, const QString& error) {
    QSqlQuery queue(QSqlDatabase::database(m_queueConnection, false));
    queue.prepare(QStringLiteral(
        "INSERT INTO server_queue (attempt_uuid, queued_at, tries, last_error) VALUES (?, ?, 1, "
        "?) ON CONFLICT (attempt_uuid) DO UPDATE SET tries = tries + 1, last_error = "
        "excluded.last_error"));
    queue.addBindValue(uuid);
    queue.addBindValue(nowText());
    queue.addBindValue(error);
    queue.exec();
}

ServerSync::SyncResult ServerSync::syncAll() {
    return drain(std::nullopt);
}

ServerSync::SyncResult ServerSync::drain(
    std::optional<std::chrono::steady_clock::time_point> deadline) {
    SyncResult result;
    QSqlDatabase db = QSqlDatabase::database(m_queueConnection, false);
    QStringList copied;  // taken by the server, still in the queue
    std::function<void()> flushCopied = [] {};
    const auto finish = [&] {
        flushCopied();
        result.state = state();
        return result;
    };
    if (!m_server) {
        result.failure = server_texts::kNoServer;
        return finish();
    }
    std::vector<QueueEntry> entries;
    {
        QSqlQuery queue(db);
        queue.setForwardOnly(true);
        if (!queue.exec(QStringLiteral(
                "SELECT q.attempt_uuid, a.unit_id, q.queued_at FROM server_queue q LEFT JOIN "
                "attempts a ON a.uuid = q.attempt_uuid ORDER BY q.queued_at, q.attempt_uuid"))) {
            result.failure =
                server_texts::kQueueFailed.arg(m_store.path(), reasonOf(queue.lastError()));
            return finish();
        }
        while (queue.next()) {
            entries.push_back({queue.value(0).toString(), queue.value(1).toString(),
                               QDateTime::fromString(queue.value(2).toString(), Qt::ISODate)});
        }
    }
    // The attempts the server took leave the queue together, a batch at a time, in one short
    // transaction: one commit per copy would cost the disk's flush each. No transaction stays
    // open while a copy waits for the server, so the station's own writes never wait behind
    // one. A station killed before a batch is taken off leaves those attempts queued, and the
    // next sync copies them again, harmlessly.
    auto batchStart = std::chrono::steady_clock::now();
    flushCopied = [&] {
        if (copied.isEmpty()) {
            return;
        }
        db.transaction();
        QSqlQuery queue(db);
        queue.prepare(QStringLiteral("DELETE FROM server_queue WHERE attempt_uuid = ?"));
        for (const QString& uuid : std::as_const(copied)) {
            queue.addBindValue(uuid);
            queue.exec();
        }
        db.commit();
        copied.clear();
    };
    // A unit's attempts are read from the store once per drain.
    QHash<QString, std::vector<UnitRecord>> byUnit;
    for (const QueueEntry& entry : entries) {
        if (deadline && m_clock() >= *deadline) {
            break;
        }
        if (std::chrono::steady_clock::now() - batchStart >= kQueueBatch) {
            flushCopied();
            batchStart = std::chrono::steady_clock::now();
        }
        QSqlQuery queue(db);
        if (entry.unitId.isEmpty()) {
            const bool old = !entry.queuedAt.isValid() ||
                             entry.queuedAt.secsTo(QDateTime::currentDateTimeUtc()) >=
                                 std::chrono::seconds(kOrphanAfter).count();
            if (old) {
                queue.prepare(QStringLiteral("DELETE FROM server_queue WHERE attempt_uuid = ?"));
                queue.addBindValue(entry.uuid);
                queue.exec();
            }
            continue;
        }
        if (!byUnit.contains(entry.unitId)) {
            RecordFilter filter;
            filter.unitId = entry.unitId;
            QString why;
            auto records = m_store.list(filter, &why);
            if (!records) {
                result.failure = why;
                return finish();
            }
            byUnit.insert(entry.unitId, std::move(*records));
        }
        const auto& records = byUnit[entry.unitId];
        const QUuid id = QUuid::fromString(entry.uuid);
        const auto found = std::find_if(records.begin(), records.end(),
                                        [&](const UnitRecord& r) { return r.id == id; });
        if (found == records.end()) {
            continue;
        }
        QString why;
        if (copyQueued(*found, &why, false)) {
            copied << entry.uuid;
            ++result.copied;
            continue;
        }
        noteFailure(entry.uuid, why);
        if (!m_connection && m_unreachableSince) {
            // Unreachable: the rest would fail alike.
            result.failure = why;
            break;
        }
    }
    return finish();
}

ServerQueueState ServerSync::state() const {
    ServerQueueState state;
    QSqlQuery queue(QSqlDatabase::database(m_queueConnection, false));
    if (!queue.exec(QStringLiteral("SELECT count(*) FROM server_queue q JOIN attempts a ON "
                                   "a.uuid = q.attempt_uuid")) ||
        !queue.next()) {
        state.lastError =
            server_texts::kQueueFailed.arg(m_store.path(), reasonOf(queue.lastError()));
        return state;
    }
    state.pending = queue.value(0).toInt();
    if (state.pending > 0 &&
        queue.exec(QStringLiteral(
            "SELECT q.last_error FROM server_queue q JOIN attempts a ON a.uuid = q.attempt_uuid "
            "WHERE q.last_error IS NOT NULL ORDER BY q.queued_at DESC LIMIT 1")) &&
        queue.next()) {
        state.lastError = queue.value(0).toString();
    }
    return state;
}

}  // namespace kcon::production

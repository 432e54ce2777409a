#pragma once

// The station's own record store: every attempt at proving a unit, in an SQLite file (Qt SQL's
// QSQLITE driver), by default kcon/records.sqlite under the user's data directory. A record is
// written whole in one transaction or not at all (WAL journal), so a process killed mid-write
// leaves no half record. The file says it is a kcon store and which schema it holds; an older
// schema is brought up to date when the file is opened.
//
// Schema (version 2):
//   attempts      one row per attempt, keyed by its UUID; (unit_id, attempt) unique
//   steps         (attempt_uuid, position) -> name, outcome, message, started_at, ended_at
//   measurements  (attempt_uuid, position) -> name, value, unit, lower, upper, comparison,
//                 outcome
//   server_queue  the attempts not yet copied to the shared store, with the last failure
// Version 1 had no server_queue.

#include "production/unit_record.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kcon::production {

// Which records to list; an empty field lets every record through.
struct RecordFilter {
    std::optional<QString> unitId;
    std::optional<Verdict> verdict;
    std::optional<QDateTime> from;  // started at or after
    std::optional<QDateTime> to;    // started before
    bool latestPerUnit = false;     // only each unit's last attempt
};

class RecordStore {
public:
    static constexpr int kSchemaVersion = 2;

    // kcon/records.sqlite under the user's data directory.
    static QString defaultPath();

    // Opens the store at `path`, creating it (and its folder) when there is none, and brings
    // its schema up to date. Null with `error` set (a sentence naming the file and the reason)
    // when it is not a kcon store, is newer than this kcon, locked, read-only or damaged.
    static std::unique_ptr<RecordStore> open(const QString& path, QString* error);

    ~RecordStore();
    RecordStore(const RecordStore&) = delete;
    RecordStore& operator=(const RecordStore&) = delete;

    const QString& path() const { return m_path; }

    // Writes the record whole in one transaction, numbering its attempt (the unit's attempts
    // so far + 1) and setting record.attempt; an empty id gets a fresh UUID. False with
    // `error` set when it could not be written; then nothing of it is in the store.
    bool add(UnitRecord& record, QString* error);

    // The records the filter lets through, oldest first, with their steps and measurements.
    // Nothing with `error` set when the store cannot be read.
    std::optional<std::vector<UnitRecord>> list(const RecordFilter& filter, QString* error);

    // The same records handed over one at a time as they are read, in the same order, so that
    // an export of a large store never holds it whole. False with `error` set when the store
    // cannot be read; the records handed over before it are whole.
    bool forEach(const RecordFilter& filter, const std::function<void(const UnitRecord&)>& visit,
                 QString* error);

private:
    explicit RecordStore(QString path, QString connectionName);

    QString m_path;
    QString m_connectionName;  // Qt SQL's name for this store's connection
};

}  // namespace kcon::production

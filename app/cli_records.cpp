// records: the attempts in the record store, filtered, as one line each (tab-separated), JSON
// lines or CSV. Read as they come from the store, so the whole store exports in little memory.

#include "app/cli_commands.h"
#include "app/cli_session.h"
#include "app/cli_texts.h"
#include "core/value_text.h"
#include "production/record_export.h"
#include "production/record_store.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QLocale>
#include <QStringList>

namespace kcon::app {

namespace {

namespace t = cli_texts;
using production::RecordStore;
using production::UnitRecord;

// Lines are handed to the output this many bytes at a time: one write per line would cost a
// system call per attempt in an export of the whole store.
constexpr qsizetype kOutputChunk = 64 * 1024;

// started_at, unit_id, attempt, verdict, station, the figures measured, the reason.
QString plainLine(const UnitRecord& record) {
    QStringList figures;
    for (const production::Measurement& m : record.measurements) {
        if (m.value) {
            figures << QStringLiteral("%1=%2").arg(
                m.name, QString::number(*m.value, 'g', QLocale::FloatingPointShortest));
        }
    }
    return QStringList{core::isoTime(record.startedAt),
                       record.unitId,
                       QString::number(record.attempt),
                       production::verdictWord(record.verdict),
                       record.station,
                       figures.join(QLatin1Char(' ')),
                       record.reason}
        .join(QLatin1Char('\t'));
}

}  // namespace

int runRecords(CliSession& session) {
    const CliRequest& request = session.request();
    const QString file =
        request.records.file.isEmpty() ? RecordStore::defaultPath() : request.records.file;
    // Listing never makes a store: a mistyped name is said, not shown as an empty list.
    if (!QFileInfo::exists(file)) {
        session.fail(t::kNoRecordStore.arg(file));
        return exit_code::kRecordStore;
    }
    QString error;
    const auto store = RecordStore::open(file, &error);
    if (!store) {
        session.fail(error);
        return exit_code::kRecordStore;
    }

    QByteArray chunk;
    const auto flush = [&] {
        if (!chunk.isEmpty()) {
            chunk.chop(1);  // print ends the line
            session.print(QString::fromUtf8(chunk));
            chunk.clear();
        }
    };
    const bool csv = request.recordsList.csv;
    const bool json = request.connect.json;
    if (csv) {
        chunk = production::recordsCsvHeader();
    }
    qint64 listed = 0;
    const bool read = store->forEach(
        request.recordsList.filter,
        [&](const UnitRecord& record) {
            ++listed;
            if (csv) {
                chunk += production::recordCsvLine(record);
            } else if (json) {
                chunk +=
                    QJsonDocument(production::recordJson(record)).toJson(QJsonDocument::Compact) +
                    '\n';
            } else {
                chunk += plainLine(record).toUtf8() + '\n';
            }
            if (chunk.size() >= kOutputChunk) {
                flush();
            }
        },
        &error);
    flush();
    if (!read) {
        session.fail(error);
        return exit_code::kRecordStore;
    }
    if (listed == 0 && !request.connect.quiet) {
        session.say(t::kNoRecords.arg(file));
    }
    return exit_code::kPassed;
}

}  // namespace kcon::app

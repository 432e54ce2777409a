#pragma once

// The throw-away PostgreSQL cluster of this build tree (tests/pg_cluster.sh, started by CTest's
// fixture) and what the tests of the shared record store make in it.

#include "production/unit_record.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>

#include <gtest/gtest.h>

namespace kcon::test {

inline QString clusterDir() {
    return QStringLiteral(KCON_PG_CLUSTER_DIR);
}

inline QString socketOf(const QString& dir) {
    return dir + QStringLiteral("/socket");
}

// The URI of `database` in the cluster at `dir`, as user kcon (trusted on the socket).
inline QString uriOf(const QString& dir, const QString& database,
                     const QString& user = QStringLiteral("kcon")) {
    return QStringLiteral("postgresql://%1@/%2?host=%3").arg(user, database, socketOf(dir));
}

// Runs tests/pg_cluster.sh; false with its output added to the test's failure.
inline bool clusterScript(const QString& action, const QString& dir) {
    QProcess script;
    script.setProcessChannelMode(QProcess::MergedChannels);
    script.start(QStringLiteral(KCON_PG_CLUSTER_SCRIPT), {action, dir});
    const bool done = script.waitForFinished(120000);
    if (!done || script.exitStatus() != QProcess::NormalExit || script.exitCode() != 0) {
        ADD_FAILURE() << "pg_cluster.sh " << action.toStdString() << " " << dir.toStdString()
                      << " failed:\n"
                      << script.readAll().toStdString();
        return false;
    }
    return true;
}

// A database of its own for a test, empty, in the cluster at `dir`; its URI. Fails the test
// (never skips it) when the cluster is not running.
inline QString freshDatabase(const QString& name, const QString& dir = clusterDir()) {
    if (!QFileInfo::exists(socketOf(dir) + QStringLiteral("/.s.PGSQL.5432"))) {
        ADD_FAILURE() << "no PostgreSQL server runs in " << dir.toStdString()
                      << ": CTest starts it (test pg_cluster_start, tests/pg_cluster.sh); by "
                         "hand run tests/pg_cluster.sh start "
                      << dir.toStdString();
        return {};
    }
    QString error;
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("admin-") + name);
        db.setHostName(socketOf(dir));
        db.setUserName(QStringLiteral("kcon"));
        db.setDatabaseName(QStringLiteral("postgres"));
        if (!db.open()) {
            error = db.lastError().text();
        } else {
            QSqlQuery query(db);
            if (!query.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name)) ||
                !query.exec(QStringLiteral("CREATE DATABASE %1").arg(name))) {
                error = query.lastError().text();
            }
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("admin-") + name);
    if (!error.isEmpty()) {
        ADD_FAILURE() << "database " << name.toStdString() << ": " << error.toStdString();
        return {};
    }
    return uriOf(dir, name);
}

// Runs SQL as the superuser in `database`; false with the reason added to the failure.
inline bool runSql(const QString& database, const QStringList& statements,
                   const QString& dir = clusterDir()) {
    const QString name = QStringLiteral("sql-") + database;
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(socketOf(dir));
        db.setUserName(QStringLiteral("kcon"));
        db.setDatabaseName(database);
        ok = db.open();
        QSqlQuery query(db);
        for (const QString& statement : statements) {
            if (ok && !query.exec(statement)) {
                ADD_FAILURE() << statement.toStdString() << ": "
                              << query.lastError().text().toStdString();
                ok = false;
            }
        }
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

// A whole record as a proof leaves it: every kind of field filled, a time offset of its own.
inline production::UnitRecord sampleRecord(const QString& unitId, const QString& station,
                                           int minute = 0) {
    using namespace production;
    UnitRecord r;
    r.id = QUuid::createUuid();
    r.unitId = unitId;
    r.attempt = 1;
    r.station = station;
    r.operatorName = QStringLiteral("tester");
    r.kconVersion = QStringLiteral("1.2.3");
    r.device = QStringLiteral("/dev/ttyUSB0");
    r.port = QStringLiteral("1");
    const QDateTime start(QDate(2026, 12, 15), QTime(9, minute, 1, 250), Qt::OffsetFromUTC,
                          8 * 3600);
    r.startedAt = start;
    r.endedAt = start.addMSecs(12345);
    r.profileFile = QStringLiteral("order.json");
    r.profileSha256 = QString(64, QLatin1Char('a'));
    r.moduleVersion = QStringLiteral("K47-V2.10  ");
    r.settingsBefore = {{QStringLiteral("channel"), 1}, {QStringLiteral("mode"), "active"}};
    r.settingsAfter = {{QStringLiteral("channel"), 3}, {QStringLiteral("mode"), "active"}};
    r.steps = {{QString::fromLatin1(step_name::kApply), StepOutcome::Passed,
                QStringLiteral("channel 1 -> 3"), start, start.addMSecs(2000)},
               {QString::fromLatin1(step_name::kVerify),
                StepOutcome::Passed,
                {},
                start.addMSecs(2000),
                start.addMSecs(3000)},
               {QString::fromLatin1(step_name::kLinkTest), StepOutcome::Failed,
                QStringLiteral("packet error rate 4.00 % is above 2.00 %"), start.addMSecs(3000),
                start.addMSecs(12345)}};
    r.measurements = {
        {QStringLiteral("per_percent"), 4.0, QStringLiteral("%"), std::nullopt, 2.0,
         Comparison::LessOrEqual, MeasurementOutcome::Failed},
        {QStringLiteral("ber"), 1.5e-5, QString(), std::nullopt, 1e-4, Comparison::LessOrEqual,
         MeasurementOutcome::Passed},
        {QStringLiteral("rtt_median_ms"), std::nullopt, QStringLiteral("ms"), std::nullopt,
         std::nullopt, Comparison::Logged, MeasurementOutcome::NotMeasured}};
    r.verdict = Verdict::Failed;
    // Quotes, a backslash and Chinese, as an operator's words may hold them.
    r.reason = QStringLiteral("linktest: it's 4.00 % \\ 不通过");
    return r;
}

}  // namespace kcon::test

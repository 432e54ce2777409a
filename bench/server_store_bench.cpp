// The shared record store under a line's load: ten stations (threads, each with its own SQLite
// store and its own connection) keeping 1000 attempts each, local write and copy to the server
// alike, then one station's queue of 1000 attempts drained after the server was away.
//
//   kcon_bench_server_store [--stations N] [--attempts N] [--queue N] [--uri URI]
//
// Without --uri it starts a throw-away PostgreSQL 15 cluster of its own (tests/pg_cluster.sh)
// in a temporary directory and stops it at the end; the queue's part needs that cluster, as it
// stops and starts the server.

#include "production/record_store.h"
#include "production/server_store.h"
#include "production/server_sync.h"
#include "tests/server/pg_cluster.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

using namespace kcon::production;
using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::optional<ServerAddress> addressOf(const QString& uri) {
    QString error;
    auto address = parseServerUri(uri, &error);
    if (!address) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
    }
    return address;
}

// Runs the cluster script; false (said) when it failed.
bool cluster(const QString& action, const QString& dir) {
    QProcess script;
    script.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    script.start(QStringLiteral(KCON_PG_CLUSTER_SCRIPT), {action, dir});
    script.waitForFinished(120000);
    if (script.exitStatus() != QProcess::NormalExit || script.exitCode() != 0) {
        std::fprintf(stderr, "pg_cluster.sh %s failed\n", qPrintable(action));
        return false;
    }
    return true;
}

std::size_t serverCount(const ServerAddress& address) {
    QString error;
    auto store = ServerStore::connect(address, &error);
    const auto listed = store ? store->list({}, &error) : std::nullopt;
    return listed ? listed->size() : 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Ten stations keeping attempts in one PostgreSQL, and a queue drained."));
    parser.addHelpOption();
    const QCommandLineOption stationsOption(QStringLiteral("stations"),
                                            QStringLiteral("Stations writing at once (10)."),
                                            QStringLiteral("N"), QStringLiteral("10"));
    const QCommandLineOption attemptsOption(QStringLiteral("attempts"),
                                            QStringLiteral("Attempts per station (1000)."),
                                            QStringLiteral("N"), QStringLiteral("1000"));
    const QCommandLineOption queueOption(QStringLiteral("queue"),
                                         QStringLiteral("Attempts queued, then drained (1000)."),
                                         QStringLiteral("N"), QStringLiteral("1000"));
    const QCommandLineOption uriOption(
        QStringLiteral("uri"),
        QStringLiteral("A server of your own (its schema is created); no queue part then."),
        QStringLiteral("URI"));
    parser.addOptions({stationsOption, attemptsOption, queueOption, uriOption});
    parser.process(app);
    const int stations = parser.value(stationsOption).toInt();
    const int attempts = parser.value(attemptsOption).toInt();
    const int queued = parser.value(queueOption).toInt();

    QTemporaryDir work;
    // The server runs as another user when the benchmark runs as root: it must reach its
    // directory.
    QFile::setPermissions(work.path(),
                          QFile::permissions(work.path()) | QFile::ExeOther | QFile::ReadOther);
    const QString dir = work.filePath(QStringLiteral("pg"));
    QString uri = parser.value(uriOption);
    const bool ownCluster = uri.isEmpty();
    if (ownCluster) {
        if (!cluster(QStringLiteral("start"), dir)) {
            return 1;
        }
        uri = kcon::test::freshDatabase(QStringLiteral("bench"), dir);
    }
    const auto address = addressOf(uri);
    QString error;
    auto admin = address ? ServerStore::connect(*address, &error) : nullptr;
    if (!admin || !admin->initServer(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    admin.reset();
    const std::size_t before = serverCount(*address);

    // Every station keeps its attempts as a proof does: its own store first, then the copy.
    std::vector<int> failures(static_cast<std::size_t>(stations), 0);
    const auto start = Clock::now();
    std::vector<std::thread> threads;
    for (int s = 0; s < stations; ++s) {
        threads.emplace_back([&, s] {
            QString why;
            auto store =
                RecordStore::open(work.filePath(QStringLiteral("station-%1.sqlite").arg(s)), &why);
            if (!store) {
                failures[static_cast<std::size_t>(s)] = attempts;
                return;
            }
            ServerSync sync(*store, *address);
            const QString station = QStringLiteral("station-%1").arg(s);
            for (int i = 0; i < attempts; ++i) {
                UnitRecord record = kcon::test::sampleRecord(
                    QStringLiteral("SN-%1-%2").arg(s).arg(i), station, i % 60);
                if (!sync.keep(record, &why) || sync.pending() != 0) {
                    ++failures[static_cast<std::size_t>(s)];
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    const double seconds = secondsSince(start);
    int failed = 0;
    for (const int f : failures) {
        failed += f;
    }
    const int total = stations * attempts;
    const std::size_t landed = serverCount(*address) - before;
    std::printf(
        "%d stations x %d attempts, each kept locally and copied: %.2f s, %.0f attempts/s "
        "(%.2f ms per attempt per station); on the server %zu of %d, %d not copied\n",
        stations, attempts, seconds, total / seconds, seconds * 1000.0 / attempts, landed, total,
        failed);

    if (ownCluster && queued > 0) {
        // The server away while a station keeps its attempts: all queued; then a sync.
        QString why;
        auto store = RecordStore::open(work.filePath(QStringLiteral("queue.sqlite")), &why);
        if (!store || !cluster(QStringLiteral("pause"), dir)) {
            return 1;
        }
        ServerSync sync(*store, *address);
        const auto queueStart = Clock::now();
        for (int i = 0; i < queued; ++i) {
            UnitRecord record = kcon::test::sampleRecord(QStringLiteral("Q-%1").arg(i),
                                                         QStringLiteral("queue"), i % 60);
            sync.keep(record, &why);
        }
        const double queueSeconds = secondsSince(queueStart);
        const int pending = sync.pending();
        if (!cluster(QStringLiteral("resume"), dir)) {
            return 1;
        }
        const auto drainStart = Clock::now();
        const ServerSync::SyncResult result = sync.syncAll();
        const double drainSeconds = secondsSince(drainStart);
        std::printf(
            "server away: %d attempts kept and queued in %.2f s (%.2f ms each), %d "
            "pending; drained in %.2f s (%.0f attempts/s), %d copied, %d left\n",
            queued, queueSeconds, queueSeconds * 1000.0 / queued, pending, drainSeconds,
            result.copied / drainSeconds, result.copied, result.state.pending);
    }
    if (ownCluster) {
        cluster(QStringLiteral("stop"), dir);
    }
    return failed == 0 ? 0 : 1;
}

// The record store's cost: records written per second and bytes per record, as a proof writes
// them (each in its own transaction, synced); then a store of 100 000 attempts and the time of
// `kcon-cli records --csv` exporting all of them, with the program's peak resident set.
//
// The large store is filled in --fill-dir (/dev/shm, memory, by default), where a sync costs
// nothing: at the disk's own rate its 100 000 syncs would take many minutes and measure the
// disk again. The export reads it as it would read a file in the page cache.
//
//   kcon_bench_records [--writes N] [--attempts N] [--dir DIR] [--fill-dir DIR]

#include "production/record_store.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

using namespace kcon::production;

// Every record is timed from this one fixed start, so a record's times depend only on the minute
// passed to proofRecord, and repeated runs write the same content.
const QDateTime kStart(QDate(2026, 12, 15), QTime(8, 0), Qt::OffsetFromUTC, 8 * 3600);

// A record as a proof writes it: three steps, four figures, the status fields before and after.
UnitRecord proofRecord(int unit, int minute) {
    UnitRecord record;
    // The unit number is padded with zeros to seven digits, so unit 8 gives SN0000008, the id that
    // the --unit-id run below looks up.
    record.unitId = QStringLiteral("SN%1").arg(unit, 7, 10, QLatin1Char('0'));
    record.station = QStringLiteral("line-3-pc");
    record.operatorName = QStringLiteral("wang");
    record.kconVersion = QStringLiteral("1.4.0");
    // Device and port cycle with the unit: unit 23 gets /dev/ttyUSB3 and port 8 (23 % 8 = 7, plus
    // 1).
    record.device = QStringLiteral("/dev/ttyUSB%1").arg(unit % 10);
    record.port = QString::number(unit % 8 + 1);
    // Each record starts one minute per index after kStart and lasts 47 s, which is where the last
    // step below ends.
    record.startedAt = kStart.addSecs(60LL * minute);
    record.endedAt = record.startedAt.addSecs(47);
    record.profileFile = QStringLiteral("order-2026-117.json");
    record.profileSha256 =
        QStringLiteral("9f2c5a0e4b7d1c3e8a6f0b2d4c6e8a0b1c3d5e7f9a1b3c5d7e9f1a3b5c7d9e1f");
    record.moduleVersion = QStringLiteral("KS433V2.1.0");
    const QJsonObject settings{{QStringLiteral("tx_frequency"), 433925},
                               {QStringLiteral("rx_frequency"), 433925},
                               {QStringLiteral("mode"), QStringLiteral("passive")},
                               {QStringLiteral("address"), 10},
                               {QStringLiteral("work_form"), QStringLiteral("normal")},
                               {QStringLiteral("station"), QJsonValue::Null},
                               {QStringLiteral("speed"), 9600},
                               {QStringLiteral("data_bits"), 8},
                               {QStringLiteral("version"), QStringLiteral("KS433V2.1.0")},
                               {QStringLiteral("port"), record.device},
                               {QStringLiteral("port_number"), unit % 8 + 1}};
    record.settingsBefore = settings;
    record.settingsAfter = settings;
    // Both copies start from the same object, so the only field that differs is speed: 1200 before
    // and 9600 after.
    record.settingsBefore[QStringLiteral("speed")] = 1200;
    // Builds a passed step whose start and end are offsets in seconds from the record's start; it
    // captures record by reference, so it sees the startedAt set above.
    const auto step = [&](const char* name, const char* message, int from, int to) {
        return ProofStep{QString::fromLatin1(name), StepOutcome::Passed,
                         QString::fromLatin1(message), record.startedAt.addSecs(from),
                         record.startedAt.addSecs(to)};
    };
    // The steps run back to back, at 0–14, 14–21 and 21–47 s.
    record.steps = {step(step_name::kApply, "2 fields written: speed, address", 0, 14),
                    step(step_name::kVerify, "every field of the profile matches", 14, 21),
                    step(step_name::kLinkTest, "50 blocks, 49 back whole", 21, 47)};
    // Three measurements carry an upper limit compared with LessOrEqual; the fourth has no limit
    // and is only logged.
    record.measurements = {
        {QStringLiteral("per_percent"), 2.0, QStringLiteral("%"), std::nullopt, 5.0,
         Comparison::LessOrEqual, MeasurementOutcome::Passed},
        {QStringLiteral("ber"), 3.1e-5, QString(), std::nullopt, 1e-4, Comparison::LessOrEqual,
         MeasurementOutcome::Passed},
        {QStringLiteral("rtt_median_ms"), 212.0, QStringLiteral("ms"), std::nullopt, 400.0,
         Comparison::LessOrEqual, MeasurementOutcome::Passed},
        {QStringLiteral("loss_percent"), 2.0, QStringLiteral("%"), std::nullopt, std::nullopt,
         Comparison::Logged, MeasurementOutcome::Logged}};
    record.verdict = Verdict::Passed;
    return record;
}

// A field of /proc/self/status in kB ("VmHWM"); -1 if unreadable.
long long statusKb(const char* field) {
    // Where /proc/self/status cannot be opened, as on systems without /proc, the result is -1.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(prefix)) {
            // Takes the first word after the colon: a line "VmHWM:   123456 kB" gives 123456.
            return line.mid(prefix.size()).trimmed().split(' ').first().toLongLong();
        }
    }
    return -1;
}

// Sums the database file and its -wal and -shm companions; a companion that does not exist has
// size 0 and adds nothing.
qint64 storeBytes(const QString& path) {
    qint64 bytes = 0;
    for (const char* suffix : {"", "-wal", "-shm"}) {
        bytes += QFileInfo(path + QLatin1String(suffix)).size();
    }
    return bytes;
}

// Adds `count` records; false when one could not be written.
bool write(RecordStore& store, int& next, int count) {
    // next advances with i, so a later call continues the numbering; on a failure it still holds
    // the index of the record that could not be written.
    for (int i = 0; i < count; ++i, ++next) {
        // One unit in ten is tested again.
        const int unit = next % 10 == 9 ? next - 1 : next;
        UnitRecord record = proofRecord(unit, next);
        QString error;
        if (!store.add(record, &error)) {
            std::fprintf(stderr, "record %d: %s\n", next, qPrintable(error));
            return false;
        }
    }
    return true;
}

// peakKb stays -1 when there is no /usr/bin/time or its file cannot be read; ok requires a normal
// exit with code 0.
struct CliRun {
    double seconds = 0;
    qint64 outputBytes = 0;
    long peakKb = 0;
    bool ok = false;
};

// kcon-cli records with `options` on the store, its output counted; its peak resident set as
// /usr/bin/time reports it (a fork of this program would count its own pages too).
CliRun runCli(const QString& path, const QStringList& options, const QString& timeFile) {
    CliRun run;
    // Without /usr/bin/time the CLI is started directly, and no peak is reported.
    const bool timed = QFileInfo::exists(QStringLiteral("/usr/bin/time"));
    QStringList arguments{QStringLiteral("records"), QStringLiteral("--records"), path};
    arguments += options;
    if (timed) {
        // Prepends time's own options: -f %M prints only the maximum resident set in kB, and -o
        // writes it to timeFile, so the CLI's stderr holds only its own messages.
        arguments = QStringList{QStringLiteral("-f"), QStringLiteral("%M"), QStringLiteral("-o"),
                                timeFile, QStringLiteral(KCON_CLI_PATH)} +
                    arguments;
    }
    QProcess cli;
    QElapsedTimer elapsed;
    elapsed.start();
    cli.start(timed ? QStringLiteral("/usr/bin/time") : QStringLiteral(KCON_CLI_PATH), arguments);
    cli.waitForStarted();
    // Reads stdout while the child runs so the pipe never fills and stalls it; each pass waits at
    // most 100 ms.
    while (cli.state() != QProcess::NotRunning) {
        cli.waitForReadyRead(100);
        run.outputBytes += cli.readAllStandardOutput().size();
    }
    // A final read after exit collects output that arrived after the last read in the loop.
    run.outputBytes += cli.readAllStandardOutput().size();
    // Wall time from before the start to after the exit, including process start-up and the time
    // wrapper.
    run.seconds = elapsed.nsecsElapsed() / 1e9;
    run.ok = cli.exitStatus() == QProcess::NormalExit && cli.exitCode() == 0;
    if (!run.ok) {
        std::fprintf(stderr, "kcon-cli records %s: %s\n", qPrintable(options.join(' ')),
                     cli.readAllStandardError().constData());
    }
    QFile peak(timeFile);
    // When the run was not timed, a time file left over from an earlier run is ignored.
    run.peakKb = timed && peak.open(QIODevice::ReadOnly) ? peak.readAll().trimmed().toLong() : -1;
    return run;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Records written per second and bytes per record in the record store; "
                       "kcon-cli records --csv over a store of many attempts."));
    parser.addHelpOption();
    const QCommandLineOption writesOption(
        QStringLiteral("writes"), QStringLiteral("Records timed one by one (default 2000)."),
        QStringLiteral("N"), QStringLiteral("2000"));
    const QCommandLineOption attemptsOption(
        QStringLiteral("attempts"),
        QStringLiteral("Attempts in the exported store (default 100000)."), QStringLiteral("N"),
        QStringLiteral("100000"));
    const QCommandLineOption dirOption(
        QStringLiteral("dir"),
        QStringLiteral("Where the store goes (default: a temporary folder)."),
        QStringLiteral("DIR"));
    const QCommandLineOption fillDirOption(
        QStringLiteral("fill-dir"),
        QStringLiteral("Where the large store is filled and exported (default /dev/shm)."),
        QStringLiteral("DIR"), QStringLiteral("/dev/shm"));
    const QCommandLineOption keepOption(QStringLiteral("keep"),
                                        QStringLiteral("Keep the large store at the end."));
    parser.addOptions({writesOption, attemptsOption, dirOption, fillDirOption, keepOption});
    parser.process(app);
    // A value below 1, or one that is not a number (toInt gives 0), becomes 1, so the divisions by
    // writes and attempts below never divide by zero.
    const int writes = std::max(1, parser.value(writesOption).toInt());
    const int attempts = std::max(1, parser.value(attemptsOption).toInt());
    QTemporaryDir temporary;
    // The temporary folder exists even when --dir is given, because it also holds the time file
    // for runCli.
    const QString dir = parser.isSet(dirOption) ? parser.value(dirOption) : temporary.path();
    // Removes any leftover store and its companions, so each phase starts empty and an earlier run
    // cannot inflate the sizes.
    const auto fresh = [](const QString& folder) {
        const QString file = QDir(folder).filePath(QStringLiteral("kcon-bench-records.sqlite"));
        for (const char* suffix : {"", "-wal", "-shm"}) {
            QFile::remove(file + QLatin1String(suffix));
        }
        return file;
    };
    QString path = fresh(dir);

    QString error;
    auto store = RecordStore::open(path, &error);
    if (!store) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    // An empty store as it lies closed: its journal written back into the file.
    store.reset();
    // This size of the closed, empty store is the baseline subtracted in both per-record figures.
    const qint64 emptyBytes = storeBytes(path);
    // The store is reopened before the timer starts, so opening is not counted in the write rate.
    store = RecordStore::open(path, &error);
    if (!store) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    int next = 0;
    QElapsedTimer elapsed;
    elapsed.start();
    // write has already printed the failing record and its error.
    if (!write(*store, next, writes)) {
        return 1;
    }
    const double writeSeconds = elapsed.nsecsElapsed() / 1e9;
    store.reset();  // the last connection checkpoints the journal into the file
    std::printf(
        "write: %d records, one transaction each, in %.2f s: %.0f records/s, %.2f ms "
        "per record\n",
        writes, writeSeconds, writes / writeSeconds, 1000 * writeSeconds / writes);
    // Per-record size is the total minus the empty baseline, divided by the count: 2000 records in
    // 1 000 000 bytes with 40 000 empty gives 480 bytes each.
    std::printf("size: %.0f bytes per record (%lld bytes for %d records, %lld empty)\n",
                double(storeBytes(path) - emptyBytes) / writes, storeBytes(path), writes,
                emptyBytes);

    for (const char* suffix : {"", "-wal", "-shm"}) {
        QFile::remove(path + QLatin1String(suffix));
    }
    path = fresh(parser.value(fillDirOption));
    store = RecordStore::open(path, &error);
    next = 0;
    elapsed.restart();
    // The fill's time covers every record in its own transaction, as in the first phase.
    if (!store || !write(*store, next, attempts)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const double fillSeconds = elapsed.nsecsElapsed() / 1e9;
    store.reset();
    std::printf(
        "fill (in %s): %d records in %.1f s (%.0f records/s); store %.1f MB, %.0f bytes "
        "per record\n",
        qPrintable(parser.value(fillDirOption)), attempts, fillSeconds, attempts / fillSeconds,
        storeBytes(path) / 1e6, double(storeBytes(path) - emptyBytes) / attempts);

    // Open and list are timed separately, so the integrity check on open is not counted in the
    // listing.
    elapsed.restart();
    store = RecordStore::open(path, &error);
    const double openSeconds = elapsed.nsecsElapsed() / 1e9;
    elapsed.restart();
    // A failed open leaves all empty, and the check below then reports the open's error.
    auto all = store ? store->list({}, &error) : std::nullopt;
    const double listSeconds = elapsed.nsecsElapsed() / 1e9;
    // VmHWM is the peak of the whole process so far, fill included, not of the listing alone.
    const long long listedKb = statusKb("VmHWM");
    store.reset();
    if (!all) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    std::printf(
        "in process: open (with its integrity check) %.3f s; list of all %zu records "
        "%.2f s, peak resident set %.0f MB\n",
        openSeconds, all->size(), listSeconds, listedKb / 1024.0);
    // Frees the listed records before the CLI runs begin.
    all.reset();

    // The first run asks for SN0000008, which has two records once attempts reach 10.
    const struct {
        const char* what;
        QStringList options;
    } runs[] = {{"records --unit-id (one unit)",
                 {QStringLiteral("--unit-id"), QStringLiteral("SN0000008")}},
                {"records --csv (all)", {QStringLiteral("--csv")}},
                {"records --json (all)", {QStringLiteral("--json")}},
                {"records (all, plain)", {}}};
    for (const auto& run : runs) {
        // Every run shares one time file in the temporary folder, and runCli reads it after each
        // run.
        const CliRun result =
            runCli(path, run.options, QDir(temporary.path()).filePath(QStringLiteral("time")));
        // A failed run has already printed the CLI's stderr in runCli.
        if (!result.ok) {
            return 1;
        }
        std::printf(
            "kcon-cli %s over %d attempts: %.2f s, %.1f MB out, peak resident set of "
            "kcon-cli %.1f MB\n",
            run.what, attempts, result.seconds, result.outputBytes / 1e6, result.peakKb / 1024.0);
    }
    // With --keep the large store is left in the fill folder and its path is printed.
    if (parser.isSet(keepOption)) {
        std::printf("kept: %s\n", qPrintable(path));
        return 0;
    }
    for (const char* suffix : {"", "-wal", "-shm"}) {
        QFile::remove(path + QLatin1String(suffix));
    }
    return 0;
}

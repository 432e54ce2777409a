// kcon-cli records on a store with a few attempts: the filters, the three forms of the list,
// and a store that cannot be used said with exit status 7, never shown as an empty list.

#include "console_fixture.h"

#include "app/cli_console.h"
#include "app/cli_options.h"
#include "app/cli_session.h"
#include "app/cli_texts.h"
#include "app/event_pump.h"
#include "production/record_store.h"
#include "production/record_texts.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gmock/gmock.h>

#include <variant>

namespace kcon::testing {
namespace {

using namespace production;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

const QDateTime kMorning(QDate(2026, 12, 15), QTime(9, 0), Qt::OffsetFromUTC, 8 * 3600);

struct CliRecords : ::testing::Test {
    CliRecords() {
        // Any error the headless toolkit reports fails the test at once instead of passing
        // unnoticed.
        toolkit.onError([](const std::string& error) { ADD_FAILURE() << error; });
        // The store is filled directly, with no module or session involved, so the commands below
        // only read what these three records put there.
        auto store = RecordStore::open(path, nullptr);
        // U-1 fails, U-2 passes, U-1 passes on its re-test an hour later.
        const std::vector<std::tuple<const char*, Verdict, int, double>> attempts{
            {"U-1", Verdict::Failed, 0, 4.5},
            {"U-2", Verdict::Passed, 10, 0},
            {"U-1", Verdict::Passed, 60, 1}};
        for (const auto& [unit, verdict, minute, per] : attempts) {
            UnitRecord record;
            record.unitId = QString::fromLatin1(unit);
            record.station = QStringLiteral("line-3");
            // Starts fall 0, 10 and 60 minutes after kMorning, that is 09:00, 09:10 and 10:00 at
            // +08:00, so by start time the list reads U-1, U-2, U-1, and U-1's two attempts are
            // numbered 1 and 2.
            record.startedAt = kMorning.addSecs(60 * minute);
            record.endedAt = record.startedAt.addSecs(30);
            record.steps = {{QString::fromLatin1(step_name::kLinkTest),
                             verdict == Verdict::Passed ? StepOutcome::Passed : StepOutcome::Failed,
                             QString(), record.startedAt, record.endedAt}};
            // Each attempt has one measurement with an upper limit of 2.0 under LessOrEqual, and
            // its outcome is worked out here, so 4.5 fails while 0 and 1 pass. The empty optional
            // before the limit is the empty CSV field in ",4.5,,2," below.
            record.measurements = {
                {QStringLiteral("per_percent"), per, QStringLiteral("%"), std::nullopt, 2.0,
                 Comparison::LessOrEqual,
                 per <= 2 ? MeasurementOutcome::Passed : MeasurementOutcome::Failed}};
            record.verdict = verdict;
            record.reason = verdict == Verdict::Passed ? QString() : QStringLiteral("per over 2 %");
            // Checking store first means a store that would not open gives three failures here
            // rather than a null dereference.
            EXPECT_TRUE(store && store->add(record, nullptr));
        }
    }

    int run(QStringList arguments) {
        // Both streams are cleared on each call, so a test sees only the output of its latest
        // command.
        out.clear();
        err.clear();
        const auto parsed = app::parseCliArguments(
            QStringList{QStringLiteral("kcon-cli"), QStringLiteral("records")} + arguments);
        // A parse that ends the program yields a CliExit. Its text goes to err and its code is
        // returned without the session running, as kcon-cli would exit.
        if (const auto* exit = std::get_if<app::CliExit>(&parsed)) {
            err << exit->text;
            return exit->code;
        }
        return session.run(std::get<app::CliRequest>(parsed));
    }
    int runOn(const QString& file, QStringList arguments = {}) {
        return run(QStringList{QStringLiteral("--records"), file} + arguments);
    }
    // Unit and attempt of each line of the plain list.
    QStringList listed() const {
        QStringList units;
        // Output is joined and split again so each entry is one line. Tab fields 1 and 2 are the
        // unit and the attempt, so "…\tU-1\t2\tpassed…" becomes "U-1/2". With nothing printed, the
        // one empty line gives "/".
        for (const QString& line : out.join(QLatin1Char('\n')).split(QLatin1Char('\n'))) {
            units << line.section(QLatin1Char('\t'), 1, 1) + QLatin1Char('/') +
                         line.section(QLatin1Char('\t'), 2, 2);
        }
        return units;
    }

    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("records.sqlite"));
    // Members start in declaration order, so the clock must come before the toolkit, port, sleeper
    // and pump that each take it, and dir must come before path.
    headless::VirtualClock clock;
    headless::HeadlessToolkit toolkit{clock};
    headless::FakeSerialPort port{clock};
    headless::VirtualSleeper sleeper{clock};
    app::VirtualPump pump{clock};
    QStringList out;
    QStringList err;
    // Declared last because it captures the members above. Each console it makes sits on the fake
    // port and virtual sleeper with the temporary directory; the first sink feeds out and the
    // second feeds err.
    app::CliSession session{
        toolkit,
        pump,
        [this] { return std::make_unique<app::CliConsole>(toolkit, port, sleeper, dir.path()); },
        {[this](const QString& line) { out << line; },
         [this](const QString& line) { err << line; }}};
};

TEST_F(CliRecords, ListsOneLinePerAttemptThroughEachFilter) {
    ASSERT_EQ(runOn(path), 0) << err.join('\n').toStdString();
    std::vector<std::string> lines;
    for (const QString& line : out.join(QLatin1Char('\n')).split(QLatin1Char('\n'))) {
        lines.push_back(line.toStdString());
    }
    // The first line is checked field by field: start time with milliseconds and offset, unit,
    // attempt, verdict, station, measurements as name=value, and reason. The other two lines only
    // need their start-time order and U-1's re-test counted as attempt 2.
    EXPECT_THAT(lines,
                ElementsAre("2026-12-15T09:00:00.000+08:00\tU-1\t1\tfailed\tline-3\t"
                            "per_percent=4.5\tper over 2 %",
                            HasSubstr("\tU-2\t1\tpassed\t"), HasSubstr("\tU-1\t2\tpassed\t")));
    EXPECT_TRUE(port.writes().empty());  // no module is asked

    // Traced: --latest keeps U-1/2 over U-1/1, so it lists the same as --verdict passed. With --to
    // 09:30 the 10:00 re-test drops out before --latest picks, so the failed U-1/1 stands. 01:05Z
    // is 09:05 at +08:00, which drops U-1/1 at 09:00 and U-1/2 at exactly 10:00, keeping U-2 at
    // 09:10.
    const std::vector<std::pair<QStringList, QStringList>> cases{
        {{"--unit-id", "U-1"}, {"U-1/1", "U-1/2"}},
        {{"--verdict", "passed"}, {"U-2/1", "U-1/2"}},
        {{"--latest"}, {"U-2/1", "U-1/2"}},
        {{"--latest", "--verdict", "failed", "--to", "2026-12-15T09:30+08:00"}, {"U-1/1"}},
        // A time with any offset is that instant; the end is not taken.
        {{"--from", "2026-12-15T01:05:00Z", "--to", "2026-12-15T10:00:00+08:00"}, {"U-2/1"}},
    };
    for (const auto& [options, expected] : cases) {
        // The options are streamed so a failing case names itself; ASSERT stops at the first
        // command that errors.
        ASSERT_EQ(runOn(path, options), 0) << options.join(' ').toStdString();
        EXPECT_EQ(listed(), expected) << options.join(' ').toStdString();
    }
    // Nothing that matches is said, not left silent.
    ASSERT_EQ(runOn(path, {QStringLiteral("--unit-id"), QStringLiteral("U-9")}), 0);
    // An empty match still exits 0. Nothing is listed, and the notice naming the store goes to
    // err.
    EXPECT_TRUE(out.isEmpty());
    EXPECT_THAT(err.join('\n').toStdString(),
                HasSubstr(app::cli_texts::kNoRecords.arg(path).toStdString()));
}

TEST_F(CliRecords, JsonGivesAnObjectPerAttemptAndCsvALinePerAttemptAfterItsHeader) {
    ASSERT_EQ(
        runOn(path, {QStringLiteral("--json"), QStringLiteral("--unit-id"), QStringLiteral("U-1")}),
        0);
    const QStringList lines = out.join(QLatin1Char('\n')).split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2);
    // The second line is the re-test, so its attempt is 2, and its one measurement keeps the 2.0
    // limit as a number.
    const QJsonObject second = QJsonDocument::fromJson(lines[1].toUtf8()).object();
    EXPECT_EQ(second.value(QStringLiteral("attempt")).toInt(), 2);
    EXPECT_EQ(second.value(QStringLiteral("measurements"))[0][QStringLiteral("upper")].toDouble(),
              2.0);

    ASSERT_EQ(runOn(path, {QStringLiteral("--csv")}), 0);
    const QStringList csv = out.join(QLatin1Char('\n')).split(QLatin1Char('\n'));
    // A header and three rows, one per attempt.
    ASSERT_EQ(csv.size(), 4);
    EXPECT_TRUE(csv[0].startsWith(QStringLiteral("uuid,unit_id,attempt,verdict,")));
    EXPECT_THAT(csv[1].toStdString(), HasSubstr(",U-1,1,failed,per over 2 %,"));
    // The measurement columns of that row: value 4.5, the empty optional, the limit written as 2,
    // then the outcome.
    EXPECT_THAT(csv[1].toStdString(), HasSubstr(",4.5,,2,failed,"));
}

TEST_F(CliRecords, AStoreThatCannotBeUsedIsSaidWithExitSeven) {
    const QString missing = dir.filePath(QStringLiteral("typo.sqlite"));
    const QString notes = dir.filePath(QStringLiteral("notes.txt"));
    QFile text(notes);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    // This file exists and has content but is not an SQLite database, which gives a different
    // message from a missing file.
    text.write(QByteArray(4096, 'x'));
    text.close();
    const std::vector<std::pair<QString, QString>> cases{
        {missing, app::cli_texts::kNoRecordStore.arg(missing)},
        {notes, record_texts::kNotSqlite.arg(notes)},
    };
    // Either way nothing is listed, and err holds exactly one line with the program's prefix.
    for (const auto& [file, message] : cases) {
        EXPECT_EQ(runOn(file), app::exit_code::kRecordStore) << file.toStdString();
        EXPECT_TRUE(out.isEmpty());
        EXPECT_EQ(err, QStringList{QStringLiteral("kcon-cli: ") + message});
    }
    EXPECT_FALSE(QFile::exists(missing));  // listing makes no store

    const std::vector<QStringList> refused{
        {"--json", "--csv"},     {"--verdict", "good"},
        {"--from", "yesterday"}, {"--from", "2026-12-15", "--to", "2026-12-14"},
        {"--unit-id", ""},       {"--port", "1"},  // no module is involved
    };
    // The store at path is valid, so only the options are what is refused.
    for (const QStringList& options : refused) {
        EXPECT_EQ(runOn(path, options), app::exit_code::kUsage) << options.join(' ').toStdString();
    }
}

}  // namespace
}  // namespace kcon::testing

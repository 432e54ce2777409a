// kcon-cli prove on the headless backend: a unit brought to the order's profile, verified and
// link-tested through a module model that loops the data back, on virtual time; its record
// in a record store of its own.

#include "tests/logic/cli_bench.h"

#include "production/record_store.h"

#include <QFile>

#include <functional>

namespace kcon::testing {
namespace {

using production::StepOutcome;
using production::Verdict;
using ::testing::HasSubstr;

// The module model's own settings, as a profile; tx_frequency moved so that the apply writes.
QByteArray profileFile(const QString& limits = {}) {
    // The limits object goes in after settings when given, and the closing brace is added last, so
    // the JSON stays well formed either way. tx_frequency is 433950 against the model's 433925, as
    // settingsBefore shows below, so every apply has a field to write.
    QString text = QStringLiteral(
        "{\"format\": \"kcon-profile\", \"format_version\": 1,\n"
        " \"settings\": {\"mode\": \"active\", \"tx_frequency\": 433950}");
    if (!limits.isEmpty()) {
        text += QStringLiteral(",\n \"limits\": ") + limits;
    }
    return (text + QStringLiteral("}\n")).toUtf8();
}

// Each test gets its profile at order.json and its record store at records.sqlite inside dataDir.
// The default profile is written at construction, so a test needs to call writeProfile only to
// replace it.
class Prove : public ::testing::Test, public CliBench {
public:
    Prove() {
        profilePath = dataDir.filePath(QStringLiteral("order.json"));
        recordsPath = dataDir.filePath(QStringLiteral("records.sqlite"));
        writeProfile(profileFile());
    }

    // WriteOnly truncates the file, so a shorter profile replaces a longer one. The QFile closes
    // when it goes out of scope, before any run reads the file.
    void writeProfile(const QByteArray& bytes) {
        QFile file(profilePath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // out and err are cleared first, so printed() and errors() see only this run. The fixed
    // arguments set speed 1200 and count 20; `more` is appended after them.
    int prove(const QString& unitId, QStringList more = {}) {
        out.clear();
        err.clear();
        return run(QStringList{QStringLiteral("prove"), QStringLiteral("--profile"), profilePath,
                               QStringLiteral("--unit-id"), unitId, QStringLiteral("--records"),
                               recordsPath, QStringLiteral("--speed"), QStringLiteral("1200"),
                               QStringLiteral("--count"), QStringLiteral("20")} +
                   more);
    }

    // Opens the store afresh on each call and lists every record with an empty filter. If the
    // store cannot be opened, that is a test failure and the list is empty, so the size assertions
    // that follow fail too.
    std::vector<production::UnitRecord> records() {
        QString error;
        auto store = production::RecordStore::open(recordsPath, &error);
        EXPECT_TRUE(store) << error.toStdString();
        if (!store) {
            return {};
        }
        return store->list({}, &error).value_or(std::vector<production::UnitRecord>{});
    }

    QString profilePath;
    QString recordsPath;
};

TEST_F(Prove, AProofEndsInAVerdictItsStepsAndOneWholeRecord) {
    using S = StepOutcome;
    // One run of prove: the options added, the bench changes made before it, the exit code, and
    // the verdict and step outcomes expected in the single record.
    struct Case {
        const char* name;
        QStringList options;
        std::function<void(Prove&)> arrange;
        int exit;
        Verdict verdict;
        std::vector<S> steps;  // apply, verify, linktest
        const char* reason;    // in the record's reason
    };
    // Exit codes by verdict are 0 for Passed, 1 for Failed, 3 for Error and 6 for Aborted. In the
    // "does not take" case the model ignores the transmit-frequency write, so verify reads 433925
    // against 433950 and linktest is Skipped.
    const std::vector<Case> cases = {
        {"a good unit",
         {"--max-per", "2", "--max-ber", "1e-4", "--max-rtt-ms", "500"},
         {},
         0,
         Verdict::Passed,
         {S::Passed, S::Passed, S::Passed},
         ""},
        {"a field that does not take",
         {},
         [](Prove& p) { p.ignored = QByteArray::fromHex("D7FF01"); },
         1,
         Verdict::Failed,
         {S::Passed, S::Failed, S::Skipped},
         "verify: not taken: tx_frequency reads 433925, profile 433950"},
        {"loss over --max-per",
         {"--max-per", "2"},
         [](Prove& p) { p.impairment.emplace(0.3, 0.0, 7); },
         1,
         Verdict::Failed,
         {S::Passed, S::Passed, S::Failed},
         "linktest: per_percent"},
        {"bit errors over the profile's max_ber",
         {},
         [](Prove& p) {
             // The limit comes from the profile's limits object rather than a --max-ber option, so
             // this case shows the file's limits are applied.
             p.writeProfile(profileFile(QStringLiteral("{\"max_ber\": 0.0001}")));
             p.impairment.emplace(0.0, 0.01, 3);
         },
         1,
         Verdict::Failed,
         {S::Passed, S::Passed, S::Failed},
         "linktest: ber"},
        {"a slow echo over --max-rtt-ms",
         {"--max-rtt-ms", "500"},
         [](Prove& p) { p.echoDelay = 900ms; },
         1,
         Verdict::Failed,
         {S::Passed, S::Passed, S::Failed},
         "linktest: rtt_median_ms 900 ms is above 500 ms"},
        {"no echo",
         {},
         [](Prove& p) { p.module->setEchoData(false); },
         1,
         Verdict::Failed,
         {S::Passed, S::Passed, S::Failed},
         "linktest: nothing came back from the loopback partner"},
        {"the line lost mid-test",
         {},
         [](Prove& p) {
             // The port fails 11 s into virtual time, during the link test. Apply and verify have
             // already passed, and the outcome is Error with exit 3.
             p.clock.schedule(11s, [&p] { p.port.failPort(QStringLiteral("unplugged")); });
         },
         3,
         Verdict::Error,
         {S::Passed, S::Passed, S::Error},
         "linktest: the port was lost during the link test"},
        {"interrupted",
         {},
         [](Prove& p) { p.pump.interruptAfter(11s); },
         6,
         Verdict::Aborted,
         {S::Passed, S::Passed, S::Aborted},
         "linktest: stopped by the operator"},
    };
    // Each case restores everything any arrange touches: the records file, the ignored bytes, the
    // impairment, a 100 ms echo delay, the profile and a freshly attached module. With the records
    // file removed, each case's record is attempt 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Prove& bench = *this;
        QFile::remove(recordsPath);
        ignored.clear();
        impairment.reset();
        echoDelay = 100ms;
        writeProfile(profileFile());
        attachModule(moduleAt(kCode1200), true);
        if (c.arrange) {
            c.arrange(bench);
        }
        EXPECT_EQ(prove(QStringLiteral("SN-1"), c.options), c.exit) << errors();
        const auto kept = records();
        // Every outcome, Error and Aborted included, leaves exactly one record holding all three
        // steps.
        ASSERT_EQ(kept.size(), 1u);
        const production::UnitRecord& record = kept.front();
        EXPECT_EQ(record.verdict, c.verdict) << record.reason.toStdString();
        ASSERT_EQ(record.steps.size(), 3u);
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(record.steps[i].outcome, c.steps[i]) << record.steps[i].name.toStdString();
        }
        EXPECT_THAT(record.reason.toStdString(), HasSubstr(c.reason));
        EXPECT_EQ(record.unitId, QStringLiteral("SN-1"));
        EXPECT_EQ(record.attempt, 1);
        // settingsBefore keeps what the module read before the apply: 433925, not the profile's
        // 433950.
        EXPECT_EQ(record.settingsBefore.value(QStringLiteral("tx_frequency")).toInt(), 433925);
        EXPECT_FALSE(record.profileSha256.isEmpty());
        EXPECT_EQ(printed(QStringLiteral("verdict")), production::verdictWord(c.verdict));
    }
}

// The same unit id runs twice against one store. First, with no echo, it fails with exit 1; then
// it passes, printed and kept as attempt 2, while the failed record stays first.
TEST_F(Prove, ARetestIsANewAttemptAndTheFirstStays) {
    attachModule(moduleAt(kCode1200), true);
    module->setEchoData(false);
    EXPECT_EQ(prove(QStringLiteral("SN-7")), 1) << errors();
    module->setEchoData(true);
    EXPECT_EQ(prove(QStringLiteral("SN-7"), {"--max-per", "2"}), 0) << errors();
    EXPECT_EQ(printed(QStringLiteral("attempt")), QStringLiteral("2"));
    const auto kept = records();
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].verdict, Verdict::Failed);
    EXPECT_EQ(kept[1].verdict, Verdict::Passed);
    EXPECT_EQ(kept[1].attempt, 2);
    // The apply of the first attempt set the module: the second had nothing to write.
    EXPECT_THAT(kept[1].steps[0].message.toStdString(), HasSubstr("nothing to write"));
    // The per_percent measurement takes its upper bound from --max-per 2 given on the second run.
    const production::Measurement& per = kept[1].measurements.front();
    EXPECT_EQ(per.name, QStringLiteral("per_percent"));
    EXPECT_EQ(per.upper, 2.0);
    EXPECT_EQ(per.outcome, production::MeasurementOutcome::Passed);
}

TEST_F(Prove, AStoreThatCannotBeWrittenEndsBeforeThePortAndSaysWhere) {
    attachModule(moduleAt(kCode1200), true);
    // A plain file named "missing" sits where the store's folder would be, so the store cannot be
    // created. The run exits 5 and names the path, and no write reached the port, so the store is
    // opened before the port.
    recordsPath = dataDir.filePath(QStringLiteral("missing/folder/is/a/file"));
    QFile blocker(dataDir.filePath(QStringLiteral("missing")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));  // a file where the folder would be
    blocker.close();
    EXPECT_EQ(prove(QStringLiteral("SN-2")), 5);
    EXPECT_THAT(errors(), HasSubstr("missing"));
    EXPECT_TRUE(port.writes().empty()) << "the port was used";
}

TEST_F(Prove, UnitsAndTheProfileAreCheckedBeforeAnything) {
    struct Case {
        QStringList arguments;
        const char* message;
    };
    // Each argument error exits 2 with its message before any profile file is read; p.json does
    // not even exist.
    const std::vector<Case> cases = {
        {{"prove", "--unit-id", "A"}, "prove needs --profile FILE"},
        {{"prove", "--profile", "p.json"}, "prove needs --unit-id"},
        {{"prove", "--profile", "p.json", "--unit-id", " A"}, "without spaces"},
        {{"prove", "--profile", "p.json", "--unit", "A"}, "give PORT=ID"},
        {{"prove", "--profile", "p.json", "--unit", "1=A", "--unit", "1=B"},
         "port 1 is given for two units"},
        {{"prove", "--profile", "p.json", "--unit", "9=A"}, "a port number is 1 to 8"},
        {{"prove", "--profile", "p.json", "--unit", "1=A", "--unit-id", "B"}, "not both"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        err.clear();
        EXPECT_EQ(run(c.arguments), 2);
        EXPECT_THAT(errors(), HasSubstr(c.message));
    }
    // Arguments that parse but a profile limit out of range (max_ber -1) also exit 2, naming the
    // key as limits.max_ber.
    writeProfile(
        "{\"format\": \"kcon-profile\", \"format_version\": 1, \"settings\": {},"
        " \"limits\": {\"max_ber\": -1}}");
    attachModule();
    EXPECT_EQ(prove(QStringLiteral("SN-3")), 2);
    EXPECT_THAT(errors(), HasSubstr("limits.max_ber"));
}

}  // namespace
}  // namespace kcon::testing

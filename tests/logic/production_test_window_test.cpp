// The production-test window on the headless backend, against the simulated module with its far
// station looping data back: a unit number typed with Enter proves the unit, the verdict shows
// large, the attempt is kept in the record store and listed; a unit over a limit fails with the
// figure named; a store that cannot be written turns the verdict into an error naming it.

#include "config/module_profile.h"
#include "core/status_panel.h"
#include "core/work_files.h"
#include "datatests/data_files.h"
#include "production/production_test_texts.h"
#include "production/record_store.h"
#include "tests/logic/console_fixture.h"

#include <QFile>

#include <set>
#include <string>

#include <gmock/gmock.h>

namespace kcon::testing {
namespace {

namespace t = production::production_test_texts;
using ::testing::HasSubstr;

constexpr char kWindow[] = "productionTest";

// The console connected to a module whose far station loops every block back `echo` after it
// was written; the records go to `records`.
struct Line : ConsoleFixture {
    explicit Line(const QString& records, std::chrono::milliseconds echo = 60ms) {
        module = std::make_unique<sim::ModuleModel>(sim::ModuleState{});
        port.setResponder([this, echo](const headless::FakeSerialPort::Write& write) {
            module->setLineSettings(simSettings(write.settings));
            QByteArray echoed;
            const QByteArray reply = module->feed(write.bytes, echoed);
            if (!reply.isEmpty()) {
                port.injectAt(20ms, reply);
            }
            if (!echoed.isEmpty()) {
                port.injectAt(echo, echoed);
            }
        });
        console.setRecordsPath(records);
        // The continuous send's own notice about creating user data stays out of the way.
        EXPECT_TRUE(console.files().writeLine(datatests::kUserDataFile, "00:11:").isEmpty());
        start();
        EXPECT_TRUE(toolkit.pick("canshuset", "Combo2", QStringLiteral("9600")));
        EXPECT_TRUE(toolkit.click("canshuset", "Command1"));
        clock.advance(5s);
        module->setEchoData(true);
        toolkit.clearMessages();
    }

    // Opens the window, answering its picker with the module's own profile (a new frequency).
    void open(const config::ProfileLimits& limits = {}) {
        config::ModuleProfile profile = config::profileFromStatus(
            core::statusValues(console.mainWindow(), console.state(), console.link()), {});
        profile.txKhz = 433950;
        profile.limits = limits;
        const QString path = dataDir.filePath(QStringLiteral("order.json"));
        ASSERT_EQ(config::saveProfile(path, profile), QString());
        toolkit.answerNextFilePick(path);
        ASSERT_TRUE(toolkit.trigger(kWindow));
        ASSERT_TRUE(toolkit.window(kWindow)->isShown());
    }

    // The unit number as a scanner gives it, then time until the window waits again.
    void prove(const QString& unit) {
        ASSERT_EQ(toolkit.window(kWindow)->focusedControl(), "Text1");
        ASSERT_TRUE(toolkit.type(kWindow, "Text1", unit + QLatin1Char('\r')));
        EXPECT_EQ(text("Label3"), t::kVerdictRunning.toString());
        for (int i = 0; i < 1200 && !toolkit.textBox(kWindow, "Text1")->isEnabled(); ++i) {
            clock.advance(100ms);
            for (const char* step : {"apply", "verify", "linktest"}) {
                if (text((std::string(step) + ".state").c_str()) == t::kStepRunning.toString()) {
                    stepsSeenRunning.insert(step);
                }
            }
        }
        ASSERT_TRUE(toolkit.textBox(kWindow, "Text1")->isEnabled()) << "no verdict in 2 minutes";
    }

    QString text(const char* label) { return toolkit.label(kWindow, label)->text(); }
    QString cell(int row, int column) {
        return toolkit.table(kWindow, "Table1")->cellText(row, column);
    }

    std::set<std::string> stepsSeenRunning;
};

TEST(ProductionTestWindow, ProvesAUnitFromItsNumberAndEnterKeepsTheRecordAndExportsTheList) {
    QTemporaryDir records;
    const QString store = records.filePath(QStringLiteral("records.sqlite"));
    Line line(store);
    line.open();
    EXPECT_TRUE(line.toolkit.filePicks().back().opening);
    EXPECT_THAT(line.text("Label1").toStdString(), HasSubstr("order.json"));
    EXPECT_THAT(line.text("Label7").toStdString(), HasSubstr("records.sqlite"));

    line.prove(QStringLiteral("SN-0001"));
    EXPECT_EQ(line.text("Label3"), t::kVerdictPassed.toString())
        << line.text("Label5").toStdString();
    EXPECT_EQ(line.text("Label4"), t::kUnitLine.arg(QStringLiteral("SN-0001")).arg(1));
    EXPECT_EQ(line.text("Label5"), QString());
    EXPECT_GE(line.toolkit.label(kWindow, "Label3")->font().pointSize, 30);
    // The re-read's check ends in the turn it begins; the others are seen running.
    EXPECT_EQ(line.stepsSeenRunning, (std::set<std::string>{"apply", "linktest"}));
    for (const char* step : {"apply.state", "verify.state", "linktest.state"}) {
        EXPECT_EQ(line.text(step), t::kStepPassed.toString()) << step;
    }
    // The link test's report stays out of the scanner's way.
    const auto* report = line.toolkit.window("linkreport");
    EXPECT_TRUE(report == nullptr || !report->isShown());
    // Ready for the next unit.
    EXPECT_EQ(line.toolkit.textBox(kWindow, "Text1")->text(), QString());
    EXPECT_EQ(line.toolkit.window(kWindow)->focusedControl(), "Text1");
    for (const auto& box : line.toolkit.messages()) {
        ADD_FAILURE() << box.text.toStdString();
    }

    // Listed with its figures, and in the store.
    ASSERT_EQ(line.toolkit.table(kWindow, "Table1")->rowCount(), 1);
    EXPECT_EQ(line.cell(0, 0), QStringLiteral("SN-0001"));
    EXPECT_EQ(line.cell(0, 1), QStringLiteral("1"));
    EXPECT_EQ(line.cell(0, 3), t::kVerdictPassed.toString());
    EXPECT_EQ(line.cell(0, 4), QStringLiteral("0"));  // no block damaged or lost
    EXPECT_FALSE(line.cell(0, 6).isEmpty());          // the round trip
    QString error;
    auto kept = production::RecordStore::open(store, &error);
    ASSERT_TRUE(kept) << error.toStdString();
    const auto listed = kept->list({}, &error);
    ASSERT_TRUE(listed && listed->size() == 1) << error.toStdString();
    EXPECT_EQ(listed->front().unitId, QStringLiteral("SN-0001"));
    EXPECT_EQ(listed->front().verdict, production::Verdict::Passed);
    EXPECT_THAT(listed->front().profileFile.toStdString(), HasSubstr("order.json"));
    EXPECT_EQ(listed->front().profileSha256.size(), 64);
    kept.reset();

    // The same unit again is a further attempt, listed beside the first.
    line.prove(QStringLiteral("SN-0001"));
    EXPECT_EQ(line.text("Label4"), t::kUnitLine.arg(QStringLiteral("SN-0001")).arg(2));
    ASSERT_EQ(line.toolkit.table(kWindow, "Table1")->rowCount(), 2);
    EXPECT_EQ(line.cell(1, 1), QStringLiteral("2"));

    const QString csv = records.filePath(QStringLiteral("today.csv"));
    line.toolkit.answerNextFilePick(csv);
    ASSERT_TRUE(line.toolkit.click(kWindow, "Command4"));
    EXPECT_EQ(line.toolkit.filePicks().back().type->suffix, QStringLiteral("csv"));
    QFile exported(csv);
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = exported.readAll().trimmed().split('\n');
    EXPECT_EQ(lines.size(), 3);  // the header and the two attempts
    EXPECT_THAT(lines.value(1).toStdString(), HasSubstr("SN-0001"));
}

TEST(ProductionTestWindow, AUnitOverALimitFailsWithTheFigureNamed) {
    QTemporaryDir records;
    Line line(records.filePath(QStringLiteral("records.sqlite")), 60ms);
    // The far station loops blocks back after 60 ms: the profile's median round trip of 10 ms
    // cannot be met.
    config::ProfileLimits limits;
    limits.maxRoundTripMs = 10;
    line.open(limits);
    EXPECT_EQ(line.toolkit.textBox(kWindow, "Text4")->text(), QStringLiteral("10"));
    EXPECT_EQ(line.toolkit.textBox(kWindow, "Text2")->text(), QString());
    line.prove(QStringLiteral("SN-0002"));
    EXPECT_EQ(line.text("Label3"), t::kVerdictFailed.toString());
    EXPECT_THAT(line.text("Label5").toStdString(),
                HasSubstr(t::kFigureRtt.toString().toStdString()));
    EXPECT_THAT(line.text("Label5").toStdString(), HasSubstr("10 ms"));
    EXPECT_EQ(line.text("linktest.state"), t::kStepFailed.toString());
    ASSERT_EQ(line.toolkit.table(kWindow, "Table1")->rowCount(), 1);
    EXPECT_EQ(line.cell(0, 3), t::kVerdictFailed.toString());
    // A limit that is no number is refused before anything is sent.
    ASSERT_TRUE(line.toolkit.type(kWindow, "Text2", QStringLiteral("five")));
    const std::size_t writes = line.port.writes().size();
    line.toolkit.window(kWindow)->moveFocus(*line.toolkit.textBox(kWindow, "Text1"));
    ASSERT_TRUE(line.toolkit.type(kWindow, "Text1", QStringLiteral("SN-0003\r")));
    ASSERT_EQ(line.toolkit.messages().size(), 1u);
    EXPECT_EQ(line.toolkit.messages().back().text, t::kBadLimit.arg(t::kMaxPer.toString()));
    line.clock.advance(1s);
    EXPECT_EQ(line.port.writes().size(), writes);
}

TEST(ProductionTestWindow, AStoreThatCannotBeWrittenGivesAnErrorVerdictNamingIt) {
    QTemporaryDir records;
    // Its folder would be a file: the store can be neither opened nor made.
    QFile blocker(records.filePath(QStringLiteral("kcon")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString store = records.filePath(QStringLiteral("kcon/records.sqlite"));
    Line line(store);
    line.open();
    EXPECT_EQ(line.toolkit.label(kWindow, "Label7")->textColor(), (ui::Color{200, 0, 0}));

    line.prove(QStringLiteral("SN-0004"));
    EXPECT_EQ(line.text("Label3"), t::kVerdictError.toString());
    EXPECT_THAT(line.text("Label5").toStdString(), HasSubstr(store.toStdString()));
    // What the proof itself found is said too, so the operator knows the unit was fine.
    EXPECT_THAT(line.text("Label5").toStdString(),
                HasSubstr(t::kVerdictPassed.toString().toStdString()));
    EXPECT_EQ(line.toolkit.table(kWindow, "Table1")->rowCount(), 0);
    EXPECT_EQ(line.toolkit.window(kWindow)->focusedControl(), "Text1");
}

TEST(ProductionTestWindow, ClosingTheWindowMidProofAbortsAndKeepsTheAttempt) {
    QTemporaryDir records;
    const QString store = records.filePath(QStringLiteral("records.sqlite"));
    Line line(store);
    line.open();
    ASSERT_TRUE(line.toolkit.type(kWindow, "Text1", QStringLiteral("SN-0005\r")));
    // While the profile goes on: the link test's own window is modal, and has its own 停止.
    line.clock.advance(300ms);
    ASSERT_EQ(line.text("apply.state"), t::kStepRunning.toString());
    ASSERT_TRUE(line.toolkit.closeWindow(kWindow));
    line.clock.advance(20s);
    EXPECT_EQ(line.text("Label3"), t::kVerdictAborted.toString());
    EXPECT_EQ(line.text("verify.state"), t::kStepAborted.toString());
    EXPECT_EQ(line.text("linktest.state"), t::kStepSkipped.toString());
    EXPECT_EQ(line.toolkit.window("dataset"), nullptr);
    // Closed, it stays closed; opened again, it waits for the next unit.
    EXPECT_FALSE(line.toolkit.window(kWindow)->isShown());
    ASSERT_TRUE(line.toolkit.trigger(kWindow));
    EXPECT_EQ(line.toolkit.window(kWindow)->focusedControl(), "Text1");
    EXPECT_TRUE(line.toolkit.filePicks().size() == 1);  // the profile is still the order's
    ASSERT_EQ(line.toolkit.table(kWindow, "Table1")->rowCount(), 1);
    EXPECT_EQ(line.cell(0, 3), t::kVerdictAborted.toString());
}

TEST(ProductionTestWindow, StopInTheLinkTestsWindowAbortsTheProof) {
    // The continuous-send window is modal while it sends: its 停止 is the stop the operator can
    // reach, and a link test cut short proves nothing.
    QTemporaryDir records;
    Line line(records.filePath(QStringLiteral("records.sqlite")));
    line.open();
    ASSERT_TRUE(line.toolkit.type(kWindow, "Text1", QStringLiteral("SN-0006\r")));
    line.clock.advance(8s);
    ASSERT_EQ(line.text("linktest.state"), t::kStepRunning.toString());
    ASSERT_TRUE(line.toolkit.click("dataset", "Command3"));
    line.clock.advance(20s);
    EXPECT_EQ(line.text("Label3"), t::kVerdictAborted.toString());
    EXPECT_EQ(line.text("linktest.state"), t::kStepAborted.toString());
    ASSERT_EQ(line.toolkit.table(kWindow, "Table1")->rowCount(), 1);
    EXPECT_EQ(line.cell(0, 3), t::kVerdictAborted.toString());
}

}  // namespace
}  // namespace kcon::testing

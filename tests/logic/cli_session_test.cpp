// kcon-cli's commands on the headless backend: the console's logic worked from the command
// line, a module model answering on the fake port, virtual time.

#include "tests/logic/cli_bench.h"

#include "app/cli_console.h"
#include "app/cli_options.h"
#include "app/cli_port.h"
#include "app/cli_progress.h"
#include "app/cli_session.h"
#include "app/event_pump.h"
#include "app/language.h"
#include "core/link_monitor.h"
#include "core/monitor_texts.h"
#include "core/monitor_window.h"
#include "core/texts.h"

#include "core/main_window.h"
#include "core/status_panel.h"
#include "platform/port_map.h"
#include "simulation/link_impairment.h"
#include "ui/headless/fake_port_enumeration.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gmock/gmock.h>

#include <variant>

namespace kcon::testing {
namespace {

using ::testing::HasSubstr;
namespace texts = core::texts;

// Each write the console made since its port first opened: time, DTR and bytes, as one line.
QStringList writeLines(const headless::FakeSerialPort& port) {
    QStringList lines;
    // Times count from the first open attempt, so runs begun at different virtual times compare
    // equal. front() needs the port to have been opened at least once.
    const auto start = port.openAttempts().front().time;
    for (const auto& write : port.writes()) {
        // Bytes print as spaced upper-case hex, so a write of 0xD7 0xFE reads "D7 FE".
        lines << QStringLiteral("%1 ms, DTR %2: %3")
                     .arg((write.time - start).count())
                     .arg(write.dtr)
                     .arg(QString::fromLatin1(write.bytes.toHex(' ').toUpper()));
    }
    return lines;
}

// Gives each pause's start relative to start, and its length. Callers pass the port's first open
// time so pauses line up with writeLines.
QStringList pauseLines(const headless::VirtualSleeper& sleeper, std::chrono::milliseconds start) {
    QStringList lines;
    for (const auto& pause : sleeper.pauses()) {
        lines << QStringLiteral("%1 ms for %2 ms")
                     .arg((pause.start - start).count())
                     .arg(pause.duration.count());
    }
    return lines;
}

// The fixture is CliBench inside a gtest test, so each TEST_F below uses its run, out, err, port,
// module and clock directly.
class Cli : public ::testing::Test, public CliBench {};

TEST_F(Cli, StatusPrintsThePanelFieldsAsDataInKeyValueLinesOrOneJsonObject) {
    attachModule();
    ASSERT_EQ(run({QStringLiteral("status")}), 0) << errors();
    // Not reported in active mode and the normal form: the address and the station.
    const QStringList expected = {
        QStringLiteral("mode=active"),
        QStringLiteral("address="),
        QStringLiteral("tx_frequency=433925"),
        QStringLiteral("rx_frequency=433875"),
        QStringLiteral("port=/dev/fake1"),
        QStringLiteral("port_number=1"),
        QStringLiteral("version=K47-V2.10-A"),
        QStringLiteral("parity=none"),
        QStringLiteral("data_bits=8"),
        QStringLiteral("speed=1200"),
        QStringLiteral("length=20"),
        QStringLiteral("work_form=normal"),
        QStringLiteral("station="),
        QStringLiteral("status=working"),
    };
    // The order of the key=value lines is part of the output, so the whole list is compared, with
    // the two unreported fields as empty values.
    EXPECT_EQ(out, expected);
    // The pass ends as the window's does: DTR released.
    EXPECT_FALSE(port.dtr());

    // out is cleared so the JSON run's output is judged alone.
    out.clear();
    ASSERT_EQ(run({QStringLiteral("status"), QStringLiteral("--json")}), 0) << errors();
    ASSERT_EQ(out.size(), 1);
    const QJsonObject json = QJsonDocument::fromJson(out.front().toUtf8()).object();
    // The same fourteen keys. The empty values of the plain form become JSON null here, and the
    // numbers are JSON numbers.
    ASSERT_EQ(json.size(), expected.size());
    EXPECT_TRUE(json.value(QStringLiteral("address")).isNull());
    EXPECT_TRUE(json.value(QStringLiteral("station")).isNull());
    EXPECT_EQ(json.value(QStringLiteral("tx_frequency")).toInteger(), 433925);
    EXPECT_EQ(json.value(QStringLiteral("speed")).toInteger(), 1200);
    EXPECT_EQ(json.value(QStringLiteral("mode")).toString(), QStringLiteral("active"));
}

// The fields kcon-cli(1) documents, with their types, from its STATUS FIELDS section.
std::vector<std::pair<QString, QString>> documentedFields() {
    QFile page(QStringLiteral(KCON_SOURCE_DIR "/packaging/man/kcon-cli.1"));
    // EXPECT rather than ASSERT: a page that will not open leaves the text empty, no field is
    // found, and the caller's count of 14 fails.
    EXPECT_TRUE(page.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(page.readAll());
    // Keeps the text after the STATUS FIELDS heading up to the next .SH heading. With no such
    // heading the section is empty.
    const QString section = text.section(QStringLiteral(".SH STATUS FIELDS"), 1)
                                .section(QStringLiteral("\n.SH "), 0, 0);
    // A field line has the form .BR name " (number)" or " (string)", so .BR speed " (number)"
    // gives the pair speed and number. MultilineOption makes ^ and $ match at each line.
    static const QRegularExpression field(
        QStringLiteral("^\\.BR (\\w+) \" \\((number|string)\\)\"$"),
        QRegularExpression::MultilineOption);
    std::vector<std::pair<QString, QString>> fields;
    for (auto match = field.globalMatch(section); match.hasNext();) {
        const auto next = match.next();
        fields.emplace_back(next.captured(1), next.captured(2));
    }
    return fields;
}

TEST_F(Cli, EveryFieldTheManualDocumentsIsInStatusJsonWithItsTypeAndNoOther) {
    // Passive mode and the power-saving form: every field is reported.
    sim::ModuleState state = moduleAt(kCode1200);
    state.mode = sim::Mode::Passive;
    state.workForm = sim::WorkForm::PowerSaving;
    state.station = sim::Station::Slave;
    attachModule(state);
    ASSERT_EQ(run({QStringLiteral("status"), QStringLiteral("--json")}), 0) << errors();
    const QJsonObject json = QJsonDocument::fromJson(out.front().toUtf8()).object();
    const auto fields = documentedFields();
    ASSERT_EQ(fields.size(), 14u);
    QStringList keys;
    for (const auto& [key, type] : fields) {
        keys << key;
        const QJsonValue value = json.value(key);
        // QJsonValue holds every JSON number as a double, so isDouble is the number check. A null
        // value would fail either check.
        EXPECT_EQ(type == QStringLiteral("number") ? value.isDouble() : value.isString(), true)
            << key.toStdString() << " should be a " << type.toStdString();
    }
    // Every documented key was found with its type above, so equal counts mean the JSON holds no
    // key the manual leaves out.
    EXPECT_EQ(json.keys().size(), keys.size());
    EXPECT_EQ(json.value(QStringLiteral("address")).toInteger(), 10);  // the module's "0A"
    EXPECT_EQ(json.value(QStringLiteral("station")).toString(), QStringLiteral("slave"));
}

// The values come from what the module reported and the port holds: the panel's texts, which
// a translation changes, do not enter them.
TEST_F(Cli, TheValuesDoNotDependOnThePanelsTexts) {
    attachModule();
    ASSERT_EQ(run({QStringLiteral("status")}), 0) << errors();
    // The console the session built for the status run above, still there after the run.
    app::CliConsole& console = *session.console();
    // The values computed from the window, the console's state and its link, before any label
    // changes.
    const auto before = core::statusValues(console.mainWindow(), console.state(), console.link());
    core::MainWindow& main = console.mainWindow();
    // Thirteen panel labels get a text no field holds. If statusValues read any of them, the
    // values after would differ.
    for (ui::Label* label : {main.Label31, main.Label11, main.Label22, main.Label21, main.Label12,
                             main.Label23, main.Label13, main.Label100, main.Label15, main.Label24,
                             main.Label20, main.Label33, main.Label27}) {
        label->setText(QStringLiteral("translated"));
    }
    EXPECT_EQ(core::statusValues(main, console.state(), console.link()), before);
}

// One implementation: the command line's status is the window's start-up after 确定, frame for
// frame, pause for pause, DTR for DTR.
TEST_F(Cli, StatusWritesTheWindowsFramesWithTheWindowsPauses) {
    attachModule(moduleAt(kCode9600));
    ASSERT_EQ(run({QStringLiteral("status"), QStringLiteral("--speed"), QStringLiteral("9600")}), 0)
        << errors();
    // Captured before the window's fixture runs, relative to the CLI port's first open.
    const QStringList cliWrites = writeLines(port);
    const QStringList cliPauses = pauseLines(sleeper, port.openAttempts().front().time);

    // A separate console with its own clock, port and sleeper, driven through the window: 9600 is
    // picked in Combo2 of canshuset and Command1 is clicked.
    ConsoleFixture window;
    window.attachModule(moduleAt(kCode9600));
    window.start();
    ASSERT_TRUE(window.toolkit.pick("canshuset", "Combo2", QStringLiteral("9600")));
    ASSERT_TRUE(window.toolkit.click("canshuset", "Command1"));
    // The window's pass runs on its own virtual clock. Advancing it lets the pass finish, so its
    // writes and pauses can be compared whole.
    window.clock.advance(6s);

    EXPECT_EQ(cliWrites, writeLines(window.port));
    EXPECT_EQ(cliPauses, pauseLines(window.sleeper, window.port.openAttempts().front().time));
    EXPECT_EQ(cliWrites.size(), 6);  // presence, five queries (no address, no station)
}

TEST_F(Cli, SetOfEveryKindIsSentAsTheWindowSendsItAndVerifiedByTheReRead) {
    attachModule();
    ASSERT_EQ(run({QStringLiteral("set"), QStringLiteral("--tx"), QStringLiteral("433950"),
                   QStringLiteral("--rx"), QStringLiteral("433900"), QStringLiteral("--mode"),
                   QStringLiteral("passive"), QStringLiteral("--address"), QStringLiteral("200"),
                   QStringLiteral("--work-form"), QStringLiteral("power-saving"),
                   QStringLiteral("--station"), QStringLiteral("slave"),
                   QStringLiteral("--module-speed"), QStringLiteral("9600")}),
              0)
        << errors();
    // The model's state shows each setting arrived, apart from anything the CLI printed.
    const sim::ModuleState& state = module->state();
    EXPECT_EQ(state.txKhz, 433950);
    EXPECT_EQ(state.rxKhz, 433900);
    EXPECT_EQ(state.mode, sim::Mode::Passive);
    // The address is given in decimal and the module holds it as hex text: 200 is 0xC8.
    EXPECT_EQ(state.address, QByteArrayLiteral("C8"));
    EXPECT_EQ(state.workForm, sim::WorkForm::PowerSaving);
    EXPECT_EQ(state.station, sim::Station::Slave);
    EXPECT_EQ(state.speedCode, kCode9600);
    // Each set field is also re-read and reported as verified.<key>=ok.
    for (const char* key :
         {"tx_frequency", "rx_frequency", "mode", "address", "work_form", "station", "speed"}) {
        EXPECT_EQ(printed(QStringLiteral("verified.") + QLatin1String(key)), QStringLiteral("ok"))
            << key;
    }
    // The printed address is decimal again, not the module's hex text.
    EXPECT_EQ(printed(QStringLiteral("address")), QStringLiteral("200"));
    // The frames as the dialogs and menus write them.
    const QByteArray written = port.allWrittenBytes();
    // Each frame only has to appear somewhere in the written bytes; their order is not checked.
    for (const char* frame : {"D7 FF 01 43 39 50 43 39 00", "D7 F8 01 01", "D7 E2 01 43 38",
                              "D7 A5 01 01", "D7 A2 01 01", "D7 F2 01 06"}) {
        EXPECT_TRUE(written.contains(hexBytes(frame))) << frame;
    }
    // The port followed the module to its new speed.
    EXPECT_EQ(port.settings().baudRate, 9600);
}

TEST_F(Cli, PresetChannelAndDataBitsAreVerifiedToo) {
    attachModule();
    // A channel file in the bench's data directory. Channel 3 of it must give the frequencies
    // checked below.
    const QString freq = dataDir.filePath(QStringLiteral("channels.mak"));
    QFile file(freq);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(
        "22:91:00:22:91:00:22:91:00:22:91:00:43:30:00:43:30:25:22:91:00:22:91:00:"
        "22:91:00:22:91:00:\r\n");
    file.close();
    // --yes lets the data-bits set through. The same set without it is refused with status 2 among
    // the malformed values below.
    ASSERT_EQ(run({QStringLiteral("set"), QStringLiteral("--channel"), QStringLiteral("3"),
                   QStringLiteral("--freq-file"), freq, QStringLiteral("--data-bits"),
                   QStringLiteral("9"), QStringLiteral("--yes")}),
              0)
        << errors();
    EXPECT_EQ(module->state().txKhz, 433000);
    EXPECT_EQ(module->state().rxKhz, 433025);
    EXPECT_EQ(module->state().dataBits, sim::DataBits::Nine);
    EXPECT_EQ(printed(QStringLiteral("verified.tx_frequency")), QStringLiteral("ok"));
    EXPECT_EQ(printed(QStringLiteral("verified.rx_frequency")), QStringLiteral("ok"));
    // The console starts afresh in the new format and reads the module there.
    EXPECT_EQ(printed(QStringLiteral("verified.data_bits")), QStringLiteral("ok"));
    EXPECT_EQ(printed(QStringLiteral("data_bits")), QStringLiteral("9"));
    // After the switch to nine data bits the port itself runs at mark parity, as the search test
    // also shows for a nine-bit module.
    EXPECT_EQ(port.settings().parity, platform::Parity::Mark);
}

// The frame was sent; a module that does not answer in the new format is not "nothing set".
TEST_F(Cli, ADataBitsSetNotReadBackSaysItWasSent) {
    attachModule();
    // The status pass and the closing re-read (six frames each), then the data-bits set.
    silentAfter = 13;
    // Status 3, as for a module that stops answering. Yet the module did take nine bits, so the
    // message says the frame was sent.
    EXPECT_EQ(run({QStringLiteral("set"), QStringLiteral("--data-bits"), QStringLiteral("9"),
                   QStringLiteral("--yes")}),
              3);
    EXPECT_EQ(module->state().dataBits, sim::DataBits::Nine);
    EXPECT_THAT(errors(), HasSubstr("sent, but not read back in the new format: the data-bits "
                                    "set (D7 AB 01 01 00)"));
    // Unlike a set that goes unanswered before anything is taken, this one must not claim that
    // nothing was set.
    EXPECT_THAT(errors(), ::testing::Not(HasSubstr("nothing was set")));
}

TEST_F(Cli, AValueTheReReadDoesNotShowFailsItsCheck) {
    sim::ModuleState state = moduleAt(kCode1200);
    // The power-saving form makes the re-read include the station, which the normal form leaves
    // out, so the unchanged station can be seen.
    state.workForm = sim::WorkForm::PowerSaving;
    attachModule(state);
    // The module hears the station set and does not take it.
    sim::ModuleModel& model = *module;
    // Replaces the bench's responder. Each write hands its line settings to the model before its
    // bytes.
    port.setResponder([&](const headless::FakeSerialPort::Write& write) {
        model.setLineSettings(simSettings(write.settings));
        // Station frames are dropped: the model never sees them and no reply comes.
        if (write.bytes.startsWith(hexBytes("D7 A2 01"))) {
            return;
        }
        const QByteArray reply = model.feed(write.bytes);
        if (!reply.isEmpty()) {
            // Any reply arrives 20 ms after the write on the virtual clock.
            port.injectAt(20ms, reply);
        }
    });
    // Status 1: the module answered throughout but a checked value did not match, unlike status 3
    // for silence.
    EXPECT_EQ(run({QStringLiteral("set"), QStringLiteral("--station"), QStringLiteral("slave")}),
              1);
    // The frame was written, so the failure lies in the check and not in sending.
    EXPECT_TRUE(port.allWrittenBytes().contains(hexBytes("D7 A2 01 01")));
    EXPECT_EQ(model.state().station, sim::Station::Master);
    EXPECT_EQ(printed(QStringLiteral("verified.station")), QStringLiteral("failed"));
    EXPECT_THAT(errors(), HasSubstr("station was not taken"));
}

TEST_F(Cli, AddressNeedsPassiveModeAsTheMenuDoes) {
    attachModule();
    // In the default active mode the address set is refused with status 2, and no frame beginning
    // D7 E2 01 is written.
    EXPECT_EQ(run({QStringLiteral("set"), QStringLiteral("--address"), QStringLiteral("10")}), 2);
    EXPECT_THAT(errors(), HasSubstr("only be set in passive mode"));
    EXPECT_FALSE(port.allWrittenBytes().contains(hexBytes("D7 E2 01")));
}

TEST_F(Cli, MalformedValuesAreRefusedBeforeThePortOpens) {
    attachModule();
    const QString junk = dataDir.filePath(QStringLiteral("junk.mak"));
    QFile file(junk);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A malformed channel file. The two channel cases below refuse it with the two messages
    // checked at the end.
    file.write("22:91:00:22:91:00:4A:3?:00:22:91:00:\r\n");
    file.close();
    // Each of these is refused with status 2 without the port being opened. The data-bits case
    // lacks --yes.
    const QStringList refused[] = {
        {QStringLiteral("set"), QStringLiteral("--channel"), QStringLiteral("2"),
         QStringLiteral("--freq-file"), junk},
        {QStringLiteral("set"), QStringLiteral("--channel"), QStringLiteral("3"),
         QStringLiteral("--freq-file"), junk},
        {QStringLiteral("set"), QStringLiteral("--tx"), QStringLiteral("433910")},
        {QStringLiteral("set"), QStringLiteral("--rx"), QStringLiteral("43392")},
        {QStringLiteral("set"), QStringLiteral("--address"), QStringLiteral("256")},
        {QStringLiteral("set"), QStringLiteral("--data-bits"), QStringLiteral("9")},
        {QStringLiteral("status"), QStringLiteral("--speed"), QStringLiteral("9601")},
        {QStringLiteral("linktest"), QStringLiteral("--count"), QStringLiteral("0")},
        {QStringLiteral("send"), QStringLiteral("--file"), QStringLiteral("/nonexistent/data")},
    };
    // err keeps growing over the loop, so each case must add at least one line of its own.
    std::size_t said = 0;
    for (const QStringList& arguments : refused) {
        EXPECT_EQ(run(arguments), 2) << arguments.join(' ').toStdString();
        EXPECT_GT(static_cast<std::size_t>(err.size()), said) << arguments.join(' ').toStdString();
        said = static_cast<std::size_t>(err.size());
    }
    EXPECT_TRUE(port.openAttempts().empty());
    EXPECT_THAT(errors(), HasSubstr("/nonexistent/data"));
    EXPECT_THAT(errors(), HasSubstr("not twelve decimal digits"));
    EXPECT_THAT(errors(), HasSubstr("holds no channel 3"));
}

TEST_F(Cli, NoModuleIsExitThreeAndAPortThatWillNotOpenIsExitFour) {
    // No module is attached, so the presence query goes unanswered and the status is 3. The
    // message names the device, its settings, the query and the wait.
    EXPECT_EQ(run({QStringLiteral("status")}), 3);
    EXPECT_THAT(errors(), HasSubstr("no module answered on /dev/fake1 at 1200,N,8,1"));
    EXPECT_THAT(errors(), HasSubstr("(D7 FE) within 500 ms"));

    // Each case runs on a fresh bench whose fake port makes port 2 unavailable in one way. Every
    // way gives status 4 with its own message.
    const std::pair<headless::FakeSerialPort::Availability, const char*> failures[] = {
        {headless::FakeSerialPort::Availability::Missing, "invalid port number 2: /dev/fake2"},
        {headless::FakeSerialPort::Availability::InUse, "port 2 (/dev/fake2) is already open"},
        {headless::FakeSerialPort::Availability::Denied, "no permission to open serial port"},
        {headless::FakeSerialPort::Availability::Faulty, "cannot open serial port /dev/fake2"},
    };
    for (const auto& [availability, message] : failures) {
        CliBench bench;
        bench.port.setPortAvailability(2, availability);
        EXPECT_EQ(
            bench.run({QStringLiteral("status"), QStringLiteral("--port"), QStringLiteral("2")}),
            4);
        EXPECT_THAT(bench.errors(), HasSubstr(message));
    }
}

TEST_F(Cli, AModuleThatStopsAnsweringNamesTheStep) {
    attachModule();
    silentAfter = 3;  // presence, frequency, mode
    // The fourth frame, the version query, gets no reply, so the status fails naming it.
    EXPECT_EQ(run({QStringLiteral("status")}), 3);
    EXPECT_THAT(errors(), HasSubstr("no reply to the version query (D7 EC)"));
    // A half-read status is not printed.
    EXPECT_TRUE(out.isEmpty());

    // A set that the module no longer answers after is not reported as done.
    framesAnswered = 0;
    silentAfter = 7;  // the status pass (six frames), then the set itself
    // err is cleared so the checks below see only the set's messages.
    err.clear();
    EXPECT_EQ(
        run({QStringLiteral("set"), QStringLiteral("--work-form"), QStringLiteral("power-saving")}),
        3);
    EXPECT_THAT(errors(), HasSubstr("after the work-form set"));
    EXPECT_THAT(errors(), HasSubstr("nothing was set"));
}

// Line noise shaped like an answer, with a value no module reports, is no answer: the status
// fails naming the step, and prints no impossible value.
TEST_F(Cli, AnImpossibleAnswerFailsTheStatusNamingTheStep) {
    // Each row pairs noise with the step it must fail. The noise replaces any reply starting with
    // the same two bytes as the noise.
    const std::pair<const char*, const char*> rows[] = {
        {"D7 FF 02 D6 02 C9 43 38 75", "no reply to the frequency query (D7 FF 02)"},
        {"D7 AB 02 09", "no reply to the data-bits query (D7 AB 02)"},
    };
    for (const auto& [noise, step] : rows) {
        SCOPED_TRACE(noise);
        CliBench bench;
        bench.attachModule();
        const QByteArray shaped = hexBytes(noise);
        // The model still advances as usual; only what reaches the port changes.
        sim::ModuleModel& module = *bench.module;
        bench.port.setResponder([&](const headless::FakeSerialPort::Write& write) {
            module.setLineSettings(simSettings(write.settings));
            const QByteArray reply = module.feed(write.bytes);
            if (!reply.isEmpty()) {
                bench.port.injectAt(20ms, reply.startsWith(shaped.left(2)) ? shaped : reply);
            }
        });
        // Status 3, as for silence, and out stays empty.
        EXPECT_EQ(bench.run({QStringLiteral("status")}), 3);
        EXPECT_THAT(bench.errors(), HasSubstr(step));
        EXPECT_TRUE(bench.out.isEmpty());
    }
}

TEST_F(Cli, SearchFindsAModuleAt4800NineBit) {
    sim::ModuleState state = moduleAt(kCode4800);
    state.dataBits = sim::DataBits::Nine;
    attachModule(state);
    // No --speed is given; search finds the module's speed and format itself.
    ASSERT_EQ(run({QStringLiteral("search")}), 0) << errors();
    EXPECT_EQ(printed(QStringLiteral("speed")), QStringLiteral("4800"));
    EXPECT_EQ(printed(QStringLiteral("parity")), QStringLiteral("mark"));
    EXPECT_EQ(printed(QStringLiteral("data_bits")), QStringLiteral("9"));
    EXPECT_EQ(printed(QStringLiteral("settings")), QStringLiteral("4800,m,8,1"));
}

// One language per message, the console's boxes included; what a script reads on standard
// output is the same in both.
TEST_F(Cli, MessagesFollowTheLanguageAndStandardOutputDoesNot) {
    attachModule();
    const QString emptyFile = dataDir.filePath(QStringLiteral("empty.mak"));
    // The temporary QFile creates the empty file and closes it as it goes out of scope.
    QFile(emptyFile).open(QIODevice::WriteOnly);
    const QStringList refusedSend = {QStringLiteral("send"), QStringLiteral("--data"),
                                     QStringLiteral("user"), QStringLiteral("--file"), emptyFile};
    // Matches any character in the CJK Unified Ideographs block, U+4E00 to U+9FFF.
    static const QRegularExpression chinese(QStringLiteral("[\\x{4e00}-\\x{9fff}]"));

    ASSERT_EQ(run({QStringLiteral("status"), QStringLiteral("--json")}), 0) << errors();
    // Kept to compare with the same run after the switch to Chinese.
    const QStringList englishOut = out;
    EXPECT_EQ(run(refusedSend), 1);
    EXPECT_THAT(errors(), HasSubstr("the console did not send: "));
    EXPECT_FALSE(err.join(QString()).contains(chinese)) << errors();

    // From here on messages are Chinese, while the JSON on out must not change.
    english.speakChinese();
    out.clear();
    err.clear();
    ASSERT_EQ(run({QStringLiteral("status"), QStringLiteral("--json")}), 0) << errors();
    EXPECT_EQ(out, englishOut);
    EXPECT_EQ(run(refusedSend), 1);
    EXPECT_THAT(errors(), HasSubstr("控制台没有发送："));
    EXPECT_THAT(errors(), ::testing::Not(HasSubstr("did not send")));
}

TEST_F(Cli, SendFramesTheStandardDataByTheModulesMode) {
    sim::ModuleState state = moduleAt(kCode1200);
    state.mode = sim::Mode::Passive;
    attachModule(state);
    ASSERT_EQ(run({QStringLiteral("send")}), 0) << errors();
    // The data frame is the last thing written, after the connection's queries.
    EXPECT_TRUE(port.allWrittenBytes().endsWith(
        hexBytes("24 30 41 57 13 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11 12 0D")));
    // sent prints the same bytes as colon-separated hex.
    EXPECT_THAT(printed(QStringLiteral("sent")).toStdString(),
                ::testing::StartsWith("24:30:41:57:13:00:"));
}

TEST_F(Cli, LinkTestPassesWhatComesBackAndFailsWhatDoesNot) {
    // The second argument turns on the module's echo, which lets the link test see its blocks come
    // back.
    attachModule(moduleAt(kCode1200), true);
    ASSERT_EQ(run({QStringLiteral("linktest"), QStringLiteral("--count"), QStringLiteral("5"),
                   QStringLiteral("--interval"), QStringLiteral("200")}),
              0)
        << errors();
    EXPECT_EQ(printed(QStringLiteral("sent")), QStringLiteral("5"));
    EXPECT_EQ(printed(QStringLiteral("intact")), QStringLiteral("5"));
    // Every block returns after the same delay, so the median round trip is that delay.
    EXPECT_EQ(printed(QStringLiteral("rtt_median_ms")), QStringLiteral("100"));
    // No threshold given: nothing was judged.
    EXPECT_EQ(printed(QStringLiteral("result")), QStringLiteral("measured"));

    // With echo off nothing returns: status 1 and result failed.
    module->setEchoData(false);
    out.clear();
    EXPECT_EQ(run({QStringLiteral("linktest"), QStringLiteral("--count"), QStringLiteral("3"),
                   QStringLiteral("--interval"), QStringLiteral("200")}),
              1);
    EXPECT_EQ(printed(QStringLiteral("sent")), QStringLiteral("3"));
    EXPECT_EQ(printed(QStringLiteral("result")), QStringLiteral("failed"));
    EXPECT_THAT(errors(), HasSubstr("nothing came back"));
}

// A line lost during the test ends it as Ctrl+C at the same moment would, figures and all;
// only the exit status says the line went.
TEST(CliLinkTest, ALostLineKeepsTheFiguresSoFarAsCtrlCDoes) {
    // Runs 50 blocks at 700 ms intervals and stops at 8 s, either by losing the port or by an
    // interrupt. It hands back both streams and the status.
    const auto runStoppedAt8s = [](bool lose, QStringList& out, QStringList& err) {
        CliBench bench;
        bench.attachModule(moduleAt(kCode1200), true);
        if (lose) {
            bench.clock.schedule(8s, [&bench] { bench.port.failPort(QStringLiteral("gone")); });
        } else {
            bench.pump.interruptAfter(8s);
        }
        const int status =
            bench.run({QStringLiteral("linktest"), QStringLiteral("--count"), QStringLiteral("50"),
                       QStringLiteral("--interval"), QStringLiteral("700")});
        out = bench.out;
        err = bench.err;
        return status;
    };
    QStringList interruptedOut, interruptedErr, lostOut, lostErr;
    // A counted run cut short by an interrupt exits 6; one whose port is lost exits 3.
    EXPECT_EQ(runStoppedAt8s(false, interruptedOut, interruptedErr), 6);
    EXPECT_EQ(runStoppedAt8s(true, lostOut, lostErr), 3);
    // The text after key= on the first line starting with it, or an empty string if no line does.
    const auto value = [](const QStringList& lines, const char* key) {
        return lines.filter(QRegularExpression(QStringLiteral("^%1=").arg(QLatin1String(key))))
            .value(0)
            .section(QLatin1Char('='), 1);
    };
    for (const char* key : {"sent", "intact", "lost", "loss_percent"}) {
        EXPECT_EQ(value(lostOut, key), value(interruptedOut, key)) << key;
    }
    // At least two blocks came back before 8 s, and a loss figure was printed.
    EXPECT_GE(value(lostOut, "intact").toInt(), 2);
    EXPECT_FALSE(value(lostOut, "loss_percent").isEmpty());
    EXPECT_EQ(value(lostOut, "result"), QStringLiteral("failed"));
    EXPECT_THAT(lostErr.join('\n').toStdString(), HasSubstr("was lost"));
}

TEST_F(Cli, CtrlCStopsALinkTestWithTheFiguresSoFarAndDtrAsTheWindowLeavesIt) {
    attachModule(moduleAt(kCode1200), true);
    pump.interruptAfter(8s);  // after the status pass, three blocks out
    // Without --count the interrupt ends the run, and it exits 0.
    ASSERT_EQ(
        run({QStringLiteral("linktest"), QStringLiteral("--interval"), QStringLiteral("700")}), 0)
        << errors();
    EXPECT_GE(printed(QStringLiteral("sent")).toInt(), 3);
    EXPECT_GE(printed(QStringLiteral("intact")).toInt(), 2);
    // 停止's close timer asserts DTR again.
    EXPECT_TRUE(port.dtr());
    // No window named dataset is left open.
    EXPECT_EQ(toolkit.window("dataset"), nullptr);
}

TEST_F(Cli, ALineLostInThePauseAfterItOpenedIsNoModuleNotAPortThatWouldNotOpen) {
    attachModule();
    // The port opens, then the console pauses 2000 ms before its presence query.
    clock.schedule(1s, [this] { port.failPort(QStringLiteral("gone")); });
    // The port did open, so this is status 3 and not status 4 for a port that will not open.
    EXPECT_EQ(run({QStringLiteral("status")}), 3);
    EXPECT_THAT(errors(), HasSubstr("the connection on serial port /dev/fake1 was lost"));
    EXPECT_THAT(errors(), ::testing::Not(HasSubstr("cannot open")));
}

TEST_F(Cli, LogWithJsonWritesOneObjectALine) {
    attachModule();
    const QString path = dataDir.filePath(QStringLiteral("received.jsonl"));
    // Two bursts a second apart, each written as its own line.
    clock.schedule(7s, [this] { port.inject(hexBytes("01 02 03")); });
    clock.schedule(8s, [this] { port.inject(hexBytes("0D")); });
    ASSERT_EQ(run({QStringLiteral("log"), QStringLiteral("--duration"), QStringLiteral("4"),
                   QStringLiteral("--json"), QStringLiteral("--output"), path}),
              0)
        << errors();
    QFile log(path);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = log.readAll().split('\n');
    ASSERT_EQ(lines.size(), 3);  // two bursts and the end of the last line
    EXPECT_TRUE(lines[2].isEmpty());
    QStringList bytes;
    for (const QByteArray& line : lines.mid(0, 2)) {
        QJsonParseError error;
        const QJsonObject object = QJsonDocument::fromJson(line, &error).object();
        ASSERT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
        // A local time with milliseconds and a ±hh:mm offset.
        static const QRegularExpression isoTime(QStringLiteral(
            "^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}[+-]\\d\\d:\\d\\d$"));
        EXPECT_TRUE(isoTime.match(object.value(QStringLiteral("time")).toString()).hasMatch())
            << line.toStdString();
        bytes << object.value(QStringLiteral("bytes")).toString();
    }
    // Bytes are colon-separated hex with a colon after each byte, so one byte reads "0D:".
    EXPECT_EQ(bytes, (QStringList{QStringLiteral("01:02:03:"), QStringLiteral("0D:")}));
}

TEST_F(Cli, LogWritesWhatArrivesToTheFileForTheGivenTime) {
    attachModule();
    const QString path = dataDir.filePath(QStringLiteral("received.log"));
    clock.schedule(7s, [this] { port.inject(hexBytes("01 02 03")); });
    ASSERT_EQ(run({QStringLiteral("log"), QStringLiteral("--duration"), QStringLiteral("4"),
                   QStringLiteral("--output"), path}),
              0)
        << errors();
    QFile log(path);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // The plain form ends each line with a tab, the bytes in the same colon form, and a newline.
    EXPECT_THAT(log.readAll().toStdString(), ::testing::EndsWith("\t01:02:03:\n"));
}

}  // namespace
}  // namespace kcon::testing

namespace kcon::testing {
namespace {

// A row as text without its first field, the time since the monitor started (which differs by
// when each monitor started).
QStringList withoutStartTimes(const QStringList& rows) {
    QStringList out;
    for (const QString& row : rows) {
        // Keeps everything after the first space; a row with no space becomes empty.
        out << row.section(QLatin1Char(' '), 1);
    }
    return out;
}

// --trace: the link monitor's rows on standard error, the same rows the window's monitor shows
// for the same run; standard output as without it.
TEST_F(Cli, TraceGivesTheWindowsMonitorRowsAndLeavesStandardOutputAlone) {
    attachModule(moduleAt(kCode9600));
    const QStringList status = {QStringLiteral("status"), QStringLiteral("--speed"),
                                QStringLiteral("9600")};
    // The plain run comes first, so the traced run's out can be compared with it.
    ASSERT_EQ(run(status), 0) << errors();
    const QStringList plainOut = out;
    out.clear();
    err.clear();

    // A second bench, so the traced run starts from a fresh port and clock, as the first did.
    CliBench traced;
    traced.attachModule(moduleAt(kCode9600));
    // --trace leaves out unchanged.
    ASSERT_EQ(traced.run(status + QStringList{QStringLiteral("--trace")}), 0) << traced.errors();
    EXPECT_EQ(traced.out, plainOut);
    const QStringList cliRows = withoutStartTimes(traced.err);

    // kcon-cli spoke English above; its rows are the window's as it shows them in Chinese.
    english.speakChinese();
    traced.english.speakChinese();
    ConsoleFixture window;
    window.attachModule(moduleAt(kCode9600));
    window.start();
    // The monitor window is opened before the set-up is confirmed, so it records from the first
    // row.
    window.console.monitorWindow().open();
    ASSERT_TRUE(window.toolkit.pick("canshuset", "Combo2", QStringLiteral("9600")));
    ASSERT_TRUE(window.toolkit.click("canshuset", "Command1"));
    window.clock.advance(6s);
    QStringList windowRows;
    // The window's rows as text, then stripped of their start times as the CLI's rows are.
    for (const core::MonitorRow& row : window.console.monitorWindow().monitor().rows()) {
        windowRows << core::rowText(row);
    }
    windowRows = withoutStartTimes(windowRows);

    ASSERT_GE(cliRows.size(), 13);  // opening, DTR, presence and five queries with answers
    // The window may add rows after the CLI's pass ends, so the CLI rows must be its first rows,
    // in order.
    ASSERT_GE(windowRows.size(), cliRows.size());
    EXPECT_EQ(cliRows, windowRows.mid(0, cliRows.size()));
    // The frequency query row appears exactly once.
    EXPECT_TRUE(cliRows.filter(QStringLiteral("D7 FF 02 |...| 查询频率")).size() == 1)
        << cliRows.join('\n').toStdString();
}

// --pcapng writes the rows as a capture; a file that cannot be written is refused before the
// port opens.
TEST_F(Cli, PcapngWritesACaptureOrSaysWhyNot) {
    attachModule();
    const QString path = dataDir.filePath(QStringLiteral("status.pcapng"));
    ASSERT_EQ(run({QStringLiteral("status"), QStringLiteral("--pcapng"), path}), 0) << errors();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray capture = file.readAll();
    // A pcapng file opens with a Section Header Block, at least 28 bytes long, whose type bytes
    // are 0A 0D 0D 0A.
    ASSERT_GE(capture.size(), 28);
    EXPECT_EQ(capture.left(4), QByteArray::fromHex("0A0D0D0A"));
    // The row meanings go into the capture as UTF-8.
    EXPECT_TRUE(capture.contains(QStringLiteral("查询频率").toUtf8()));

    // The open attempts so far, to show that the refused run adds none.
    const std::size_t opened = port.openAttempts().size();
    // A path under /proc cannot be created, so --pcapng is refused with the usage status before
    // the port opens.
    EXPECT_EQ(run({QStringLiteral("status"), QStringLiteral("--pcapng"),
                   QStringLiteral("/proc/kcon/none.pcapng")}),
              app::exit_code::kUsage);
    EXPECT_THAT(errors(), HasSubstr("--pcapng: cannot write /proc/kcon/none.pcapng"));
    EXPECT_EQ(port.openAttempts().size(), opened);
}

// monitor: connected, it prints each row as it comes, as text or one JSON object a line.
TEST_F(Cli, MonitorPrintsDecodedRowsForTheGivenTime) {
    attachModule();
    // Bytes arrive at 8 s, after the connection's queries, and come last in the rows.
    port.injectAt(8s, hexBytes("41 42 43"));
    ASSERT_EQ(run({QStringLiteral("monitor"), QStringLiteral("--duration"), QStringLiteral("10"),
                   QStringLiteral("--json")}),
              0)
        << errors();
    // At least the rows of the connection pass: opening, DTR, presence and five queries with
    // answers.
    ASSERT_GE(out.size(), 13);
    const QJsonObject first = QJsonDocument::fromJson(out.front().toUtf8()).object();
    EXPECT_EQ(first.value(QStringLiteral("kind")).toString(), QStringLiteral("line"));
    const QJsonObject last = QJsonDocument::fromJson(out.back().toUtf8()).object();
    EXPECT_EQ(last.value(QStringLiteral("direction")).toString(), QStringLiteral("from_module"));
    EXPECT_EQ(last.value(QStringLiteral("hex")).toString(), QStringLiteral("41 42 43"));
    EXPECT_EQ(last.value(QStringLiteral("meaning")).toString(), QStringLiteral("数据"));
    // The run lasted its full duration on the virtual clock.
    EXPECT_GE(clock.now(), 10s);
}

// How a link test ends: the last blocks are waited for as the loss rule says (a block not back
// within max(2000 ms, 4 intervals) is lost), every report adds up, and the result judges only
// the thresholds given.
TEST(CliLinkTest, EndingsAddUpAndJudgeOnlyTheThresholdsGiven) {
    // One row per ending: the arguments, the echo delay, whether echo is on, the loss and
    // bit-error rates of the impaired line, and the expected status, result and counts.
    struct Case {
        const char* name;
        QStringList arguments;
        std::chrono::milliseconds echoDelay;
        bool echo;
        double loss;
        double ber;
        int exitCode;
        const char* result;
        qint64 intact;  // -1: not checked
        // -1 here too means not checked.
        qint64 lost;
    };
    const auto args = [](std::initializer_list<const char*> words) {
        QStringList list{QStringLiteral("linktest")};
        for (const char* word : words) {
            list << QString::fromLatin1(word);
        }
        return list;
    };
    // Traced on the loss rule: at 20 ms intervals the wait is max(2000, 80) = 2000 ms, so 100 ms
    // echoes are intact. At 100 ms it is max(2000, 400) = 2000 ms, so 2500 ms echoes are lost. A
    // single block still waits for its echo after 1000 ms.
    const Case cases[] = {
        {"one block, its echo after a second", args({"--count", "1"}), 1000ms, true, 0, 0, 0,
         "measured", 1, 0},
        {"five at short intervals", args({"--count", "5", "--interval", "20"}), 100ms, true, 0, 0,
         0, "measured", 5, 0},
        {"echo slower than the floor: lost", args({"--count", "2", "--interval", "100"}), 2500ms,
         true, 0, 0, 1, "failed", 0, 2},
        {"nothing comes back", args({"--count", "3", "--interval", "200"}), 100ms, false, 0, 0, 1,
         "failed", 0, 3},
        {"clean within thresholds",
         args({"--count", "20", "--interval", "300", "--max-per", "2", "--max-ber", "0.001"}),
         100ms, true, 0, 0, 0, "passed", 20, 0},
        {"damaged blocks count in the packet error rate",
         args({"--count", "20", "--interval", "300", "--max-per", "2"}), 100ms, true, 0, 0.01, 1,
         "failed", -1, 0},
        {"lost blocks too", args({"--count", "40", "--interval", "300", "--max-per", "2"}), 100ms,
         true, 0.2, 0, 1, "failed", -1, -1},
        {"damage without a threshold is measured",
         args({"--count", "20", "--interval", "300", "--max-loss", "5"}), 100ms, true, 0, 0.01, 0,
         "passed", -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CliBench bench;
        bench.echoDelay = c.echoDelay;
        // The line is impaired only when one of the rates is set.
        if (c.loss > 0 || c.ber > 0) {
            bench.impairment.emplace(c.loss, c.ber, 3);
        }
        bench.attachModule(moduleAt(kCode1200), c.echo);
        EXPECT_EQ(bench.run(c.arguments), c.exitCode) << bench.errors();
        // A figure that was not printed reads as 0.
        const auto figure = [&](const char* key) {
            return bench.printed(QLatin1String(key)).toLongLong();
        };
        EXPECT_EQ(bench.printed(QStringLiteral("result")), QLatin1String(c.result));
        // Every block sent ends as exactly one of intact, damaged or lost, and none is left on its
        // way.
        EXPECT_EQ(figure("sent"), figure("intact") + figure("damaged") + figure("lost"));
        EXPECT_EQ(figure("outstanding"), 0);
        if (c.intact >= 0) {
            EXPECT_EQ(figure("intact"), c.intact);
        }
        if (c.lost >= 0) {
            EXPECT_EQ(figure("lost"), c.lost);
        }
        // PER is damaged plus lost over all known blocks, to two decimals: 2 lost of 2 gives
        // "100.00".
        const qint64 known = figure("intact") + figure("damaged") + figure("lost");
        if (known > 0) {
            EXPECT_EQ(
                bench.printed(QStringLiteral("per_percent")),
                QString::number(100.0 * double(figure("damaged") + figure("lost")) / double(known),
                                'f', 2));
        }
    }
}

// Ctrl+C (or SIGTERM, SIGHUP) before a counted run's end is no verdict; without a count it is
// the run's end, and the blocks on their way are still waited for.
TEST(CliLinkTest, AnInterruptedCountedRunSaysSoAndARunUntilStoppedEndsWhole) {
    for (const bool counted : {true, false}) {
        SCOPED_TRACE(counted ? "--count 2000" : "until stopped");
        CliBench bench;
        bench.attachModule(moduleAt(kCode1200), true);
        // 50 ms after a block left, so one is on its way when the interrupt comes.
        bench.pump.interruptAfter(8s + 50ms);  // a block has just gone out
        QStringList arguments{QStringLiteral("linktest"), QStringLiteral("--interval"),
                              QStringLiteral("700")};
        if (counted) {
            arguments << QStringLiteral("--count") << QStringLiteral("2000");
        }
        const int status = bench.run(arguments);
        const qint64 sent = bench.printed(QStringLiteral("sent")).toLongLong();
        EXPECT_GE(sent, 3);
        const qint64 outstanding = bench.printed(QStringLiteral("outstanding")).toLongLong();
        // Nothing is damaged or lost on this line, so every block sent is intact or still on its
        // way.
        EXPECT_EQ(sent, bench.printed(QStringLiteral("intact")).toLongLong() + outstanding);
        if (counted) {
            EXPECT_EQ(status, app::exit_code::kInterrupted);
            EXPECT_EQ(bench.printed(QStringLiteral("result")), QStringLiteral("interrupted"));
            // The message says how far the run got, for example "after 12 of 2000 blocks".
            EXPECT_THAT(
                bench.errors(),
                HasSubstr(QStringLiteral("after %1 of 2000 blocks").arg(sent).toStdString()));
        } else {
            // Until stopped, the interrupt ends the run and the blocks on their way are waited
            // for, so none is left outstanding.
            EXPECT_EQ(status, 0) << bench.errors();
            EXPECT_EQ(bench.printed(QStringLiteral("result")), QStringLiteral("measured"));
            EXPECT_EQ(outstanding, 0);
        }
    }
}

TEST(CliLinkTest, ProgressLinesGoToStandardErrorAndTheReportStaysAsItIs) {
    CliBench bench;
    bench.attachModule(moduleAt(kCode1200), true);
    ASSERT_EQ(bench.run({QStringLiteral("linktest"), QStringLiteral("--count"),
                         QStringLiteral("30"), QStringLiteral("--interval"), QStringLiteral("700"),
                         QStringLiteral("--progress"), QStringLiteral("10")}),
              0)
        << bench.errors();
    // 10 s and 20 s into the run; it ends before the third.
    const QStringList lines = bench.err.filter(QStringLiteral("sent "));
    ASSERT_EQ(lines.size(), 2) << bench.errors();
    const QRegularExpression line(QStringLiteral(
        "^sent (\\d+) / 30 blocks, elapsed 0:(\\d\\d), remaining 0:\\d\\d; PER last 0.00 %, "
        "total 0.00 %; BER last 0, total 0$"));
    for (int i = 0; i < 2; ++i) {
        const auto match = line.match(lines[i]);
        ASSERT_TRUE(match.hasMatch()) << lines[i].toStdString();
        EXPECT_EQ(match.captured(2).toInt(), 10 * (i + 1));
        // Blocks go out every 700 ms, so about 10000 / 700 = 14 were sent by 10 s and about 28 by
        // 20 s, within one.
        EXPECT_NEAR(match.captured(1).toInt(), 10000 * (i + 1) / 700, 1);
    }
    // Progress never reaches out, where the final report still says sent=30.
    EXPECT_TRUE(bench.out.filter(QStringLiteral("sent ")).isEmpty());
    EXPECT_EQ(bench.printed(QStringLiteral("sent")), QStringLiteral("30"));
}

TEST(CliProgress, LinesForACountedRunAndARunUntilStopped) {
    EnglishMessages english;
    // The figures at the previous progress line: 10 sent, 9 intact, 1 lost.
    datatests::LinkFigures before;
    before.sent = 10;
    before.intact = 9;
    before.lost = 1;
    before.bitsCompared = 9 * 152;
    // Now 20 are sent: 18 intact, 1 damaged, 1 lost, with 2 bit errors.
    datatests::LinkFigures now = before;
    now.sent = 20;
    now.intact = 18;
    now.damaged = 1;
    now.lost = 1;
    now.bitErrors = 2;
    now.bitsCompared = 19 * 152;
    app::LinkTestOptions counted;
    counted.count = 60;
    counted.intervalMs = 500;
    // Traced: remaining is (60 − 20) × 500 ms = 0:20. PER total is (1 + 1) / 20 and PER last is 1
    // / 10, both 10.00 %. BER total is 2 / 2888 ≈ 0.000693 and BER last is 2 / 1520 ≈ 0.00132.
    EXPECT_EQ(app::progressLine(now, before, counted, 10s).toStdString(),
              std::string("sent 20 / 60 blocks, elapsed 0:10, remaining 0:20; PER last "
                          "10.00 %, total 10.00 %; BER last 0.00132, total 0.000693"));
    app::LinkTestOptions untilStopped;
    // With before equal to now there is nothing since the last line, so both last figures are a
    // dash. Without a count there is no total or remaining, and 3725 s reads 1:02:05.
    EXPECT_EQ(app::progressLine(now, now, untilStopped, 3725s).toStdString(),
              std::string("sent 20 blocks, elapsed 1:02:05; PER last —, total 10.00 %; BER "
                          "last —, total 0.000693"));
}

// --port DEVICE names the device by its number in the set-up dialog's list, as the window
// would; a device the list does not hold takes port 1 and reports no number.
TEST(CliPort, ADeviceTakesItsNumberInTheListOrNone) {
    headless::FakePortEnumeration enumeration;
    // Two devices plugged in this order, so /dev/ttyUSB0 is number 1 and /dev/ttyUSB1 is number 2.
    enumeration.plugIn(
        {QStringLiteral("/dev/ttyUSB0"), {}, {}, QStringLiteral("A1"), 0x10c4, 0xea60});
    enumeration.plugIn(
        {QStringLiteral("/dev/ttyUSB1"), {}, {}, QStringLiteral("B2"), 0x10c4, 0xea60});
    struct Case {
        QString port;
        int number;
        bool listed;
    };
    // A device not in the list takes port 1 unlisted; a bare number is taken as the port number
    // itself.
    for (const Case& c :
         {Case{QStringLiteral("/dev/ttyUSB1"), 2, true},
          Case{QStringLiteral("/dev/ttyUSB0"), 1, true},
          Case{QStringLiteral("/dev/pts/7"), 1, false}, Case{QStringLiteral("3"), 3, true}}) {
        SCOPED_TRACE(c.port.toStdString());
        const auto parsed =
            app::parseCliArguments({QStringLiteral("kcon-cli"), QStringLiteral("status"),
                                    QStringLiteral("--port"), c.port});
        app::CliRequest request = std::get<app::CliRequest>(parsed);
        platform::PortMap ports;
        app::placeDevice(request.connect, ports, &enumeration);
        EXPECT_EQ(request.connect.portNumber, c.number);
        EXPECT_EQ(request.connect.numberListed, c.listed);
        // When a device was named, the port map now ties its number to that device, /dev/pts/7
        // included.
        if (!request.connect.device.isEmpty()) {
            EXPECT_EQ(ports.deviceFor(c.number), c.port);
        }
    }
}

TEST_F(Cli, ADeviceTheListDoesNotHoldReportsNoPortNumber) {
    attachModule();
    const auto parsed = app::parseCliArguments(
        {QStringLiteral("kcon-cli"), QStringLiteral("status"), QStringLiteral("--json")});
    app::CliRequest request = std::get<app::CliRequest>(parsed);
    // Set by hand after parsing, as placeDevice sets it for an unlisted device.
    request.connect.numberListed = false;
    // Runs on the session directly, past the bench's parse.
    ASSERT_EQ(session.run(request), 0) << errors();
    const QJsonObject object = QJsonDocument::fromJson(out.join(QString()).toUtf8()).object();
    // port_number is null while port still names the device.
    EXPECT_TRUE(object.value(QStringLiteral("port_number")).isNull());
    EXPECT_EQ(object.value(QStringLiteral("port")).toString(), QStringLiteral("/dev/fake1"));
}

TEST(CliLinkTest, BlocksWritesOneCsvLinePerBlockAndTheReportNamesTheFile) {
    CliBench bench;
    // A lossy line with no bit errors.
    bench.impairment.emplace(0.3, 0.0, 7);
    bench.attachModule(moduleAt(kCode1200), true);
    const QString path = bench.dataDir.filePath(QStringLiteral("blocks.csv"));
    ASSERT_EQ(bench.run({QStringLiteral("linktest"), QStringLiteral("--count"),
                         QStringLiteral("10"), QStringLiteral("--interval"), QStringLiteral("500"),
                         QStringLiteral("--blocks"), path}),
              0)
        << bench.errors();
    EXPECT_EQ(bench.printed(QStringLiteral("blocks_file")), path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 12);  // the header, ten blocks, the end of the last line
    EXPECT_EQ(lines[0], QStringLiteral("sequence,sent_ms,sent_at,outcome,rtt_ms,bit_errors"));
    const QRegularExpression intact(
        QStringLiteral("^(\\d+),(\\d+),\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}[+-]"
                       "\\d\\d:\\d\\d,intact,100,0$"));
    const QRegularExpression lost(QStringLiteral("^(\\d+),(\\d+),[^,]+,lost,,$"));
    int lostLines = 0;
    // Blocks are numbered from 1 and sent every 500 ms from 0. An intact block came back after 100
    // ms with no bit errors; a lost one leaves both fields empty.
    for (int i = 1; i <= 10; ++i) {
        const auto match =
            intact.match(lines[i]).hasMatch() ? intact.match(lines[i]) : lost.match(lines[i]);
        ASSERT_TRUE(match.hasMatch()) << lines[i].toStdString();
        lostLines += lines[i].contains(QStringLiteral(",lost,")) ? 1 : 0;
        EXPECT_EQ(match.captured(1).toInt(), i);
        EXPECT_EQ(match.captured(2).toInt(), (i - 1) * 500);
    }
    // The file's lost lines match the report's lost figure, and the impaired line lost at least
    // one block.
    EXPECT_EQ(lostLines, bench.printed(QStringLiteral("lost")).toInt());
    EXPECT_GT(lostLines, 0);

    CliBench refused;
    refused.attachModule(moduleAt(kCode1200), true);
    // A path under an existing file cannot be written, so --blocks is refused with status 2 before
    // anything is sent.
    EXPECT_EQ(refused.run({QStringLiteral("linktest"), QStringLiteral("--blocks"),
                           path + QStringLiteral("/inside-a-file.csv")}),
              2);
    EXPECT_TRUE(refused.port.writes().empty());
}

// kcon-cli's profile commands over the apply logic the window uses: save, diff, apply, with
// --speed auto finding the module first.
TEST(CliProfile, SaveDiffAndApplyBringAModuleToAGoldenOneAndProveIt) {
    QTemporaryDir dir;
    const QString golden = dir.filePath(QStringLiteral("golden.json"));
    sim::ModuleState goldenState = moduleAt(kCode4800);
    goldenState.txKhz = 434100;
    goldenState.rxKhz = 434050;
    goldenState.mode = sim::Mode::Passive;
    goldenState.address = QByteArrayLiteral("12");
    goldenState.dataBits = sim::DataBits::Nine;
    goldenState.workForm = sim::WorkForm::PowerSaving;
    goldenState.station = sim::Station::Slave;
    {
        CliBench bench;
        bench.attachModule(goldenState);
        // The golden module is read and saved on its own bench, found by --speed auto at its 4800
        // speed.
        ASSERT_EQ(bench.run({QStringLiteral("profile"), QStringLiteral("save"), golden,
                             QStringLiteral("--speed"), QStringLiteral("auto")}),
                  0)
            << bench.errors();
        EXPECT_EQ(bench.printed(QStringLiteral("profile_file")), golden);
    }

    CliBench bench;
    bench.attachModule(moduleAt(kCode1200));
    // Against a default module, diff exits 1 with eight lines, each giving name, current value and
    // golden value tab-separated. The current address is empty in active mode; the golden "12"
    // prints as 18.
    EXPECT_EQ(bench.run({QStringLiteral("profile"), QStringLiteral("diff"), golden}), 1);
    EXPECT_EQ(bench.out.size(), 8) << bench.out.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(bench.out.contains(QStringLiteral("tx_frequency\t433925\t434100")));
    EXPECT_TRUE(bench.out.contains(QStringLiteral("address\t\t18")));

    bench.out.clear();
    ASSERT_EQ(bench.run({QStringLiteral("profile"), QStringLiteral("apply"), golden}), 0)
        << bench.errors();
    // Every field named is written, then confirmed by the re-read.
    EXPECT_EQ(
        bench.printed(QStringLiteral("written")),
        QStringLiteral("tx_frequency,rx_frequency,mode,address,work_form,station,speed,data_bits"));
    EXPECT_EQ(bench.printed(QStringLiteral("result")), QStringLiteral("verified"));

    // Found again at its new speed and frame format, it matches and nothing is written.
    bench.out.clear();
    bench.port.clearWrites();
    // The module now runs at 4800 with nine data bits, so it must be searched for. It matches, so
    // the apply writes nothing.
    EXPECT_EQ(bench.run({QStringLiteral("profile"), QStringLiteral("apply"), golden,
                         QStringLiteral("--speed"), QStringLiteral("auto")}),
              0)
        << bench.errors();
    EXPECT_EQ(bench.printed(QStringLiteral("written")), QString());
    EXPECT_EQ(bench.printed(QStringLiteral("result")), QStringLiteral("verified"));
}

TEST(CliProfile, AFileThatIsNoProfileOrAnotherVersionWritesNothing) {
    QTemporaryDir dir;
    const QString broken = dir.filePath(QStringLiteral("broken.json"));
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(
        R"({"format": "kcon-profile", "format_version": 1, "settings": {"tx_frequency": 433910}})");
    file.close();
    {
        CliBench bench;
        bench.attachModule();
        // Refused with status 2: the message names tx_frequency and nothing reaches the port.
        EXPECT_EQ(bench.run({QStringLiteral("profile"), QStringLiteral("apply"), broken}), 2);
        EXPECT_THAT(bench.errors(), HasSubstr("tx_frequency"));
        EXPECT_TRUE(bench.port.writes().empty());
    }
    const QString older = dir.filePath(QStringLiteral("older.json"));
    QFile olderFile(older);
    ASSERT_TRUE(olderFile.open(QIODevice::WriteOnly));
    // A version other than the attached module's K47-V2.10-A.
    olderFile.write(R"({"format": "kcon-profile", "format_version": 1, "version": "K47-V2.09-A",
                        "settings": {"tx_frequency": 434100}})");
    olderFile.close();
    CliBench bench;
    bench.attachModule();
    // Status 1 and result version-refused, with nothing written.
    EXPECT_EQ(bench.run({QStringLiteral("profile"), QStringLiteral("apply"), older}), 1);
    EXPECT_EQ(bench.printed(QStringLiteral("result")), QStringLiteral("version-refused"));
    EXPECT_EQ(bench.printed(QStringLiteral("written")), QString());
    // out is cleared so printed reads the second apply's lines.
    bench.out.clear();
    EXPECT_EQ(bench.run({QStringLiteral("profile"), QStringLiteral("apply"), older,
                         QStringLiteral("--any-version")}),
              0)
        << bench.errors();
    // With --any-version the apply goes ahead, and only the one field in the file is written.
    EXPECT_EQ(bench.printed(QStringLiteral("written")), QStringLiteral("tx_frequency"));
}

}  // namespace
}  // namespace kcon::testing

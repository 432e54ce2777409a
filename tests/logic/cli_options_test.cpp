// kcon-cli's options as a production line meets them: a contradiction is refused before
// anything is sent, and the three programs take and print a setting in the same words and
// numbers.

#include "console_fixture.h"

#include "app/cli_console.h"
#include "app/cli_options.h"
#include "app/cli_session.h"
#include "app/event_pump.h"
#include "core/link_monitor.h"
#include "core/value_text.h"
#include "simulation/sim_options.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <gmock/gmock.h>

#include <tuple>
#include <variant>

namespace kcon::testing {
namespace {

using ::testing::HasSubstr;

// kcon-cli on the headless backend, a module model answering on port 1 20 ms after each frame.
struct CliRun {
    // Any error the toolkit reports becomes a failure of the current test.
    explicit CliRun(const sim::ModuleState& initial) : module(initial) {
        toolkit.onError([](const std::string& error) { ADD_FAILURE() << error; });
        // Each write first sets the model's line settings to the ones the port had for that write,
        // so a frame sent at the wrong speed or framing reaches the model as it would reach a real
        // module; a non-empty reply comes back 20 ms of virtual time after the write.
        port.setResponder([this](const headless::FakeSerialPort::Write& write) {
            module.setLineSettings(simSettings(write.settings));
            const QByteArray reply = module.feed(write.bytes);
            if (!reply.isEmpty()) {
                port.injectAt(20ms, reply);
            }
        });
    }

    // The parser expects the program's name first, as in argv, so it is prepended to the
    // arguments.
    int run(const QStringList& arguments) {
        const auto parsed =
            app::parseCliArguments(QStringList{QStringLiteral("kcon-cli")} + arguments);
        // Help and refused options end here with their own text and exit code, and the session
        // never starts, so no port is opened.
        if (const auto* exit = std::get_if<app::CliExit>(&parsed)) {
            err << exit->text;
            return exit->code;
        }
        return session.run(std::get<app::CliRequest>(parsed));
    }

    // The regular expression anchors the key at the start of a line; section from index 1 keeps
    // everything after the first '=', so a value that contains '=' survives, and a missing key
    // gives an empty string.
    QString printed(const QString& key) const {
        const QStringList lines = out.filter(QRegularExpression(QLatin1Char('^') + key + '='));
        return lines.isEmpty() ? QString() : lines.front().section(QLatin1Char('='), 1);
    }
    // Each write, in order, as uppercase hex bytes separated by spaces, such as "01 02", so two
    // runs can be compared frame by frame.
    QStringList writtenFrames() const {
        QStringList frames;
        for (const auto& write : port.writes()) {
            frames << QString::fromLatin1(write.bytes.toHex(' ').toUpper());
        }
        return frames;
    }
    std::string errors() const { return err.join(QLatin1Char('\n')).toStdString(); }

    // Members are built in declaration order, so the clock comes first, before everything that
    // takes it.
    headless::VirtualClock clock;
    QTemporaryDir dataDir;
    headless::HeadlessToolkit toolkit{clock};
    headless::FakeSerialPort port{clock};
    headless::VirtualSleeper sleeper{clock};
    app::VirtualPump pump{clock};
    // Constructed from the initial state before the constructor body installs the responder that
    // feeds it.
    sim::ModuleModel module;
    QStringList out;
    QStringList err;
    // Declared last, so everything it refers to is built before it and destroyed after it; each
    // run builds a new console from the port, the sleeper and the temporary data directory, and
    // sends printed lines to out and error lines to err.
    app::CliSession session{toolkit,
                            pump,
                            [this] {
                                return std::make_unique<app::CliConsole>(toolkit, port, sleeper,
                                                                         dataDir.path());
                            },
                            {[this](const QString& line) { out << line; },
                             [this](const QString& line) { err << line; }}};
};

// Speed code 3 is the module speed the CLI uses by default, so status and set reach the model
// without a search.
sim::ModuleState moduleIn(sim::Mode mode, sim::WorkForm form) {
    sim::ModuleState state;
    state.speedCode = 3;  // 1200 Bd, kcon-cli's default
    state.mode = mode;
    state.workForm = form;
    return state;
}

// Only the settings a set can change, as a tuple, so two states compare field by field with ==.
auto settingsOf(const sim::ModuleState& state) {
    return std::tuple(state.txKhz, state.rxKhz, state.mode, state.address, state.workForm,
                      state.station, state.speedCode, state.dataBits);
}

// A set that the re-read could never verify is exit 2 and leaves the module as it was: refused
// before the port opens when the options contradict each other, and after the status pass, with
// only its queries written, when they contradict what the module reports.
TEST(CliContradictions, AreRefusedWithExitTwoBeforeAnythingIsSent) {
    using sim::Mode;
    using sim::WorkForm;
    struct Case {
        const char* what;
        sim::ModuleState module;
        QStringList set;
        // False when the options alone contradict each other; true when only the module's reported
        // mode or work form shows the contradiction, which needs the status pass first.
        bool portOpens;
        const char* rule;  // what the message tells to give instead
    };
    // For example, the fourth case gives no --mode, so the options agree with each other; the
    // status pass reports active mode, in which an address cannot be verified, and the set is
    // refused then.
    const Case cases[] = {
        {"an address in active mode",
         moduleIn(Mode::Passive, WorkForm::Normal),
         {"--mode", "active", "--address", "5"},
         false,
         "--mode passive"},
        {"a station in the normal form",
         moduleIn(Mode::Active, WorkForm::PowerSaving),
         {"--work-form", "normal", "--station", "master"},
         false,
         "--work-form power-saving"},
        {"a channel with a frequency",
         moduleIn(Mode::Active, WorkForm::Normal),
         {"--channel", "1", "--tx", "433950"},
         false,
         "without --tx and --rx"},
        {"an address for a module in active mode",
         moduleIn(Mode::Active, WorkForm::Normal),
         {"--tx", "433950", "--address", "5"},
         true,
         "--mode passive"},
        {"a station for a module in the normal form",
         moduleIn(Mode::Active, WorkForm::Normal),
         {"--mode", "passive", "--station", "slave"},
         true,
         "--work-form power-saving"},
    };
    // Each case gets a new bench, so no port, clock or module state carries over from the case
    // before it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CliRun refused(c.module);
        EXPECT_EQ(refused.run(QStringList{QStringLiteral("set")} + c.set), 2);
        EXPECT_THAT(refused.errors(), HasSubstr(c.rule));
        EXPECT_TRUE(refused.out.isEmpty());
        // The model's settings are unchanged, so no set frame reached it.
        EXPECT_EQ(settingsOf(refused.module.state()), settingsOf(c.module));
        if (!c.portOpens) {
            EXPECT_TRUE(refused.port.openAttempts().empty());
            continue;
        }
        // Not a frame beyond what a status writes.
        CliRun status(c.module);
        // A plain status on another bench with the same module gives the frames that the status
        // pass alone writes; the refused set must have written exactly these.
        ASSERT_EQ(status.run({QStringLiteral("status")}), 0) << status.errors();
        EXPECT_EQ(refused.writtenFrames(), status.writtenFrames());
    }
}

// Given together, the values that need each other are sent in the order that lets each be
// verified.
TEST(CliContradictions, TheSettingThatMakesAValueVerifiableMayComeWithIt) {
    CliRun run(moduleIn(sim::Mode::Active, sim::WorkForm::Normal));
    // The module starts in active mode and the normal form, where an address or a station cannot
    // be verified; both verify because the mode and the work form are sent with them.
    ASSERT_EQ(run.run({QStringLiteral("set"), QStringLiteral("--mode"), QStringLiteral("passive"),
                       QStringLiteral("--address"), QStringLiteral("0x15"),
                       QStringLiteral("--work-form"), QStringLiteral("power-saving"),
                       QStringLiteral("--station"), QStringLiteral("slave")}),
              0)
        << run.errors();
    EXPECT_EQ(run.printed(QStringLiteral("verified.address")), QStringLiteral("ok"));
    EXPECT_EQ(run.printed(QStringLiteral("verified.station")), QStringLiteral("ok"));
    // The address given as 0x15 reaches the model's state as the bytes "15".
    EXPECT_EQ(run.module.state().address, QByteArrayLiteral("15"));
}

// What kcon-sim is told, kcon-cli prints back in the same words and numbers; search names what
// it found as status does.
TEST(OneVocabulary, KconSimAndKconCliTakeAndPrintASettingAlike) {
    // Both spellings of the same number, decimal 21 and hex 0x15, must give one module state and
    // print as decimal 21.
    for (const char* address : {"21", "0x15"}) {
        SCOPED_TRACE(address);
        const sim::ParsedOptions sim = sim::parseSimOptions(
            {QStringLiteral("kcon-sim"), QStringLiteral("--mode"), QStringLiteral("passive"),
             QStringLiteral("--address"), QString::fromLatin1(address),
             QStringLiteral("--work-form"), QStringLiteral("power-saving"),
             QStringLiteral("--station"), QStringLiteral("slave"), QStringLiteral("--speed"),
             QStringLiteral("4800"), QStringLiteral("--nine-bit")});
        ASSERT_EQ(sim.error, QString());
        // The CLI is given the same speed and nine-bit framing as the simulator, so status reaches
        // the module without a search.
        CliRun status(sim.options.module);
        ASSERT_EQ(status.run({QStringLiteral("status"), QStringLiteral("--speed"),
                              QStringLiteral("4800"), QStringLiteral("--nine-bit")}),
                  0)
            << status.errors();
        EXPECT_EQ(status.printed(QStringLiteral("address")), QStringLiteral("21"));
        EXPECT_EQ(status.printed(QStringLiteral("mode")), QStringLiteral("passive"));
        EXPECT_EQ(status.printed(QStringLiteral("work_form")), QStringLiteral("power-saving"));
        EXPECT_EQ(status.printed(QStringLiteral("station")), QStringLiteral("slave"));

        // Search starts without knowing the line settings and must print what it found under the
        // keys and in the words that status uses.
        CliRun search(sim.options.module);
        ASSERT_EQ(search.run({QStringLiteral("search")}), 0) << search.errors();
        for (const char* key : {"speed", "parity", "data_bits"}) {
            EXPECT_EQ(search.printed(QLatin1String(key)), status.printed(QLatin1String(key)))
                << key;
            EXPECT_FALSE(search.printed(QLatin1String(key)).isEmpty()) << key;
        }
    }
    // The words kcon-cli prints are the ones kcon-sim takes; its old ones are gone.
    EXPECT_FALSE(sim::parseSimOptions({QStringLiteral("kcon-sim"), QStringLiteral("--work-form"),
                                       QStringLiteral("saving")})
                     .error.isEmpty());
}

TEST(OneVocabulary, ANumberIsDecimalUnlessWrittenInHex) {
    // Gives nullopt when parsing ends in an exit instead of a request, which is how a refused
    // number shows.
    const auto address = [](const char* written) -> std::optional<int> {
        const auto parsed =
            app::parseCliArguments({QStringLiteral("kcon-cli"), QStringLiteral("set"),
                                    QStringLiteral("--address"), QString::fromLatin1(written)});
        const auto* request = std::get_if<app::CliRequest>(&parsed);
        return request ? request->set.address : std::nullopt;
    };
    EXPECT_EQ(address("21"), 21);
    // A leading zero keeps the number decimal, so "021" is 21.
    EXPECT_EQ(address("021"), 21);
    EXPECT_EQ(address("0x15"), 21);
    EXPECT_EQ(address("0XC8"), 200);
    // Refused: a trailing h, a prefix with no digits, x without 0, a plus sign, a non-hex digit,
    // 0x100 (256, while 200 is taken), and leading space.
    for (const char* refused : {"15h", "0x", "x15", "+21", "0x1G", "0x100", " 21"}) {
        EXPECT_EQ(address(refused), std::nullopt) << refused;
    }
    // The same rule holds for other numeric options: the count 0x10 is 16.
    const auto parsed =
        app::parseCliArguments({QStringLiteral("kcon-cli"), QStringLiteral("linktest"),
                                QStringLiteral("--count"), QStringLiteral("0x10")});
    ASSERT_TRUE(std::holds_alternative<app::CliRequest>(parsed));
    EXPECT_EQ(std::get<app::CliRequest>(parsed).linkTest.count, 16);
}

TEST(OneVocabulary, EachCommandsHelpNamesItInItsUsageLine) {
    for (const char* command : {"status", "search", "set", "send", "linktest", "log", "monitor"}) {
        const auto parsed = app::parseCliArguments(
            {QStringLiteral("kcon-cli"), QLatin1String(command), QStringLiteral("--help")});
        const auto* exit = std::get_if<app::CliExit>(&parsed);
        ASSERT_NE(exit, nullptr) << command;
        EXPECT_EQ(exit->code, 0);
        // Only the first line of the help text is compared.
        EXPECT_EQ(exit->text.section(QLatin1Char('\n'), 0, 0),
                  QStringLiteral("Usage: kcon-cli %1 [options]").arg(QLatin1String(command)));
    }
}

// The receive log and the monitor's rows give the moment in one form: ISO 8601 to the
// millisecond with the local offset from UTC.
TEST(OneVocabulary, LogAndMonitorGiveTimesInOneIsoForm) {
    const QDateTime start(QDate(2026, 12, 14), QTime(21, 18, 1, 688));
    // The last six characters of an ISO time are the local offset from UTC, so the expected times
    // below hold in any time zone.
    const QString offset = core::isoTime(start).right(6);
    static const QRegularExpression isoWithOffset(
        QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}[+-]\\d\\d:\\d\\d$"));
    ASSERT_TRUE(isoWithOffset.match(core::isoTime(start)).hasMatch());

    // Runs once with the plain log and once with JSON lines, each on its own bench.
    for (const bool json : {false, true}) {
        CliRun log(moduleIn(sim::Mode::Active, sim::WorkForm::Normal));
        log.toolkit.setBaseDateTime(start);
        // The data arrives 7 s into the 8 s log, so with the base time at 21:18:01.688 its logged
        // time is 21:18:08.688.
        log.port.injectAt(7s, hexBytes("01 02"));
        const QString path = log.dataDir.filePath(QStringLiteral("received.log"));
        QStringList arguments = {QStringLiteral("log"), QStringLiteral("--duration"),
                                 QStringLiteral("8"), QStringLiteral("--output"), path};
        if (json) {
            arguments << QStringLiteral("--json");
        }
        ASSERT_EQ(log.run(arguments), 0) << log.errors();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString line = QString::fromLatin1(file.readAll()).trimmed();
        // A JSON line gives the time in its "time" field; a plain line gives it as the first
        // tab-separated field.
        const QString time = json ? QJsonDocument::fromJson(line.toLatin1())
                                        .object()
                                        .value(QStringLiteral("time"))
                                        .toString()
                                  : line.section(QLatin1Char('\t'), 0, 0);
        EXPECT_EQ(time, QStringLiteral("2026-12-14T21:18:08.688") + offset) << line.toStdString();
    }

    CliRun monitor(moduleIn(sim::Mode::Active, sim::WorkForm::Normal));
    monitor.toolkit.setBaseDateTime(start);
    ASSERT_EQ(monitor.run({QStringLiteral("monitor"), QStringLiteral("--duration"),
                           QStringLiteral("3"), QStringLiteral("--json")}),
              0)
        << monitor.errors();
    ASSERT_FALSE(monitor.out.isEmpty());
    for (const QString& row : monitor.out) {
        const QString time =
            QJsonDocument::fromJson(row.toUtf8()).object().value(QStringLiteral("time")).toString();
        EXPECT_TRUE(isoWithOffset.match(time).hasMatch()) << row.toStdString();
        // The rows come from a 3 s run that starts at 21:18:01.688, so each one stays within the
        // same minute.
        EXPECT_TRUE(time.startsWith(QStringLiteral("2026-12-14T21:18:"))) << row.toStdString();
        EXPECT_TRUE(time.endsWith(offset)) << row.toStdString();
    }

    // The window's monitor saves its rows' times in the same form.
    core::MonitorRow row;
    row.epochMillis = start.toMSecsSinceEpoch();
    // In the CSV line the time is the fourth comma-separated field, at index 3.
    EXPECT_EQ(core::csvLine(row).section(QLatin1Char(','), 3, 3),
              QStringLiteral("2026-12-14T21:18:01.688") + offset);
}

}  // namespace
}  // namespace kcon::testing

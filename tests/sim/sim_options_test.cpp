/*
 * Checks how the simulator's command line is parsed, and then how the built program itself
 * behaves. A helper puts a program name in front of each argument list, so each case lists only
 * options. Each case then reads either the parsed error text, where an empty string means success,
 * or the parsed fields and the line settings that a ModuleModel derives from the module state. The
 * program tests start the executable at KCON_SIM_PATH as a child process and check its exit code
 * and both output streams.
 */
#include "simulation/sim_options.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kcon::sim {
namespace {

// parseSimOptions takes the whole argument list with a program name first, as main passes argv, so
// prepending here lets the cases write only their options.
ParsedOptions parse(QStringList arguments) {
    arguments.prepend(QStringLiteral("kcon-sim"));
    return parseSimOptions(arguments);
}

// An empty devicePath is what makes run open a pseudo-terminal rather than a serial device.
TEST(SimOptions, DefaultsMeetTheConsolesFirstDialogValues) {
    const ParsedOptions parsed = parse({});
    ASSERT_EQ(parsed.error, QString());
    const ModuleModel model(parsed.options.module);
    EXPECT_EQ(model.ownLineSettings(), (LineSettings{1200, Parity::None}));
    EXPECT_TRUE(parsed.options.devicePath.isEmpty());
    EXPECT_FALSE(parsed.options.anySettings);
}

TEST(SimOptions, SetTheModulesStartingState) {
    const ParsedOptions parsed =
        parse({"--only-at", "4800,m,8,1",    "--mode",      "passive",      "--address", "200",
               "--freq",    "229100,230050", "--work-form", "power-saving", "--station", "slave",
               "--version", "K47-V9.99-Z",   "--delay",     "20",           "--noise",   "2.5",
               "--link",    "/tmp/x",        "--echo",      "--echo-delay", "250"});
    ASSERT_EQ(parsed.error, QString());
    const SimOptions& o = parsed.options;
    EXPECT_EQ(ModuleModel(o.module).ownLineSettings(), (LineSettings{4800, Parity::Mark}));
    EXPECT_EQ(o.module.mode, Mode::Passive);
    // Decimal 200 is 0xC8, so the address is kept as two upper-case hex digits.
    EXPECT_EQ(o.module.address, QByteArray("C8"));
    EXPECT_EQ(o.module.txKhz, 229100);
    EXPECT_EQ(o.module.rxKhz, 230050);
    EXPECT_EQ(o.module.workForm, WorkForm::PowerSaving);
    EXPECT_EQ(o.module.station, Station::Slave);
    EXPECT_EQ(o.module.version, QByteArray("K47-V9.99-Z"));
    EXPECT_EQ(o.delayMs, 20);
    EXPECT_TRUE(o.echoData);
    EXPECT_EQ(o.echoDelayMs, 250);
    // The default echo delay is checked on a fresh parse that has no options.
    EXPECT_EQ(parse({}).options.echoDelayMs, 100);
    EXPECT_EQ(o.noisePerSecond, 2.5);
    EXPECT_EQ(o.linkPath, QStringLiteral("/tmp/x"));

    // Decimal 10 and the written 0x0a both give "0A"; a bare "0A" is rejected in the cases further
    // down.
    EXPECT_EQ(parse({"--address", "10"}).options.module.address, QByteArray("0A"));
    EXPECT_EQ(parse({"--address", "0x0a"}).options.module.address, QByteArray("0A"));
    // At 28800 baud, --nine-bit gives the same mark parity that the "m" in --only-at gives above.
    const ParsedOptions nine = parse({"--speed", "28800", "--nine-bit"});
    EXPECT_EQ(ModuleModel(nine.options.module).ownLineSettings(),
              (LineSettings{28800, Parity::Mark}));
}

TEST(SimOptions, EchoLossBitErrorsAndSeed) {
    const ParsedOptions parsed =
        parse({"--echo", "--loss", "0.05", "--ber", "1e-4", "--seed", "42"});
    ASSERT_EQ(parsed.error, QString());
    EXPECT_EQ(parsed.options.echoLoss, 0.05);
    EXPECT_EQ(parsed.options.echoBitErrorRate, 1e-4);
    ASSERT_TRUE(parsed.options.seed.has_value());
    EXPECT_EQ(*parsed.options.seed, 42u);
    // With no --seed the optional stays empty, and the simulator then seeds itself from
    // std::random_device.
    EXPECT_FALSE(parse({}).options.seed.has_value());
}

// "standard:N" picks a built-in block by its length in bytes; only its first seven bytes are
// pinned here.
TEST(SimOptions, SendingTheStandardDataOrAFileOnASchedule) {
    const ParsedOptions parsed = parse({"--send", "standard:47", "--interval", "250", "--jitter",
                                        "40", "--loss", "0.1", "--ber", "0.001"});
    ASSERT_EQ(parsed.error, QString());
    const SimOptions& o = parsed.options;
    ASSERT_EQ(o.sendBlock.size(), 47);
    EXPECT_EQ(o.sendBlock.left(7), QByteArray::fromHex("00000000000011"));
    EXPECT_EQ(o.sendIntervalMs, 250);
    EXPECT_EQ(o.sendJitterMs, 40);
    EXPECT_EQ(o.echoLoss, 0.1);  // the one impairment acts on sent blocks too
    // Without --interval, a sent block repeats every 700 ms.
    EXPECT_EQ(parse({"--send", "standard:19"}).options.sendIntervalMs, 700);
    EXPECT_EQ(parse({"--send", "standard:191"}).options.sendBlock.size(), 191);
    // As the console's length menu names them.
    for (const auto& [menu, bytes] : {std::pair{"standard:20", 19}, std::pair{"standard:48", 47},
                                      std::pair{"standard:192", 191}}) {
        // The menu names count one byte more than the block, so 20, 48 and 192 give 19, 47 and 191
        // bytes.
        EXPECT_EQ(parse({"--send", menu}).options.sendBlock.size(), bytes) << menu;
    }

    // A file block is read as colon-separated hex with a trailing colon and CRLF: "A5:5A:0D:\r\n"
    // gives the three bytes A5 5A 0D.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("block.mak"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("A5:5A:0D:\r\n");
    file.close();
    EXPECT_EQ(parse({"--send", path}).options.sendBlock, QByteArray::fromHex("A55A0D"));
}

// Each case only has to produce some error; the message itself is not checked.
TEST(SimOptions, RejectsWhatTheModuleCannotBe) {
    const QStringList cases[] = {
        {"--only-at", "4800,e,8,1"},
        {"--only-at", "4000,n,8,1"},
        {"--only-at", "4800,m,8,1", "--speed", "9600"},
        {"--speed", "1000"},
        {"--address", "256"},
        {"--address", "G1"},
        {"--address", "0A"},  // decimal unless written 0x0A
        {"--work-form", "saving"},
        {"--freq", "433925"},
        {"--version", "K47-V2.10"},
        {"--mode", "sleepy"},
        {"--delay", "-1"},
        {"--echo-delay", "soon"},
        {"--loss", "0.1"},  // without --echo there is nothing to lose
        {"--echo", "--loss", "1.5"},
        {"--echo", "--ber", "-0.001"},
        {"--echo", "--ber", "nan"},
        {"--seed", "soon"},
        {"--send", "standard:21"},  // the blocks are 19, 47 and 191 bytes (20, 48, 192)
        {"--send", "/no/such/file"},
        {"--send", "/dev/zero"},  // no end to read to
        {"--interval", "500"},    // nothing is sent to time
        {"--send", "standard:19", "--interval", "0"},
        {"--send", "standard:19", "--jitter", "-5"},
        {"--pty", "--device", "/dev/ttyS0"},
        {"--device", "/dev/ttyS0", "--link", "/tmp/x"},
        {"--unknown"},
        {"stray"},
    };
    // Joining the arguments names the failing case in the test output.
    for (const QStringList& arguments : cases) {
        EXPECT_FALSE(parse(arguments).error.isEmpty()) << arguments.join(u' ').toStdString();
    }
}

}  // namespace
}  // namespace kcon::sim

namespace kcon::sim {
namespace {

struct SimRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// Waits at most 10 s; a timeout fails the test but still returns whatever output was collected.
SimRun runSim(const QStringList& arguments) {
    QProcess sim;
    sim.start(QStringLiteral(KCON_SIM_PATH), arguments);
    EXPECT_TRUE(sim.waitForFinished(10000));
    return {sim.exitCode(), QString::fromLocal8Bit(sim.readAllStandardOutput()),
            QString::fromLocal8Bit(sim.readAllStandardError())};
}

// A --version that ends the arguments prints the program's own version. A --link path that a
// regular file already holds must end with exit 1 and the refusal's errno text, never glibc's text
// for errno 0, and the file is left in place.
TEST(SimProgram, SaysItsVersionAndWhyALinkCannotBeMade) {
    const SimRun version = runSim({QStringLiteral("--version")});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_TRUE(version.out.startsWith(QStringLiteral("kcon-sim "))) << version.out.toStdString();

    QTemporaryDir dir;
    const QString taken = dir.filePath(QStringLiteral("taken"));
    QFile file(taken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const SimRun link = runSim({QStringLiteral("--link"), taken});
    EXPECT_EQ(link.exitCode, 1);
    EXPECT_TRUE(link.err.contains(QStringLiteral("File exists"))) << link.err.toStdString();
    EXPECT_FALSE(link.err.contains(QStringLiteral("Success"))) << link.err.toStdString();
    EXPECT_TRUE(QFileInfo(taken).isFile());  // never replaced
}

}  // namespace
}  // namespace kcon::sim

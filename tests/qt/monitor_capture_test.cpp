// The link monitor's capture as Wireshark sees it: kcon-cli writes it against kcon-sim, tshark
// reads it back through the dissector the package ships: in English, with the console's own
// reading kept as written, numbers that display filters compare, and a damaged capture read
// without a Lua error.

#include "sim_process.h"

#include "tests/qstring_printer.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

namespace kcon::testing {
namespace {

const QString kDissector = QStringLiteral(KCON_SOURCE_DIR "/packaging/wireshark/kcon.lua");

struct Packet {
    QString kind;
    QString direction;
    QString frame;  // the dissector's own decoding
    QString consoleMeaning;
    QString dtr;
};

// tshark's output for `arguments` after the dissector and the capture.
QString runTshark(const QString& tshark, const QString& capture, const QString& home,
                  const QStringList& arguments) {
    QProcess process;
    // No personal Wireshark settings or plugins of whoever runs the tests.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    process.setProcessEnvironment(environment);
    process.start(tshark,
                  QStringList{QStringLiteral("-X"), QStringLiteral("lua_script:") + kDissector,
                              QStringLiteral("-r"), capture} +
                      arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        ADD_FAILURE() << "tshark failed: " << process.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

std::vector<Packet> readWithTshark(const QString& tshark, const QString& capture,
                                   const QString& home, const QString& filter = {}) {
    QStringList arguments = {QStringLiteral("-T"), QStringLiteral("fields"),
                             QStringLiteral("-E"), QStringLiteral("separator=/t"),
                             QStringLiteral("-e"), QStringLiteral("kcon.kind"),
                             QStringLiteral("-e"), QStringLiteral("kcon.direction"),
                             QStringLiteral("-e"), QStringLiteral("kcon.frame"),
                             QStringLiteral("-e"), QStringLiteral("kcon.console_meaning"),
                             QStringLiteral("-e"), QStringLiteral("kcon.dtr")};
    if (!filter.isEmpty()) {
        arguments << QStringLiteral("-Y") << filter;
    }
    std::vector<Packet> packets;
    for (const QString& line :
         runTshark(tshark, capture, home, arguments).split(QLatin1Char('\n'))) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.size() == 5) {
            packets.push_back({fields[0], fields[1], fields[2], fields[3], fields[4]});
        }
    }
    return packets;
}

// kcon-cli `arguments` against a kcon-sim started with `simArguments`, with a capture.
void capture(const QStringList& simArguments, const QStringList& arguments, const QString& file) {
    const SimProcess sim(simArguments);
    ASSERT_FALSE(sim.path().isEmpty());
    QProcess cli;
    cli.start(QStringLiteral(KCON_CLI_PATH),
              arguments + QStringList{QStringLiteral("--port"), sim.path(),
                                      QStringLiteral("--pcapng"), file, QStringLiteral("--quiet")});
    ASSERT_TRUE(cli.waitForFinished(90000));
    ASSERT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
}

// Every command and reply the console wrote and read is decoded, in English, and the console's
// own reading is kept beside it as kcon-cli wrote it; a frequency set is there with its values.
TEST(MonitorCapture, TsharkDecodesTheConsolesFramesInEnglish) {
    const QString tshark = QStandardPaths::findExecutable(QStringLiteral("tshark"));
    if (tshark.isEmpty()) {
        GTEST_SKIP() << "tshark is not installed (scripts/setup.sh installs it)";
    }
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("set.pcapng"));
    capture({},
            {QStringLiteral("set"), QStringLiteral("--tx"), QStringLiteral("434000"),
             QStringLiteral("--rx"), QStringLiteral("433000")},
            file);

    const std::vector<Packet> packets = readWithTshark(tshark, file, dir.path());
    int decoded = 0;
    bool setSeen = false;
    bool answerSeen = false;
    for (const Packet& packet : packets) {
        if (packet.kind != QStringLiteral("0") && packet.kind != QStringLiteral("1")) {
            continue;
        }
        ++decoded;
        EXPECT_FALSE(packet.frame.isEmpty()) << packet.consoleMeaning.toStdString();
        if (packet.frame == QStringLiteral("Set Frequency: TX 434.000 MHz, RX 433.000 MHz")) {
            setSeen = true;
            EXPECT_EQ(packet.consoleMeaning,
                      QStringLiteral("设置频率 发射 434.000 MHz 接收 433.000 MHz"));
            EXPECT_EQ(packet.direction, QStringLiteral("PC→Module"));
            EXPECT_EQ(packet.dtr, QStringLiteral("1"));
        }
        if (packet.frame == QStringLiteral("Frequency: TX 434.000 MHz, RX 433.000 MHz")) {
            answerSeen = true;
            EXPECT_EQ(packet.direction, QStringLiteral("Module→PC"));
        }
    }
    EXPECT_GE(decoded, 20);  // two status passes and the set
    EXPECT_TRUE(setSeen);
    EXPECT_TRUE(answerSeen);
}

// Display filters compare numbers: the frequency in kHz finds the status pass's frequency
// reply, and the passive address the number status reports for it.
TEST(MonitorCapture, FiltersFindFrequenciesAndTheAddressByNumber) {
    const QString tshark = QStandardPaths::findExecutable(QStringLiteral("tshark"));
    if (tshark.isEmpty()) {
        GTEST_SKIP() << "tshark is not installed (scripts/setup.sh installs it)";
    }
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("status.pcapng"));
    capture({QStringLiteral("--mode"), QStringLiteral("passive"), QStringLiteral("--address"),
             QStringLiteral("10")},
            {QStringLiteral("status")}, file);

    const std::vector<Packet> tx =
        readWithTshark(tshark, file, dir.path(), QStringLiteral("kcon.tx == 433925"));
    ASSERT_EQ(tx.size(), 1u);
    EXPECT_EQ(tx[0].frame, QStringLiteral("Frequency: TX 433.925 MHz, RX 433.875 MHz"));
    EXPECT_EQ(tx[0].direction, QStringLiteral("Module→PC"));
    EXPECT_EQ(readWithTshark(tshark, file, dir.path(), QStringLiteral("kcon.rx > 434000")).size(),
              0u);

    const std::vector<Packet> address =
        readWithTshark(tshark, file, dir.path(), QStringLiteral("kcon.address == 10"));
    ASSERT_EQ(address.size(), 1u);
    EXPECT_EQ(address[0].frame, QStringLiteral("Passive Address: 10"));
    EXPECT_EQ(address[0].consoleMeaning, QStringLiteral("被动地址 10"));
}

// A damaged capture: a meaning length of 0xFFFF in a short packet, and every packet's bytes
// changed at random. Each reads without a Lua error; the first is marked malformed.
TEST(MonitorCapture, DamagedPacketsAreMarkedMalformedNotLuaErrors) {
    const QString tshark = QStandardPaths::findExecutable(QStringLiteral("tshark"));
    if (tshark.isEmpty()) {
        GTEST_SKIP() << "tshark is not installed (scripts/setup.sh installs it)";
    }
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("status.pcapng"));
    capture({}, {QStringLiteral("status")}, file);

    QFile whole(file);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    QByteArray bytes = whole.readAll();
    // Blocks: type and total length (little-endian), the first enhanced packet block's data
    // after its 28 bytes of header.
    qsizetype at = 0;
    while (at + 8 <= bytes.size() && qFromLittleEndian<quint32>(bytes.constData() + at) != 6) {
        at += qFromLittleEndian<quint32>(bytes.constData() + at + 4);
    }
    ASSERT_LT(at + 28 + 6, bytes.size());
    bytes[at + 28 + 4] = char(0xFF);
    bytes[at + 28 + 5] = char(0xFF);
    const QString damaged = dir.filePath(QStringLiteral("damaged.pcapng"));
    QFile out(damaged);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    out.close();

    const QString verbose = QStringLiteral("-V");
    const QString first = runTshark(tshark, damaged, dir.path(), {verbose});
    EXPECT_FALSE(first.contains(QStringLiteral("Lua Error"))) << first.toStdString();
    EXPECT_TRUE(first.contains(QStringLiteral("Expert Info (Error/Malformed)")));

    const QString editcap = QStandardPaths::findExecutable(QStringLiteral("editcap"));
    if (editcap.isEmpty()) {
        return;
    }
    for (const QString& seed : {QStringLiteral("1"), QStringLiteral("7"), QStringLiteral("23")}) {
        const QString fuzzed = dir.filePath(QStringLiteral("fuzzed-%1.pcapng").arg(seed));
        QProcess mangle;
        mangle.start(editcap, {QStringLiteral("-E"), QStringLiteral("0.2"),
                               QStringLiteral("--seed"), seed, file, fuzzed});
        ASSERT_TRUE(mangle.waitForFinished(30000));
        const QString read = runTshark(tshark, fuzzed, dir.path(), {verbose});
        EXPECT_FALSE(read.contains(QStringLiteral("Lua Error"))) << seed.toStdString();
    }
}

}  // namespace
}  // namespace kcon::testing

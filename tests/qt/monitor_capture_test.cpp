// The link monitor's capture as Wireshark sees it: kcon-cli writes it against kcon-sim, tshark
// reads it back through the dissector the package ships.

#include "sim_process.h"

#include "tests/qstring_printer.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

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

std::vector<Packet> readWithTshark(const QString& tshark, const QString& capture,
                                   const QString& home) {
    QProcess process;
    // No personal Wireshark settings or plugins of whoever runs the tests.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    process.setProcessEnvironment(environment);
    process.start(
        tshark,
        {QStringLiteral("-X"), QStringLiteral("lua_script:") + kDissector, QStringLiteral("-r"),
         capture, QStringLiteral("-T"), QStringLiteral("fields"), QStringLiteral("-E"),
         QStringLiteral("separator=/t"), QStringLiteral("-e"), QStringLiteral("kcon.kind"),
         QStringLiteral("-e"), QStringLiteral("kcon.direction"), QStringLiteral("-e"),
         QStringLiteral("kcon.frame"), QStringLiteral("-e"), QStringLiteral("kcon.console_meaning"),
         QStringLiteral("-e"), QStringLiteral("kcon.dtr")});
    std::vector<Packet> packets;
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        ADD_FAILURE() << "tshark failed: " << process.readAllStandardError().toStdString();
        return packets;
    }
    for (const QString& line :
         QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.size() == 5) {
            packets.push_back({fields[0], fields[1], fields[2], fields[3], fields[4]});
        }
    }
    return packets;
}

// Every command and reply the console wrote and read decodes in Wireshark to what the console
// made of it, and a frequency set is there with its values.
TEST(MonitorCapture, TsharkDecodesTheConsolesFramesAsTheMonitorDid) {
    const QString tshark = QStandardPaths::findExecutable(QStringLiteral("tshark"));
    if (tshark.isEmpty()) {
        GTEST_SKIP() << "tshark is not installed (scripts/setup.sh installs it)";
    }
    const SimProcess sim({});
    ASSERT_FALSE(sim.path().isEmpty());
    QTemporaryDir dir;
    const QString capture = dir.filePath(QStringLiteral("set.pcapng"));
    QProcess cli;
    cli.start(QStringLiteral(KCON_CLI_PATH),
              {QStringLiteral("set"), QStringLiteral("--port"), sim.path(), QStringLiteral("--tx"),
               QStringLiteral("434000"), QStringLiteral("--rx"), QStringLiteral("433000"),
               QStringLiteral("--pcapng"), capture, QStringLiteral("--quiet")});
    ASSERT_TRUE(cli.waitForFinished(90000));
    ASSERT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();

    const std::vector<Packet> packets = readWithTshark(tshark, capture, dir.path());
    int decoded = 0;
    bool setSeen = false;
    bool answerSeen = false;
    for (const Packet& packet : packets) {
        if (packet.kind != QStringLiteral("0") && packet.kind != QStringLiteral("1")) {
            continue;
        }
        ++decoded;
        EXPECT_EQ(packet.frame, packet.consoleMeaning) << packet.direction.toStdString();
        if (packet.frame == QStringLiteral("设置频率 发射 434.000 MHz 接收 433.000 MHz")) {
            setSeen = true;
            EXPECT_EQ(packet.direction, QStringLiteral("PC→模块"));
            EXPECT_EQ(packet.dtr, QStringLiteral("1"));
        }
        if (packet.frame == QStringLiteral("频率 发射 434.000 MHz 接收 433.000 MHz")) {
            answerSeen = true;
            EXPECT_EQ(packet.direction, QStringLiteral("模块→PC"));
        }
    }
    EXPECT_GE(decoded, 20);  // two status passes and the set
    EXPECT_TRUE(setSeen);
    EXPECT_TRUE(answerSeen);
}

}  // namespace
}  // namespace kcon::testing

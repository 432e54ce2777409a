// Large user data on the real Qt windows: how long the event loop is held while a user data
// file is refused, loaded, sent and shown.
//
//   kcon_bench_large_user_data [--blocks N]
//
// 1. A 10 MB userdata3.mak: the continuous-send window opens with a message naming the limit.
// 2. A file just under the limit (core::kMaxFileBytes): the window loads it, and sends it as
//    user data in active mode, N blocks (3) over a pseudo-terminal drained by a far end.
// 3. Hex text shown in the send area (the main window's Text4), at growing sizes up to what a
//    megabyte file holds, to find the size that a display keeps under 100 ms.

#include "bench/bench_support.h"
#include "core/hex_text.h"
#include "core/work_files.h"
#include "datatests/data_files.h"

#include <QComboBox>
#include <QCommandLineParser>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <cstdio>

using namespace kcon::bench;

namespace {

// A user data file of `bytes` data bytes ("5A:" each) and CR LF.
QByteArray userDataFile(qsizetype bytes) {
    QByteArray file;
    file.reserve(3 * bytes + 2);
    for (qsizetype k = 0; k < bytes; ++k) {
        file.append("5A:");
    }
    return file;
}

QWidget* openDataset(ConsoleOnPty& bench) {
    child<QPushButton>(bench.mainWidget(), "Command13")->click();
    QWidget* dataset = nullptr;
    waitFor([&] { return (dataset = topLevel("dataset")) != nullptr; }, 10s);
    return dataset;
}

void closeDataset(QWidget* dataset, const char* button) {
    child<QPushButton>(dataset, button)->click();
    waitFor([] { return topLevel("dataset") == nullptr; }, 2s);
}

}  // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption blocksOption("blocks", "Blocks of the large file to send (3).", "N",
                                          "3");
    parser.addOption(blocksOption);
    parser.process(app);
    const int blocks = std::max(1, parser.value(blocksOption).toInt());

    QTemporaryDir dir;
    ConsoleOnPty bench(dir.path(), 57600);
    if (!bench.opened) {
        std::fprintf(stderr, "cannot open the pseudo-terminal\n");
        return 1;
    }
    const kcon::core::WorkFiles& files = bench.console->files();
    FarEnd far(bench.pty.masterFd(), 100ms, std::nullopt);
    MessageBoxAnswerer answerer;
    Heartbeat heartbeat;
    waitFor([] { return false; }, 300ms);  // settled

    // 1. Ten megabytes: refused when read, with the limit named.
    const qsizetype tenMegabytes = 10 * 1000 * 1000 / 3;
    files.writeLine(kcon::datatests::kUserDataFile, userDataFile(tenMegabytes));
    heartbeat.reset();
    QWidget* dataset = openDataset(bench);
    const double refuseStall = heartbeat.longestGapMs();
    std::printf("1. 10 MB user data file (%lld bytes)\n",
                static_cast<long long>(3 * tenMegabytes + 2));
    for (const QString& text : answerer.texts()) {
        std::printf("   message: %s\n", qPrintable(QString(text).replace('\n', ' ')));
    }
    std::printf("   longest stall while opening the window: %.1f ms\n", refuseStall);
    if (dataset == nullptr) {
        std::fprintf(stderr, "the window did not open\n");
        return 1;
    }
    closeDataset(dataset, "Command2");

    // 2. Just under the limit: loaded, then sent as user data.
    const qsizetype largest = (kcon::core::kMaxFileBytes - 2) / 3;
    const QByteArray line = userDataFile(largest);
    files.writeLine(kcon::datatests::kUserDataFile, line);
    heartbeat.reset();
    dataset = openDataset(bench);
    const double loadStall = heartbeat.longestGapMs();
    std::printf(
        "2. user data file just under the limit of %lld bytes (%lld bytes, %lld data bytes)\n",
        static_cast<long long>(kcon::core::kMaxFileBytes), static_cast<long long>(line.size() + 2),
        static_cast<long long>(largest));
    std::printf("   longest stall while opening the window: %.1f ms\n", loadStall);
    child<QRadioButton>(dataset, "Option2")->click();
    child<QComboBox>(dataset, "Combo1")->setCurrentText(QStringLiteral("500"));
    heartbeat.reset();
    const long long before = far.bytesReceived();
    const Clock::time_point sendStart = Clock::now();
    child<QPushButton>(dataset, "Command1")->click();
    const bool sent = waitFor([&] { return far.bytesReceived() - before >= blocks * largest; },
                              std::chrono::milliseconds(500 * blocks + 30000));
    const double sendStall = heartbeat.longestGapMs();
    const double sendTook = toMs(Clock::now() - sendStart);
    closeDataset(dataset, "Command3");
    std::printf("   %d block(s) sent%s in %.0f ms; longest stall while sending: %.1f ms\n", blocks,
                sent ? "" : " (NOT all arrived)", sendTook, sendStall);

    // 3. Showing hex text of growing size in the send area, up to what a megabyte file holds.
    std::printf("3. hex text shown in the send area (Text4): setText, then until painted\n");
    const QString text = kcon::core::toHexColon(QByteArray((1024 * 1024 - 2) / 3, '\x5A'));
    const qsizetype atLimit = kcon::datatests::fieldRead(line).size();
    kcon::ui::TextBox& area = *bench.console->mainWindow().Text4;
    for (const qsizetype characters :
         {qsizetype(3 * 1024), qsizetype(12 * 1024), qsizetype(48 * 1024), qsizetype(96 * 1024),
          atLimit, qsizetype(192 * 1024), qsizetype(384 * 1024), text.size()}) {
        heartbeat.reset();
        const Clock::time_point shown = Clock::now();
        area.setText(text.left(characters));
        const double call = toMs(Clock::now() - shown);
        waitFor([] { return false; }, 300ms);  // painted and idle again
        std::printf(
            "   %8lld characters (file of %7lld bytes)%s: setText %.1f ms, longest stall "
            "%.1f ms\n",
            static_cast<long long>(characters), static_cast<long long>(characters + 2),
            characters == atLimit ? " at the limit" : "", call, heartbeat.longestGapMs());
        area.setText(QString());
        waitFor([] { return false; }, 100ms);
    }
    return 0;
}

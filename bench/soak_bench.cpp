// A soak in real time: the console as `kcon --demo` builds it (the Qt windows, the real serial
// port, kcon-sim on a pseudo-terminal looping data back with 2 % loss and 0.02 % bit errors),
// with a continuous send going for the time given (started again whenever it ends at its
// largest count). Samples the resident set every 10 s and prints each sample and the slope.
// Run it through bench/soak, which starts it under Xvfb.
//
//   kcon_bench_soak [--seconds S] [--interval MS]
//
// Defaults: 600 s, a block every 50 ms.

#include "bench/bench_support.h"

#include <QComboBox>
#include <QCommandLineParser>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <cstdio>

using namespace kcon::bench;
using namespace std::chrono_literals;

namespace {

constexpr auto kSampleEvery = 10s;

struct Sample {
    double seconds;
    double rssKb;
};

double slopeKbPerMinute(const std::vector<Sample>& samples) {
    // After the first minute: buffers and histograms reach their size.
    double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (const Sample& s : samples) {
        if (s.seconds < 60) {
            continue;
        }
        n += 1;
        sx += s.seconds;
        sy += s.rssKb;
        sxx += s.seconds * s.seconds;
        sxy += s.seconds * s.rssKb;
    }
    const double d = n * sxx - sx * sx;
    return d == 0 ? 0 : 60 * (n * sxy - sx * sy) / d;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("The demo console with a continuous send for a given time; its RSS."));
    parser.addHelpOption();
    const QCommandLineOption secondsOption(QStringLiteral("seconds"),
                                           QStringLiteral("how long to run"), QStringLiteral("S"),
                                           QStringLiteral("600"));
    const QCommandLineOption intervalOption(QStringLiteral("interval"),
                                            QStringLiteral("the continuous send's interval"),
                                            QStringLiteral("MS"), QStringLiteral("50"));
    parser.addOptions({secondsOption, intervalOption});
    parser.process(app);
    const auto runFor = std::chrono::seconds(std::max(10, parser.value(secondsOption).toInt()));
    const QString interval = parser.value(intervalOption);

    // The simulator as --demo starts it.
    QProcess sim;
    sim.start(QStringLiteral(KCON_SIM_PATH),
              {QStringLiteral("--pty"), QStringLiteral("--echo"), QStringLiteral("--loss"),
               QStringLiteral("0.02"), QStringLiteral("--ber"), QStringLiteral("0.0002")});
    if (!sim.waitForReadyRead(5000)) {
        std::fprintf(stderr, "kcon-sim did not start\n");
        return 1;
    }
    const QString pty = QString::fromLocal8Bit(sim.readLine()).trimmed();
    kcon::platform::PortMap ports;
    ports.setDevice(1, pty);
    kcon::qtui::QtToolkit toolkit;
    kcon::platform::ThreadSleeper sleeper;
    kcon::platform::QtSerialPort port(ports);
    QTemporaryDir dataDir;
    kcon::app::Console console(toolkit, port, sleeper, dataDir.path());
    MessageBoxAnswerer answerer;
    console.start();
    if (!waitFor([] { return topLevel("canshuset") != nullptr; }, 5s)) {
        std::fprintf(stderr, "no set-up dialog\n");
        return 1;
    }
    child<QPushButton>(topLevel("canshuset"), "Command1")->click();
    QWidget* main = kcon::qtui::QtToolkit::widgetOf(console.mainWindow().window());
    waitFor([&] { return !console.state().reply_flag && topLevel("canshuset") == nullptr; }, 15s);
    waitFor([] { return false; }, 1s);

    int sends = 0;
    const auto startSend = [&] {
        child<QPushButton>(main, "Command13")->click();
        QWidget* dataset = nullptr;
        if (!waitFor([&] { return (dataset = topLevel("dataset")) != nullptr; }, 5s)) {
            return;
        }
        child<QComboBox>(dataset, "Combo1")->setCurrentText(interval);
        child<QPushButton>(dataset, "Command1")->click();
        ++sends;
    };
    const auto closeReport = [] {
        if (QWidget* report = topLevel("linkreport")) {
            child<QPushButton>(report, "Command1")->click();
        }
    };
    startSend();
    std::vector<Sample> samples;
    QElapsedTimer clock;
    clock.start();
    std::printf("   time   RSS (kB)\n");
    while (clock.elapsed() < std::chrono::milliseconds(runFor).count()) {
        const auto next = std::chrono::milliseconds(clock.elapsed()) + kSampleEvery;
        waitFor([&] { return std::chrono::milliseconds(clock.elapsed()) >= next; }, kSampleEvery);
        if (topLevel("dataset") == nullptr) {
            // The largest count was reached: the report, then the next send.
            closeReport();
            startSend();
        }
        const Sample sample{double(clock.elapsed()) / 1000.0, double(statusKb("VmRSS"))};
        samples.push_back(sample);
        std::printf("%6.0f s %10.0f\n", sample.seconds, sample.rssKb);
        std::fflush(stdout);
    }
    if (QWidget* dataset = topLevel("dataset")) {
        child<QPushButton>(dataset, "Command3")->click();
    }
    waitFor([] { return false; }, 3s);
    std::printf("continuous sends started: %d, every %s ms\n", sends, qPrintable(interval));
    std::printf("RSS %.1f MB at the first sample, %.1f MB at the last, peak %.1f MB\n",
                mb(static_cast<long long>(samples.front().rssKb)),
                mb(static_cast<long long>(samples.back().rssKb)), mb(statusKb("VmHWM")));
    std::printf("RSS slope after the first minute: %+.1f kB per minute\n",
                slopeKbPerMinute(samples));
    sim.terminate();
    sim.waitForFinished(2000);
    return 0;
}

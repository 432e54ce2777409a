// How long `kcon-cli status` takes against kcon-sim on a pseudo-terminal, from the program's
// start to its end, run after run. The console's own pauses for a first status pass are
// 2000 ms before the presence query, 1000 ms before the first query and eight steps of 300 ms:
// 5.4 s less the last step's wait, about 5.1 s, plus the module's answers.
//
//   kcon_bench_cli_status [--runs N] [--speed BAUD]

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Times kcon-cli status against kcon-sim."));
    parser.addHelpOption();
    const QCommandLineOption runsOption(QStringLiteral("runs"), QStringLiteral("Runs (default 5)."),
                                        QStringLiteral("N"), QStringLiteral("5"));
    const QCommandLineOption speedOption(QStringLiteral("speed"),
                                         QStringLiteral("Line speed (default 9600)."),
                                         QStringLiteral("BAUD"), QStringLiteral("9600"));
    parser.addOptions({runsOption, speedOption});
    parser.process(app);
    const int runs = std::max(1, parser.value(runsOption).toInt());
    const QString speed = parser.value(speedOption);

    QProcess sim;
    sim.start(QStringLiteral(KCON_SIM_PATH),
              {QStringLiteral("--pty"), QStringLiteral("--speed"), speed});
    if (!sim.waitForStarted(5000) || !sim.waitForReadyRead(5000)) {
        std::fprintf(stderr, "kcon-sim did not start\n");
        return 1;
    }
    const QString pty = QString::fromLocal8Bit(sim.readLine()).trimmed();

    std::vector<double> seconds;
    for (int run = 0; run < runs; ++run) {
        QProcess cli;
        QElapsedTimer elapsed;
        elapsed.start();
        cli.start(QStringLiteral(KCON_CLI_PATH),
                  {QStringLiteral("status"), QStringLiteral("--port"), pty,
                   QStringLiteral("--speed"), speed});
        if (!cli.waitForFinished(60000) || cli.exitCode() != 0) {
            std::fprintf(stderr, "run %d failed: %s\n", run + 1,
                         cli.readAllStandardError().constData());
            return 1;
        }
        seconds.push_back(elapsed.nsecsElapsed() / 1e9);
        std::printf("run %d: %.3f s\n", run + 1, seconds.back());
    }
    sim.kill();
    sim.waitForFinished();
    std::sort(seconds.begin(), seconds.end());
    std::printf("kcon-cli status at %s: min %.3f s, median %.3f s, max %.3f s over %d runs\n",
                qPrintable(speed), seconds.front(), seconds[seconds.size() / 2], seconds.back(),
                runs);
    return 0;
}

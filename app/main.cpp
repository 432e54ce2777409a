// kcon: the console for K-series data-radio modules.
//
//   kcon [--port N=DEVICE]... [--demo [--demo-send BLOCK]] [--lang zh|en] [--records FILE]
//
// The port numbers stand for the serial devices the machine lists (USB and ACM adapters first);
// --port N=DEVICE pins number N to DEVICE, and a number with no device behind it is
// /dev/ttyS{N-1}. --demo starts the module simulator kcon-sim beside this program and puts it on
// port 1, echoing data sent in active mode; with --demo-send it also sends BLOCK every 700 ms on
// its own, as a second module would in a transmission test, for the receive statistics.
// --lang picks the console's language over the one chosen in its help menu and the locale's.
// --records names the production test's record store in place of the one under the user's data
// directory.

#include "app/console.h"
#include "app/language.h"
#include "app/stop_signals.h"
#include "core/main_window.h"
#include "core/main_window_texts.h"
#include "core/texts.h"
#include "platform/qt/qt_port_enumeration.h"
#include "platform/qt/qt_serial_port.h"
#include "platform/qt/thread_sleeper.h"
#include "simulation/module_model.h"
#include "simulation/sim_options.h"
#include "ui/qt/qt_toolkit.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QIcon>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <variant>

#include <sys/prctl.h>

namespace {

constexpr int kUsageError = 2;
constexpr int kStartError = 1;
constexpr int kHighestPort = 8;
constexpr int kDemoPort = 1;
constexpr auto kSimulatorStart = std::chrono::seconds(5);  // to start and name its tty

// The simulator's command line in demo mode, without the program name. With echo, data sent in
// active mode comes back into the receive area, as from a second module looping it: what a
// transmission test shows with real hardware. A little loss and a few bit errors give the
// continuous send's link statistics something to show, and the receive statistics too when the
// simulated module sends a block of its own (`send`, kcon-sim's --send; empty: none).
QStringList simulatorArguments(const QString& send) {
    QStringList arguments = {QStringLiteral("--pty"),  QStringLiteral("--echo"),
                             QStringLiteral("--loss"), QStringLiteral("0.02"),
                             QStringLiteral("--ber"),  QStringLiteral("0.0002")};
    if (!send.isEmpty()) {
        arguments << QStringLiteral("--send") << send;
    }
    return arguments;
}

struct Options {
    kcon::platform::PortMap ports;
    bool demo = false;
    QString demoSend;  // the block the demo's module sends on its own; empty: none
    std::optional<kcon::app::Language> language;  // --lang
    QString records;                              // --records; empty: the default store
};

void printLine(std::FILE* stream, const QString& text) {
    std::fprintf(stream, "%s\n", text.toLocal8Bit().constData());
}

int usageError(const QString& message) {
    printLine(stderr, QStringLiteral("kcon: ") + message);
    printLine(stderr, QStringLiteral("Try 'kcon --help' for more information."));
    return kUsageError;
}

// Options or the exit code: 0 after --help or --version, kUsageError for a bad command line.
std::variant<Options, int> parseCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Console for K-series serial data-radio modules."));
    const QCommandLineOption portOption(
        QStringLiteral("port"),
        QStringLiteral("Pin port number N (1 to %1) to DEVICE; the serial devices found "
                       "take the other numbers. May be given more than once.")
            .arg(kHighestPort),
        QStringLiteral("N=DEVICE"));
    const QCommandLineOption demoOption(
        QStringLiteral("demo"),
        QStringLiteral("Start the module simulator kcon-sim and put it on port %1.")
            .arg(kDemoPort));
    const QCommandLineOption demoSendOption(
        QStringLiteral("demo-send"),
        QStringLiteral("With --demo: the simulated module also sends BLOCK every 700 ms, as a "
                       "second module would (standard:19, standard:47, standard:191 or a file "
                       "like userdata3.mak): see 数据设置 > 接收统计."),
        QStringLiteral("BLOCK"));
    // Not addHelpOption(): its --help-all offers Qt's own options, which this program, parsing
    // before QApplication exists, does not take.
    const QCommandLineOption helpOption({QStringLiteral("h"), QStringLiteral("help")},
                                        QStringLiteral("Show this help and exit."));
    const QCommandLineOption versionOption({QStringLiteral("v"), QStringLiteral("version")},
                                           QStringLiteral("Show the version and exit."));
    const QCommandLineOption languageOption(
        QStringLiteral("lang"),
        QStringLiteral("The console's language: zh (Chinese) or en (English). Without it: the "
                       "one chosen under 帮助 > Language / 语言, else the locale's (Chinese for "
                       "zh and for C/POSIX, English for any other)."),
        QStringLiteral("zh|en"));
    const QCommandLineOption recordsOption(
        QStringLiteral("records"),
        QStringLiteral("The record store of 生产参数设置 > 生产测试 (an SQLite file, made when "
                       "missing) in place of kcon/records.sqlite under the user's data "
                       "directory."),
        QStringLiteral("FILE"));
    parser.addOptions({portOption, demoOption, demoSendOption, languageOption, recordsOption,
                       helpOption, versionOption});

    if (!parser.parse(arguments)) {
        return usageError(parser.errorText());
    }
    if (parser.isSet(helpOption)) {
        // Without a QCoreApplication the parser cannot know the program's name.
        QString help = parser.helpText();
        help.replace(QStringLiteral("<executable_name>"), QStringLiteral("kcon"));
        std::fputs(help.toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (parser.isSet(versionOption)) {
        printLine(stdout, QStringLiteral("kcon ") + QStringLiteral(KCON_VERSION));
        return 0;
    }
    if (!parser.positionalArguments().isEmpty()) {
        return usageError(QStringLiteral("unexpected argument '%1'")
                              .arg(parser.positionalArguments().constFirst()));
    }

    Options options;
    options.demo = parser.isSet(demoOption);
    options.records = parser.value(recordsOption);
    options.demoSend = parser.value(demoSendOption);
    if (parser.isSet(demoSendOption) && !options.demo) {
        return usageError(QStringLiteral("--demo-send needs --demo"));
    }
    if (parser.isSet(demoSendOption) && kcon::sim::parseSendBlock(options.demoSend).isEmpty()) {
        return usageError(QStringLiteral("--demo-send: '%1' is no block; give standard:19, "
                                         "standard:47, standard:191 (or standard:20, :48, :192) "
                                         "or a file of hex-colon text like userdata3.mak")
                              .arg(options.demoSend));
    }
    if (parser.isSet(languageOption)) {
        options.language = kcon::app::languageNamed(parser.value(languageOption));
        if (!options.language) {
            return usageError(QStringLiteral("--lang takes zh or en; got '%1'")
                                  .arg(parser.value(languageOption)));
        }
    }
    static const QRegularExpression portPattern(QStringLiteral("^(\\d+)=(.+)$"));
    for (const QString& value : parser.values(portOption)) {
        const QRegularExpressionMatch match = portPattern.match(value);
        if (!match.hasMatch()) {
            return usageError(
                QStringLiteral("--port takes N=DEVICE, for example 1=/dev/ttyUSB0; got '%1'")
                    .arg(value));
        }
        const int number = match.captured(1).toInt();
        if (number < 1 || number > kHighestPort) {
            return usageError(QStringLiteral("--port: port number %1 is not between 1 and %2")
                                  .arg(match.captured(1))
                                  .arg(kHighestPort));
        }
        if (options.demo && number == kDemoPort) {
            return usageError(QStringLiteral("--demo puts the simulator on port %1; map "
                                             "another port number with --port")
                                  .arg(kDemoPort));
        }
        if (options.ports.isMapped(number)) {
            return usageError(QStringLiteral("--port: port number %1 is given twice").arg(number));
        }
        options.ports.setDevice(number, match.captured(2));
    }
    return options;
}

// The module simulator of --demo. It prints the path of its pseudo-terminal as its first line
// and runs until this program ends, or dies with it.
class Simulator {
public:
    Simulator() = default;
    ~Simulator() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    // The simulator's pseudo-terminal, or nullopt with error set.
    std::optional<QString> start(const QString& send, QString& error) {
        const QString program =
            QCoreApplication::applicationDirPath() + QStringLiteral("/kcon-sim");
        m_process.setProgram(program);
        m_process.setArguments(simulatorArguments(send));
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        m_process.start(QIODevice::ReadOnly);
        if (!m_process.waitForStarted(
                static_cast<int>(std::chrono::milliseconds(kSimulatorStart).count()))) {
            error = QStringLiteral("cannot start the simulator %1: %2")
                        .arg(program, m_process.errorString());
            return std::nullopt;
        }
        const QDeadlineTimer deadline(kSimulatorStart);
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
                error = m_process.state() == QProcess::NotRunning
                            ? QStringLiteral(
                                  "the simulator %1 ended before naming its "
                                  "pseudo-terminal (exit code %2)")
                                  .arg(program)
                                  .arg(m_process.exitCode())
                            : QStringLiteral(
                                  "the simulator %1 did not name its pseudo-terminal "
                                  "within %2 s")
                                  .arg(program)
                                  .arg(kSimulatorStart.count());
                return std::nullopt;
            }
        }
        const QString path = QString::fromLocal8Bit(m_process.readLine()).trimmed();
        // Anything it prints later is of no use here; not reading it would pile it up.
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, &m_process,
                         [this] { m_process.readAllStandardOutput(); });
        if (path.isEmpty() || !QFileInfo::exists(path)) {
            error = QStringLiteral("the simulator %1 named no usable pseudo-terminal ('%2')")
                        .arg(program, path);
            return std::nullopt;
        }
        return path;
    }

private:
    QProcess m_process;
};

// Without a usable display Qt prints a few lines and ends the program with abort() and a core
// dump from inside QApplication's constructor. Until the window system is up, its messages are
// held back, and a fatal one ends the program cleanly with one line that says what is wrong.
QString& firstStartMessage() {
    static QString message;
    return message;
}

void fatalBeforeDisplay(QtMsgType type, const QMessageLogContext&, const QString& message) {
    QString& first = firstStartMessage();
    if (first.isEmpty()) {
        first = message.section(QLatin1Char('\n'), 0, 0).trimmed();
    }
    if (type != QtFatalMsg) {
        return;
    }
    printLine(stderr, QStringLiteral("kcon: cannot open a display (%1); start it on a desktop, "
                                     "or under xvfb-run as ./run.sh does")
                          .arg(first));
    std::fflush(stderr);
    std::_Exit(kStartError);
}

void warnWithoutChineseFont() {
    if (QFontDatabase::families(QFontDatabase::SimplifiedChinese).isEmpty()) {
        printLine(stderr, QStringLiteral("kcon: no font with Chinese characters is installed; "
                                         "the console's texts will not show. Install one, "
                                         "e.g. 'apt-get install fonts-wqy-zenhei'."));
    }
}

// Demo mode says in the main window that no radio is attached, and at which settings the
// simulated module answers (the set-up dialog's defaults, unless the simulator is told other).
void showDemoNotice(kcon::app::Console& console, const QString& send) {
    namespace t = kcon::core::main_texts;
    namespace texts = kcon::core::texts;
    const kcon::sim::ParsedOptions parsed = kcon::sim::parseSimOptions(
        QStringList{QStringLiteral("kcon-sim")} + simulatorArguments(send));
    const kcon::sim::LineSettings line =
        kcon::sim::ModuleModel(parsed.options.module).ownLineSettings();
    const QString& dataBits =
        line.parity == kcon::sim::Parity::Mark ? texts::kChoiceMark : texts::kChoiceNone;
    console.showDemoNotice({t::kDemoContactMode, t::kDemoContactSimulator.arg(kDemoPort),
                            t::kDemoContactSettings.arg(line.baudRate).arg(dataBits)});
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication::setApplicationName(QStringLiteral("kcon"));
    QCoreApplication::setOrganizationName(QStringLiteral("kcon"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KCON_VERSION));
    // Docks and Wayland compositors match the window to the installed menu entry (its icon and
    // name) by this.
    QGuiApplication::setDesktopFileName(QStringLiteral("kcon"));

    // Parsed before QApplication exists, so --help and a bad option need no display.
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    auto parsed = parseCommandLine(arguments);
    if (const int* exitCode = std::get_if<int>(&parsed)) {
        return *exitCode;
    }
    Options& options = std::get<Options>(parsed);

    const QtMessageHandler defaultHandler = qInstallMessageHandler(fatalBeforeDisplay);
    QApplication app(argc, argv);
    qInstallMessageHandler(defaultHandler);
    warnWithoutChineseFont();

    // The console's texts and Qt's own in one language, before any window or text is made.
    QSettings settings;
    const kcon::app::Language language = kcon::app::chooseLanguage(
        options.language, kcon::app::rememberedLanguage(settings), QLocale::system().uiLanguages());
    if (!kcon::app::installConsoleTranslation(language)) {
        printLine(stderr, QStringLiteral("kcon: the English translation is missing from this "
                                         "build; the console speaks Chinese."));
    }
    kcon::qtui::installQtTranslations(language == kcon::app::Language::Chinese);

    Simulator simulator;
    if (options.demo) {
        QString error;
        const std::optional<QString> pty = simulator.start(options.demoSend, error);
        if (!pty) {
            printLine(stderr, QStringLiteral("kcon: --demo: ") + error);
            return kStartError;
        }
        options.ports.setDevice(kDemoPort, *pty, kcon::core::texts::kSimulatedModule);
    }

    kcon::app::StopSignals stopSignals;
    kcon::qtui::QtToolkit toolkit;
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/kcon/icon.png")));
    kcon::platform::QtSerialPort port;
    kcon::platform::ThreadSleeper sleeper;
    const kcon::platform::QtPortEnumeration enumeration;
    kcon::app::Console console(toolkit, port, sleeper, QStringLiteral("."),
                               {&enumeration, options.ports});
    // Stopped by the system (kill, Ctrl+C, a logout): as the operator closing the window.
    stopSignals.onStop([&console] { console.mainWindow().Form_Unload(); });
    console.setRecordsPath(options.records);
    if (options.demo) {
        showDemoNotice(console, options.demoSend);
    }
    console.offerLanguages(language, [&settings](kcon::app::Language chosen) {
        return kcon::app::rememberLanguage(settings, chosen)
                   ? QString()
                   : QDir::toNativeSeparators(settings.fileName());
    });
    console.start();
    if (toolkit.isQuitting()) {
        return toolkit.exitCode();
    }
    return app.exec();
}

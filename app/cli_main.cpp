// kcon-cli: the console's own logic without a window, for scripts on a production line.
//
//   kcon-cli COMMAND [options]     (kcon-cli --help lists the commands)
//
// It runs the same objects as the window program (app/cli_console.h), with their timers and
// pauses on real time, on the real serial port.

#include "app/cli_console.h"
#include "app/cli_options.h"
#include "app/cli_port.h"
#include "app/cli_session.h"
#include "app/cli_texts.h"
#include "app/language.h"
#include "app/real_time.h"
#include "core/monitor_texts.h"
#include "platform/qt/qt_port_enumeration.h"
#include "platform/qt/qt_serial_port.h"
#include "ui/headless/headless_toolkit.h"
#include "ui/headless/virtual_clock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>
#include <QSettings>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <variant>

#include <unistd.h>

namespace {

// False when the stream did not take the text (a full disk, a closed pipe); errno says why.
bool printTo(std::FILE* stream, const QString& text) {
    // Chinese texts as UTF-8 whatever the locale says: scripts compare bytes.
    const bool put = std::fputs(text.toUtf8().constData(), stream) >= 0;
    return std::fflush(stream) == 0 && put;
}

// A script trusts what it reads only with a zero exit status: results that did not reach
// standard output must not end in one.
class ResultOutput {
public:
    void print(const QString& line) {
        if (!printTo(stdout, line + QLatin1Char('\n')) && m_error == 0) {
            m_error = errno != 0 ? errno : EIO;
        }
    }
    // The exit status once the command has ended with `status`.
    int finish(int status) {
        if (std::fflush(stdout) != 0 && m_error == 0) {
            m_error = errno != 0 ? errno : EIO;
        }
        if (m_error == 0) {
            return status;
        }
        printTo(stderr, QStringLiteral("kcon-cli: ") +
                            kcon::app::cli_texts::kOutputFailed.arg(
                                QString::fromLocal8Bit(std::strerror(m_error))) +
                            QLatin1Char('\n'));
        return status == kcon::app::exit_code::kPassed ? kcon::app::exit_code::kOutputFailed
                                                       : status;
    }

private:
    int m_error = 0;
};

// Qt's own warnings go to standard error like the program's messages.
void qtMessage(QtMsgType, const QMessageLogContext&, const QString& message) {
    printTo(stderr, QStringLiteral("kcon-cli: ") + message + QLatin1Char('\n'));
}

// Messages in the language the window would speak (its help menu's choice is shared), but
// English under the C locale. Nothing on standard output changes with it.
void installMessageLanguage(std::optional<kcon::app::Language> commandLine) {
    const QSettings windowSettings(QStringLiteral("kcon"), QStringLiteral("kcon"));
    const kcon::app::Language language =
        kcon::app::chooseLanguage(commandLine, kcon::app::rememberedLanguage(windowSettings),
                                  QLocale::system().uiLanguages(), kcon::app::Language::English);
    // The link monitor's rows are data here, on standard output and in captures: the same in
    // every language.
    const QStringList rowsAsTheyAre = {QLatin1String(kcon::core::monitor_texts::kRowContext)};
    if (!kcon::app::installConsoleTranslation(language, rowsAsTheyAre)) {
        printTo(stderr, QStringLiteral("kcon-cli: ") + kcon::app::cli_texts::kNoTranslation +
                            QLatin1Char('\n'));
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    qInstallMessageHandler(qtMessage);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kcon-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KCON_VERSION));

    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    // Help and usage errors are the command line's reference, in English as its manual page;
    // a help that cannot be written is said in the messages' language.
    const auto parsed = kcon::app::parseCliArguments(arguments);
    if (const auto* done = std::get_if<kcon::app::CliExit>(&parsed)) {
        const QString text =
            done->text.endsWith(QLatin1Char('\n')) ? done->text : done->text + '\n';
        if (done->code != kcon::app::exit_code::kPassed) {
            printTo(stderr, text);
            return done->code;
        }
        installMessageLanguage(std::nullopt);
        ResultOutput help;
        help.print(text.chopped(1));
        return help.finish(done->code);
    }
    kcon::app::CliRequest request = std::get<kcon::app::CliRequest>(parsed);
    installMessageLanguage(request.connect.language);

    // The standard data files the console writes at start, and the user data it sends, stay
    // out of the directory the script runs in.
    QTemporaryDir dataDirectory;
    if (!dataDirectory.isValid()) {
        printTo(stderr,
                QStringLiteral("kcon-cli: ") +
                    kcon::app::cli_texts::kNoTemporaryDirectory.arg(dataDirectory.errorString()) +
                    QLatin1Char('\n'));
        return kcon::app::exit_code::kCheckFailed;
    }

    kcon::headless::VirtualClock clock;
    kcon::app::RealTimeClock time(clock);
    kcon::headless::HeadlessToolkit toolkit(clock);
    // An operator action the console did not allow would leave a command waiting in vain.
    toolkit.onError([](const std::string& error) {
        printTo(stderr, QStringLiteral("kcon-cli: %1\n").arg(QString::fromStdString(error)));
    });
    toolkit.setBaseDateTime(QDateTime::currentDateTime());
    const kcon::platform::QtPortEnumeration enumeration;
    kcon::platform::PortMap ports;
    kcon::app::placeDevice(request.connect, ports, &enumeration);
    kcon::platform::QtSerialPort serialPort(ports);
    kcon::app::ClockedSerialPort port(serialPort, time);
    kcon::app::RealTimeSleeper sleeper(time);
    kcon::app::RealTimePump pump(time);

    ResultOutput results;
    kcon::app::CliSession session(
        toolkit, pump,
        [&] {
            return std::make_unique<kcon::app::CliConsole>(
                toolkit, port, sleeper, dataDirectory.path(), ports, &enumeration);
        },
        {[&results](const QString& line) { results.print(line); },
         [](const QString& line) { printTo(stderr, line + QLatin1Char('\n')); },
         ::isatty(STDERR_FILENO) == 1});
    return results.finish(session.run(request));
}

// kcon-cli: the console's own logic without a window, for scripts on a production line.
//
//   kcon-cli COMMAND [options]     (kcon-cli --help lists the commands)
//
// It runs the same objects as the window program (app/cli_console.h), with their timers and
// pauses on real time, on the real serial port.

#include "app/cli_console.h"
#include "app/cli_options.h"
#include "app/cli_session.h"
#include "app/real_time.h"
#include "platform/qt/qt_port_enumeration.h"
#include "platform/qt/qt_serial_port.h"
#include "ui/headless/headless_toolkit.h"
#include "ui/headless/virtual_clock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTemporaryDir>

#include <cstdio>
#include <variant>

namespace {

void printTo(std::FILE* stream, const QString& text) {
    // Chinese texts of the panel as UTF-8 whatever the locale says: scripts compare bytes.
    std::fputs(text.toUtf8().constData(), stream);
    std::fflush(stream);
}

// Qt's own warnings go to standard error like the program's messages, but one is noise here: a
// log written to standard output opens a pipe for appending, which cannot seek to its end.
void qtMessage(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtWarningMsg && message.startsWith(QStringLiteral("QFile::at:"))) {
        return;
    }
    printTo(stderr, QStringLiteral("kcon-cli: ") + message + QLatin1Char('\n'));
}

}  // namespace

int main(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    const auto parsed = kcon::app::parseCliArguments(arguments);
    if (const auto* done = std::get_if<kcon::app::CliExit>(&parsed)) {
        printTo(done->code == kcon::app::exit_code::kPassed ? stdout : stderr,
                done->text.endsWith(QLatin1Char('\n')) ? done->text : done->text + '\n');
        return done->code;
    }
    const kcon::app::CliRequest& request = std::get<kcon::app::CliRequest>(parsed);

    qInstallMessageHandler(qtMessage);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kcon-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KCON_VERSION));

    // The standard data files the console writes at start, and the user data it sends, stay
    // out of the directory the script runs in.
    QTemporaryDir dataDirectory;
    if (!dataDirectory.isValid()) {
        printTo(stderr, QStringLiteral("kcon-cli: cannot make a temporary directory: %1\n")
                            .arg(dataDirectory.errorString()));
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
    kcon::platform::PortMap ports;
    if (!request.connect.device.isEmpty()) {
        ports.setDevice(request.connect.portNumber, request.connect.device);
    }
    kcon::platform::QtSerialPort serialPort(ports);
    const kcon::platform::QtPortEnumeration enumeration;
    kcon::app::ClockedSerialPort port(serialPort, time);
    kcon::app::RealTimeSleeper sleeper(time);
    kcon::app::RealTimePump pump(time);

    kcon::app::CliSession session(
        toolkit, pump,
        [&] {
            return std::make_unique<kcon::app::CliConsole>(
                toolkit, port, sleeper, dataDirectory.path(), ports, &enumeration);
        },
        {[](const QString& line) { printTo(stdout, line + QLatin1Char('\n')); },
         [](const QString& line) { printTo(stderr, line + QLatin1Char('\n')); }});
    return session.run(request);
}

/*
 * Runs the log command. It checks that the output is writable before connecting, then opens the
 * receive log by answering its file pick with that path. It logs until the duration, a signal, a
 * lost port or the log stopping itself, then closes the log and turns the outcome into an exit
 * status.
 */
#include "app/cli_commands.h"
#include "app/cli_console.h"
#include "app/cli_session.h"
#include "app/cli_texts.h"
#include "app/event_pump.h"
#include "datatests/receive_log.h"
#include "ui/headless/headless_toolkit.h"

#include <QFileInfo>

namespace kcon::app {

namespace {

namespace t = cli_texts;

// The reason is the receive log's own last error. The status is the output-failure one.
int logFailure(CliSession& session, const QString& path) {
    session.fail(t::kLogFailed.arg(path, session.connected().receiveLog().lastError()));
    return exit_code::kOutputFailed;
}

}  // namespace

// The receive log (接收记录) into the file, or standard output, until the duration or a signal.
int runLog(CliSession& session) {
    const LogOptions& options = session.request().log;
    // A relative path is made absolute so that the file pick gets the full path. The refusal
    // message still quotes the name as given.
    const QString path = options.output.isEmpty() ? QStringLiteral("/dev/stdout")
                                                  : QFileInfo(options.output).absoluteFilePath();
    if (const auto problem = unwritableFile(path)) {
        session.fail(t::kLogOutputFailed.arg(options.output, *problem));
        return exit_code::kUsage;
    }
    if (const auto failed = session.connect()) {
        return *failed;
    }
    headless::HeadlessToolkit& toolkit = session.toolkit();
    EventPump& pump = session.pump();
    datatests::ReceiveLog& receiveLog = session.connected().receiveLog();
    receiveLog.setJsonLines(session.request().connect.json);
    // The count is taken before the trigger, so only messages from opening onward count as
    // failures.
    const std::size_t before = toolkit.messages().size();
    // The answer must be queued before the trigger opens the file pick.
    toolkit.answerNextFilePick(path);
    toolkit.trigger(kReceiveLogItem);
    if (!receiveLog.isLogging()) {
        return logFailure(session, path);
    }
    pump.runUntil(
        [&] { return pump.interrupted() || session.portLost() || !receiveLog.isLogging(); },
        options.duration.value_or(kForever));
    // Read before the closing trigger, which turns logging off.
    const bool stoppedByItself = !receiveLog.isLogging();
    if (receiveLog.isLogging()) {
        // Writes what has come in and closes the file.
        toolkit.trigger(kReceiveLogItem);
    }
    if (session.portLost()) {
        return session.portLostFailure();
    }
    // Waits up to the connection timeout for the message of a failed write.
    if (stoppedByItself) {
        // A failed write is reported by the log a moment later.
        pump.runUntil([&] { return toolkit.messages().size() > before; },
                      session.request().connect.timeout);
    }
    // Any message since opening, from start or stop, fails the command.
    if (toolkit.messages().size() > before) {
        return logFailure(session, path);
    }
    return exit_code::kPassed;
}

}  // namespace kcon::app

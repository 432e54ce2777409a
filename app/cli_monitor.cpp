#include "app/cli_commands.h"
#include "app/cli_session.h"
#include "app/event_pump.h"

namespace kcon::app {

// Connected as for a status, it listens: the session prints the link monitor's rows as they
// are made.
int runMonitor(CliSession& session) {
    if (const auto failed = session.connect()) {
        return *failed;
    }
    EventPump& pump = session.pump();
    pump.runUntil([&] { return pump.interrupted() || session.portLost(); },
                  session.request().log.duration.value_or(kForever));
    if (session.portLost()) {
        return session.portLostFailure();
    }
    return exit_code::kPassed;
}

}  // namespace kcon::app

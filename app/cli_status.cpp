#include "app/cli_commands.h"
#include "app/cli_session.h"

namespace kcon::app {

// Connected as the window after 确定, it prints the status panel's fields.
int runStatus(CliSession& session) {
    if (const auto failed = session.connect()) {
        return *failed;
    }
    session.printPanel();
    return exit_code::kPassed;
}

}  // namespace kcon::app

#include "app/cli_commands.h"
#include "app/cli_console.h"
#include "app/cli_session.h"
#include "app/cli_texts.h"
#include "app/event_pump.h"
#include "core/serial_link.h"
#include "ui/headless/headless_toolkit.h"

namespace kcon::app {

// 自动检测 in the set-up dialog, then what answered, at the speed and data bits it answered at.
int runSearch(CliSession& session) {
    if (const auto failed = session.findModule()) {
        return *failed;
    }
    CliConsole& console = session.connected();
    // What answered, under the names and in the words of the status fields, read from the
    // port as status reads them (a line lost in the status pass below would leave nothing to
    // read); the settings string beside them is what kcon-sim's --only-at takes.
    const core::StatusValue::Value parity = session.value("parity");
    const bool nineBit = parity == core::StatusValue::Value(QStringLiteral("mark"));
    const CliSession::Pairs found = {
        {QStringLiteral("speed"), CliValue::from(session.value("speed"))},
        {QStringLiteral("parity"), CliValue::from(parity)},
        {QStringLiteral("data_bits"), CliValue::number(qint64(nineBit ? 9 : 8))},
        {QStringLiteral("settings"), CliValue::text(console.link().settings())}};
    // The presence reply has started the status pass, as in the window; it ends with DTR
    // released.
    const auto failed = session.awaitStatusPass(QString());
    session.printPairs(found);
    return failed.value_or(exit_code::kPassed);
}

}  // namespace kcon::app

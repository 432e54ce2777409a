#pragma once

// The line's shared record store as kcon-cli uses it: which server a command copies to or reads
// (--records-server, else records_server in ~/.config/kcon/kcon.conf), `records sync` and
// `records init-server` (app/cli_commands.h), and the listing `records --server` runs.

#include "app/cli_options.h"
#include "production/record_store.h"
#include "production/server_store.h"

#include <QString>

#include <optional>
#include <vector>

namespace kcon::app {

class CliSession;

// The server the request names, else kcon.conf's. Nothing with `error` empty when none is
// set; nothing with `error` set when kcon.conf holds one that is not a URI kcon takes.
std::optional<production::ServerAddress> chosenRecordsServer(const CliRequest& request,
                                                             QString* error);

// records --server: the shared store's attempts through the local filters, plus the station.
// Nothing when the server cannot be read, having said why (session.fail).
std::optional<std::vector<production::UnitRecord>> listServerRecords(
    CliSession& session, const production::RecordFilter& filter);

}  // namespace kcon::app

#pragma once

// kcon-sim's command line: which line to serve and how the simulated module starts and behaves.

#include "simulation/module_model.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace kcon::sim {

struct SimOptions {
    QString devicePath;  // empty: serve a pseudo-terminal
    QString linkPath;    // symlink to the pseudo-terminal's slave, if wanted
    bool exitOnStdinEof = false;
    ModuleState module;
    bool anySettings = false;
    bool silent = false;
    bool echoData = false;
    // Echoed data comes back this long after it arrived, as from a station at the far end of
    // the radio link; the answers to frames keep delayMs.
    int echoDelayMs = 100;
    int delayMs = 0;
    // What the radio link does to echoed blocks: each lost with probability echoLoss, each
    // bit flipped with probability echoBitErrorRate; seed makes a run repeatable.
    double echoLoss = 0;
    double echoBitErrorRate = 0;
    std::optional<std::uint64_t> seed;  // unset: a different run each time
    // Sending on its own, as the far module's transmissions arriving here: the block every
    // sendIntervalMs, each held up by a random 0 to sendJitterMs, lost and damaged like echoed
    // blocks. Empty: no sending.
    QByteArray sendBlock;
    int sendIntervalMs = 700;
    int sendJitterMs = 0;
    double noisePerSecond = 0;
    bool verbose = false;
    // Everything exchanged, recorded as a pcapng capture in this file (the console's own
    // format: PC to module inbound here too, so captures of both ends compare); empty: none.
    QString pcapng;
    bool help = false;
};

struct ParsedOptions {
    SimOptions options;
    QString error;  // empty when the command line was valid
};

// arguments[0] is the program name. Without --speed or --only-at the module starts at 1200 bps,
// eight-bit: the settings the console's set-up dialog offers first.
ParsedOptions parseSimOptions(const QStringList& arguments);

QString simUsage();

// The block of --send: "standard:19", "standard:47", "standard:191" (or "standard:20", ":48",
// ":192", as the console's length menu names them) or a file of hex-colon text, read as the
// continuous send reads userdata3.mak; empty when it gives no byte.
QByteArray parseSendBlock(const QString& value);

}  // namespace kcon::sim

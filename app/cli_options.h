#pragma once

// kcon-cli's command line: a subcommand and its options, every value checked before the port
// is opened. A value out of range ends the program with exit status 2 and a message that names
// the value and what is allowed.

#include "core/command_table.h"
#include "core/language.h"
#include "production/record_store.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>
#include <variant>

namespace kcon::app {

// Exit status of kcon-cli.
namespace exit_code {
inline constexpr int kPassed = 0;
inline constexpr int kCheckFailed = 1;   // the module answered, but a check failed
inline constexpr int kUsage = 2;         // usage or a bad value
inline constexpr int kNoModule = 3;      // no module answered (at some step)
inline constexpr int kPortFailed = 4;    // the port could not be opened
inline constexpr int kOutputFailed = 5;  // the results or the log could not be written
inline constexpr int kInterrupted = 6;   // a counted run stopped by a signal before its end
inline constexpr int kRecordStore = 7;   // records: the record store could not be used
}  // namespace exit_code

enum class Command {
    Status,
    Search,
    Set,
    Send,
    LinkTest,
    Log,
    Monitor,
    ProfileSave,
    ProfileDiff,
    ProfileApply,
    Prove,
    Records
};

// How kcon-cli connects: what the operator picks in the set-up dialog.
struct ConnectOptions {
    int portNumber = 1;  // as in the set-up dialog's list
    QString device;      // given instead of a number: see app/cli_port.h
    // False for a device the set-up dialog's list does not hold: it has no number to report.
    bool numberListed = true;
    int speed = 1200;
    bool nineBit = false;
    // --speed auto: the module is searched as 自动检测 does, speed and data-bit mode alike.
    bool autoSpeed = false;
    // The longest a step waits for the module where the console itself has no timer (the
    // answer after a set, the speed reply, blocks still on their way back).
    std::chrono::milliseconds timeout{10000};
    bool json = false;
    bool quiet = false;
    // Every frame on the line as a decoded row on standard error (the link monitor's rows).
    bool trace = false;
    // The same rows written to this pcapng file for Wireshark; empty: none.
    QString pcapng;
    // The language of the messages (--lang); nullopt: as the console would choose.
    std::optional<core::Language> language;
};

// What `set` changes, each optional; applied in this order.
struct SetOptions {
    std::optional<QString> transmit;  // kHz, six digits, a multiple of 25
    std::optional<QString> receive;
    std::optional<int> channel;  // preset channel 1 to 5 of freq.mak
    QString freqFile = QStringLiteral("freq.mak");
    std::optional<core::ModuleMode> mode;
    std::optional<int> address;  // 0 to 255
    std::optional<core::WorkForm> workForm;
    std::optional<core::Station> station;
    std::optional<int> moduleSpeed;  // one of the nine speeds
    std::optional<core::DataBits> dataBits;
    bool confirmed = false;  // --yes: a data-bits change, which needs it
};

// The data of `send` and `linktest`.
struct DataOptions {
    bool userData = false;
    std::int16_t standlen = 0;  // 0, 1, 2: 20, 48, 192 bytes
    QString userFile = QStringLiteral("userdata3.mak");
};

struct LinkTestOptions {
    std::optional<int> count;  // nullopt: until interrupted
    int intervalMs = 700;
    // A threshold is checked only when given; without any the result is only measured.
    std::optional<double> maxLossPercent;
    std::optional<double> maxPacketErrorPercent;  // damaged and lost blocks alike
    std::optional<double> maxBitErrorRate;
    // A progress line on standard error this often; zero: none; nullopt: as standard error
    // is a terminal or not.
    std::optional<std::chrono::milliseconds> progressEvery;
    QString blocksFile;  // the per-block series as CSV; empty: none
    bool hasThresholds() const {
        return maxLossPercent || maxPacketErrorPercent || maxBitErrorRate;
    }
};

// `log`, and `monitor` (its duration only).
struct LogOptions {
    std::optional<std::chrono::milliseconds> duration;  // nullopt: until interrupted
    QString output;                                     // empty: standard output
};

// `profile save|diff|apply FILE`.
struct ProfileOptions {
    QString file;
    bool anyVersion = false;  // apply to a module whose version differs from the profile's
};

// `prove`: the order's profile, the units, the link test and its limits, the record store.
struct ProveOptions {
    // One unit of the run: its port as --port takes it, and its number.
    struct Unit {
        QString port;
        QString unitId;
    };
    QString unitId;           // --unit-id, for the unit on --port
    std::vector<Unit> units;  // --unit and --units: proven side by side
    int count = 50;
    int intervalMs = 200;
    std::optional<double> maxPacketErrorPercent;
    std::optional<double> maxBitErrorRate;
    std::optional<double> maxRoundTripMs;
    // The command line after `prove` without the units and --json: what each unit's own
    // kcon-cli prove is given beside its --port and --unit-id.
    QStringList arguments;
};

// The record store a command keeps its records in or lists them from (--records).
struct RecordsOptions {
    QString file;  // empty: RecordStore::defaultPath()
};

// `records`: which attempts, and how they are printed.
struct RecordsListOptions {
    production::RecordFilter filter;
    bool csv = false;  // one CSV line per attempt after a header line
};

struct CliRequest {
    Command command = Command::Status;
    ConnectOptions connect;
    SetOptions set;
    DataOptions data;
    LinkTestOptions linkTest;
    LogOptions log;
    ProfileOptions profile;
    ProveOptions prove;
    RecordsOptions records;
    RecordsListOptions recordsList;
};

// The program ends at once: help or version printed (status 0), or a usage error (status 2).
struct CliExit {
    int code = exit_code::kPassed;
    QString text;  // for standard output (status 0) or standard error
};

// arguments: the whole command line, the program's name first.
std::variant<CliRequest, CliExit> parseCliArguments(const QStringList& arguments);

}  // namespace kcon::app

#pragma once

// Sets a module by a profile, for the window's "按配置文件设置……" and for kcon-cli alike: only
// the settings that differ are written, each as its dialog's or menu item's 确定 sends it, with
// the re-read that follows it in the window; then the whole profile is compared with what the
// module reports.
//
// The order keeps the line usable: frequencies, mode, passive address, work form and station
// first (each re-read before the next, so the address goes to a module already in passive
// mode and the station to one already in the power-saving form), then the settings that change
// how the module speaks on the line: its speed (the port follows the module's reply, as after
// "模块波特率……") and last its data bits (the frame leaves in the old format, then the port
// takes the new one and the module is read again). A module whose version differs from the
// profile's gets nothing unless "any version" is asked for.
//
// It runs on the event loop, on a timer of its own and the console's own timers and pauses,
// and ends with one call of its result handler.

#include "config/module_profile.h"
#include "core/serial_link.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kcon::ui {
class Toolkit;
class Timer;
}  // namespace kcon::ui
namespace kcon::core {
struct SharedState;
class SerialLink;
class MainWindow;
class StatusQuery;
class ModuleCommands;
}  // namespace kcon::core

namespace kcon::config {

// The console's parts a profile is applied through; the window's console and kcon-cli's have
// them all.
struct ConsoleParts {
    ui::Toolkit& toolkit;
    core::SharedState& state;
    core::SerialLink& link;
    core::MainWindow& main;
    core::StatusQuery& statusQuery;
    core::ModuleCommands& commands;
};

struct ApplyOptions {
    // Applies to a module whose version text differs from the profile's.
    bool anyVersion = false;
    // How long an answer may take beyond the console's own schedule (the re-query's 500 ms
    // and the status pass's steps).
    std::chrono::milliseconds answerWait{2000};
};

struct ApplyResult {
    enum class Outcome {
        Verified,        // the re-read shows every field of the profile
        NotTaken,        // the re-read shows fields that differ from the profile: notTaken
        VersionRefused,  // nothing written: the versions differ (version)
        Refused,         // nothing written: a setting the re-read could not show (message)
        NotRead,         // nothing written: the module's settings are not all known (message)
        NoAnswer,        // the module stopped answering (message); written names what was sent
        PortLost,        // the port went (the console says so itself); written as above
    };
    Outcome outcome = Outcome::Verified;
    std::vector<ProfileField> written;         // the set frames sent, in order
    std::vector<ProfileField> verified;        // fields of the profile the re-read shows
    std::vector<FieldComparison> notTaken;     // fields of the profile the re-read shows otherwise
    std::optional<VersionDifference> version;  // when the versions differ, written or not
    QString message;                           // why, for Refused, NotRead and NoAnswer

    bool wroteNothing() const { return written.empty(); }
};

class ProfileApply {
public:
    using Done = std::function<void(const ApplyResult&)>;

    explicit ProfileApply(ConsoleParts parts);
    ~ProfileApply();
    ProfileApply(const ProfileApply&) = delete;
    ProfileApply& operator=(const ProfileApply&) = delete;

    // Starts on the module the console is connected to; `done` runs once, from the event loop
    // (never inside start()). A status pass or re-query still running is waited for first, and
    // the module is compared with what it reported then. Not while running(). `done` runs
    // inside the apply's own timer tick: it may open a box, but must not destroy the apply.
    void start(const ModuleProfile& profile, const ApplyOptions& options, Done done);
    bool running() const { return static_cast<bool>(m_done); }

private:
    enum class Step { Frequencies, Mode, Address, WorkForm, Station, Speed, DataBits, Check };

    std::vector<core::StatusValue> values() const;
    bool busy() const;
    void begin();
    void run(Step step);
    void next(Step step);
    // Waits for the status pass that follows a set: `after` names the set for a module that
    // does not answer (late, when given, runs instead); `cleared` tells a re-query that
    // cleared the panel from the address follow-up, which does not.
    void awaitPass(ProfileField after, bool cleared, std::function<void()> then,
                   std::function<void()> late = {});
    void takeFrameFormat(core::DataBits bits);
    void check();
    void finish(ApplyResult::Outcome outcome, const QString& message = {});

    // One condition polled on the timer until it holds (then) or the limit passes (late);
    // without a limit it is waited for as long as the port lasts.
    void wait(std::function<bool()> ready, std::optional<std::chrono::milliseconds> limit,
              std::function<void()> then, std::function<void()> late);
    void tick();

    ConsoleParts m_parts;
    std::unique_ptr<ui::Timer> m_timer;
    ModuleProfile m_profile;
    ApplyOptions m_options;
    Done m_done;
    ApplyResult m_result;
    core::Connection m_connection;  // the one it started on; its loss ends the run
    // Whether a re-query that clears the panel has read the module since the last set: the
    // final comparison needs one.
    bool m_readSinceWrite = true;
    struct Wait {
        std::function<bool()> ready;
        std::optional<std::chrono::milliseconds> deadline;  // on the monotonic clock
        std::function<void()> then;
        std::function<void()> late;
    };
    Wait m_wait;
};

}  // namespace kcon::config

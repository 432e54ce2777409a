#pragma once

// Proves one unit on the production line, for kcon-cli prove and the production-test window
// alike: the order's profile applied and every field read back (config::ProfileApply, the
// same apply as "按配置文件设置……"), then a link test through the loopback partner on the
// continuous-send window, as 连续发送 runs it, judged by the limits. The result is the
// attempt's record, with every step and measurement; the caller keeps it in the record store.
//
// It runs on the event loop, on a timer of its own, and ends with one call of its handler.

#include "config/profile_apply.h"
#include "production/unit_record.h"

#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace kcon::datatests {
class ContinuousSend;
class LinkReport;
struct LinkFigures;
}  // namespace kcon::datatests

namespace kcon::production {

// The limits a link test is judged by; one left out is only recorded.
struct ProofLimits {
    std::optional<double> maxPacketErrorPercent;  // damaged and lost blocks alike
    std::optional<double> maxBitErrorRate;
    std::optional<double> maxRoundTripMs;  // the median round trip
};

// What a proof runs, the same for every unit of an order.
struct ProofPlan {
    config::ModuleProfile profile;
    QString profileFile;    // as named by the operator, for the record
    QString profileSha256;  // of the file's bytes
    int count = 50;         // blocks of the link test
    int intervalMs = 200;
    std::int16_t standlen = 0;  // 0, 1, 2: the standard data of 20, 48, 192 bytes
    ProofLimits limits;
    bool anyVersion = false;  // apply to a module whose version differs from the profile's
};

// The console's parts a proof runs on: those of the profile apply, and the continuous-send
// window the main window's 连续发送 opens.
struct ProofParts {
    config::ConsoleParts console;
    std::function<void()> openContinuousSend;
    std::function<datatests::ContinuousSend*()> continuousSend;  // null when not open
    std::function<datatests::LinkReport*()> linkReport;          // the last run's, or null
};

// Where the attempt is made, for its record.
struct ProofPlace {
    QString device;  // the port's device path
    QString port;    // as the operator named it
};

// The station's host name and the operator's login name, as records carry them.
QString stationName();
QString operatorName();

class UnitProof {
public:
    using Done = std::function<void(const UnitRecord&)>;
    // A step has begun (outcome Skipped, no end time yet) or ended.
    using StepChanged = std::function<void(const ProofStep&)>;

    explicit UnitProof(ProofParts parts);
    ~UnitProof();
    UnitProof(const UnitProof&) = delete;
    UnitProof& operator=(const UnitProof&) = delete;

    void onStep(StepChanged changed) { m_stepChanged = std::move(changed); }

    // Proves the unit on the module the console is connected to (its status pass read); `done`
    // runs once, from the event loop, never inside start(). It runs inside the proof's own
    // timer tick: it may open a box or start the next attempt, but must not destroy the proof.
    void start(const QString& unitId, const ProofPlan& plan, const ProofPlace& place, Done done);
    bool running() const { return static_cast<bool>(m_done); }
    // The operator or a signal ends the attempt: the link test stops, the verdict is aborted.
    void abort();

private:
    class Run;
    ProofParts m_parts;
    StepChanged m_stepChanged;
    Done m_done;
    std::unique_ptr<Run> m_run;
    std::unique_ptr<Run> m_ended;  // the last attempt's, kept past its own last tick
};

// The link test's figures as the record's measurements, each judged by its limit.
std::vector<Measurement> linkMeasurements(const datatests::LinkFigures& figures,
                                          const ProofLimits& limits);

}  // namespace kcon::production

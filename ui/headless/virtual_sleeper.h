#pragma once

// The blocking sleep of the headless backend: moves the virtual clock on without running any
// handler, timer or receive event, and keeps a record of every pause for the tests.

#include "platform/sleep.h"
#include "ui/headless/virtual_clock.h"

#include <chrono>
#include <vector>

namespace kcon::headless {

class VirtualSleeper final : public platform::Sleeper {
public:
    struct Pause {
        std::chrono::milliseconds start;  // virtual time the pause began
        std::chrono::milliseconds duration;
        friend bool operator==(const Pause&, const Pause&) = default;
    };

    explicit VirtualSleeper(VirtualClock& clock) : m_clock(clock) {}

    void sleep(std::chrono::milliseconds duration) override {
        m_pauses.push_back({m_clock.now(), duration});
        m_clock.sleep(duration);
    }

    const std::vector<Pause>& pauses() const { return m_pauses; }
    void clearPauses() { m_pauses.clear(); }

private:
    VirtualClock& m_clock;
    std::vector<Pause> m_pauses;
};

}  // namespace kcon::headless

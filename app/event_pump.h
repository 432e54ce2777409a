#pragma once

// What kcon-cli waits on: the event loop, run until the console has done a step. The program
// runs it on real time (app/real_time.h); tests run the same steps on the headless backend's
// virtual clock.

#include "ui/headless/virtual_clock.h"
#include "ui/toolkit.h"

#include <functional>

namespace kcon::app {

class EventPump {
public:
    virtual ~EventPump() = default;
    // Runs the event loop (timers, received bytes) until done() holds or `limit` has passed;
    // true when done() holds.
    virtual bool runUntil(const std::function<bool()>& done, ui::Millis limit) = 0;
    // The operator asked the program to stop (Ctrl+C): a run that has no end of its own ends.
    virtual bool interrupted() const = 0;
};

// The pump of tests: virtual time passes only while a step waits.
class VirtualPump final : public EventPump {
public:
    explicit VirtualPump(headless::VirtualClock& clock) : m_clock(clock) {}

    bool runUntil(const std::function<bool()>& done, ui::Millis limit) override {
        return m_clock.advanceUntil(done, limit);
    }
    bool interrupted() const override { return m_interrupted; }
    // Ctrl+C, `delay` of virtual time from now.
    void interruptAfter(ui::Millis delay) {
        m_clock.schedule(delay, [this] { m_interrupted = true; });
    }

private:
    headless::VirtualClock& m_clock;
    bool m_interrupted = false;
};

}  // namespace kcon::app

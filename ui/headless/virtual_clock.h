#pragma once

// Virtual time for the headless backend. Timers, the fake serial port and the blocking sleep all
// run on one VirtualClock, so a test controls time exactly and a 2000 ms pause costs nothing.
//
// The clock models the console's single user-interface thread:
// - advance() and runDue() are the event loop: they run due events one after another, in due
//   time order (ties in scheduling order), with now() set to each event's due time.
// - sleep() is a handler blocking that thread: time moves on but nothing runs. Events that fell
//   due meanwhile run at the next advance() or runDue(), at the later time; time never goes
//   backwards.
// Events scheduled while events run (a timer re-arming itself, bytes arriving) are honoured in
// the same pass when they fall due within it.
//
// Everything built on a clock (toolkit, timers, fake port, sleeper) must be destroyed before it.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <unordered_map>
#include <utility>

namespace kcon::headless {

class VirtualClock {
public:
    using Millis = std::chrono::milliseconds;
    using EventId = std::uint64_t;

    // A run that executes more events than this is taken for a runaway loop (a handler that keeps
    // re-scheduling itself at the current time) and throws std::runtime_error.
    static constexpr int kMaxEventsPerRun = 1'000'000;

    VirtualClock() = default;
    VirtualClock(const VirtualClock&) = delete;
    VirtualClock& operator=(const VirtualClock&) = delete;

    Millis now() const { return m_now; }

    // Runs callback at now() + delay (a negative delay counts as 0).
    EventId schedule(Millis delay, std::function<void()> callback);
    // Runs callback at the absolute time due; a due time in the past makes the event overdue.
    EventId scheduleAt(Millis due, std::function<void()> callback);
    // False when the event has run already, was cancelled, or never existed.
    bool cancel(EventId id);
    bool isPending(EventId id) const;
    std::size_t pendingCount() const { return m_queue.size(); }
    std::optional<Millis> nextDue() const;

    // The event loop for `duration`: runs every event due up to now() + duration, then leaves
    // now() at that end (or later, if a handler slept past it; what fell due after the end
    // meanwhile waits for the next run).
    void advance(Millis duration);
    void advanceTo(Millis time) { advance(time - m_now); }
    // The event loop for one pass without time passing: runs the events due at or before now().
    void runDue();
    // Runs the event loop event by event until condition() holds or `limit` has passed; true
    // when the condition holds. Time stops at the event that made it hold.
    bool advanceUntil(const std::function<bool()>& condition, Millis limit);

    // Blocks the user-interface thread: now() moves on, nothing runs.
    void sleep(Millis duration);

    // The program has ended: pending events are dropped and later ones never run. Time can
    // still be advanced.
    void halt();
    bool isHalted() const { return m_halted; }

private:
    using Key = std::pair<Millis, EventId>;

    void runUntil(Millis end);

    Millis m_now{0};
    EventId m_nextId = 1;
    bool m_halted = false;
    std::map<Key, std::function<void()>> m_queue;
    std::unordered_map<EventId, Millis> m_dueById;
};

}  // namespace kcon::headless

/*
 * Runs scheduled callbacks against simulated time that moves only through advance, advanceUntil,
 * runDue or sleep. Each event sits in m_queue keyed by due time and id, and m_dueById maps the id
 * back to its due time so cancel can rebuild the key. runUntil takes the queue's first entry,
 * forgets its id, moves time up to its due time and then calls it. After halt both maps are empty
 * and scheduling only hands out fresh ids.
 */
#include "ui/headless/virtual_clock.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace kcon::headless {

VirtualClock::EventId VirtualClock::schedule(Millis delay, std::function<void()> callback) {
    // Negative delays count as zero, so an event is never due before now.
    return scheduleAt(m_now + std::max(delay, Millis{0}), std::move(callback));
}

VirtualClock::EventId VirtualClock::scheduleAt(Millis due, std::function<void()> callback) {
    const EventId id = m_nextId++;
    // The id is still used up, but nothing is queued, so isPending and cancel report it as
    // unknown.
    if (m_halted) {
        return id;
    }
    m_queue.emplace(Key{due, id}, std::move(callback));
    m_dueById.emplace(id, due);
    return id;
}

bool VirtualClock::cancel(EventId id) {
    const auto found = m_dueById.find(id);
    if (found == m_dueById.end()) {
        return false;
    }
    m_queue.erase(Key{found->second, id});
    m_dueById.erase(found);
    return true;
}

bool VirtualClock::isPending(EventId id) const {
    return m_dueById.contains(id);
}

std::optional<VirtualClock::Millis> VirtualClock::nextDue() const {
    if (m_queue.empty()) {
        return std::nullopt;
    }
    return m_queue.begin()->first.first;
}

void VirtualClock::advance(Millis duration) {
    const Millis end = m_now + std::max(duration, Millis{0});
    runUntil(end);
    // A handler that sleeps past end leaves m_now later than end; max keeps time from moving back.
    m_now = std::max(m_now, end);
}

void VirtualClock::runDue() {
    runUntil(m_now);
}

bool VirtualClock::advanceUntil(const std::function<bool()>& condition, Millis limit) {
    const Millis end = m_now + std::max(limit, Millis{0});
    while (!condition()) {
        const auto next = nextDue();
        // Nothing falls due within the limit, so time jumps to the end for one last check.
        // Example: now 100, limit 50, next due 200, so advance(50) runs nothing and now becomes
        // 150.
        if (!next || *next > end) {
            advance(end - m_now);
            return condition();
        }
        advance(std::max(*next - m_now, Millis{0}));
    }
    return true;
}

void VirtualClock::sleep(Millis duration) {
    m_now += std::max(duration, Millis{0});
}

void VirtualClock::halt() {
    m_halted = true;
    m_queue.clear();
    m_dueById.clear();
}

void VirtualClock::runUntil(Millis end) {
    int ran = 0;
    // Only up to `end`: a handler that sleeps past it leaves what fell due meanwhile overdue
    // for the next run, which bounds the pass even when every tick outlasts its interval.
    while (!m_queue.empty() && m_queue.begin()->first.first <= end) {
        if (++ran > kMaxEventsPerRun) {
            throw std::runtime_error("VirtualClock: more than " + std::to_string(kMaxEventsPerRun) +
                                     " events in one run; a handler keeps re-scheduling itself");
        }
        // Extracting the event before calling it lets the handler schedule or cancel freely.
        auto node = m_queue.extract(m_queue.begin());
        m_dueById.erase(node.key().second);
        m_now = std::max(m_now, node.key().first);
        node.mapped()();
    }
}

}  // namespace kcon::headless

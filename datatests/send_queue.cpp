#include "datatests/send_queue.h"

#include <utility>

namespace kcon::datatests {

SendQueue::Writing::Writing(SendQueue& queue) : m_queue(queue) {
    ++m_queue.m_writers;
}

SendQueue::Writing::~Writing() {
    --m_queue.m_writers;
    m_queue.runWaiting();
}

void SendQueue::run(std::function<void()> step) {
    if (isWriting() || m_running) {
        m_waiting.push_back(std::move(step));
        return;
    }
    step();
    runWaiting();
}

void SendQueue::runWaiting() {
    // A waiting step may start writing itself; the steps behind it wait for that writing, and
    // the loop that is already draining picks them up, so none runs twice or out of order.
    if (m_running) {
        return;
    }
    m_running = true;
    while (!isWriting() && !m_waiting.empty()) {
        std::function<void()> step = std::move(m_waiting.front());
        m_waiting.pop_front();
        step();
    }
    m_running = false;
}

}  // namespace kcon::datatests

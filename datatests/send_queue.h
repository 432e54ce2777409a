#pragma once

// One send on the serial line at a time. A send writes its data one byte per write and lets the
// event loop run after each byte, so a click or a timer of another send can come in the middle
// of it. Such a step waits here until the writing has ended and then runs, in the order the
// steps came: its DTR pulse and its bytes never land between the bytes of the running send.

#include <deque>
#include <functional>

namespace kcon::datatests {

class SendQueue {
public:
    // Marks the line as being written for as long as it lives; the steps that waited run when
    // the last one ends.
    class Writing {
    public:
        explicit Writing(SendQueue& queue);
        ~Writing();
        Writing(const Writing&) = delete;
        Writing& operator=(const Writing&) = delete;

    private:
        SendQueue& m_queue;
    };

    bool isWriting() const { return m_writers > 0; }
    std::size_t waiting() const { return m_waiting.size(); }

    // Runs the step now when nothing is being written, otherwise once the writing has ended.
    void run(std::function<void()> step);
    // Forgets the steps that wait (the port they were to write to is gone).
    void clear() { m_waiting.clear(); }

private:
    void runWaiting();

    int m_writers = 0;
    bool m_running = false;
    std::deque<std::function<void()>> m_waiting;
};

}  // namespace kcon::datatests

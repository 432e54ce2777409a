#pragma once

// SIGTERM, SIGINT and SIGHUP (`kill`, Ctrl+C in the terminal that started the console, a
// logout) end the console the way closing its main window does, so that the receive log is
// written to its last byte and the port and its lock file are released on the way out. A signal
// handler may do next to nothing safely: it writes one byte to a socket pair, and the event
// loop, woken by the byte, runs the stop.
//
// A second signal that comes before the event loop has taken the first (a console held in a
// long pause) ends the program at once, as the signal's default would.

#include <array>
#include <functional>
#include <memory>

#include <signal.h>

class QSocketNotifier;

namespace kcon::app {

class StopSignals {
public:
    // Installed from here on (one instance at a time); a signal taken before onStop() is given
    // does nothing. Made before what the stop ends, so that a signal during its destruction
    // still waits its turn.
    StopSignals();
    // The signals' earlier actions again.
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // Runs on the event loop once per signal taken.
    void onStop(std::function<void()> stop) { m_stop = std::move(stop); }

    // False when the socket pair could not be made; the signals then keep their defaults.
    bool isInstalled() const { return m_notifier != nullptr; }

    static constexpr std::array<int, 3> kSignals{SIGTERM, SIGINT, SIGHUP};

private:
    void signalled();

    std::function<void()> m_stop;
    std::array<int, 2> m_socketPair{-1, -1};  // [0] written by the handler, [1] read here
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::array<struct sigaction, kSignals.size()> m_previous{};
};

}  // namespace kcon::app

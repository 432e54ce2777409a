#include "app/real_time.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace kcon::app {

namespace {

// The signal handler may only touch these: a flag and the write end of a pipe whose read end
// wakes the event loop.
volatile std::sig_atomic_t g_interrupted = 0;
int g_signalPipe[2] = {-1, -1};

extern "C" void onStopSignal(int signal) {
    g_interrupted = 1;
    // A second signal finds the default action: a program stuck in a step still ends.
    std::signal(signal, SIG_DFL);
    if (g_signalPipe[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[1], &byte, 1);
    }
}

}  // namespace

RealTimeClock::RealTimeClock(headless::VirtualClock& clock) : m_clock(clock) {
    m_elapsed.start();
}

void RealTimeClock::catchUp() {
    const ui::Millis now = elapsed();
    if (now > m_clock.now()) {
        m_clock.advanceTo(now);
    } else {
        m_clock.runDue();
    }
}

void RealTimeClock::blocked() {
    m_clock.sleep(elapsed() - m_clock.now());
}

void RealTimeSleeper::sleep(std::chrono::milliseconds duration) {
    std::this_thread::sleep_for(duration);
    m_time.blocked();
}

ClockedSerialPort::ClockedSerialPort(platform::SerialPort& port, RealTimeClock& time)
    : m_port(port), m_time(time) {
    m_port.setListener(this);
}

ClockedSerialPort::~ClockedSerialPort() {
    m_port.setListener(nullptr);
}

void ClockedSerialPort::bytesArrived() {
    m_time.catchUp();
    if (m_listener != nullptr) {
        m_listener->bytesArrived();
    }
}

void ClockedSerialPort::portFailed(const QString& reason) {
    m_time.catchUp();
    if (m_listener != nullptr) {
        m_listener->portFailed(reason);
    }
}

RealTimePump::RealTimePump(RealTimeClock& time) : m_time(time) {
    if (::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) == 0) {
        m_signalNotifier =
            std::make_unique<QSocketNotifier>(g_signalPipe[0], QSocketNotifier::Read);
        QObject::connect(m_signalNotifier.get(), &QSocketNotifier::activated,
                         m_signalNotifier.get(), [] {
                             char bytes[16];
                             while (::read(g_signalPipe[0], bytes, sizeof bytes) > 0) {
                             }
                         });
    }
    for (const int signal : kStopSignals) {
        std::signal(signal, onStopSignal);
    }
    // A reader that went away (`kcon-cli log | head`) is a failed write, reported and cleaned
    // up after like any other, not the end of the program on the spot.
    std::signal(SIGPIPE, SIG_IGN);
}

RealTimePump::~RealTimePump() {
    for (const int signal : kStopSignals) {
        std::signal(signal, SIG_DFL);
    }
    std::signal(SIGPIPE, SIG_DFL);
    m_signalNotifier.reset();
    for (int& fd : g_signalPipe) {
        if (fd >= 0) {
            ::close(fd);
            fd = -1;
        }
    }
}

bool RealTimePump::interrupted() const {
    return g_interrupted != 0;
}

bool RealTimePump::runUntil(const std::function<bool()>& done, ui::Millis limit) {
    const ui::Millis end = m_time.elapsed() + std::max(limit, ui::Millis{0});
    // Wakes the loop when the next timer falls due: nothing else would.
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    for (;;) {
        m_time.catchUp();
        if (done()) {
            return true;
        }
        const ui::Millis now = m_time.elapsed();
        if (now >= end) {
            return false;
        }
        ui::Millis wait = end - now;
        if (const auto next = m_time.clock().nextDue()) {
            wait = std::clamp(*next - now, ui::Millis{0}, wait);
        }
        wake.start(wait);
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

}  // namespace kcon::app

#include "app/stop_signals.h"

#include <QDebug>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>

#include <sys/socket.h>
#include <unistd.h>

namespace kcon::app {

namespace {

// What the handler may touch: plain values, set before it is installed.
volatile sig_atomic_t g_writeEnd = -1;
volatile sig_atomic_t g_stopPending = 0;

extern "C" void onStopSignal(int signal) {
    if (g_stopPending != 0) {
        // The first one has not been taken: the event loop is not running.
        ::signal(signal, SIG_DFL);
        ::raise(signal);
        return;
    }
    g_stopPending = 1;
    const int savedErrno = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_writeEnd, &byte, 1);
    errno = savedErrno;
}

}  // namespace

StopSignals::StopSignals() {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, m_socketPair.data()) !=
        0) {
        qWarning("kcon: cannot watch for stop signals: %s", std::strerror(errno));
        return;
    }
    g_writeEnd = m_socketPair[0];
    g_stopPending = 0;
    m_notifier = std::make_unique<QSocketNotifier>(m_socketPair[1], QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(),
                     [this] { signalled(); });

    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    // A read or write the signal lands in goes on; the stop comes through the event loop.
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        ::sigaction(kSignals[i], &action, &m_previous[i]);
    }
}

StopSignals::~StopSignals() {
    if (!m_notifier) {
        return;
    }
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        ::sigaction(kSignals[i], &m_previous[i], nullptr);
    }
    m_notifier.reset();
    g_writeEnd = -1;
    for (const int fd : m_socketPair) {
        ::close(fd);
    }
}

void StopSignals::signalled() {
    char bytes[16];
    while (::read(m_socketPair[1], bytes, sizeof bytes) > 0) {
    }
    g_stopPending = 0;
    if (m_stop) {
        m_stop();
    }
}

}  // namespace kcon::app

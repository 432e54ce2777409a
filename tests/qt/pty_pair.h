#pragma once

// A pseudo-terminal pair for tests that need a real tty: the code under test opens slavePath()
// as its serial port (QtSerialPort through a PortMap, or kcon-sim), and the test plays the far
// end on the master side. Both sides are raw: bytes pass unchanged.
//
//     kcon::testing::PtyPair pty;
//     ASSERT_TRUE(pty.isOpen());
//     ports.setDevice(1, pty.slavePath());
//     ...
//     EXPECT_EQ(pty.read(2, 1s), QByteArray("\xD7\xFE", 2));
//
// Waiting calls keep the Qt event loop of this thread running, so a port in the same process
// goes on reading and writing meanwhile.

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QString>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <limits>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace kcon::testing {

class PtyPair {
public:
    PtyPair() {
        termios raw{};
        ::cfmakeraw(&raw);
        char name[256] = {};
        if (::openpty(&m_master, &m_slave, name, &raw, nullptr) != 0) {
            m_master = m_slave = -1;
            return;
        }
        m_slavePath = QString::fromLocal8Bit(name);
        ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    }
    ~PtyPair() {
        closeMaster();
        if (m_slave >= 0) {
            ::close(m_slave);
        }
    }
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    bool isOpen() const { return m_master >= 0; }
    const QString& slavePath() const { return m_slavePath; }
    int masterFd() const { return m_master; }
    // The pair keeps a slave descriptor of its own: the tty's settings can be read with
    // tcgetattr() while a port has it open, and the tty lives on when the port closes.
    int slaveFd() const { return m_slave; }

    // The far end writes; false if the bytes could not all be written within the timeout.
    bool write(const QByteArray& bytes,
               std::chrono::milliseconds timeout = std::chrono::milliseconds(2000)) {
        const QDeadlineTimer deadline(timeout);
        qsizetype done = 0;
        while (isOpen() && done < bytes.size()) {
            const ssize_t n = ::write(m_master, bytes.constData() + done,
                                      static_cast<size_t>(bytes.size() - done));
            if (n > 0) {
                done += n;
            } else if ((n < 0 && errno != EAGAIN && errno != EINTR) || deadline.hasExpired()) {
                return false;
            } else {
                wait(POLLOUT);
            }
        }
        return done == bytes.size();
    }

    // What the far end receives: up to count bytes, returning early once count have come.
    QByteArray read(qsizetype count, std::chrono::milliseconds timeout) {
        const QDeadlineTimer deadline(timeout);
        QByteArray received;
        while (isOpen() && received.size() < count) {
            char buffer[4096];
            const size_t wanted = static_cast<size_t>(
                std::min<qsizetype>(count - received.size(), qsizetype(sizeof buffer)));
            const ssize_t n = ::read(m_master, buffer, wanted);
            if (n > 0) {
                received.append(buffer, n);
            } else if (deadline.hasExpired()) {
                break;
            } else {
                wait(POLLIN);
            }
        }
        return received;
    }

    // Everything the far end receives within the duration.
    QByteArray readFor(std::chrono::milliseconds duration) {
        return read(std::numeric_limits<int>::max(), duration);
    }

    // The far end goes away: the port's side of the tty hangs up.
    void closeMaster() {
        if (m_master >= 0) {
            ::close(m_master);
            m_master = -1;
        }
    }

private:
    void wait(short events) {
        if (QCoreApplication::instance() != nullptr) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        pollfd descriptor{m_master, events, 0};
        ::poll(&descriptor, 1, 5);
    }

    int m_master = -1;
    int m_slave = -1;
    QString m_slavePath;
};

}  // namespace kcon::testing

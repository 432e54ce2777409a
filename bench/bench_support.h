#pragma once

// What the benchmarks share: the console on its real Qt windows and a real serial port on a
// pseudo-terminal, a far end that notes when each burst arrives, a heartbeat that measures how
// long the event loop was held, and an operator that answers message boxes.

#include "app/console.h"
#include "core/main_window.h"
#include "core/serial_link.h"
#include "core/shared_state.h"
#include "core/texts.h"
#include "datatests/data_files.h"
#include "platform/qt/qt_serial_port.h"
#include "platform/qt/thread_sleeper.h"
#include "tests/qt/pty_pair.h"
#include "ui/qt/qt_toolkit.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <poll.h>
#include <unistd.h>

namespace kcon::bench {

// A field of /proc/self/status in kB ("VmHWM", "VmRSS"); -1 if unreadable.
inline long long statusKb(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(prefix)) {
            return line.mid(prefix.size()).trimmed().split(' ').first().toLongLong();
        }
    }
    return -1;
}

inline double mb(long long kb) {
    return double(kb) / 1024.0;
}

// Starts a new peak: VmHWM then counts from the present resident set.
inline bool resetPeak() {
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    return clearRefs.open(QIODevice::WriteOnly) && clearRefs.write("5") == 1;
}

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

inline double toMs(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

// Nearest-rank percentile of values (sorted here); 0 for none.
inline double percentile(std::vector<double> values, double fraction) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const auto rank = static_cast<std::size_t>(std::ceil(fraction * double(values.size())));
    return values[std::clamp<std::size_t>(rank, 1, values.size()) - 1];
}

// The far end of the line on a thread of its own, so that it never waits for the console's
// event loop: takes everything the console writes, notes when each burst begins (a burst
// begins after a pause longer than burstGap), and can send each burst back after a delay, as
// a far station looping the data would.
class FarEnd {
public:
    FarEnd(int masterFd, Clock::duration burstGap, std::optional<Clock::duration> echoAfter)
        : m_fd(masterFd), m_burstGap(burstGap), m_echoAfter(echoAfter) {
        m_thread = std::thread([this] { run(); });
    }
    ~FarEnd() {
        m_stop = true;
        m_thread.join();
    }
    FarEnd(const FarEnd&) = delete;
    FarEnd& operator=(const FarEnd&) = delete;

    std::vector<Clock::time_point> burstStarts() const {
        const std::lock_guard lock(m_mutex);
        return m_burstStarts;
    }
    std::size_t burstCount() const {
        const std::lock_guard lock(m_mutex);
        return m_burstStarts.size();
    }
    long long bytesReceived() const { return m_bytes; }

private:
    struct Echo {
        Clock::time_point due;
        QByteArray bytes;
    };

    void run() {
        std::optional<Clock::time_point> lastByte;
        while (!m_stop) {
            int timeoutMs = 20;
            if (!m_echoes.empty()) {
                const auto wait = std::chrono::ceil<std::chrono::milliseconds>(
                    m_echoes.front().due - Clock::now());
                timeoutMs = int(std::clamp<long long>(wait.count(), 0, timeoutMs));
            }
            pollfd descriptor{m_fd, POLLIN, 0};
            ::poll(&descriptor, 1, timeoutMs);
            char buffer[65536];
            for (;;) {
                const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
                if (n <= 0) {
                    break;
                }
                const Clock::time_point now = Clock::now();
                if (!lastByte || now - *lastByte > m_burstGap) {
                    const std::lock_guard lock(m_mutex);
                    m_burstStarts.push_back(now);
                }
                lastByte = now;
                m_bytes += n;
                if (m_echoAfter) {
                    m_echoes.push_back({now + *m_echoAfter, QByteArray(buffer, n)});
                }
            }
            while (!m_echoes.empty() && m_echoes.front().due <= Clock::now()) {
                QByteArray& bytes = m_echoes.front().bytes;
                const ssize_t n = ::write(m_fd, bytes.constData(), size_t(bytes.size()));
                if (n <= 0) {
                    break;
                }
                bytes.remove(0, n);
                if (bytes.isEmpty()) {
                    m_echoes.pop_front();
                }
            }
        }
    }

    int m_fd;
    Clock::duration m_burstGap;
    std::optional<Clock::duration> m_echoAfter;
    std::atomic<bool> m_stop{false};
    std::atomic<long long> m_bytes{0};
    mutable std::mutex m_mutex;
    std::vector<Clock::time_point> m_burstStarts;
    std::deque<Echo> m_echoes;
    std::thread m_thread;
};

// A precise timer beating every millisecond: the longest gap between two beats is the longest
// time the event loop was held by something else.
class Heartbeat {
public:
    Heartbeat() {
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
            const Clock::time_point now = Clock::now();
            m_longest = std::max(m_longest, now - m_last);
            m_last = now;
        });
        m_timer.start(1);
        reset();
    }
    void reset() {
        m_last = Clock::now();
        m_longest = {};
    }
    double longestGapMs() const { return toMs(std::max(m_longest, Clock::now() - m_last)); }

private:
    QTimer m_timer;
    Clock::time_point m_last;
    Clock::duration m_longest{};
};

// Runs the event loop until the condition holds or the timeout has passed.
inline bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const QDeadlineTimer deadline(timeout);
    while (!condition()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

inline QWidget* topLevel(const char* name) {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String(name) && widget->isVisible()) {
            return widget;
        }
    }
    return nullptr;
}

template <class Widget>
Widget* child(QWidget* top, const char* name) {
    return top != nullptr ? top->findChild<Widget*>(QLatin1String(name)) : nullptr;
}

// Presses OK in every message box as soon as it is open, keeping its text.
class MessageBoxAnswerer {
public:
    MessageBoxAnswerer() {
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                m_texts.push_back(box->text());
                box->accept();
            }
        });
        m_timer.start(5);
    }
    const std::vector<QString>& texts() const { return m_texts; }

private:
    QTimer m_timer;
    std::vector<QString> m_texts;
};

// The console on the Qt backend with its port on a pseudo-terminal, brought by hand to where a
// module in active mode has been found: no set-up dialog, no status queries, so nothing but
// what is measured (and the main window's own clock) uses the event loop.
struct ConsoleOnPty {
    ConsoleOnPty(const QString& dataDirectory, int baud) {
        ports.setDevice(1, pty.slavePath());
        port = std::make_unique<platform::QtSerialPort>(ports);
        console = std::make_unique<app::Console>(toolkit, *port, sleeper, dataDirectory);
        core::SharedState& state = console->state();
        const auto& standard = datatests::standardData();
        state.stand20 = standard[0].text;
        state.stand48 = standard[1].text;
        state.stand192 = standard[2].text;
        state.portnum = QStringLiteral("1");
        state.comrate = QString::number(baud);
        core::MainWindow& main = console->mainWindow();
        main.load();
        core::SerialLink& link = console->link();
        link.setRts(true);
        link.setCommPort(1);
        link.setSettings(QStringLiteral("%1,N,8,1").arg(baud));
        opened = link.open() == core::LinkError::None;
        main.Label31->setText(core::texts::kModeActive);
        main.zdcommtrue();
    }

    QWidget* mainWidget() { return qtui::QtToolkit::widgetOf(console->mainWindow().window()); }

    testing::PtyPair pty;
    platform::PortMap ports;
    qtui::QtToolkit toolkit;
    platform::ThreadSleeper sleeper;
    std::unique_ptr<platform::QtSerialPort> port;
    std::unique_ptr<app::Console> console;
    bool opened = false;
};

}  // namespace kcon::bench

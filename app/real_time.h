#pragma once

// kcon-cli runs the console's logic on the headless backend: its windows are plain data nobody
// sees, and its timers run on a VirtualClock. Here that clock is kept on real time, so that the
// timers tick, the pauses block and the received bytes arrive when they would in the window:
// - RealTimeClock moves the virtual clock to the time elapsed since the program started,
//   running every timer that fell due on the way, in order;
// - RealTimeSleeper blocks the thread for real, then moves the clock on without running
//   anything, as a blocked user-interface thread does;
// - ClockedSerialPort brings the clock up to date before the logic hears of received bytes,
//   so that a timer a reply starts counts from the moment the reply came;
// - RealTimePump runs Qt's event loop (the serial port's notifiers, Ctrl+C) until a step is
//   done, waking for each timer when it falls due.

#include "app/event_pump.h"
#include "platform/serial_port.h"
#include "platform/sleep.h"
#include "ui/headless/virtual_clock.h"

#include <QElapsedTimer>
#include <QSocketNotifier>

#include <array>
#include <csignal>
#include <memory>

namespace kcon::app {

class RealTimeClock {
public:
    explicit RealTimeClock(headless::VirtualClock& clock);

    headless::VirtualClock& clock() { return m_clock; }
    ui::Millis elapsed() const { return ui::Millis(m_elapsed.elapsed()); }
    // Runs every timer due by now, each at its own time, and leaves the clock at now.
    void catchUp();
    // After a blocking pause: the clock moves to now and nothing runs.
    void blocked();

private:
    headless::VirtualClock& m_clock;
    QElapsedTimer m_elapsed;
};

class RealTimeSleeper final : public platform::Sleeper {
public:
    explicit RealTimeSleeper(RealTimeClock& time) : m_time(time) {}
    void sleep(std::chrono::milliseconds duration) override;

private:
    RealTimeClock& m_time;
};

class ClockedSerialPort final : public platform::SerialPort, private platform::SerialPortListener {
public:
    ClockedSerialPort(platform::SerialPort& port, RealTimeClock& time);
    ~ClockedSerialPort() override;
    ClockedSerialPort(const ClockedSerialPort&) = delete;
    ClockedSerialPort& operator=(const ClockedSerialPort&) = delete;

    void setListener(platform::SerialPortListener* listener) override { m_listener = listener; }
    QString deviceFor(int portNumber) const override { return m_port.deviceFor(portNumber); }
    void setPortMap(const platform::PortMap& ports) override { m_port.setPortMap(ports); }
    platform::OpenError open(int portNumber, const platform::LineSettings& settings) override {
        return m_port.open(portNumber, settings);
    }
    void close() override { m_port.close(); }
    bool isOpen() const override { return m_port.isOpen(); }
    bool configure(const platform::LineSettings& settings) override {
        return m_port.configure(settings);
    }
    void write(const QByteArray& bytes) override { m_port.write(bytes); }
    QByteArray read(int maxBytes) override { return m_port.read(maxBytes); }
    int bytesWaiting() const override { return m_port.bytesWaiting(); }
    void setDtr(bool asserted) override { m_port.setDtr(asserted); }
    void setRts(bool asserted) override { m_port.setRts(asserted); }

private:
    void bytesArrived() override;
    void portFailed(const QString& reason) override;

    platform::SerialPort& m_port;
    RealTimeClock& m_time;
    platform::SerialPortListener* m_listener = nullptr;
};

class RealTimePump final : public EventPump {
public:
    // Catches SIGINT, SIGTERM and SIGHUP from here on: the first one ends a run that has no end
    // of its own (a link test, a log) the way its stop button would; a second one ends the
    // program at once. SIGPIPE is ignored: a write to a closed pipe fails like any other.
    explicit RealTimePump(RealTimeClock& time);
    ~RealTimePump() override;
    RealTimePump(const RealTimePump&) = delete;
    RealTimePump& operator=(const RealTimePump&) = delete;

    bool runUntil(const std::function<bool()>& done, ui::Millis limit) override;
    bool interrupted() const override;

    static constexpr std::array<int, 3> kStopSignals{SIGINT, SIGTERM, SIGHUP};

private:
    RealTimeClock& m_time;
    std::unique_ptr<QSocketNotifier> m_signalNotifier;
};

}  // namespace kcon::app

/*
 * Simulates a serial port on a VirtualClock for headless tests. open checks availability by
 * device, then by port number, logs every attempt and raises DTR and RTS. write logs each write
 * with the line states and settings, and passes a copy to an optional responder. Injected bytes
 * collect in m_received, and a single bytesArrived notification is scheduled on the clock. Every
 * clock event goes through scheduleOwned, so the destructor can cancel the ones still pending.
 * close and failPort both drop the port, clearing buffered bytes and lowering both lines.
 */
#include "ui/headless/fake_serial_port.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace kcon::headless {

using platform::LineSettings;
using platform::OpenError;

FakeSerialPort::FakeSerialPort(VirtualClock& clock) : m_clock(clock) {}

FakeSerialPort::~FakeSerialPort() {
    for (const auto id : m_events) {
        m_clock.cancel(id);
    }
}

// Checks m_portMap first, then setDevice, then falls back to a made-up name. Example: port 3,
// neither mapped nor set, gives "/dev/fake3".
QString FakeSerialPort::deviceFor(int portNumber) const {
    if (m_portMap.isMapped(portNumber)) {
        return m_portMap.deviceFor(portNumber);
    }
    const auto found = m_devices.find(portNumber);
    if (found != m_devices.end()) {
        return found->second;
    }
    return QStringLiteral("/dev/fake%1").arg(portNumber);
}

OpenError FakeSerialPort::open(int portNumber, const LineSettings& settings) {
    OpenError result = OpenError::None;
    if (isOpen()) {
        result = OpenError::PortInUse;
    } else {
        const auto byDevice = m_deviceAvailability.find(deviceFor(portNumber));
        const auto byNumber = m_availability.find(portNumber);
        // A device entry overrides a number entry, and a port known to neither is Missing, giving
        // InvalidPort. Example: port 1 set Present but its device set Denied opens with
        // AccessDenied.
        const Availability availability = byDevice != m_deviceAvailability.end() ? byDevice->second
                                          : byNumber != m_availability.end()
                                              ? byNumber->second
                                              : Availability::Missing;
        switch (availability) {
            case Availability::Present:
                break;
            case Availability::Missing:
                result = OpenError::InvalidPort;
                break;
            case Availability::InUse:
                result = OpenError::PortInUse;
                break;
            case Availability::Faulty:
                result = OpenError::Other;
                break;
            case Availability::Denied:
                result = OpenError::AccessDenied;
                break;
        }
    }
    // Every attempt is logged, including failures and attempts made while already open. openCount
    // counts only the ones that returned None.
    m_openAttempts.push_back({m_clock.now(), portNumber, deviceFor(portNumber), settings, result});
    if (result != OpenError::None) {
        return result;
    }
    m_openPort = portNumber;
    m_settings = settings;
    // Bytes left from an earlier session are dropped, so a new open starts with an empty buffer.
    m_received.clear();
    // A tty raises both lines when it is opened.
    setLine(m_dtr, m_dtrHistory, true);
    setLine(m_rts, m_rtsHistory, true);
    return OpenError::None;
}

void FakeSerialPort::close() {
    if (!isOpen()) {
        return;
    }
    ++m_closeCount;
    dropPort();
}

bool FakeSerialPort::configure(const LineSettings& settings) {
    // exchange consumes the flag, so exactly one call fails, even with usable settings, and the
    // next call is checked normally. On any failure m_settings keeps its previous value.
    if (std::exchange(m_failNextConfigure, false)) {
        return false;
    }
    const bool usable = settings.baudRate > 0 && settings.dataBits >= 5 && settings.dataBits <= 8 &&
                        (settings.stopBits == 1 || settings.stopBits == 2);
    if (!usable) {
        return false;
    }
    m_settings = settings;
    return true;
}

void FakeSerialPort::write(const QByteArray& bytes) {
    if (!isOpen()) {
        // A write while closed is only counted. It never reaches m_writes or the responder.
        ++m_writesWhileClosed;
        return;
    }
    m_writes.push_back({m_clock.now(), bytes, m_dtr, m_rts, m_settings});
    if (m_responder) {
        // The responder may clear the records; hand it its own copy.
        const Write written = m_writes.back();
        m_responder(written);
    }
}

QByteArray FakeSerialPort::read(int maxBytes) {
    if (maxBytes <= 0) {
        return {};
    }
    // Takes up to maxBytes from the front. Example: with 5 bytes buffered, read(3) returns the
    // first 3 and leaves 2.
    QByteArray taken = m_received.left(maxBytes);
    m_received.remove(0, taken.size());
    return taken;
}

void FakeSerialPort::setDtr(bool asserted) {
    // Ignored while closed. The histories therefore hold only changes made while open, plus the
    // changes made by open and by dropping the port.
    if (isOpen()) {
        setLine(m_dtr, m_dtrHistory, asserted);
    }
}

void FakeSerialPort::setRts(bool asserted) {
    if (isOpen()) {
        setLine(m_rts, m_rtsHistory, asserted);
    }
}

void FakeSerialPort::setPortAvailability(int portNumber, Availability availability) {
    m_availability[portNumber] = availability;
}

void FakeSerialPort::setDevice(int portNumber, const QString& device) {
    m_devices[portNumber] = device;
}

void FakeSerialPort::setDeviceAvailability(const QString& device, Availability availability) {
    m_deviceAvailability[device] = availability;
}

void FakeSerialPort::inject(const QByteArray& bytes) {
    if (!isOpen() || bytes.isEmpty()) {
        return;
    }
    m_received.append(bytes);
    // One notification covers everything that arrived before the loop got round to it, as a
    // real port reports a burst with one ready-read.
    if (!m_notificationPending) {
        m_notificationPending = true;
        // Even with zero delay, the notification runs only when the clock runs its events, never
        // inside inject itself.
        scheduleOwned(Millis{0}, [this] { notifyBytesArrived(); });
    }
}

void FakeSerialPort::injectAt(Millis delay, const QByteArray& bytes) {
    // The bytes are copied into the event. If the port is closed when it fires, inject drops them.
    scheduleOwned(delay, [this, bytes] { inject(bytes); });
}

void FakeSerialPort::failPort(const QString& reason) {
    if (!isOpen()) {
        return;
    }
    // The port is dropped first, so it already reports closed when portFailed runs. Unlike
    // close(), this does not increment m_closeCount.
    dropPort();
    scheduleOwned(Millis{0}, [this, reason] {
        if (m_listener) {
            m_listener->portFailed(reason);
        }
    });
}

QByteArray FakeSerialPort::allWrittenBytes() const {
    QByteArray all;
    for (const auto& written : m_writes) {
        all.append(written.bytes);
    }
    return all;
}

int FakeSerialPort::openCount() const {
    return static_cast<int>(std::count_if(
        m_openAttempts.begin(), m_openAttempts.end(),
        [](const OpenAttempt& attempt) { return attempt.result == OpenError::None; }));
}

void FakeSerialPort::setLine(bool& line, std::vector<LineChange>& history, bool asserted) {
    // Only real changes are recorded. Example: setDtr(true) straight after open adds no entry,
    // since open already raised the line.
    if (line != asserted) {
        line = asserted;
        history.push_back({m_clock.now(), asserted});
    }
}

void FakeSerialPort::notifyBytesArrived() {
    // Cleared before the listener runs: bytes injected while it runs (under a message box, say)
    // need a notification of their own.
    m_notificationPending = false;
    // Checked again when the event runs: the port may have closed, or the bytes may have been
    // read, since it was scheduled.
    if (isOpen() && !m_received.isEmpty() && m_listener) {
        m_listener->bytesArrived();
    }
}

void FakeSerialPort::dropPort() {
    m_openPort.reset();
    m_received.clear();
    // A tty drops both lines when it is closed.
    setLine(m_dtr, m_dtrHistory, false);
    setLine(m_rts, m_rtsHistory, false);
}

VirtualClock::EventId FakeSerialPort::scheduleOwned(Millis delay, std::function<void()> callback) {
    // The id is only known after scheduling; the event removes itself from m_events when it runs.
    auto id = std::make_shared<VirtualClock::EventId>(0);
    *id = m_clock.schedule(delay, [this, id, callback = std::move(callback)] {
        m_events.erase(*id);
        callback();
    });
    // The id is added only after schedule returns. The event looks it up through the shared
    // pointer when it runs, and the destructor cancels whatever ids remain.
    m_events.insert(*id);
    return *id;
}

}  // namespace kcon::headless

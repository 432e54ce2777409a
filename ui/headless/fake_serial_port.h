#pragma once

// The recording serial port of the headless backend, on the virtual clock.
//
// It behaves like a Linux tty the console might open: port numbers map to devices that exist,
// are missing or are held by another process; opening raises DTR and RTS and closing drops
// them (so the console must apply its own line states after opening); a closed port receives
// nothing and loses what was waiting.
//
// Writes are recorded with their virtual time, the DTR and RTS lines and the line settings in
// force. Received bytes are injected by the test or by a responder (a scripted module answering
// each write); the listener hears of them from the event loop, never from inside the call that
// injected them, and not while a handler sleeps.

#include "platform/serial_port.h"
#include "ui/headless/virtual_clock.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace kcon::headless {

class FakeSerialPort final : public platform::SerialPort {
public:
    using Millis = std::chrono::milliseconds;

    enum class Availability {
        Present,  // opens
        Missing,  // InvalidPort
        InUse,    // PortInUse: held by another process
        Faulty,   // Other: not a serial device, refuses to open
        Denied,   // AccessDenied: the user lacks the permissions
    };

    struct Write {
        Millis time;
        QByteArray bytes;
        bool dtr = false;
        bool rts = false;
        platform::LineSettings settings;
    };

    struct OpenAttempt {
        Millis time;
        int port = 0;
        QString device;  // what the port number stood for
        platform::LineSettings settings;
        platform::OpenError result = platform::OpenError::None;
    };

    struct LineChange {
        Millis time;
        bool asserted = false;
        friend bool operator==(const LineChange&, const LineChange&) = default;
    };

    explicit FakeSerialPort(VirtualClock& clock);
    ~FakeSerialPort() override;
    FakeSerialPort(const FakeSerialPort&) = delete;
    FakeSerialPort& operator=(const FakeSerialPort&) = delete;

    // --- platform::SerialPort ---
    void setListener(platform::SerialPortListener* listener) override { m_listener = listener; }
    QString deviceFor(int portNumber) const override;
    // Mapped numbers stand for the map's devices; the others keep the test's own devices.
    void setPortMap(const platform::PortMap& ports) override { m_portMap = ports; }
    platform::OpenError open(int portNumber, const platform::LineSettings& settings) override;
    void close() override;
    bool isOpen() const override { return m_openPort.has_value(); }
    // Also accepted while closed (kept for the record); refuses speeds <= 0, data bits outside
    // 5..8 and stop bits other than 1 or 2, and whatever failNextConfigure() asks for.
    bool configure(const platform::LineSettings& settings) override;
    // Ignored while closed (counted in writesWhileClosed()).
    void write(const QByteArray& bytes) override;
    // maxBytes <= 0 takes nothing.
    QByteArray read(int maxBytes) override;
    int bytesWaiting() const override { return static_cast<int>(m_received.size()); }
    // Drive the lines of the open port; ignored while closed, as a closed tty has no lines.
    void setDtr(bool asserted) override;
    void setRts(bool asserted) override;

    // --- Set-up by the test ---
    // By default only port 1 exists, and it is free.
    void setPortAvailability(int portNumber, Availability availability);
    // Device names default to "/dev/fake<n>".
    void setDevice(int portNumber, const QString& device);
    // A device's own availability, whichever number stands for it; it wins over the number's.
    void setDeviceAvailability(const QString& device, Availability availability);
    // The next configure() on any port returns false and changes nothing.
    void failNextConfigure() { m_failNextConfigure = true; }
    // Called after every recorded write, at the write's time: plug in a scripted module that
    // answers through injectAt(). Runs inside the writing handler, so it must not call back
    // into the console.
    void setResponder(std::function<void(const Write&)> responder) {
        m_responder = std::move(responder);
    }

    // --- Stimuli ---
    // The bytes arrive now: bytesWaiting() counts them at once, the listener hears of them when
    // the event loop next runs. Dropped while the port is closed.
    void inject(const QByteArray& bytes);
    // The bytes arrive `delay` from now, as an event of the loop (so not during a sleep).
    void injectAt(Millis delay, const QByteArray& bytes);
    // The adapter is unplugged: the port closes now, waiting bytes are lost, and the listener
    // hears portFailed(reason) from the event loop. Does nothing on a closed port.
    void failPort(const QString& reason);

    // --- Records ---
    const std::vector<Write>& writes() const { return m_writes; }
    void clearWrites() { m_writes.clear(); }
    // Every recorded write, in order, as one array.
    QByteArray allWrittenBytes() const;
    int writesWhileClosed() const { return m_writesWhileClosed; }

    bool dtr() const { return m_dtr; }
    bool rts() const { return m_rts; }
    // Changes of the real line, opening and closing included.
    const std::vector<LineChange>& dtrHistory() const { return m_dtrHistory; }
    const std::vector<LineChange>& rtsHistory() const { return m_rtsHistory; }

    // The line settings last opened with or configured.
    const platform::LineSettings& settings() const { return m_settings; }
    std::optional<int> openPort() const { return m_openPort; }
    const std::vector<OpenAttempt>& openAttempts() const { return m_openAttempts; }
    int openCount() const;                           // successful opens
    int closeCount() const { return m_closeCount; }  // close() calls on an open port

private:
    void setLine(bool& line, std::vector<LineChange>& history, bool asserted);
    void notifyBytesArrived();
    void dropPort();
    VirtualClock::EventId scheduleOwned(Millis delay, std::function<void()> callback);

    VirtualClock& m_clock;
    platform::SerialPortListener* m_listener = nullptr;
    std::map<int, Availability> m_availability{{1, Availability::Present}};
    std::map<int, QString> m_devices;
    std::map<QString, Availability> m_deviceAvailability;
    platform::PortMap m_portMap;
    std::optional<int> m_openPort;
    platform::LineSettings m_settings;
    bool m_failNextConfigure = false;
    bool m_dtr = false;
    bool m_rts = false;
    QByteArray m_received;
    bool m_notificationPending = false;
    std::function<void(const Write&)> m_responder;
    std::set<VirtualClock::EventId> m_events;  // cancelled when the port goes away

    std::vector<Write> m_writes;
    int m_writesWhileClosed = 0;
    std::vector<LineChange> m_dtrHistory;
    std::vector<LineChange> m_rtsHistory;
    std::vector<OpenAttempt> m_openAttempts;
    int m_closeCount = 0;
};

}  // namespace kcon::headless

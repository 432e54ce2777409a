#pragma once

// The console's serial port on a real tty, through QSerialPort.

#include "platform/serial_port.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QSerialPort>
#include <QSocketNotifier>
#include <QString>
#include <QTimer>

#include <chrono>

namespace kcon::platform {

class QtSerialPort final : public SerialPort {
public:
    // The most received bytes held while the console has not taken them: far more than a
    // second at the fastest line speed, a bounded amount of memory under a flood.
    static constexpr qint64 kReadBufferBytes = 1024 * 1024;
    // Reads closer together than this are a stream...
    static constexpr std::chrono::microseconds kStreamGap{2000};
    // ...which is then read once per this pause rather than at every few bytes: far under a
    // display frame, the end of a burst and every reply timer, so nothing the operator sees
    // moves, while the wake-ups per second drop several fold. A lone burst (a reply) is read
    // at once.
    static constexpr std::chrono::milliseconds kStreamReadPause{4};
    // A fast stream is held back shorter, for no more than this many bytes to gather: a
    // driver's buffer takes a few kilobytes before it holds the sender back, and a burst of a fast
    // stream can make its rate look several times lower than it is. A pause shorter
    // than kMinStreamReadPause saves nothing and is left out.
    static constexpr qint64 kMaxHeldBytes = 512;
    static constexpr std::chrono::milliseconds kMinStreamReadPause{2};

    explicit QtSerialPort(PortMap ports = {});
    ~QtSerialPort() override;
    QtSerialPort(const QtSerialPort&) = delete;
    QtSerialPort& operator=(const QtSerialPort&) = delete;

    void setListener(SerialPortListener* listener) override { m_listener = listener; }
    QString deviceFor(int portNumber) const override { return m_ports.deviceFor(portNumber); }
    void setPortMap(const PortMap& ports) override { m_ports = ports; }
    OpenError open(int portNumber, const LineSettings& settings) override;
    void close() override;
    bool isOpen() const override { return m_port.isOpen(); }
    // False while closed: there is nothing to apply the settings to. A refused setting leaves
    // the previous settings in force. A pseudo-terminal takes any valid settings but keeps only
    // the speed, the stop bits and the stick and odd parity flags.
    bool configure(const LineSettings& settings) override;
    void write(const QByteArray& bytes) override;
    QByteArray read(int maxBytes) override;
    int bytesWaiting() const override;
    void setDtr(bool asserted) override;
    void setRts(bool asserted) override;

private:
    bool apply(const LineSettings& settings);
    void errorOccurred(QSerialPort::SerialPortError error);
    void bytesReadable();
    void resumeReading();
    // A failed modem-line call leaves its error set; the port itself is fine.
    void forgiveLineError();

    PortMap m_ports;
    QSerialPort m_port;
    QString m_device;  // of the current or last open
    bool m_pseudoTerminal = false;
    LineSettings m_settings;  // the last settings applied in full
    SerialPortListener* m_listener = nullptr;
    // Counts opens, so a failure report queued for one open is not delivered after the next.
    unsigned m_session = 0;
    QElapsedTimer m_sinceRead;    // since the port was last read
    QElapsedTimer m_sinceResume;  // since a pause ended; invalid when no read has followed

    // QSerialPort's read notifier, while held off for kStreamReadPause. QSerialPort owns it and
    // drops it when the port closes.
    QPointer<QSocketNotifier> m_pausedNotifier;
    unsigned m_pausedSession = 0;
    QTimer m_resumeTimer;
};

}  // namespace kcon::platform

#pragma once

// The PC serial port as the console's serial link uses it. One instance for the whole run;
// all calls happen on the user-interface thread. Implementations: QSerialPort (platform/qt) and
// the recording fake of the headless backend.

#include "platform/port_map.h"

#include <QByteArray>
#include <QString>

namespace kcon::platform {

enum class Parity { None, Odd, Even, Mark, Space };

struct LineSettings {
    int baudRate = 9600;
    Parity parity = Parity::None;
    int dataBits = 8;
    int stopBits = 1;
    friend bool operator==(const LineSettings&, const LineSettings&) = default;
};

enum class OpenError {
    None,
    InvalidPort,   // no such device
    PortInUse,     // held by this program or another process
    AccessDenied,  // the user may not open the device (its permissions)
    Other,         // anything else (not a serial device, refused settings, ...)
};

class SerialPortListener {
public:
    virtual ~SerialPortListener() = default;
    // New bytes are waiting. Delivered on the user-interface thread between other handlers.
    virtual void bytesArrived() = 0;
    // The open port failed for good (adapter unplugged, far end gone). The port is already
    // closed when this is called.
    virtual void portFailed(const QString& reason) = 0;
};

class SerialPort {
public:
    virtual ~SerialPort() = default;
    virtual void setListener(SerialPortListener* listener) = 0;
    // The device a port number stands for ("/dev/ttyUSB0"), for messages and tool tips.
    virtual QString deviceFor(int portNumber) const = 0;
    // The devices the port numbers stand for from now on (numbers the map leaves out keep
    // their own meaning); an open port stays on the device it opened.
    virtual void setPortMap(const PortMap& ports) = 0;
    virtual OpenError open(int portNumber, const LineSettings& settings) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // Applies line settings to the open port; false when the port refuses them.
    virtual bool configure(const LineSettings& settings) = 0;
    // Hands the bytes to the port in one call and returns at once.
    virtual void write(const QByteArray& bytes) = 0;
    // Takes up to maxBytes waiting bytes out of the receive buffer.
    virtual QByteArray read(int maxBytes) = 0;
    // Bytes the event loop has taken in: what arrived during a blocking sleep counts only once
    // the loop has run again.
    virtual int bytesWaiting() const = 0;
    // Modem lines of the open port. A line without modem lines (a pseudo-terminal) ignores them.
    virtual void setDtr(bool asserted) = 0;
    virtual void setRts(bool asserted) = 0;
};

}  // namespace kcon::platform

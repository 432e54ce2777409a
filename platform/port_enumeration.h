#pragma once

// The serial devices present on the machine, as the operating system lists them. The set-up
// dialog numbers them; implementations: QSerialPortInfo (platform/qt) and a fixed list for
// tests (ui/headless).

#include <QString>

#include <optional>
#include <vector>

namespace kcon::platform {

struct SerialDeviceInfo {
    QString device;                    // "/dev/ttyUSB0"
    QString description;               // "CP2102 USB to UART Bridge Controller"; may be empty
    QString manufacturer;              // "Silicon Labs"; may be empty
    QString serialNumber;              // of a USB adapter that has one
    std::optional<unsigned> vendorId;  // USB vendor and product: set for USB adapters only
    std::optional<unsigned> productId;
    bool accessible = true;  // the user may read and write the device
};

class PortEnumeration {
public:
    virtual ~PortEnumeration() = default;
    // Every serial device present now, in no particular order. Empty when none is found or the
    // listing fails.
    virtual std::vector<SerialDeviceInfo> availablePorts() const = 0;
};

}  // namespace kcon::platform

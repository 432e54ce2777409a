/*
 * Lists the serial devices through QSerialPortInfo. Each one's location is copied as it is, and
 * its description, manufacturer and serial number are trimmed. USB vendor and product ids are set
 * only when the port reports them. userMayOpen marks each device as accessible or not.
 */
#include "platform/qt/qt_port_enumeration.h"

#include <QFile>
#include <QSerialPortInfo>

#include <cerrno>

#include <unistd.h>

namespace kcon::platform {

std::vector<SerialDeviceInfo> QtPortEnumeration::availablePorts() const {
    std::vector<SerialDeviceInfo> found;
    for (const QSerialPortInfo& port : QSerialPortInfo::availablePorts()) {
        SerialDeviceInfo info;
        info.device = port.systemLocation();
        info.description = port.description().trimmed();
        info.manufacturer = port.manufacturer().trimmed();
        info.serialNumber = port.serialNumber().trimmed();
        if (port.hasVendorIdentifier()) {
            info.vendorId = port.vendorIdentifier();
        }
        if (port.hasProductIdentifier()) {
            info.productId = port.productIdentifier();
        }
        info.accessible = userMayOpen(info.device);
        found.push_back(std::move(info));
    }
    return found;
}

bool userMayOpen(const QString& device) {
    // The device is marked inaccessible only when access() refuses read-write with EACCES. Any
    // other error still counts as accessible.
    return ::access(QFile::encodeName(device).constData(), R_OK | W_OK) == 0 || errno != EACCES;
}

}  // namespace kcon::platform

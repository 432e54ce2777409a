#pragma once

// The serial devices Qt finds on this machine (QSerialPortInfo: udev or sysfs on Linux). Qt
// lists USB and ACM adapters and the on-board ports that really exist; pseudo-terminals are
// not serial devices to it and are never listed.

#include "platform/port_enumeration.h"

namespace kcon::platform {

class QtPortEnumeration final : public PortEnumeration {
public:
    std::vector<SerialDeviceInfo> availablePorts() const override;
};

// False only when the device's permissions keep this user from reading and writing it; a
// device that cannot be checked for another reason counts as allowed, and opening it will tell.
bool userMayOpen(const QString& device);

}  // namespace kcon::platform

#pragma once

// The serial devices a test says are present: plugged in and pulled out by changing `ports`.

#include "platform/port_enumeration.h"

#include <vector>

namespace kcon::headless {

class FakePortEnumeration final : public platform::PortEnumeration {
public:
    std::vector<platform::SerialDeviceInfo> availablePorts() const override {
        ++m_listings;
        return ports;
    }

    void plugIn(const platform::SerialDeviceInfo& device) { ports.push_back(device); }
    void pullOut(const QString& device) {
        std::erase_if(ports, [&](const auto& port) { return port.device == device; });
    }
    // How often the console has asked.
    int listings() const { return m_listings; }

    std::vector<platform::SerialDeviceInfo> ports;

private:
    mutable int m_listings = 0;
};

}  // namespace kcon::headless

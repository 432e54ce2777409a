#pragma once

// Which device a port number stands for. Port N is /dev/ttyS{N-1}, the N-th on-board port,
// unless a device has been set for it: one found by the port enumeration, one pinned on the
// command line (a USB adapter), or the simulator's pseudo-terminal.

#include <QString>

#include <map>

namespace kcon::platform {

class PortMap {
public:
    struct Entry {
        QString device;       // "/dev/ttyUSB0"
        QString description;  // what the device is, for the operator; may be empty
        friend bool operator==(const Entry&, const Entry&) = default;
    };

    QString deviceFor(int portNumber) const {
        if (const auto it = m_entries.find(portNumber); it != m_entries.end()) {
            return it->second.device;
        }
        return portNumber < 1 ? QString() : onBoardDevice(portNumber);
    }
    QString descriptionFor(int portNumber) const {
        const auto it = m_entries.find(portNumber);
        return it == m_entries.end() ? QString() : it->second.description;
    }
    void setDevice(int portNumber, const QString& device, const QString& description = {}) {
        m_entries[portNumber] = {device, description};
    }
    bool isMapped(int portNumber) const { return m_entries.count(portNumber) != 0; }
    const std::map<int, Entry>& entries() const { return m_entries; }

    // What port N has always meant: the N-th on-board port.
    static QString onBoardDevice(int portNumber) {
        return QStringLiteral("/dev/ttyS%1").arg(portNumber - 1);
    }

    friend bool operator==(const PortMap&, const PortMap&) = default;

private:
    std::map<int, Entry> m_entries;
};

}  // namespace kcon::platform

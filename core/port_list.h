#pragma once

// The port numbers of the set-up dialog and what stands behind each: the serial devices the
// machine lists, numbered from 1 in a stable order (USB and ACM adapters first, by their
// identity, then on-board ports), around the numbers the command line pins. A number with no
// device behind it keeps its old meaning, the on-board port /dev/ttyS{N-1}.

#include "platform/port_enumeration.h"
#include "platform/port_map.h"

#include <QString>

#include <vector>

namespace kcon::core {

class SerialLink;

// One number of the port list.
struct PortChoice {
    enum class Presence {
        Found,     // listed by the machine now
        Named,     // pinned, or given by the port itself: present as far as anyone knows
        NotFound,  // nothing listed behind the number: its on-board port, not seen
    };
    int number = 0;
    QString device;       // "/dev/ttyUSB0"
    QString description;  // may be empty
    // The same for the same adapter across runs and re-plugging, as far as the listing tells:
    // vendor, product and serial number when it has one, otherwise its device.
    QString identity;
    Presence presence = Presence::Named;
    bool accessible = true;  // false: the user may not open it
    friend bool operator==(const PortChoice&, const PortChoice&) = default;
};

// The numbering, as a pure function of what is pinned and what is found. Lists at least
// `minimumCount` numbers, and every number given a device.
std::vector<PortChoice> numberPorts(const platform::PortMap& pinned,
                                    const std::vector<platform::SerialDeviceInfo>& found,
                                    int minimumCount);

// The devices the numbers stand for, as the serial port takes them.
platform::PortMap portMapOf(const std::vector<PortChoice>& choices);

// The item of the set-up dialog's list: number first, then device and description
// ("1  ttyUSB0  CP2102 USB to UART Bridge"), and what stands in the way of opening it.
QString portItemText(const PortChoice& choice);

// The numbers the set-up dialog offers, kept up to date with the machine's devices and handed
// to the serial link. Without an enumeration the numbers 1 to 8 are whatever the port makes of
// them, as before devices were listed.
class PortList {
public:
    static constexpr int kOfferedNumbers = 8;

    PortList(SerialLink& link, const platform::PortEnumeration* enumeration,
             platform::PortMap pinned);

    // Lists the devices again. True when the choices changed.
    bool refresh();
    const std::vector<PortChoice>& choices() const { return m_choices; }
    const PortChoice* choice(int number) const;
    // The machine was asked and listed nothing (pinned devices aside).
    bool nothingFound() const { return m_nothingFound; }

private:
    SerialLink& m_link;
    const platform::PortEnumeration* m_enumeration;
    platform::PortMap m_pinned;
    std::vector<PortChoice> m_choices;
    bool m_nothingFound = false;
};

}  // namespace kcon::core

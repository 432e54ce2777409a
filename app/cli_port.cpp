/*
 * Turns a --port given as a device path into the port number the set-up dialog's list gives that
 * device, and pins the path to that number in the port map. A device the listing does not hold
 * keeps port 1 and is marked unlisted.
 */
#include "app/cli_port.h"

#include "core/port_list.h"
#include "platform/port_enumeration.h"
#include "platform/port_map.h"

#include <QFileInfo>

namespace kcon::app {

namespace {

// A by-id link and the device it points to are the same port.
QString canonical(const QString& device) {
    // canonicalFilePath() is empty when the path cannot be resolved, for example for a device that
    // does not exist, so the path is then compared as given.
    const QString resolved = QFileInfo(device).canonicalFilePath();
    return resolved.isEmpty() ? device : resolved;
}

}  // namespace

void placeDevice(ConnectOptions& connect, platform::PortMap& ports,
                 const platform::PortEnumeration* enumeration) {
    if (connect.device.isEmpty()) {
        return;
    }
    // These are set first, so a device no listed choice matches ends as port 1 with numberListed
    // false.
    connect.portNumber = 1;
    connect.numberListed = false;
    if (enumeration != nullptr) {
        const QString wanted = canonical(connect.device);
        const auto listed = core::numberPorts(platform::PortMap{}, enumeration->availablePorts(),
                                              core::PortList::kOfferedNumbers);
        for (const core::PortChoice& choice : listed) {
            if (choice.presence == core::PortChoice::Presence::Found &&
                canonical(choice.device) == wanted) {
                connect.portNumber = choice.number;
                connect.numberListed = true;
                break;
            }
        }
    }
    ports.setDevice(connect.portNumber, connect.device);
}

}  // namespace kcon::app

#pragma once

// Which port number kcon-cli's --port DEVICE stands for: the number the set-up dialog's list
// gives that device, so that kcon-cli and the window name a device alike. A device the list
// does not hold (a pseudo-terminal, a device found by no listing) still has to be picked by a
// number: it takes port 1 and has no number of its own to report.

#include "app/cli_options.h"

namespace kcon::platform {
class PortEnumeration;
class PortMap;
}  // namespace kcon::platform

namespace kcon::app {

// Sets connect.portNumber and connect.numberListed for a device given by path, and pins the
// device to that number in `ports`. A port given by number is left as it is.
void placeDevice(ConnectOptions& connect, platform::PortMap& ports,
                 const platform::PortEnumeration* enumeration);

}  // namespace kcon::app

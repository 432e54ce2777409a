#pragma once

// Reading and setting a serial line's speed and parity through the kernel's termios2, which
// carries any baud rate (14400 and 28800 have no B-constant) and the stick-parity flag.

#include "simulation/module_model.h"

#include <optional>

namespace kcon::sim {

// The settings the host applied to the far side of a pseudo-terminal, read through its master
// (the kernel answers termios requests on a master with the slave's settings). A pty clears
// PARENB and keeps PARODD and CMSPAR, so: PARODD|CMSPAR is mark, CMSPAR alone is space,
// PARODD alone is odd, and even parity cannot be told from none.
std::optional<LineSettings> readPtyLineSettings(int masterFd);

// Puts a real serial device in raw mode at the given speed and parity, eight data bits, one
// stop bit, after the output already queued has gone out.
bool applyDeviceLineSettings(int fd, const LineSettings& settings);

// Raw mode for a pseudo-terminal, so that the host's first bytes are not echoed or translated
// before it sets the line up itself.
bool makePtyRaw(int masterFd);

}  // namespace kcon::sim

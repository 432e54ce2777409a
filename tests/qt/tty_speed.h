#pragma once

namespace kcon::testing {

// The output speed of a tty in bit/s, custom speeds (14400) included; -1 on error.
int ttyOutputSpeed(int fd);

}  // namespace kcon::testing

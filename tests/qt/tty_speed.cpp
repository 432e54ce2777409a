// Kept apart from <termios.h>: only the kernel's own termios2 carries a custom speed as a
// number, and its header clashes with the C library's.

#include "tests/qt/tty_speed.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace kcon::testing {

int ttyOutputSpeed(int fd) {
    struct termios2 settings {};
    if (::ioctl(fd, TCGETS2, &settings) != 0) {
        return -1;
    }
    return static_cast<int>(settings.c_ospeed);
}

}  // namespace kcon::testing

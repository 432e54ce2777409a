// Only the kernel's own termios definitions here: <asm/termbits.h> and glibc's <termios.h>
// define the same names differently and cannot share a translation unit.
#include "tools/sim/line_format.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace kcon::sim {

namespace {

// Clearing the input, output and local flags stops echo, line editing, signals and byte
// translation; VMIN 1 with VTIME 0 lets a read return as soon as one byte is there.
void makeRaw(termios2& t) {
    t.c_iflag = 0;
    t.c_oflag = 0;
    t.c_lflag = 0;
    // Leaves eight data bits, one stop bit, no parity and no hardware flow control; callers add
    // parity afterwards.
    t.c_cflag &= ~(CSIZE | CSTOPB | PARENB | PARODD | CMSPAR | CRTSCTS);
    t.c_cflag |= CS8 | CREAD | CLOCAL;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
}

}  // namespace

std::optional<LineSettings> readPtyLineSettings(int masterFd) {
    termios2 t{};
    if (ioctl(masterFd, TCGETS2, &t) != 0) {
        return std::nullopt;
    }
    const bool odd = t.c_cflag & PARODD;
    Parity parity = Parity::None;
    // CMSPAR is tested before PARENB because a pty drops PARENB, so PARODD alone tells mark from
    // space.
    if (t.c_cflag & CMSPAR) {
        parity = odd ? Parity::Mark : Parity::Space;
    } else if (odd) {
        parity = Parity::Odd;
    } else if (t.c_cflag & PARENB) {
        parity = Parity::Even;  // never on a pty, but a real line keeps PARENB
    }
    return LineSettings{static_cast<int>(t.c_ospeed), parity};
}

bool applyDeviceLineSettings(int fd, const LineSettings& settings) {
    termios2 t{};
    if (ioctl(fd, TCGETS2, &t) != 0) {
        return false;
    }
    makeRaw(t);
    // BOTHER in place of a B-constant makes the kernel use the numeric c_ispeed and c_ospeed, such
    // as 28800.
    t.c_cflag &= ~CBAUD;
    t.c_cflag |= BOTHER;
    t.c_ispeed = t.c_ospeed = static_cast<speed_t>(settings.baudRate);
    switch (settings.parity) {
        case Parity::None:
            break;
        case Parity::Even:
            t.c_cflag |= PARENB;
            break;
        case Parity::Odd:
            t.c_cflag |= PARENB | PARODD;
            break;
        case Parity::Mark:
            t.c_cflag |= PARENB | CMSPAR | PARODD;
            break;
        case Parity::Space:
            t.c_cflag |= PARENB | CMSPAR;
            break;
    }
    // TCSETSW2 waits for queued output before switching, whereas makePtyRaw uses TCSETS2, which
    // switches at once.
    return ioctl(fd, TCSETSW2, &t) == 0;
}

bool makePtyRaw(int masterFd) {
    termios2 t{};
    if (ioctl(masterFd, TCGETS2, &t) != 0) {
        return false;
    }
    makeRaw(t);
    return ioctl(masterFd, TCSETS2, &t) == 0;
}

}  // namespace kcon::sim

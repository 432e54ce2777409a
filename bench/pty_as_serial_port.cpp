// Preloaded (LD_PRELOAD) into the serial terminals that bench/receive_cost compares with, so
// that they take a pseudo-terminal for a serial port:
// - GtkTerm looks its port up in udev and closes it when udev knows no such device, which is
//   always so for a pseudo-terminal (sysfs has no entry for /dev/pts/N); the look-up falls back
//   to the pseudo-terminal multiplexer's own entry.
// - GtkTerm polls the modem lines and closes a port that cannot report them, CuteCom shows an
//   error box; a pseudo-terminal has no modem lines, so reading them reports DTR, RTS, CTS, DSR
//   and CD up and setting them is accepted.
// Nothing else changes: the bytes come and go through the pseudo-terminal as they would through
// a serial port.

#include <cerrno>
#include <cstdarg>

#include <dlfcn.h>
#include <sys/ioctl.h>

namespace {

template <typename Function>
Function next(const char* name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

bool isModemLineRequest(unsigned long request) {
    return request == TIOCMGET || request == TIOCMSET || request == TIOCMBIS || request == TIOCMBIC;
}

}  // namespace

extern "C" {

void* g_udev_client_query_by_device_file(void* client, const char* deviceFile) {
    using Query = void* (*)(void*, const char*);
    static const Query query = next<Query>("g_udev_client_query_by_device_file");
    void* device = query(client, deviceFile);
    return device != nullptr ? device : query(client, "/dev/ptmx");
}

int ioctl(int fd, unsigned long request, ...) noexcept {
    using Ioctl = int (*)(int, unsigned long, void*);
    static const Ioctl real = next<Ioctl>("ioctl");
    va_list arguments;
    va_start(arguments, request);
    void* argument = va_arg(arguments, void*);
    va_end(arguments);
    const int result = real(fd, request, argument);
    if (result == -1 && errno == ENOTTY && isModemLineRequest(request)) {
        if (request == TIOCMGET) {
            *static_cast<int*>(argument) = TIOCM_DTR | TIOCM_RTS | TIOCM_CTS | TIOCM_DSR | TIOCM_CD;
        }
        return 0;
    }
    return result;
}

}  // extern "C"

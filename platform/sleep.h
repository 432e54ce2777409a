#pragma once

#include <chrono>

namespace kcon::platform {

// A pause that blocks the user-interface thread: no handler, timer or receive event runs
// during it; what arrives meanwhile waits in the port's buffer.
class Sleeper {
public:
    virtual ~Sleeper() = default;
    virtual void sleep(std::chrono::milliseconds duration) = 0;
};

}  // namespace kcon::platform

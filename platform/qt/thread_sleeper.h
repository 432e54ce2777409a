#pragma once

#include "platform/sleep.h"

namespace kcon::platform {

// Blocks the calling (user-interface) thread outright: no event is serviced during the pause.
class ThreadSleeper final : public Sleeper {
public:
    void sleep(std::chrono::milliseconds duration) override;
};

}  // namespace kcon::platform

/*
 * Sleeps the calling thread for the given milliseconds, and returns at once when the duration is
 * zero or negative.
 */
#include "platform/qt/thread_sleeper.h"

#include <QThread>

namespace kcon::platform {

void ThreadSleeper::sleep(std::chrono::milliseconds duration) {
    if (duration.count() > 0) {
        QThread::msleep(static_cast<unsigned long>(duration.count()));
    }
}

}  // namespace kcon::platform

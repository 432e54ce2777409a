#pragma once

// Waiting on the real event loop, for tests of the real windows and ports.

#include <QApplication>
#include <QDeadlineTimer>
#include <QWidget>

#include <chrono>
#include <functional>

namespace kcon::testing {

// Runs the event loop until the condition holds or the timeout has passed.
inline bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const QDeadlineTimer deadline(timeout);
    while (!condition()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// The visible top-level window of that object name (the console's window names), or null.
inline QWidget* shownTopLevel(const char* name) {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String(name) && widget->isVisible()) {
            return widget;
        }
    }
    return nullptr;
}

}  // namespace kcon::testing

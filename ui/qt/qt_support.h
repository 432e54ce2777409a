#pragma once

// Plumbing shared by the Qt backend's windows, controls and timers.

#include <QObject>

#include <functional>
#include <memory>
#include <vector>

class QEvent;

namespace kcon::qtui {

class QtTimer;
class QtWindow;

// What the toolkit and everything it made share. Held by shared pointer, so that a window or
// timer the console destroys after the toolkit still finds it.
struct ToolkitCore {
    bool quitting = false;
    int exitCode = 0;
    std::vector<QtTimer*> timers;
    std::vector<QtWindow*> windows;
};

// Runs a console handler, unless the program is ending. The handler runs from a copy: it may
// replace itself or destroy the control it belongs to.
inline void fire(const ToolkitCore& core, std::function<void()> handler) {
    if (!core.quitting && handler) {
        handler();
    }
}

// What a window's controls need: the toolkit's state, and the QObject that carries the
// window's connections and event hooks, so that destroying the window cuts all of them at once
// (its widgets may outlive it by a turn of the event loop).
struct Scope {
    std::shared_ptr<ToolkitCore> core;
    QObject* context = nullptr;
    QtWindow* window = nullptr;
};

// Hands a mouse event to the window background's handlers.
void passToBackground(const Scope& scope, const QEvent& event);

// An event filter made of a function. Returning true consumes the event.
class EventHook final : public QObject {
public:
    using Filter = std::function<bool(QObject* watched, QEvent* event)>;

    // Installs itself on target; owner (a window's context) owns it.
    EventHook(QObject* target, Filter filter, QObject* owner)
        : QObject(owner), m_filter(std::make_shared<Filter>(std::move(filter))) {
        target->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        // Kept alive across the call: the filter may destroy the window that owns this hook.
        const auto filter = m_filter;
        return (*filter)(watched, event);
    }

private:
    std::shared_ptr<Filter> m_filter;
};

}  // namespace kcon::qtui

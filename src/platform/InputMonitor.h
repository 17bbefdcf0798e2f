#pragma once

#include <QObject>
#include <expected>
#include <string_view>

namespace platform {

enum class InputMonitorError {
    // No connection to the desktop (no display, or the connection failed).
    Unavailable,
    // The display server can't report key presses of other applications (no XInput 2).
    Unsupported,
};

// A sentence for logs.
std::string_view describe(InputMonitorError error);

// Key presses anywhere on the desktop, whichever application has the keyboard, observed
// without taking them from it: the application in front still gets every key. Main thread
// only; keyPressed is emitted from the main event loop, once per press (a held key's
// auto-repeat is not reported).
//
// Watching is counted: each successful startWatching() is matched by one stopWatching(), and
// presses are reported from the first start until the last stop, so independent users don't
// stop each other's watch.
class InputMonitor : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    [[nodiscard]] virtual std::expected<void, InputMonitorError> startWatching() = 0;
    // Ends one watch; a stop without a start is ignored.
    virtual void stopWatching() = 0;
    [[nodiscard]] virtual bool isWatching() const = 0;

signals:
    // `macKeyCode` names the key as stored shortcuts do (KeyCodes.h): 53 is Escape. Keys
    // without a code there are not reported.
    void keyPressed(int macKeyCode);
};

}  // namespace platform

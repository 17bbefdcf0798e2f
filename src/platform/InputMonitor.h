#pragma once

#include <QObject>
#include <QPointF>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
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

// Modifier keys held (or locked) on the keyboard: a set of these bits.
using ModifierKeys = std::uint32_t;
inline constexpr ModifierKeys kModifierKeyCapsLock = 1;
inline constexpr ModifierKeys kModifierKeyShift = 2;
inline constexpr ModifierKeys kModifierKeyCtrl = 4;
inline constexpr ModifierKeys kModifierKeyAlt = 8;
inline constexpr ModifierKeys kModifierKeySuper = 16;

// Which mouse button, by its role. Side and extra buttons are `other` with their number.
enum class PointerButton { primary, secondary, other };

// One thing the pointer did. Times are seconds on the uptime clock (foundation::Clock's
// uptime); locations are global logical desktop coordinates, y down.
struct PointerActivity {
    enum class Kind { moved, dragged, buttonDown, buttonUp };

    Kind kind = Kind::moved;
    double uptime = 0;
    QPointF location;
    PointerButton button = PointerButton::primary;  // buttonDown and buttonUp only
    // For `other`: 2 the middle button, 3 and up the side and extra buttons in order.
    int buttonNumber = 0;
    // buttonDown and buttonUp: the press went to one of this program's own windows (X11 can't
    // keep them out of a recording, so a press on the recording controls is in its frames).
    bool onOwnWindow = false;
};

// One key going down, or a change of the held modifiers and locks.
struct KeyActivity {
    enum class Kind { keyDown, modifiersChanged };

    Kind kind = Kind::keyDown;
    double uptime = 0;
    // The key, as the keyboard numbers it: tells two keys apart, nothing more.
    int keyCode = 0;
    // keyDown: the key as stored shortcuts name it (KeyCodes.h); none for keys without one.
    std::optional<int> macKeyCode;
    // keyDown: what the key types ignoring every modifier (UTF-8); empty when it types nothing.
    std::string character;
    // The modifiers held during the key press, or after the change.
    ModifierKeys modifiers = 0;
    bool isRepeat = false;
};

// Keyboard and pointer input anywhere on the desktop, whichever application has it, observed
// without taking it away: the application in front still gets every event. Main thread only;
// signals are emitted from the main event loop.
//
// Two watches, each counted: each successful start is matched by one stop, and events are
// reported from the first start until the last stop, so independent users don't stop each
// other's watch. The key-press watch reports keyPressed, once per press (auto-repeat is not
// reported). The activity watch, used while recording the screen, reports every pointer move
// and button and every key press and modifier change, stamped with the time it happened.
class InputMonitor : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    [[nodiscard]] virtual std::expected<void, InputMonitorError> startWatching() = 0;
    // Ends one watch; a stop without a start is ignored.
    virtual void stopWatching() = 0;
    [[nodiscard]] virtual bool isWatching() const = 0;

    [[nodiscard]] virtual std::expected<void, InputMonitorError> startWatchingActivity() = 0;
    virtual void stopWatchingActivity() = 0;
    // The modifiers and locks held now, as far as the keyboard tells (0 when it can't).
    [[nodiscard]] virtual ModifierKeys currentModifiers() const = 0;

signals:
    // `macKeyCode` names the key as stored shortcuts do (KeyCodes.h): 53 is Escape. Keys
    // without a code there are not reported.
    void keyPressed(int macKeyCode);
    void pointerActivity(const platform::PointerActivity& activity);
    void keyActivity(const platform::KeyActivity& activity);
};

}  // namespace platform

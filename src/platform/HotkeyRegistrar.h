#pragma once

#include <QObject>
#include <cstdint>
#include <expected>
#include <string_view>

namespace platform {

enum class HotkeyRegistrarError {
    // No connection to the desktop's keyboard (install() failed or never ran).
    Unavailable,
    // Another application holds the combination, or this program holds it for another hotkey.
    Taken,
    // The key doesn't exist on this keyboard, or the code names no key.
    UnknownKey,
};

// A sentence for logs; the hotkey manager words what the user reads.
std::string_view describe(HotkeyRegistrarError error);

struct HotkeyFailure {
    HotkeyRegistrarError error = HotkeyRegistrarError::Unavailable;
    // The backend's own status (the X error code, BadAccess is 10); 0 when it gave none.
    int status = 0;
};

// A key combination as shortcuts are stored: the macOS virtual key code and the modifier
// bits of KeyCodes.h (command 1, option 2, control 4, shift 8; other bits are ignored).
struct HotkeyCombination {
    std::int64_t keyCode = 0;
    std::int64_t modifiers = 0;

    bool operator==(const HotkeyCombination&) const = default;
};

// Identifies one registration; never 0.
using HotkeyRegistrationID = std::uint64_t;

// Desktop-wide key combinations that reach this program whichever application is in front,
// and are taken from the others while registered. Main thread only; `activated` is emitted
// from the main event loop, once per key press.
//
// The same combination may be registered more than once under the same hotkey ID (a shortcut
// replaced by an equal one is registered before the old registration is dropped); it stays
// held until its last registration goes. Under another hotkey ID it is Taken.
class HotkeyRegistrar : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Connects to the desktop's keyboard. Does nothing once it has succeeded.
    [[nodiscard]] virtual std::expected<void, HotkeyFailure> install() = 0;
    virtual bool isInstalled() const = 0;

    // Holds `combination` for the whole desktop; its presses emit activated(hotkeyID).
    [[nodiscard]] virtual std::expected<HotkeyRegistrationID, HotkeyFailure> registerHotkey(
        HotkeyCombination combination, int hotkeyID) = 0;
    // Releases one registration; an unknown or already released ID is ignored.
    virtual void unregisterHotkey(HotkeyRegistrationID registration) = 0;

signals:
    void activated(int hotkeyID);
};

}  // namespace platform

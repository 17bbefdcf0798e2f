#pragma once

#include <Qt>
#include <array>
#include <optional>

#include "capture/CaptureRequest.h"
#include "capture/OverlayState.h"

namespace capture {

// The overlay's keyboard: which key does what in which state, and a dispatcher that drives
// an `OverlayKeyTarget` (the overlay controller) from key events. Keys are the stored
// shortcuts' key codes (platform/KeyCodes.h), which name positions on the keyboard: S is the
// key right of A whatever the layout prints on it, so the mode keys stay where they are on a
// Cyrillic, Greek or Dvorak layout. Modifiers follow the desktop's mapping: Ctrl takes the
// place of Command, Super of Control, Alt of Option.

enum class KeyCommand {
    nothing,
    performScroll,
    performGif,
    performRecord,
    performText,
    pickWholeDisplay,
    confirm,
    holdSpace,         // Space: a drag moves instead of growing while it is held
    stepBackOrCancel,  // Escape
    nudgeLeft,
    nudgeRight,
    nudgeDown,
    nudgeUp,
};

// The full set works on an adjusted selection in the actions step with neither Super nor Alt
// held; the short set everywhere else leaves out the mode keys.
enum class KeySet { fullSet, shortSet };

struct OverlayKeyBinding {
    int code;  // the key's stored key code
    KeyCommand fullSet;
    KeyCommand shortSet;
};

inline constexpr int kSpaceKeyCode = 49;

inline constexpr std::array kOverlayKeyBindings{
    OverlayKeyBinding{1, KeyCommand::performScroll, KeyCommand::nothing},          // S
    OverlayKeyBinding{3, KeyCommand::pickWholeDisplay, KeyCommand::pickWholeDisplay},  // F
    OverlayKeyBinding{5, KeyCommand::performGif, KeyCommand::nothing},             // G
    OverlayKeyBinding{15, KeyCommand::performRecord, KeyCommand::nothing},         // R
    OverlayKeyBinding{17, KeyCommand::performText, KeyCommand::nothing},           // T
    OverlayKeyBinding{36, KeyCommand::confirm, KeyCommand::confirm},               // Return
    OverlayKeyBinding{76, KeyCommand::confirm, KeyCommand::confirm},               // keypad Enter
    OverlayKeyBinding{kSpaceKeyCode, KeyCommand::holdSpace, KeyCommand::holdSpace},
    OverlayKeyBinding{53, KeyCommand::stepBackOrCancel, KeyCommand::stepBackOrCancel},  // Escape
    OverlayKeyBinding{123, KeyCommand::nudgeLeft, KeyCommand::nudgeLeft},
    OverlayKeyBinding{124, KeyCommand::nudgeRight, KeyCommand::nudgeRight},
    OverlayKeyBinding{125, KeyCommand::nudgeDown, KeyCommand::nudgeDown},
    OverlayKeyBinding{126, KeyCommand::nudgeUp, KeyCommand::nudgeUp},
};

KeySet keySet(Phase phase, BarStep barStep, Qt::KeyboardModifiers modifiers);
// What the key with this stored key code does; none (a key without a code) does nothing.
KeyCommand keyCommand(std::optional<int> code, KeySet set);

// Arrow-key steps: one pixel, ten with Shift.
inline constexpr double kNudgePixels = 1;
inline constexpr double kShiftNudgePixels = 10;

struct OverlayKeyEvent {
    enum class Type { keyDown, keyUp, modifiersChanged };

    Type type = Type::keyDown;
    // The key's stored key code (its position on the keyboard); none for a key without one.
    // Unused for modifier changes.
    std::optional<int> keyCode;
    // For a modifier change: the modifiers after it.
    Qt::KeyboardModifiers modifiers;
    bool isAutoRepeat = false;
    bool capsLock = false;  // Caps Lock is on; it keeps Shift from counting as a tap
};

// What the keys drive. Implemented by the overlay controller, which redraws after each change.
class OverlayKeyTarget {
public:
    virtual ~OverlayKeyTarget() = default;

    virtual Phase phase() const = 0;
    virtual BarStep barStep() const = 0;
    // Pixels per point of the display the arrows move on.
    virtual double nudgePixelScale() const = 0;

    // Any key press spoils a pending Shift tap.
    virtual void spoilShiftTap() = 0;
    virtual void perform(CaptureAction action) = 0;
    virtual void pickWholeDisplay() = 0;
    virtual void confirm() = 0;
    virtual void nudge(double dx, double dy) = 0;
    virtual void setSpaceHeld(KeyState state) = 0;
    // Back from the record setup step to the actions step; the run goes on.
    virtual void leaveRecordSetup() = 0;
    // Redraws every display's canvas from the current state.
    virtual void refreshCanvases() = 0;
    // Ends the run with no request.
    virtual void cancel() = 0;
    virtual void shiftChanged(ShiftState state) = 0;
};

enum class KeyDisposition {
    passed,    // the event goes on to the focused window as usual
    consumed,  // swallowed
};

// Every key press without Ctrl is consumed, including keys that do nothing; key releases
// other than Space and every modifier change pass on.
KeyDisposition handleKeyEvent(const OverlayKeyEvent& event, OverlayKeyTarget& target);

// Shift in a set of modifiers, and whether it is held alone.
ShiftState shiftState(Qt::KeyboardModifiers modifiers, bool capsLock);

}  // namespace capture

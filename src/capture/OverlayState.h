#pragma once

namespace capture {

// The small states of one capture-overlay run, shared by the selection model, the keyboard
// commands and the overlay controller.

// Where the selection stands.
enum class Phase {
    idle,       // nothing selected; the window under the pointer is tracked as the hover
    dragging,   // an area is being drawn
    adjusting,  // a selection exists: it can be moved, resized, nudged or acted on
};

// What the capture bar offers.
enum class BarStep {
    actions,      // the capture modes
    recordSetup,  // the recording inputs, before a recording starts
};

// What a press does while idle.
enum class PickMode {
    area,    // a drag draws an area, a click picks a window
    window,  // a drag does nothing, a click picks a window
};

enum class KeyState { up, down };

// The Shift key as a change of the modifiers reports it. A tap on Shift counts only when it
// went down with no other modifier (Ctrl, Alt, Super, keypad, Caps Lock) held.
enum class ShiftState { up, downAlone, downWithOthers };

}  // namespace capture

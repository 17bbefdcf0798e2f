#pragma once

namespace capture {

// Keeps the program's own windows (overlay panels, countdown, notch, preview cards) out of a
// still capture. X11 can't leave a mapped window out of a grab, so the windows are taken off
// the screen for the moment of the grab. The still capturer calls hide() right before each
// grab and show() right after it, on every way out, so the two always come in pairs and
// never nest. Main thread only.
class OwnWindowHider {
public:
    virtual ~OwnWindowHider() = default;

    // Unmaps the windows that must not appear in a still capture and returns once the display
    // server has processed that, so the next grab can't see them.
    virtual void hide() = 0;
    // Maps again what hide() took away, as it was.
    virtual void show() = 0;
};

}  // namespace capture

#pragma once

class QRectF;

namespace capture {

// Keeps the program's own windows (overlay panels, countdown, notch, preview cards) out of a
// still capture. X11 can't leave a mapped window out of a grab, so the windows are taken off
// the screen for the moment of the grab. The still capturer calls hide() right before each
// grab and show() right after it, on every way out, so the two always come in pairs. A pair
// may run inside another one's hide() (which may process events while it waits): show() ends
// the latest hide() not yet ended. Main thread only.
class OwnWindowHider {
public:
    virtual ~OwnWindowHider() = default;

    // Unmaps the windows that must not appear in a grab of `grabbed` (global logical
    // coordinates) and returns once the display server has processed that, so the grab can't
    // see them. Windows that show nothing inside `grabbed` stay on the screen, however large
    // their frame: a scrolling capture grabs its area several times a second, and the notch
    // showing its progress or the preview cards elsewhere must not flicker.
    virtual void hide(const QRectF& grabbed) = 0;
    // Maps again what the latest hide() not yet ended took away, as it was.
    virtual void show() = 0;
};

}  // namespace capture

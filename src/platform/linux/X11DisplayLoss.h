#pragma once

#include <functional>

struct _XDisplay;

namespace platform {

// The X server can go away under a running program (a logout ends it). Xlib then ends the
// process from whichever thread noticed, and Qt does the same for its own connection: with
// threads still running, the program could die in its static destructors and a recording
// would be lost. Our connections instead come through the loss: every later request on them
// fails at once (no reply, no event), and the program is told once, on the main thread, so it
// can save what it is doing and end. Qt's own Xlib connection comes through too: the requests
// Qt still makes on it (window titles, cursors) are dropped, so no window's call crashes and
// none reaches the display, even the one that first meets the loss.

// Opens the display named by `name` ($DISPLAY when null) as XOpenDisplay does, and has it come
// through a loss; null when no X server answers. Close it with closeDisplay().
[[nodiscard]] _XDisplay* openDisplay(const char* name = nullptr);
void closeDisplay(_XDisplay* display);

// True once a connection of ours, or Qt's, found the X server gone.
[[nodiscard]] bool isDisplayLost();

// Qt's own Xlib connection, for requests on Qt's windows; null when the program does not run on
// xcb, or once the display is lost. Qt shares it with its xcb connection, and Xlib crashes on a
// request there once the xcb side has broken, before anyone is told of the loss: so that is
// checked too. Main thread only.
[[nodiscard]] _XDisplay* qtDisplay();

// Runs `end` on the main thread once the display is lost: posted when one of our connections
// notices it, and at once when Qt's connection breaks (Qt ends the process right after
// reporting that, so `end` must end the process itself and never return). Call on the main
// thread, once a QCoreApplication exists; an empty function stops watching.
void setDisplayLossHandler(std::function<void()> end);

}  // namespace platform

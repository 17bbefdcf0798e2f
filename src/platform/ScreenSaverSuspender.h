#pragma once

#include <memory>

namespace platform {

class X11Connection;

// Holds the display server's own screen blanking off, for when no session service takes the
// request (a bare window manager without a screen saver daemon). Main thread only.
class ScreenSaverSuspender {
public:
    virtual ~ScreenSaverSuspender() = default;

    // While suspended the screen neither blanks nor locks for idleness. Asking for the state
    // the server is already in does nothing. False when the server can't do it.
    virtual bool setSuspended(bool suspended) = 0;
};

// The X server's screen saver extension (XScreenSaverSuspend) on `x11`; a connection that was
// never opened gives a suspender that always reports failure.
std::unique_ptr<ScreenSaverSuspender> makeX11ScreenSaverSuspender(std::shared_ptr<X11Connection> x11);

}  // namespace platform

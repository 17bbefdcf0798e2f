#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <QPointF>
#include <QRect>
#include <QRectF>

#include "platform/ScreenProvider.h"
#include "platform/ScreenSource.h"

namespace platform {

class X11Connection;

// A display as X sees it: the record the program uses, plus where its pixels sit in the root
// window.
struct X11Display {
    Screen screen;
    QRect native;  // root-window pixels
};

// A client window as X sees it: the record the program uses, plus where its frame sits in
// the root window.
struct X11Window {
    ShareableWindow window;
    QRect native;  // root-window pixels, window-manager decorations included
    // The child of the root window holding the client: the window manager's frame, or the
    // client itself when nothing reparented it.
    unsigned long topLevel = 0;
};

// Reads the desktop's displays (RandR, Xinerama) and client windows (EWMH) over one connection, and maps
// rectangles between the root window's pixels and Qt's global logical coordinates. Shared by
// the screen provider and the screen source so both see the same displays and windows.
// Reads QScreen when a QGuiApplication on xcb runs, so call it from the main thread.
class X11Desktop {
public:
    explicit X11Desktop(X11Connection& connection);

    // Outputs that drive a CRTC, the primary output first, each CRTC once (a mirror shows the
    // same pixels); where RandR knows one output or none and Xinerama lists several heads,
    // the heads, in Xinerama's order. Rectangles agree with Qt's QScreen when Qt runs on the
    // same X server.
    [[nodiscard]] std::vector<X11Display> displays() const;
    // A value that changes whenever RandR's configuration or Xinerama's heads do (a mode set,
    // an output plugged in or out, a screen resized or split), so a caller can keep
    // displays() until it does. A few requests where displays() makes about ten.
    [[nodiscard]] std::uint64_t layoutStamp() const;

    // Mapped client windows of _NET_CLIENT_LIST_STACKING in the server's stacking order, front
    // to back, desktop windows left out. Empty without an EWMH window manager.
    [[nodiscard]] std::vector<X11Window> windows(const std::vector<X11Display>& displays) const;

    // Where the pointer is, in the desktop's logical coordinates, asked of the server.
    [[nodiscard]] QPointF pointerLocation() const;

    // The window manager's active client window, when there is one.
    [[nodiscard]] std::optional<unsigned long> activeWindow() const;
    // The _NET_WM_PID of a client window; nothing when it doesn't say.
    [[nodiscard]] std::optional<std::int64_t> processID(unsigned long window) const;

    // A display identifier that stays the same for one monitor across runs and connectors: a
    // 32-bit FNV-1a hash of its EDID, else of its connector name. Never 0.
    [[nodiscard]] static std::uint32_t displayIDFor(std::span<const std::uint8_t> edid,
                                                    std::string_view connector);

    // The display holding the largest part of a rectangle in root pixels (the earlier one on a
    // tie); nothing when it touches none.
    [[nodiscard]] static const X11Display* displayHolding(const QRect& native,
                                                          const std::vector<X11Display>& displays);
    // Root pixels to global logical coordinates, through displayHolding() (identity when the
    // rectangle touches no display).
    [[nodiscard]] static QRectF toLogical(const QRect& native,
                                          const std::vector<X11Display>& displays);
    // Global logical coordinates to root pixels on one display, each edge rounded to the
    // nearest pixel (halves away from zero) and the size at least one pixel.
    [[nodiscard]] static QRect toNative(const QRectF& logical, const X11Display& display);

private:
    X11Connection& m_connection;
};

}  // namespace platform

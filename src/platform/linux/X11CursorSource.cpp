#include "platform/linux/X11CursorSource.h"

#include <cstdint>

#include "platform/linux/X11DisplayLoss.h"

// Xlib last: its macros must not meet Qt's headers.
#include <X11/Xcursor/Xcursor.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include "platform/linux/X11Pointer.h"

namespace platform {

namespace {

// Cursor pixels come premultiplied ARGB, one to a 32-bit word (Xfixes hands them in longs).
template <typename Pixel>
QImage imageFromPixels(const Pixel* pixels, int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            row[x] = static_cast<std::uint32_t>(pixels[y * width + x]);
        }
    }
    return image;
}

}  // namespace

X11CursorSource::X11CursorSource() : m_display(openDisplay()) {
    if (!m_display) return;
    int eventBase = 0;
    int errorBase = 0;
    m_hasFixes = XFixesQueryExtension(m_display, &eventBase, &errorBase);
}

X11CursorSource::~X11CursorSource() {
    closeDisplay(m_display);
}

std::optional<QPointF> X11CursorSource::pointerLocation() const {
    std::lock_guard guard(m_mutex);
    if (!m_display || isDisplayLost()) return std::nullopt;
    const X11Pointer pointer = queryPointer(m_display, DefaultRootWindow(m_display));
    if (!pointer.onScreen) return std::nullopt;
    return m_points.fromRoot(pointer.rootX, pointer.rootY);
}

std::optional<PointerState> X11CursorSource::pointerState() const {
    std::lock_guard guard(m_mutex);
    if (!m_display || isDisplayLost()) return std::nullopt;
    const X11Pointer pointer = queryPointer(m_display, DefaultRootWindow(m_display));
    if (!pointer.onScreen) return std::nullopt;
    PointerState state{.location = m_points.fromRoot(pointer.rootX, pointer.rootY)};
    if (pointer.mask & Button1Mask) state.buttons |= kPointerButtonPrimary;
    if (pointer.mask & Button3Mask) state.buttons |= kPointerButtonSecondary;
    if (pointer.mask & Button2Mask) state.buttons |= kPointerButtonMiddle;
    return state;
}

std::optional<CursorImage> X11CursorSource::currentCursor() const {
    std::lock_guard guard(m_mutex);
    if (!m_display || !m_hasFixes || isDisplayLost()) return std::nullopt;
    XFixesCursorImage* cursor = XFixesGetCursorImage(m_display);
    if (!cursor) return std::nullopt;
    std::optional<CursorImage> result;
    if (cursor->width > 0 && cursor->height > 0) {
        // The serial is never 0 for a real cursor; 0 names the themed arrow.
        result = CursorImage{cursor->cursor_serial == 0 ? 1 : cursor->cursor_serial,
                             imageFromPixels(cursor->pixels, cursor->width, cursor->height),
                             QPointF(cursor->xhot, cursor->yhot)};
    }
    XFree(cursor);
    return result;
}

std::optional<CursorImage> X11CursorSource::arrowCursor() const {
    std::lock_guard guard(m_mutex);
    if (m_arrowLoaded) return m_arrow;
    if (isDisplayLost()) return std::nullopt;
    m_arrowLoaded = true;
    if (!m_display) return std::nullopt;
    const int size = XcursorGetDefaultSize(m_display);
    XcursorImage* arrow = XcursorLibraryLoadImage("left_ptr", XcursorGetTheme(m_display),
                                                  size > 0 ? size : 24);
    if (!arrow) return std::nullopt;
    if (arrow->width > 0 && arrow->height > 0) {
        m_arrow = CursorImage{0, imageFromPixels(arrow->pixels, static_cast<int>(arrow->width),
                                                 static_cast<int>(arrow->height)),
                              QPointF(arrow->xhot, arrow->yhot)};
    }
    XcursorImageDestroy(arrow);
    return m_arrow;
}

}  // namespace platform

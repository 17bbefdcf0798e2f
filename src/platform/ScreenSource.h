#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include <QImage>
#include <QRectF>

#include "platform/ScreenProvider.h"

namespace platform {

enum class CaptureError {
    displayUnavailable,  // the display is not attached (any more)
    windowUnavailable,   // the window closed or is no longer on screen
    grabFailed,          // the display server refused or failed to hand over the pixels
};

// A sentence for the user, e.g. "That window closed before it could be captured."
std::string_view describe(CaptureError error);

// A window that can be captured: an on-screen window of any application, this one included.
struct ShareableWindow {
    WindowInfo info;
    std::string ownerName;  // the owning application's name; empty when unknown

    bool operator==(const ShareableWindow&) const = default;
};

// The capture subsystem's view of the screen: what can be captured, and still pictures of it.
// Pictures are in device pixels (ARGB32, opaque where the screen is), with their
// devicePixelRatio set to the display's scale, at least 1. The pointer is never drawn in.
// Main thread only.
class ScreenSource {
public:
    virtual ~ScreenSource() = default;

    // The attached displays, the primary first.
    [[nodiscard]] virtual std::vector<Screen> displays() const = 0;
    // On-screen windows, front to back, desktop elements left out.
    [[nodiscard]] virtual std::vector<ShareableWindow> windows() const = 0;

    // The whole display, frame size × scale pixels.
    [[nodiscard]] virtual std::expected<QImage, CaptureError> grabDisplay(
        std::uint32_t displayID) = 0;
    // `area` is in global logical coordinates; the picture is round(width × scale) by
    // round(height × scale) pixels, at least 1 × 1, and only the display's own pixels are
    // read: a part of the area beyond the display stays transparent.
    [[nodiscard]] virtual std::expected<QImage, CaptureError> grabArea(std::uint32_t displayID,
                                                                      const QRectF& area) = 0;
    // The window alone, its frame included, at the scale of the display that holds most of
    // it: its own pixels where other windows lie over it or where it reaches beyond the
    // displays, clear where it is see-through.
    [[nodiscard]] virtual std::expected<QImage, CaptureError> grabWindow(
        std::uint64_t windowID) = 0;
};

}  // namespace platform

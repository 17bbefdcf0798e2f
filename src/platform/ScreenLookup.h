#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include <QPointF>
#include <QRectF>

#include "platform/ScreenProvider.h"

namespace platform {

// Decides on which display something happens: follow the user's attention (the pointer, or
// the window the user is working in), then the main screen, then the first screen.
// Pure lookups: each call reads the displays, pointer and windows as they are now.
// Coordinates are Qt's global logical ones (origin top left, y down). Main thread only.
class ScreenLookup {
public:
    explicit ScreenLookup(const platform::ScreenProvider& provider) : m_provider(provider) {}

    // The first screen whose frame contains the point. A point on a frame's left or top edge
    // is inside, one on its right or bottom edge is not, so the pointer in the topmost row of
    // a display belongs to that display.
    std::optional<platform::Screen> screenContaining(QPointF point) const;

    // The screen that overlaps one of the rectangles most (the best single pair; areas are
    // not summed). A tie keeps the earlier screen; an overlap of zero area never counts.
    std::optional<platform::Screen> screenWithLargestIntersection(
        std::span<const QRectF> rects) const;

    // The screen of the frontmost other program's front normal window (layer 0, not fully
    // transparent, larger than 1 by 1); none when this program is in front.
    std::optional<platform::Screen> frontmostAppWindowScreen() const;

    // The screen to use now; none only when there is no screen at all.
    // preferPointer: pointer screen, frontmost window's screen, main, first.
    // Otherwise:     frontmost window's screen, pointer screen, main, first.
    std::optional<platform::Screen> targetScreen(bool preferPointer) const;

    // The screen's identifier; none for the unset identifier 0.
    static std::optional<std::uint32_t> displayID(const platform::Screen& screen);

    // The connected screen with that identifier; none for none or a display that is gone.
    std::optional<platform::Screen> screen(std::optional<std::uint32_t> displayID) const;

    const platform::ScreenProvider& provider() const { return m_provider; }

private:
    const platform::ScreenProvider& m_provider;
};

}  // namespace platform

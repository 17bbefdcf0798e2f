#pragma once

#include <QImage>
#include <QPointF>
#include <cstdint>
#include <optional>

namespace platform {

// The picture of a mouse cursor. `serial` tells cursors apart: the same cursor shown again
// keeps its serial, a new one gets a new serial (the arrow of arrowCursor() is 0).
struct CursorImage {
    std::uint64_t serial = 0;
    QImage image;     // premultiplied ARGB, in device pixels
    QPointF hotSpot;  // in the image's pixels, from its top-left corner
};

// Mouse buttons held: a set of these bits.
using PointerButtons = std::uint32_t;
inline constexpr PointerButtons kPointerButtonPrimary = 1;
inline constexpr PointerButtons kPointerButtonSecondary = 2;
inline constexpr PointerButtons kPointerButtonMiddle = 4;

// Where the pointer is and which buttons are held there, read at one moment.
struct PointerState {
    QPointF location;  // global logical desktop coordinates
    PointerButtons buttons = 0;
};

// Where the pointer is and what it looks like, asked for at any moment. Backends answer from
// the display server; calls are cheap enough for a 60 Hz poll. Main thread or the caller's
// own thread, but not both at once.
class CursorSource {
public:
    virtual ~CursorSource() = default;

    // Global logical desktop coordinates; none without a desktop.
    [[nodiscard]] virtual std::optional<QPointF> pointerLocation() const = 0;
    // The place with the buttons held; none without a desktop.
    [[nodiscard]] virtual std::optional<PointerState> pointerState() const = 0;
    // The cursor showing now; none when the server can't tell.
    [[nodiscard]] virtual std::optional<CursorImage> currentCursor() const = 0;
    // The standard arrow, from the cursor theme or drawn when there is none.
    [[nodiscard]] virtual std::optional<CursorImage> arrowCursor() const = 0;
};

}  // namespace platform

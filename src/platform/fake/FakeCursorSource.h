#pragma once

#include "platform/CursorSource.h"

namespace platform {

// A pointer and cursor the test places. Every field answers as set; clear one to make the
// source fail.
class FakeCursorSource final : public CursorSource {
public:
    std::optional<QPointF> pointerLocation() const override { return location; }
    std::optional<PointerState> pointerState() const override {
        if (!location) return std::nullopt;
        return PointerState{*location, buttons};
    }
    std::optional<CursorImage> currentCursor() const override { return cursor; }
    std::optional<CursorImage> arrowCursor() const override { return arrow; }

    // A solid square cursor of `side` pixels in `color`, hot spot at (1, 1).
    static CursorImage solidCursor(std::uint64_t serial, QRgb color, int side = 16);

    std::optional<QPointF> location = QPointF(0, 0);
    PointerButtons buttons = 0;
    std::optional<CursorImage> cursor;
    std::optional<CursorImage> arrow = solidCursor(0, qRgb(255, 255, 255));
};

}  // namespace platform

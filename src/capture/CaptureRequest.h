#pragma once

#include <QRectF>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>

#include "foundation/JsonCoding.h"

namespace capture {

// The capture mode: what the tiles and keys start, the optional preset the overlay opens with,
// and the first thing the coordinator reads when it dispatches. Exchanged as its case name.
enum class CaptureAction { screenshot, record, gif, scroll, text };

// Every action in declaration order.
inline constexpr std::array kAllCaptureActions{CaptureAction::screenshot, CaptureAction::record,
                                               CaptureAction::gif, CaptureAction::scroll,
                                               CaptureAction::text};

std::string_view rawValue(CaptureAction action);
// Exactly one of the five case names (case-sensitive); anything else gives nothing.
std::optional<CaptureAction> captureAction(std::string_view rawValue);

// What the overlay answers when the user confirms: the mode, what to capture, on which display
// and after how long a countdown. The overlay builds it, the coordinator consumes it.
struct CaptureRequest {
    // What to capture. `rect` belongs to `area` only, `windowID` to `window` only; equality
    // looks at the payload of the case alone.
    struct Target {
        enum class Kind { area, window, display };

        Kind kind = Kind::display;
        // Display-local points (origin at the display's top-left corner, y down), inside the
        // display's own rectangle.
        QRectF rect;
        std::uint32_t windowID = 0;

        static Target area(const QRectF& rect) { return {Kind::area, rect, 0}; }
        static Target window(std::uint32_t windowID) { return {Kind::window, {}, windowID}; }
        static Target display() { return {Kind::display, {}, 0}; }

        // Rectangles compare exactly, not with QRectF's fuzzy equality.
        bool operator==(const Target& other) const;
    };

    CaptureAction action = CaptureAction::screenshot;
    Target target;
    // The display the target lies on; for a window, the display it was picked on.
    std::uint32_t displayID = 0;
    // Seconds of countdown before the capture starts; 0 for none. Always 0 for scroll and text.
    std::int64_t delaySeconds = 0;

    bool operator==(const CaptureRequest&) const = default;
};

}  // namespace capture

template <>
struct foundation::json::EnumNames<capture::CaptureAction> {
    static constexpr std::array cases{std::pair{capture::CaptureAction::screenshot, "screenshot"},
                                      std::pair{capture::CaptureAction::record, "record"},
                                      std::pair{capture::CaptureAction::gif, "gif"},
                                      std::pair{capture::CaptureAction::scroll, "scroll"},
                                      std::pair{capture::CaptureAction::text, "text"}};
};

// An action hashes as its raw value does.
template <>
struct std::hash<capture::CaptureAction> {
    std::size_t operator()(capture::CaptureAction action) const noexcept {
        return std::hash<std::string_view>{}(capture::rawValue(action));
    }
};

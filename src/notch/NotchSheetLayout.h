#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include <QPainterPath>
#include <QRectF>

namespace platform {
class Defaults;
}

namespace notch {

struct NotchGeometry;

// The black tab outline of the sheets' top bar. A side that is not flush has the housing's
// silhouette (an outward flare at the top edge and a rounded lower corner); a flush side runs
// straight down to r below the rectangle and meets the bottom edge with a concave curve, so the
// tab flows into the sheet's edge below it.
struct SheetTabShape {
    bool flushLeading = false;
    bool flushTrailing = false;
    double radius = 14;

    // min(width / 4, height / 2, radius).
    double effectiveRadius(const QRectF& rect) const;
    QPainterPath path(const QRectF& rect) const;
};

// Measurements of the sheets and their top bar.
namespace sheet_layout {

inline constexpr double kTabRadius = 14;
inline constexpr double kSheetRadius = 22;
inline constexpr double kSheetSideInset = 20;
inline constexpr double kSheetTopInset = 6;
inline constexpr double kSheetBottomInset = 8;

// The housing's height + 10, else 38.
double topBarHeight(const NotchGeometry& geometry);
// The black bridge around the housing in a bar `barWidth` wide: the housing's width + 48 wide,
// as tall as the bar, centred; its shape starts 6 below the top. None without a housing.
std::optional<QRectF> bridgeFrame(const NotchGeometry& geometry, double barWidth);

// The key caps of the capture shortcut: one per modifier word, then the key ("Alt", "1").
std::vector<std::string> captureKeyCaps(const platform::Defaults& defaults);

}  // namespace sheet_layout

// The capture modes the home tiles and the peek start, in the tiles' order.
enum class NotchCaptureAction { screenshot, record, gif, scroll, text };

namespace home_layout {

struct Tile {
    NotchCaptureAction action;
    const char* title;
    const char* symbol;
    const char* subtitle;
};
const std::array<Tile, 5>& tiles();
// "Screenshot: pick what to capture".
std::string tileTooltip(const Tile& tile);

inline constexpr double kTileHeight = 132;
// The tile's stack: 8 between its pieces, the subtitle in a frame of two lines' height.
inline constexpr double kStackSpacing = 8;
inline constexpr double kSubtitleHeight = 28;
inline constexpr int kSubtitleLines = 2;
inline constexpr double kTileSpacing = 8;
inline constexpr double kTopInset = 12;
inline constexpr double kSideInset = 28;
inline constexpr double kBottomInset = 16;

// How a tile enters when the notch opens onto the home (and leaves when it closes).
struct Entrance {
    enum class Curve { spring, easeInOut, easeOut };
    Curve curve = Curve::spring;
    double delay = 0;     // seconds
    double duration = 0;  // the eases'; the spring runs until it settles
    // The hidden pose: blur, scale about the top centre, vertical offset.
    double hiddenBlur = 5;
    double hiddenScale = 0.92;
    double hiddenOffset = -12;
};
// Showing: a spring after 0.1 + 0.035 × step seconds; hiding: 0.1 s ease-out at once. With
// reduce motion every tile only fades, together, over 0.16 s.
Entrance entrance(int step, bool isShowing, bool reduceMotion);

}  // namespace home_layout

}  // namespace notch

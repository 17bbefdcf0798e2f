#pragma once

#include <optional>
#include <string>

#include <QColor>
#include <QLinearGradient>
#include <QRectF>
#include <QString>

#include "ui/DesignTokens.h"

namespace studio {

// How the timeline places editor time (seconds of the cut recording) along its content, in
// points. Every lane, block, the ruler, the playhead and the export part band share one.
struct StudioTimelineScale {
    double viewportWidth = 0;  // visible width of the lanes
    double duration = 0;       // editor length of the recording
    double zoom = 1;           // 1 shows the whole recording in the visible width

    // The width of the whole content: never narrower than the view.
    [[nodiscard]] double contentWidth() const;
    [[nodiscard]] double pointsPerSecond() const;
    // The content position of `time` (held to 0...duration); 0 for an empty recording. Subtract
    // the horizontal scroll offset for a position in the visible area.
    [[nodiscard]] double x(double time) const;
    // The time at content position `x`, held to 0...duration.
    [[nodiscard]] double time(double x) const;
    // The deepest zoom: content no wider than 240 points a second nor 100,000 points in all.
    [[nodiscard]] double maxZoom() const;
};

// A short time as the timeline writes it: "1:05.3" (rounded to a tenth, then whole minutes and seconds).
// A negative or non-finite time reads "0:00.0".
QString studioTimeLabel(double seconds);

// The colours of one block on a lane (music, zoom, camera moment).
struct StudioLaneBlockPaint {
    QColor color;
    std::optional<QColor> endColor;  // set: a gradient from `color` along the block
    bool isSelected = false;
    bool isHovered = false;
    ui::Appearance colorScheme = ui::Appearance::light;  // for the block's own shadow

    // The fill over `rect`: a hovered block that isn't selected lightens. With an end colour, a
    // gradient from the leading to the trailing edge; otherwise a top-to-bottom shading of the
    // one colour. Mixed in the perceptual space.
    [[nodiscard]] QLinearGradient fill(const QRectF& rect) const;
};

} // namespace studio

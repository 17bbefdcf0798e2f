#pragma once

#include <optional>

#include <QRectF>

#include "studio/timeline/StudioTimelineScale.h"

namespace studio {

// Where the timeline's playhead and hover marker sit in a view laid over the lanes, in
// viewport points (the lanes' scroll offset taken off): the accent line with its knob at the
// top, and the thin hover line with its time pill. Plain logic.
struct StudioTimelinePlayheadLayout {
    static constexpr double lineTop = 11;
    static constexpr double lineWidth = 1.5;
    static constexpr QSizeF knobBox{28, 12};
    static constexpr double knobDiameter = 11;
    static constexpr QSizeF pillSize{46, 16};
    // The playhead stays drawn and clickable this far beyond either edge.
    static constexpr double onScreenSlack = 1.5;
    // The hover line hides this close to the playhead; its pill needs this much room.
    static constexpr double hoverLineGap = 1.5;
    static constexpr double hoverPillGap = 31;

    double x = 0;           // the playhead's viewport x
    bool isOnScreen = false;
    QRectF line;
    QRectF knob;            // the 28 × 12 box that catches the pointer
    std::optional<double> hoverX;
    std::optional<QRectF> hoverLine;
    std::optional<QRectF> hoverPill;

    // For a view `size` big over lanes scrolled by `scrollX`.
    [[nodiscard]] static StudioTimelinePlayheadLayout make(const StudioTimelineScale& scale, double scrollX,
                                                          QSizeF size, double currentTime,
                                                          std::optional<double> hoverTime);
    // The viewport x of an editor time (held to the recording; −scrollX for an empty one).
    [[nodiscard]] static double viewportX(const StudioTimelineScale& scale, double scrollX, double time);
    // The time under a viewport x, for scrubbing (the knob and the ruler): held to
    // 0...duration; 0 for an empty recording or no scale.
    [[nodiscard]] static double scrubTime(double duration, double pointsPerSecond, double scrollX, double x);
};

}  // namespace studio

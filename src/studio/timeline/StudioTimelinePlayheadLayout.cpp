#include "studio/timeline/StudioTimelinePlayheadLayout.h"

#include <algorithm>
#include <cmath>

namespace studio {

double StudioTimelinePlayheadLayout::viewportX(const StudioTimelineScale& scale, double scrollX, double time) {
    return scale.x(time) - scrollX;
}

double StudioTimelinePlayheadLayout::scrubTime(double duration, double pointsPerSecond, double scrollX, double x) {
    if (!(duration > 0) || !(pointsPerSecond > 0) || !std::isfinite(x + scrollX)) return 0;
    return std::clamp((x + scrollX) / pointsPerSecond, 0.0, duration);
}

StudioTimelinePlayheadLayout StudioTimelinePlayheadLayout::make(const StudioTimelineScale& scale, double scrollX,
                                                              QSizeF size, double currentTime,
                                                              std::optional<double> hoverTime) {
    StudioTimelinePlayheadLayout layout;
    const double width = std::max(1.0, size.width());
    const double lineHeight = std::max(0.0, size.height() - lineTop);
    layout.x = viewportX(scale, scrollX, currentTime);
    layout.isOnScreen = layout.x >= -onScreenSlack && layout.x <= width + onScreenSlack;
    layout.line = QRectF(layout.x - lineWidth / 2, lineTop, lineWidth, lineHeight);
    layout.knob = QRectF(QPointF(layout.x - knobBox.width() / 2, 0), knobBox);
    if (hoverTime && std::isfinite(*hoverTime)) {
        const double hx = viewportX(scale, scrollX, *hoverTime);
        const double apart = std::abs(hx - layout.x);
        if (hx >= 0 && hx <= width && apart > hoverLineGap) {
            layout.hoverX = hx;
            layout.hoverLine = QRectF(hx - 0.5, lineTop, 1, lineHeight);
            if (apart > hoverPillGap) {
                const double left = std::min(width - pillSize.width(), std::max(0.0, hx - pillSize.width() / 2));
                layout.hoverPill = QRectF(QPointF(left, -3), pillSize);
            }
        }
    }
    return layout;
}

}  // namespace studio

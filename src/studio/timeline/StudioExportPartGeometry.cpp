#include "studio/timeline/StudioExportPartGeometry.h"

#include <algorithm>

namespace studio {

namespace {

constexpr double kShortestPart = 0.5;

}  // namespace

StudioExportPartLayout StudioExportPartLayout::make(TimeRange part, const StudioTimelineScale& scale, double scrollX,
                                                    QSizeF band, double rulerTop, double rulerHeight) {
    StudioExportPartLayout layout;
    layout.startX = scale.x(part.lower) - scrollX;
    layout.endX = scale.x(part.upper) - scrollX;
    const double lanesTop = rulerTop + rulerHeight;
    const double lanesHeight = std::max(0.0, band.height() - lanesTop);
    const double w = band.width();
    layout.shadeBefore = QRectF(0, lanesTop, std::max(0.0, std::min(w, layout.startX)), lanesHeight);
    const double afterLeft = std::max(0.0, layout.endX);
    layout.shadeAfter = QRectF(afterLeft, lanesTop, std::max(0.0, w - afterLeft), lanesHeight);
    layout.chipCenterX = std::min(w - kChipInset, std::max(kChipInset, (layout.startX + layout.endX) / 2));
    return layout;
}

TimeRange draggedExportPart(TimeRange base, StudioExportPartEdge edge, double translation,
                            const StudioTimelineScale& scale) {
    const double pps = scale.pointsPerSecond();
    const double delta = scale.duration > 0 && pps > 0 ? translation / pps : 0;
    if (edge == StudioExportPartEdge::end) {
        return {base.lower, std::min(scale.duration, std::max(base.lower + kShortestPart, base.upper + delta))};
    }
    return {std::min(base.upper - kShortestPart, std::max(0.0, base.lower + delta)), base.upper};
}

}  // namespace studio

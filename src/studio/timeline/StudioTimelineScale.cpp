#include "studio/timeline/StudioTimelineScale.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ui/ColorMix.h"
#include "ui/ReadoutTexts.h"

namespace studio {

double StudioTimelineScale::contentWidth() const {
    return std::max(viewportWidth, viewportWidth * zoom);
}

double StudioTimelineScale::pointsPerSecond() const {
    return duration > 0 ? contentWidth() / duration : 0;
}

double StudioTimelineScale::x(double t) const {
    if (!(duration > 0)) return 0;
    return pointsPerSecond() * std::clamp(std::isfinite(t) ? t : 0.0, 0.0, duration);
}

double StudioTimelineScale::time(double position) const {
    const double pps = pointsPerSecond();
    if (!(pps > 0) || !std::isfinite(position)) return 0;
    return std::clamp(position / pps, 0.0, duration);
}

double StudioTimelineScale::maxZoom() const {
    if (!(viewportWidth > 1) || !(duration > 0)) return 1;
    return std::max(1.0, std::min(240.0 * duration, 100000.0) / viewportWidth);
}

QString studioTimeLabel(double seconds) { return QString::fromStdString(ui::clockTenthsText(seconds)); }

QLinearGradient StudioLaneBlockPaint::fill(const QRectF& rect) const {
    const double lift = isHovered && !isSelected ? 0.08 : 0;
    const QColor white(Qt::white), black(Qt::black);
    if (endColor) {
        QLinearGradient gradient(rect.left(), rect.center().y(), rect.right(), rect.center().y());
        gradient.setColorAt(0, ui::mixPerceptual(color, white, lift));
        gradient.setColorAt(1, ui::mixPerceptual(*endColor, white, lift));
        return gradient;
    }
    QLinearGradient gradient(rect.center().x(), rect.top(), rect.center().x(), rect.bottom());
    gradient.setColorAt(0, ui::mixPerceptual(color, white, 0.14 + lift));
    // A hovered block's lower edge is the colour itself (the mix amount is held to 0).
    gradient.setColorAt(1, ui::mixPerceptual(color, black, 0.06 - lift));
    return gradient;
}

} // namespace studio

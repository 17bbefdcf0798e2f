#include "notch/NotchSheetLayout.h"

#include <algorithm>

#include "notch/NotchGeometry.h"
#include "shortcuts/HotkeyShortcut.h"

namespace notch {

double SheetTabShape::effectiveRadius(const QRectF& rect) const {
    return std::min({rect.width() * 0.25, rect.height() * 0.5, radius});
}

QPainterPath SheetTabShape::path(const QRectF& rect) const {
    const double r = effectiveRadius(rect);
    const double minX = rect.left(), minY = rect.top(), maxX = rect.right(), maxY = rect.bottom();
    QPainterPath path;
    path.moveTo(minX, minY);
    if (flushLeading) {
        path.lineTo(minX, maxY + r);
        path.quadTo(minX, maxY, minX + r, maxY);
    } else {
        path.quadTo(minX + r, minY, minX + r, minY + r);
        path.lineTo(minX + r, maxY - r);
        path.quadTo(minX + r, maxY, minX + 2 * r, maxY);
    }
    if (flushTrailing) {
        path.lineTo(maxX - r, maxY);
        path.quadTo(maxX, maxY, maxX, maxY + r);
        path.lineTo(maxX, minY);
    } else {
        path.lineTo(maxX - 2 * r, maxY);
        path.quadTo(maxX - r, maxY, maxX - r, maxY - r);
        path.lineTo(maxX - r, minY + r);
        path.quadTo(maxX - r, minY, maxX, minY);
    }
    path.closeSubpath();
    return path;
}

namespace sheet_layout {

double topBarHeight(const NotchGeometry& geometry) {
    return geometry.hasHousing() ? geometry.notch.height() + 10 : 38;
}

std::optional<QRectF> bridgeFrame(const NotchGeometry& geometry, double barWidth) {
    if (!geometry.hasHousing()) return std::nullopt;
    const double width = geometry.notch.width() + 2 * (kTabRadius + 10);
    return QRectF((barWidth - width) / 2, 0, width, topBarHeight(geometry));
}

std::vector<std::string> captureKeyCaps(const platform::Defaults& defaults) {
    return shortcuts::HotkeyShortcut::storedCaptureShortcut(defaults).displayTokens();
}

}  // namespace sheet_layout

namespace home_layout {

const std::array<Tile, 5>& tiles() {
    static const std::array<Tile, 5> table{{
        {NotchCaptureAction::screenshot, "Screenshot", "camera.viewfinder",
         "An area, window or screen"},
        {NotchCaptureAction::record, "Record", "record.circle", "Video, with sound"},
        {NotchCaptureAction::gif, "GIF", "photo.stack", "A short loop"},
        {NotchCaptureAction::scroll, "Scroll", "rectangle.expand.vertical", "A whole long page"},
        {NotchCaptureAction::text, "Text", "text.viewfinder", "Copy words off screen"},
    }};
    return table;
}

std::string tileTooltip(const Tile& tile) {
    return std::string(tile.title) + ": pick what to capture";
}

Entrance entrance(int step, bool isShowing, bool reduceMotion) {
    if (reduceMotion)
        return {.curve = Entrance::Curve::easeInOut, .delay = 0, .duration = 0.16,
                .hiddenBlur = 0, .hiddenScale = 1, .hiddenOffset = 0};
    if (isShowing)
        return {.curve = Entrance::Curve::spring, .delay = 0.1 + 0.035 * step, .duration = 0};
    return {.curve = Entrance::Curve::easeOut, .delay = 0, .duration = 0.1};
}

}  // namespace home_layout

}  // namespace notch

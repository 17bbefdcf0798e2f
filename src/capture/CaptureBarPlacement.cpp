#include "capture/CaptureBarPlacement.h"

#include <algorithm>
#include <cmath>

namespace capture {

namespace {

constexpr double kBarMargin = 14;      // from the selection and the display's sides
constexpr double kTopClearance = 52;   // between the top panel and a bar above the selection
constexpr double kInsideLift = 32;     // a bar inside the selection, above its bottom
constexpr double kMenuGap = 8;         // between the bar and its menu
constexpr double kMenuMargin = 12;     // from the display's sides
constexpr double kMinimumMenuHeight = 120;
constexpr double kRatioMenuGap = 18;

bool unmeasured(QSizeF size) { return size.width() == 0 && size.height() == 0; }

QSizeF halfOr(QSizeF size, QSizeF fallback) {
    return unmeasured(size) ? fallback / 2 : size / 2;
}

// The room above and below the bar for a menu.
struct MenuRoom {
    double above = 0;
    double below = 0;
};

MenuRoom menuRoom(const CaptureBarLayoutInput& in) {
    const QPointF center = barCenter(in);
    const double top = center.y() - in.barSize.height() / 2;
    const double bottom = center.y() + in.barSize.height() / 2;
    return {(top - kMenuGap) - (in.topInset + 20),
            (in.display.height() - in.bottomInset - 12) - (bottom + kMenuGap)};
}

}  // namespace

double bottomInset(const QRectF& frame, const QRectF& visibleFrame) {
    return std::max(0.0, frame.bottom() - visibleFrame.bottom());
}

QPointF barCenter(const CaptureBarLayoutInput& in) {
    const QSizeF half = halfOr(in.barSize, QSizeF(600, 78));
    const double W = in.display.width();
    const double H = in.display.height();
    const QRectF& S = in.selection;
    // The right-hand limit wins on a display narrower than the bar.
    const double x = std::min(W - kBarMargin - half.width(),
                              std::max(S.center().x(), kBarMargin + half.width()));
    double y = 0;
    if (S.bottom() + kBarMargin + 2 * half.height() <= H - in.bottomInset - kBarMargin) {
        y = S.bottom() + kBarMargin + half.height();
    } else if (S.top() - kBarMargin - 2 * half.height() >= in.topInset + kTopClearance) {
        y = S.top() - kBarMargin - half.height();
    } else {
        y = std::min(H - in.bottomInset - kBarMargin, S.bottom()) - kInsideLift - half.height();
    }
    return {x, y};
}

bool menuOpensAbove(const CaptureBarLayoutInput& in) {
    const MenuRoom room = menuRoom(in);
    return room.above >= room.below;
}

double menuMaxHeight(const CaptureBarLayoutInput& in) {
    const MenuRoom room = menuRoom(in);
    return std::max(kMinimumMenuHeight, room.above >= room.below ? room.above : room.below);
}

QPointF menuCenter(const CaptureBarLayoutInput& in) {
    const QSizeF half = halfOr(in.menuSize, QSizeF(260, 120));
    const QPointF bar = barCenter(in);
    const double anchor = in.chipFrame ? in.chipFrame->center().x()
                                       : bar.x() - in.barSize.width() / 2 + half.width();
    const double x = std::min(in.display.width() - kMenuMargin - half.width(),
                              std::max(anchor, kMenuMargin + half.width()));
    const double y = menuOpensAbove(in)
                         ? bar.y() - in.barSize.height() / 2 - kMenuGap - half.height()
                         : bar.y() + in.barSize.height() / 2 + kMenuGap + half.height();
    return {x, y};
}

QPointF ratioMenuCenter(const CaptureBarLayoutInput& in) {
    const QSizeF half = halfOr(in.ratioMenuSize, QSizeF(260, 220));
    const double x = std::min(in.display.width() - kMenuMargin - half.width(),
                              std::max(in.ratioTileFrame.center().x(), kMenuMargin + half.width()));
    return {x, in.ratioTileFrame.bottom() + kRatioMenuGap + half.height()};
}

QRectF centeredRect(QPointF center, QSizeF size) {
    return QRectF(center.x() - size.width() / 2, center.y() - size.height() / 2, size.width(),
                  size.height());
}

bool chromeContains(const std::vector<QRectF>& rects, QPointF point) {
    return std::any_of(rects.begin(), rects.end(), [point](const QRectF& rect) {
        const QRectF grown = rect.adjusted(-kChromeHitSlop, -kChromeHitSlop, kChromeHitSlop,
                                           kChromeHitSlop);
        return point.x() >= grown.left() && point.x() < grown.right() &&
               point.y() >= grown.top() && point.y() < grown.bottom();
    });
}

QRegion chromeRegion(const std::vector<QRectF>& rects) {
    QRegion region;
    for (const QRectF& rect : rects) {
        // Whole pixels p with left <= p < right: from ceil(left) up to ceil(right), exclusive.
        const int left = static_cast<int>(std::ceil(rect.left() - kChromeHitSlop));
        const int top = static_cast<int>(std::ceil(rect.top() - kChromeHitSlop));
        const int right = static_cast<int>(std::ceil(rect.right() + kChromeHitSlop));
        const int bottom = static_cast<int>(std::ceil(rect.bottom() + kChromeHitSlop));
        if (right > left && bottom > top) region += QRect(left, top, right - left, bottom - top);
    }
    return region;
}

}  // namespace capture

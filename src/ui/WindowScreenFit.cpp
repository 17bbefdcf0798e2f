#include "ui/WindowScreenFit.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace ui {

namespace {

long long area(const QRect& rect) {
    return rect.isEmpty() ? 0 : static_cast<long long>(rect.width()) * rect.height();
}

// How far apart two rectangles lie: 0 when they touch or overlap.
long long gap(const QRect& a, const QRect& b) {
    const long long dx = std::max({0, b.left() - a.right(), a.left() - b.right()});
    const long long dy = std::max({0, b.top() - a.bottom(), a.top() - b.bottom()});
    return dx * dx + dy * dy;
}

}  // namespace

QRect workAreaFor(const QRect& framed, const std::vector<QRect>& workAreas) {
    QRect best;
    long long bestShare = 0;
    for (const QRect& workArea : workAreas) {
        const long long share = area(workArea.intersected(framed));
        if (share > bestShare) {
            bestShare = share;
            best = workArea;
        }
    }
    if (bestShare > 0) return best;
    long long nearest = std::numeric_limits<long long>::max();
    for (const QRect& workArea : workAreas) {
        if (const long long distance = gap(workArea, framed); distance < nearest) {
            nearest = distance;
            best = workArea;
        }
    }
    return best;
}

QRect fittedWindowGeometry(const QRect& geometry, const QMargins& frame, const std::vector<QRect>& workAreas) {
    const QRect framed = geometry.marginsAdded(frame);
    const QRect workArea = workAreaFor(framed, workAreas);
    if (workArea.isEmpty() || workArea.contains(framed)) return geometry;
    const int width = std::min(framed.width(), workArea.width());
    const int height = std::min(framed.height(), workArea.height());
    const int left = std::clamp(framed.left(), workArea.left(), workArea.left() + workArea.width() - width);
    const int top = std::clamp(framed.top(), workArea.top(), workArea.top() + workArea.height() - height);
    return QRect(left, top, width, height).marginsRemoved(frame);
}

OpeningWindowGeometry openingWindowGeometry(const QRect& workArea, const QMargins& frame, QSize wanted,
                                            QSize minimum, const std::vector<QPoint>& taken) {
    const QSize room(std::max(0, workArea.width() - frame.left() - frame.right()),
                     std::max(0, workArea.height() - frame.top() - frame.bottom()));
    const QSize least = minimum.expandedTo(QSize(0, 0)).boundedTo(room);
    const QSize size = wanted.expandedTo(least).boundedTo(room);
    const QSize framed = size.grownBy(frame);
    QPoint corner(workArea.left() + (workArea.width() - framed.width()) / 2 + frame.left(),
                  workArea.top() + (workArea.height() - framed.height()) / 2 + frame.top());
    const auto isTaken = [&taken](QPoint point) {
        return std::ranges::any_of(taken, [point](QPoint other) {
            return std::abs(other.x() - point.x()) < kCascadeStep / 2 && std::abs(other.y() - point.y()) < kCascadeStep / 2;
        });
    };
    const QRect inside = workArea.marginsRemoved(frame);
    for (QPoint next = corner; isTaken(corner);) {
        next += QPoint(kCascadeStep, kCascadeStep);
        if (!inside.contains(QRect(next, size))) break;
        corner = next;
    }
    return {least, QRect(corner, size)};
}

}  // namespace ui

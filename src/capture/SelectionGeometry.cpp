#include "capture/SelectionGeometry.h"

#include <algorithm>
#include <cmath>

namespace capture {

namespace {

double pointDistance(QPointF a, QPointF b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); }

// The corner that stays put while `handle` (a corner) is dragged.
QPointF oppositeCorner(const QRectF& rect, Handle handle) {
    switch (handle) {
        case Handle::topLeft:
            return {rect.right(), rect.bottom()};
        case Handle::topRight:
            return {rect.left(), rect.bottom()};
        case Handle::bottomRight:
            return {rect.left(), rect.top()};
        case Handle::bottomLeft:
            return {rect.right(), rect.top()};
        default:
            return rect.center();
    }
}

// Origin on one axis: the anchor's coordinate when the pointer is at or beyond it, else the
// anchor minus the size, so the anchor stays the fixed corner.
double originFrom(double anchor, double pointer, double size) {
    return anchor <= pointer ? anchor : anchor - size;
}

QRectF spanned(double x1, double y1, double x2, double y2) {
    return {std::min(x1, x2), std::min(y1, y2), std::abs(x2 - x1), std::abs(y2 - y1)};
}

}  // namespace

QPointF handlePoint(const QRectF& rect, Handle handle) {
    const double midX = rect.x() + rect.width() / 2;
    const double midY = rect.y() + rect.height() / 2;
    switch (handle) {
        case Handle::topLeft:
            return {rect.left(), rect.top()};
        case Handle::top:
            return {midX, rect.top()};
        case Handle::topRight:
            return {rect.right(), rect.top()};
        case Handle::right:
            return {rect.right(), midY};
        case Handle::bottomRight:
            return {rect.right(), rect.bottom()};
        case Handle::bottom:
            return {midX, rect.bottom()};
        case Handle::bottomLeft:
            return {rect.left(), rect.bottom()};
        case Handle::left:
            return {rect.left(), midY};
    }
    return rect.topLeft();
}

std::optional<Handle> handleAt(const QRectF& rect, QPointF point) {
    for (Handle handle : kHandles) {
        if (pointDistance(handlePoint(rect, handle), point) <= kHandleReach) return handle;
    }
    return std::nullopt;
}

QRectF moveZone(const QRectF& selection) {
    return selection.adjusted(-kMoveZoneMargin, -kMoveZoneMargin, kMoveZoneMargin, kMoveZoneMargin);
}

bool containsPoint(const QRectF& rect, QPointF point) {
    return point.x() >= rect.left() && point.x() < rect.right() && point.y() >= rect.top() &&
           point.y() < rect.bottom();
}

bool containsRect(const QRectF& outer, const QRectF& inner) {
    return inner.left() >= outer.left() && inner.top() >= outer.top() &&
           inner.right() <= outer.right() && inner.bottom() <= outer.bottom();
}

std::optional<QRectF> intersection(const QRectF& a, const QRectF& b) {
    const double left = std::max(a.left(), b.left());
    const double top = std::max(a.top(), b.top());
    const double right = std::min(a.right(), b.right());
    const double bottom = std::min(a.bottom(), b.bottom());
    if (right < left || bottom < top) return std::nullopt;
    return QRectF(left, top, right - left, bottom - top);
}

QRectF clamped(const QRectF& rect, const QRectF& bounds) {
    const double width = std::min(rect.width(), bounds.width());
    const double height = std::min(rect.height(), bounds.height());
    const double x = std::min(std::max(rect.x(), bounds.x()), bounds.right() - width);
    const double y = std::min(std::max(rect.y(), bounds.y()), bounds.bottom() - height);
    return {x, y, width, height};
}

QPointF clampedPoint(QPointF point, const QRectF& bounds) {
    return {std::clamp(point.x(), bounds.left(), bounds.right()),
            std::clamp(point.y(), bounds.top(), bounds.bottom())};
}

QPointF reachingFarEdges(QPointF point, const QRectF& bounds, double scale) {
    const double lastPixel = 1 / scale;
    const auto reach = [lastPixel](double value, double edge) {
        return value >= edge - lastPixel ? edge : value;
    };
    return {reach(point.x(), bounds.right()), reach(point.y(), bounds.bottom())};
}

QRectF dragRect(QPointF anchor, QPointF pointer, std::optional<double> ratio) {
    const double dx = std::abs(pointer.x() - anchor.x());
    const double dy = std::abs(pointer.y() - anchor.y());
    double width = dx;
    double height = dy;
    if (ratio) {
        width = std::max(dx, dy * *ratio);
        height = width / *ratio;
    }
    return {originFrom(anchor.x(), pointer.x(), width), originFrom(anchor.y(), pointer.y(), height),
            width, height};
}

QRectF resizedRect(Handle handle, const QRectF& original, QPointF point,
                   std::optional<double> ratio) {
    const QRectF& o = original;
    switch (handle) {
        case Handle::top:
            return spanned(o.left(), point.y(), o.right(), o.bottom());
        case Handle::bottom:
            return spanned(o.left(), o.top(), o.right(), point.y());
        case Handle::left:
            return spanned(point.x(), o.top(), o.right(), o.bottom());
        case Handle::right:
            return spanned(o.left(), o.top(), point.x(), o.bottom());
        default:
            break;
    }
    // A corner: the same rule as drawing out from the fixed opposite corner.
    return dragRect(oppositeCorner(o, handle), point, ratio);
}

QRectF aspectFitted(const QRectF& rect, double ratio) {
    double width = rect.width();
    double height = rect.height();
    if (width / std::max(height, 1.0) > ratio) {
        width = ratio * height;
    } else {
        height = width / ratio;
    }
    const QPointF centre = rect.center();
    return {centre.x() - width / 2, centre.y() - height / 2, width, height};
}

double pixelScale(std::optional<double> backingScale) {
    const double scale = backingScale.value_or(kFallbackPixelScale);
    return std::isfinite(scale) ? std::max(scale, 1.0) : kFallbackPixelScale;
}

QRectF snappedToPixels(const QRectF& rect, double scale) {
    const auto snap = [scale](double value) { return std::round(value * scale) / scale; };
    const double left = snap(rect.left());
    const double right = snap(rect.right());
    const double top = snap(rect.top());
    const double bottom = snap(rect.bottom());
    return {left, top, std::max(0.0, right - left), std::max(0.0, bottom - top)};
}

QSize pixelSize(const QRectF& rect, double scale) {
    return {static_cast<int>(std::round(rect.width() * scale)),
            static_cast<int>(std::round(rect.height() * scale))};
}

bool sameRect(const QRectF& a, const QRectF& b) {
    return a.x() == b.x() && a.y() == b.y() && a.width() == b.width() && a.height() == b.height();
}

}  // namespace capture

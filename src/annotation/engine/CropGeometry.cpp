#include "annotation/engine/CropGeometry.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <variant>

namespace annotation {

std::optional<double> normalizedAspect(CropAspectRatio aspect, QSizeF imageSize) {
    const double width = imageSize.width();
    const double height = imageSize.height();
    if (aspect == CropAspectRatio::freeform || !(width > 0) || !(height > 0)) return std::nullopt;
    double pixels = 1;
    switch (aspect) {
    case CropAspectRatio::freeform: break;
    // The picture's own ratio, through the same sum as the others: 1 up to rounding.
    case CropAspectRatio::original: pixels = width / height; break;
    case CropAspectRatio::square: pixels = 1; break;
    case CropAspectRatio::sixteenNine: pixels = 16.0 / 9.0; break;
    case CropAspectRatio::nineSixteen: pixels = 9.0 / 16.0; break;
    case CropAspectRatio::fourThree: pixels = 4.0 / 3.0; break;
    case CropAspectRatio::threeTwo: pixels = 3.0 / 2.0; break;
    }
    return height * pixels / width;
}

QRectF fittedCropRect(const QRectF& rect, double aspect) {
    if (!(aspect > 0)) return rect;
    const QRectF r = rect.normalized();
    double w = r.width();
    double h = r.height();
    if (h <= 0 || w / h > aspect) {
        w = h * aspect;
    } else {
        h = w / aspect;
    }
    w = std::min(w, 1.0);
    h = std::min(h, 1.0);
    // Both caps keep the ratio: shrink the other side when one was capped.
    if (w / aspect < h) h = w / aspect;
    if (h * aspect < w) w = h * aspect;
    double x = r.center().x() - w / 2;
    double y = r.center().y() - h / 2;
    x = std::clamp(x, 0.0, std::max(0.0, 1 - w));
    y = std::clamp(y, 0.0, std::max(0.0, 1 - h));
    return {x, y, w, h};
}

QSizeF minimumCropSize(QSizeF imageSize) {
    const auto side = [](double length) {
        return length > 0 ? std::clamp(kMinimumCropPixels / length, 0.01, 0.5) : 0.05;
    };
    return {side(imageSize.width()), side(imageSize.height())};
}

namespace {

bool isCorner(CropHandle handle) {
    return handle == CropHandle::topLeft || handle == CropHandle::topRight ||
           handle == CropHandle::bottomLeft || handle == CropHandle::bottomRight;
}

void fit(double& hw, double& hh, double ratio) {
    if (hw / hh <= ratio) {
        hh = hw / ratio;
    } else {
        hw = ratio * hh;
    }
}

}  // namespace

QRectF draggedCropRect(const QRectF& r, CropHandle handle, QPointF point, QSizeF imageSize,
                       CropAspectRatio aspect, CropDragMode mode) {
    return draggedCropRect(r, handle, point, imageSize, aspect, mode, minimumCropSize(imageSize));
}

QRectF draggedCropRect(const QRectF& r, CropHandle handle, QPointF point, QSizeF imageSize,
                       CropAspectRatio aspect, CropDragMode mode, QSizeF minimum) {
    const bool corner = isCorner(handle);
    std::optional<double> ratio;
    if (corner) {
        if (auto value = normalizedAspect(aspect, imageSize); value && *value > 0) ratio = value;
    }
    const double minW = minimum.width();
    const double minH = minimum.height();
    const double x = std::clamp(point.x(), 0.0, 1.0);
    const double y = std::clamp(point.y(), 0.0, 1.0);

    if (mode == CropDragMode::aboutCentre) {
        const QPointF c = r.center();
        double hw = r.width() / 2;
        double hh = r.height() / 2;
        if (corner || handle == CropHandle::left || handle == CropHandle::right) {
            hw = std::abs(x - c.x());
        }
        if (corner || handle == CropHandle::top || handle == CropHandle::bottom) {
            hh = std::abs(y - c.y());
        }
        if (ratio) fit(hw, hh, *ratio);
        hw = std::max(hw, minW / 2);
        hh = std::max(hh, minH / 2);
        hw = std::min(hw, std::min(c.x(), 1 - c.x()));
        hh = std::min(hh, std::min(c.y(), 1 - c.y()));
        if (ratio) fit(hw, hh, *ratio);
        return {c.x() - hw, c.y() - hh, 2 * hw, 2 * hh};
    }

    if (!corner) {
        double minX = r.left(), minY = r.top(), maxX = r.right(), maxY = r.bottom();
        switch (handle) {
        case CropHandle::top: minY = std::min(y, r.bottom() - minH); break;
        case CropHandle::bottom: maxY = std::max(y, r.top() + minH); break;
        case CropHandle::left: minX = std::min(x, r.right() - minW); break;
        default: maxX = std::max(x, r.left() + minW); break;
        }
        return {minX, minY, maxX - minX, maxY - minY};
    }

    const bool left = handle == CropHandle::topLeft || handle == CropHandle::bottomLeft;
    const bool top = handle == CropHandle::topLeft || handle == CropHandle::topRight;
    const double ax = left ? r.right() : r.left();
    const double ay = top ? r.bottom() : r.top();
    double px = left ? std::min(x, ax - minW) : std::max(x, ax + minW);
    double py = top ? std::min(y, ay - minH) : std::max(y, ay + minH);
    if (ratio) {
        double w = std::abs(px - ax);
        double h = std::abs(py - ay);
        if (w / h > *ratio) {
            w = h * *ratio;
        } else {
            h = w / *ratio;
        }
        const double roomX = left ? ax : 1 - ax;
        const double roomY = top ? ay : 1 - ay;
        if (w > roomX) {
            w = roomX;
            h = roomX / *ratio;
        }
        if (h > roomY) {
            h = roomY;
            w = roomY * *ratio;
        }
        px = left ? ax - w : ax + w;
        py = top ? ay - h : ay + h;
    }
    return {std::min(px, ax), std::min(py, ay), std::abs(px - ax), std::abs(py - ay)};
}

void rescaleKind(AnnoShape& shape, double sx, double sy, double u) {
    std::visit(
        [&](auto& props) {
            using T = std::decay_t<decltype(props)>;
            if constexpr (std::is_same_v<T, GeoProps>) {
                props.w *= sx;
                props.h *= sy;
                props.strokeWidth *= u;
                props.cornerRadius *= u;
            } else if constexpr (std::is_same_v<T, DrawProps>) {
                for (Vec& point : props.points) {
                    point.x *= sx;
                    point.y *= sy;
                }
                props.strokeWidth *= u;
            } else if constexpr (std::is_same_v<T, ArrowProps>) {
                props.start = {props.start.x * sx, props.start.y * sy, 1};
                props.end = {props.end.x * sx, props.end.y * sy, 1};
                props.bend *= u;
                props.strokeWidth *= u;
            } else if constexpr (std::is_same_v<T, TextProps>) {
                props.fontSize *= u;
                props.w *= sx;
            } else if constexpr (std::is_same_v<T, NumberedProps>) {
                props.diameter *= u;
            } else {  // redaction, highlight, magnifier
                props.w *= sx;
                props.h *= sy;
            }
        },
        shape.kind);
}

std::string_view cropAspectTitle(CropAspectRatio aspect) {
    switch (aspect) {
    case CropAspectRatio::freeform: return "Freeform";
    case CropAspectRatio::original: return "Original";
    case CropAspectRatio::square: return "1:1";
    case CropAspectRatio::sixteenNine: return "16:9";
    case CropAspectRatio::nineSixteen: return "9:16";
    case CropAspectRatio::fourThree: return "4:3";
    case CropAspectRatio::threeTwo: return "3:2";
    }
    return "Freeform";
}

std::optional<CropAspectRatio> cropAspectFromRawValue(std::string_view rawValue) {
    for (const auto& [aspect, name] : foundation::json::EnumNames<CropAspectRatio>::cases) {
        if (rawValue == name) return aspect;
    }
    return std::nullopt;
}

std::vector<CropHandle> visibleCropHandles(CropAspectRatio aspect) {
    if (aspect == CropAspectRatio::freeform) {
        return {CropHandle::topLeft,    CropHandle::top,    CropHandle::topRight,
                CropHandle::left,       CropHandle::right,  CropHandle::bottomLeft,
                CropHandle::bottom,     CropHandle::bottomRight};
    }
    return {CropHandle::topLeft, CropHandle::topRight, CropHandle::bottomLeft, CropHandle::bottomRight};
}

bool isCornerHandle(CropHandle handle) {
    return handle == CropHandle::topLeft || handle == CropHandle::topRight ||
           handle == CropHandle::bottomLeft || handle == CropHandle::bottomRight;
}

QRectF cropRectInView(const QRectF& cropRect, const QRectF& frame) {
    const QRectF crop = cropRect.normalized();
    return {frame.left() + crop.left() * frame.width(), frame.top() + crop.top() * frame.height(),
            crop.width() * frame.width(), crop.height() * frame.height()};
}

QPointF cropHandlePosition(CropHandle handle, const QRectF& r) {
    const auto at = [&r](double fx, double fy) {
        return QPointF(r.left() + fx * r.width(), r.top() + fy * r.height());
    };
    switch (handle) {
    case CropHandle::topLeft: return at(0, 0);
    case CropHandle::top: return at(0.5, 0);
    case CropHandle::topRight: return at(1, 0);
    case CropHandle::left: return at(0, 0.5);
    case CropHandle::right: return at(1, 0.5);
    case CropHandle::bottomLeft: return at(0, 1);
    case CropHandle::bottom: return at(0.5, 1);
    case CropHandle::bottomRight: return at(1, 1);
    }
    return at(0, 0);
}

QPointF cropUnitPoint(QPointF location, const QRectF& frame) {
    if (!(frame.width() > 0) || !(frame.height() > 0)) return {0, 0};
    return {(location.x() - frame.left()) / frame.width(),
            (location.y() - frame.top()) / frame.height()};
}

QRectF movedCropRect(const QRectF& start, QPointF translation, const QRectF& frame) {
    if (!(frame.width() > 0) || !(frame.height() > 0)) return start;
    const double x = std::min(std::max(start.left() + translation.x() / frame.width(), 0.0),
                              1 - start.width());
    const double y = std::min(std::max(start.top() + translation.y() / frame.height(), 0.0),
                              1 - start.height());
    return {x, y, start.width(), start.height()};
}

}  // namespace annotation

#include "annotation/engine/Path.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace annotation {

namespace {

Vec turned(double x, double y, double cosPhi, double sinPhi) {
    return {x * cosPhi - y * sinPhi, x * sinPhi + y * cosPhi, 1};
}

}  // namespace

std::vector<ArcCubic> ellipseArcCubics(const Vec& center, double rx, double ry, double phi,
                                       double theta1, double theta2) {
    const double sweep = theta2 - theta1;
    const double quarters = std::ceil(std::fabs(sweep) / (std::numbers::pi / 2));
    // NaN compares false, so a non-finite sweep still gets one piece.
    const int count = quarters >= 4 ? 4 : (quarters > 1 ? static_cast<int>(quarters) : 1);
    const double delta = sweep / count;
    const double t = 4.0 / 3.0 * std::tan(delta / 4);
    const double cosPhi = std::cos(phi);
    const double sinPhi = std::sin(phi);
    const auto pointAt = [&](double a) {
        return center + turned(rx * std::cos(a), ry * std::sin(a), cosPhi, sinPhi);
    };
    const auto derivativeAt = [&](double a) {
        return turned(-rx * std::sin(a), ry * std::cos(a), cosPhi, sinPhi);
    };

    std::vector<ArcCubic> pieces;
    pieces.reserve(count);
    for (int k = 0; k < count; ++k) {
        const double a1 = theta1 + k * delta;
        const double a2 = a1 + delta;
        const Vec end = pointAt(a2);
        pieces.push_back({pointAt(a1) + derivativeAt(a1) * t, end - derivativeAt(a2) * t, end});
    }
    return pieces;
}

void Path::moveTo(const Vec& point) {
    m_elements.push_back({.kind = PathElement::Kind::move, .point = point});
    m_subpathStart = point;
    m_hasCurrentPoint = true;
}

void Path::lineTo(const Vec& point) {
    if (!m_hasCurrentPoint) {
        moveTo(point);
        return;
    }
    m_elements.push_back({.kind = PathElement::Kind::line, .point = point});
}

void Path::quadTo(const Vec& control, const Vec& point) {
    if (!m_hasCurrentPoint) moveTo(control);
    m_elements.push_back({.kind = PathElement::Kind::quad, .point = point, .control1 = control});
}

void Path::cubicTo(const Vec& control1, const Vec& control2, const Vec& point) {
    if (!m_hasCurrentPoint) moveTo(control1);
    m_elements.push_back({.kind = PathElement::Kind::cubic,
                          .point = point,
                          .control1 = control1,
                          .control2 = control2});
}

void Path::close() {
    if (!m_hasCurrentPoint) return;
    m_elements.push_back({.kind = PathElement::Kind::close, .point = m_subpathStart});
}

void Path::addArc(const Vec& center, double radius, double startAngle, double endAngle) {
    const Vec start{center.x + radius * std::cos(startAngle),
                    center.y + radius * std::sin(startAngle), 1};
    if (!m_hasCurrentPoint) {
        moveTo(start);
    } else if (currentPoint() != start) {
        lineTo(start);
    }
    for (const ArcCubic& piece :
         ellipseArcCubics(center, radius, radius, 0, startAngle, endAngle)) {
        cubicTo(piece.control1, piece.control2, piece.end);
    }
}

void Path::addEllipse(const Box& box) {
    const Vec center = box.center();
    const double rx = box.w / 2;
    const double ry = box.h / 2;
    moveTo({center.x + rx, center.y, 1});
    for (const ArcCubic& piece : ellipseArcCubics(center, rx, ry, 0, 0, 2 * std::numbers::pi)) {
        cubicTo(piece.control1, piece.control2, piece.end);
    }
    close();
}

void Path::addPath(const Path& other) {
    m_elements.insert(m_elements.end(), other.m_elements.begin(), other.m_elements.end());
    if (other.m_hasCurrentPoint) {
        m_subpathStart = other.m_subpathStart;
        m_hasCurrentPoint = true;
    }
}

Vec Path::currentPoint() const {
    if (m_elements.empty()) return {0, 0, 1};
    return m_elements.back().point;
}

}  // namespace annotation

#include "annotation/engine/Geometry2d.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

#include "annotation/engine/Crossings.h"

namespace annotation {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kCircleRadians = 2 * std::numbers::pi;
constexpr double kInfinity = std::numeric_limits<double>::infinity();

double squaredDistance(const Vec& a, const Vec& b) {
    const double dx = a.x - b.x;
    const double dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// The short signed angle from `a` to `b`, in [−π, π].
double shortAngleDistance(double a, double b) {
    const double delta = std::fmod(b - a, kCircleRadians);
    return std::fmod(2 * delta, kCircleRadians) - delta;
}

double arcMeasure(double angleStart, double angleEnd, ArcFlags flags) {
    const double shortSweep = shortAngleDistance(angleStart, angleEnd);
    if (!flags.largeArc) return shortSweep;
    const double large = kCircleRadians - std::fabs(shortSweep);
    return flags.sweep ? large : -large;
}

// NaN becomes 0; otherwise clamped to [low, high].
double clampOrZero(double value, double low, double high) {
    if (std::isnan(value)) return 0;
    return std::fmin(std::fmax(value, low), high);
}

std::vector<Vec> orEmpty(std::optional<std::vector<Vec>> points) {
    return points ? std::move(*points) : std::vector<Vec>{};
}

bool nearestOnEdges(const std::vector<Edge2d>& edges, const Vec& point, Vec& best) {
    double bestD = kInfinity;
    bool found = false;
    for (const Edge2d& edge : edges) {
        const Vec candidate = edge.nearestPoint(point);
        const double d = squaredDistance(point, candidate);
        if (d < bestD) {
            bestD = d;
            best = candidate;
            found = true;
        }
    }
    return found;
}

}  // namespace

int sampledVertexCount(double outlineLength) {
    constexpr int kMinimum = 8;
    const double count = std::ceil(outlineLength / 20);
    if (!(count >= kMinimum)) return kMinimum;  // also NaN
    if (count >= Geometry2d::kMaxSampledVertices) return Geometry2d::kMaxSampledVertices;
    return static_cast<int>(count);
}

bool pointInPolygon(const Vec& point, const std::vector<Vec>& vertices) {
    const size_t n = vertices.size();
    int winding = 0;
    for (size_t i = 0; i < n; ++i) {
        const Vec& p = vertices[i];
        const Vec& q = vertices[(i + 1) % n];
        if (point.x == p.x && point.y == p.y) return true;
        const double isLeft = (point.y - p.y) * (q.x - p.x) - (q.y - p.y) * (point.x - p.x);
        if (p.y <= point.y) {
            if (q.y > point.y && isLeft > 0) ++winding;
        } else if (q.y <= point.y && isLeft < 0) {
            --winding;
        }
    }
    return winding != 0;
}

double arcParameter(double measure, double angleStart, double angleEnd, double angle) {
    const double d = shortAngleDistance(angleStart, angle);
    if (std::fabs(measure) > kPi) {
        const double f = shortAngleDistance(angle, angleEnd);
        return std::fabs(f) > std::fabs(d) ? d / measure : (measure - f) / measure;
    }
    const double t = d / measure;
    if ((d < 0) != (measure < 0)) return std::fabs(t) > 0.5 ? 1 : 0;
    return t;
}

// Geometry2d

const std::vector<Vec>& Geometry2d::vertices() const {
    if (!m_vertices) m_vertices = computeVertices();
    return *m_vertices;
}

const Box& Geometry2d::bounds() const {
    if (!m_bounds) m_bounds = computeBounds();
    return *m_bounds;
}

double Geometry2d::length() const {
    if (!m_length) m_length = computeLength();
    return *m_length;
}

std::vector<Vec> Geometry2d::computeVertices() const { return {}; }

Box Geometry2d::computeBounds() const { return Box::fromPoints(vertices()); }

double Geometry2d::computeLength() const {
    const std::vector<Vec>& v = vertices();
    const size_t n = v.size();
    double total = 0;
    for (size_t i = 1; i < n; ++i) total += v[i - 1].distance(v[i]);
    if (isClosed() && n > 1) total += v[n - 1].distance(v[0]);
    return total;
}

Vec Geometry2d::nearestPoint(const Vec& point) const { return nearestPointOnVertices(point); }

Vec Geometry2d::nearestPointOnVertices(const Vec& point) const {
    const std::vector<Vec>& v = vertices();
    const size_t n = v.size();
    if (n == 0) return point;
    Vec best = v[0];
    double bestD = squaredDistance(point, best);
    const size_t last = isClosed() ? n : n - 1;
    for (size_t i = 1; i <= last; ++i) {
        const Vec& a = v[i - 1];
        const Vec& b = v[i % n];
        const Vec d = b - a;
        const double len2 = d.x * d.x + d.y * d.y;
        Vec candidate = a;
        if (len2 != 0) {
            const double t =
                std::clamp(((point.x - a.x) * d.x + (point.y - a.y) * d.y) / len2, 0.0, 1.0);
            candidate = a + d * t;
        }
        const double candidateD = squaredDistance(point, candidate);
        if (candidateD < bestD) {
            bestD = candidateD;
            best = candidate;
        }
    }
    return best;
}

bool Geometry2d::hitTest(const Vec& point, double margin, bool includeInterior) const {
    if (isClosed() && (isFilled() || includeInterior) && pointInPolygon(point, vertices()))
        return true;
    return margin * margin >= squaredDistance(point, nearestPoint(point));
}

double Geometry2d::distance(const Vec& point, bool includeInterior) const {
    const double d = std::sqrt(squaredDistance(point, nearestPoint(point)));
    if (isClosed() && (isFilled() || includeInterior) && pointInPolygon(point, vertices()))
        return -d;
    return d;
}

std::vector<Vec> Geometry2d::segmentCrossings(const Vec& from, const Vec& to) const {
    return orEmpty(isClosed() ? segmentCrossingsClosed(from, to, vertices())
                              : segmentCrossingsOpen(from, to, vertices()));
}

std::vector<Vec> Geometry2d::circleCrossings(const Vec& center, double radius) const {
    return orEmpty(isClosed() ? circleCrossingsClosed(center, radius, vertices())
                              : circleCrossingsOpen(center, radius, vertices()));
}

bool Geometry2d::overlaps(const std::vector<Vec>& polygon) const {
    const std::vector<Vec>& v = vertices();
    for (const Vec& vertex : v) {
        if (pointInPolygon(vertex, polygon)) return true;
    }
    if (!isClosed()) return pathsCrossClosedOpen(polygon, v);
    if (!isFilled()) return pathsCrossClosedClosed(polygon, v);
    if (pointInPolygon(bounds().center(), polygon)) return true;
    for (const Vec& corner : polygon) {
        if (!pointInPolygon(corner, v)) return pathsCrossClosedClosed(polygon, v);
    }
    return true;  // the polygon lies wholly inside the filled outline
}

// Edge2d

Edge2d::Edge2d(const Vec& start, const Vec& end)
    : Geometry2d(false, false),
      start(start),
      end(end),
      dx(end.x - start.x),
      dy(end.y - start.y),
      len2(dx * dx + dy * dy) {}

std::vector<Vec> Edge2d::computeVertices() const { return {start, end}; }

Vec Edge2d::nearestPoint(const Vec& point) const {
    if (len2 == 0) return start;
    const double t = ((point.x - start.x) * dx + (point.y - start.y) * dy) / len2;
    if (t <= 0) return start;
    if (t >= 1) return end;
    return {start.x + t * dx, start.y + t * dy, 1};
}

// Polyline2d, Polygon2d, Rectangle2d

Polyline2d::Polyline2d(std::vector<Vec> points, bool isFilled)
    : Polyline2d(std::move(points), false, isFilled) {}

Polyline2d::Polyline2d(std::vector<Vec> points, bool isClosed, bool isFilled)
    : Geometry2d(isClosed, isFilled), m_points(std::move(points)) {}

std::vector<Vec> Polyline2d::computeVertices() const { return m_points; }

const std::vector<Edge2d>& Polyline2d::segments() const {
    if (m_segments) return *m_segments;
    std::vector<Edge2d> edges;
    const size_t n = m_points.size();
    if (n >= 2) {
        edges.reserve(n);
        for (size_t i = 1; i < n; ++i) edges.emplace_back(m_points[i - 1], m_points[i]);
        if (isClosed()) edges.emplace_back(m_points[n - 1], m_points[0]);
    }
    m_segments = std::move(edges);
    return *m_segments;
}

double Polyline2d::distance(const Vec& point, bool includeInterior) const {
    double best = kInfinity;
    for (const Edge2d& edge : segments()) {
        best = std::fmin(best, std::sqrt(squaredDistance(point, edge.nearestPoint(point))));
    }
    if (isClosed() && (isFilled() || includeInterior) && pointInPolygon(point, vertices()))
        return -best;
    return best;
}

bool Polyline2d::hitTest(const Vec& point, double margin, bool includeInterior) const {
    return margin >= distance(point, includeInterior);
}

Polygon2d::Polygon2d(std::vector<Vec> points, bool isFilled)
    : Polyline2d(std::move(points), true, isFilled) {}

Rectangle2d::Rectangle2d(double x, double y, double w, double h, bool isFilled)
    : Polygon2d({{x, y, 1}, {x + w, y, 1}, {x + w, y + h, 1}, {x, y + h, 1}}, isFilled),
      x(x),
      y(y),
      w(w),
      h(h) {}

Box Rectangle2d::computeBounds() const { return {x, y, w, h}; }

// Ellipse2d

Ellipse2d::Ellipse2d(double w, double h, bool isFilled) : Geometry2d(true, isFilled), w(w), h(h) {}

std::vector<Vec> Ellipse2d::computeVertices() const {
    // A NaN size stays NaN (and its vertices 0) rather than becoming 1.
    const double width = std::isnan(w) ? w : std::fmax(w, 1);
    const double height = std::isnan(h) ? h : std::fmax(h, 1);
    const double rx = width / 2;
    const double ry = height / 2;
    const double k = (rx - ry) * (rx - ry) / ((rx + ry) * (rx + ry));
    const double perimeter = kPi * (rx + ry) * (1 + 3 * k / (10 + std::sqrt(4 - 3 * k)));
    const int n = sampledVertexCount(perimeter);

    const double step = kCircleRadians / n;
    const double cosStep = std::cos(step);
    const double sinStep = std::sin(step);
    double c = 1;
    double s = 0;
    std::vector<Vec> out;
    out.reserve(n);
    for (int i = 0; i < n; ++i) {
        out.push_back({clampOrZero(rx + rx * c, 0, width), clampOrZero(ry + ry * s, 0, height), 1});
        const double nextC = c * cosStep - s * sinStep;
        s = s * cosStep + c * sinStep;
        c = nextC;
    }
    return out;
}

const std::vector<Edge2d>& Ellipse2d::edges() const {
    if (m_edges) return *m_edges;
    const std::vector<Vec>& v = vertices();
    const size_t n = v.size();
    std::vector<Edge2d> out;
    out.reserve(n);
    for (size_t i = 1; i <= n; ++i) out.emplace_back(v[i - 1], v[i % n]);
    m_edges = std::move(out);
    return *m_edges;
}

Vec Ellipse2d::nearestPoint(const Vec& point) const {
    Vec best = point;
    nearestOnEdges(edges(), point, best);
    return best;
}

Box Ellipse2d::computeBounds() const { return {0, 0, w, h}; }

// Circle2d

Circle2d::Circle2d(double x, double y, double radius, bool isFilled)
    : Geometry2d(true, isFilled),
      circleCenter{x + radius, y + radius, 1},
      radius(radius),
      x(x),
      y(y) {}

std::vector<Vec> Circle2d::computeVertices() const {
    const int n = sampledVertexCount(kCircleRadians * radius);
    std::vector<Vec> out;
    out.reserve(n);
    for (int k = 0; k < n; ++k) {
        const double theta = static_cast<double>(k) / n * kCircleRadians;
        out.push_back({circleCenter.x + radius * std::cos(theta),
                       circleCenter.y + radius * std::sin(theta), circleCenter.z});
    }
    return out;
}

Box Circle2d::computeBounds() const { return {x, y, 2 * radius, 2 * radius}; }

Vec Circle2d::nearestPoint(const Vec& point) const {
    const Vec d = point - circleCenter;
    const double len2 = d.x * d.x + d.y * d.y;
    if (len2 == 0) return {circleCenter.x + radius, circleCenter.y, 1};
    return circleCenter + d * (radius / std::sqrt(len2));
}

bool Circle2d::hitTest(const Vec& point, double margin, bool includeInterior) const {
    const double d2 = squaredDistance(point, circleCenter);
    if ((isFilled() || includeInterior) && d2 <= radius * radius) return true;
    if (d2 > (margin + radius) * (margin + radius)) return false;
    const double inner = radius - margin;
    return inner <= 0 || d2 >= inner * inner;
}

// Arc2d

Arc2d::Arc2d(const Vec& center, const Vec& start, const Vec& end, ArcFlags flags)
    : Geometry2d(false, false),
      arcCenter(center),
      radius(center.distance(start)),
      start(start),
      end(end),
      measure(arcMeasure(std::atan2(start.y - center.y, start.x - center.x),
                         std::atan2(end.y - center.y, end.x - center.x), flags)),
      angleStart(std::atan2(start.y - center.y, start.x - center.x)),
      angleEnd(std::atan2(end.y - center.y, end.x - center.x)) {}

std::vector<Vec> Arc2d::computeVertices() const {
    const int n = sampledVertexCount(std::fabs(measure * radius));
    std::vector<Vec> out;
    out.reserve(n + 1);
    for (int j = 0; j <= n; ++j) {
        const double angle = angleStart + static_cast<double>(j) / n * measure;
        out.push_back({arcCenter.x + radius * std::cos(angle),
                       arcCenter.y + radius * std::sin(angle), arcCenter.z});
    }
    return out;
}

Vec Arc2d::nearestPoint(const Vec& point) const {
    const Vec g = point - arcCenter;
    const double t = arcParameter(measure, angleStart, angleEnd, std::atan2(g.y, g.x));
    if (t <= 0) return start;
    if (t >= 1) return end;
    const double len2 = g.x * g.x + g.y * g.y;
    if (len2 == 0) return start;
    return arcCenter + g * (radius / std::sqrt(len2));
}

// Group2d

Group2d::Group2d(std::vector<Geometry2dRef> children)
    : Geometry2d(false, false), m_children(std::move(children)) {}

std::vector<Vec> Group2d::computeVertices() const {
    std::vector<Vec> out;
    for (const Geometry2dRef& child : m_children) {
        const std::vector<Vec>& v = child->vertices();
        out.insert(out.end(), v.begin(), v.end());
    }
    return out;
}

Vec Group2d::nearestPoint(const Vec& point) const {
    Vec best = point;
    double bestD = kInfinity;
    for (const Geometry2dRef& child : m_children) {
        const Vec candidate = child->nearestPoint(point);
        const double d = squaredDistance(point, candidate);
        if (d < bestD) {
            bestD = d;
            best = candidate;
        }
    }
    return best;
}

Box Group2d::computeBounds() const {
    std::vector<Box> boxes;
    boxes.reserve(m_children.size());
    for (const Geometry2dRef& child : m_children) boxes.push_back(child->bounds());
    return Box::unite(boxes);
}

bool Group2d::hitTest(const Vec& point, double margin, bool includeInterior) const {
    for (const Geometry2dRef& child : m_children) {
        if (child->hitTest(point, margin, includeInterior)) return true;
    }
    return false;
}

std::vector<Vec> Group2d::segmentCrossings(const Vec& from, const Vec& to) const {
    std::vector<Vec> out;
    for (const Geometry2dRef& child : m_children) {
        const std::vector<Vec> crossings = child->segmentCrossings(from, to);
        out.insert(out.end(), crossings.begin(), crossings.end());
    }
    return out;
}

std::vector<Vec> Group2d::circleCrossings(const Vec& center, double radius) const {
    std::vector<Vec> out;
    for (const Geometry2dRef& child : m_children) {
        const std::vector<Vec> crossings = child->circleCrossings(center, radius);
        out.insert(out.end(), crossings.begin(), crossings.end());
    }
    return out;
}

bool Group2d::overlaps(const std::vector<Vec>& polygon) const {
    for (const Geometry2dRef& child : m_children) {
        if (child->overlaps(polygon)) return true;
    }
    return false;
}

// TransformedGeometry2d

TransformedGeometry2d::TransformedGeometry2d(Geometry2dRef geometry, const Mat& matrix)
    : Geometry2d(geometry->isClosed(), geometry->isFilled()),
      m_geometry(std::move(geometry)),
      m_matrix(matrix),
      m_inverseMatrix(matrix.inverted()),
      m_scale(std::sqrt(std::fabs(matrix.a * matrix.d - matrix.b * matrix.c))) {}

std::vector<Vec> TransformedGeometry2d::computeVertices() const {
    return m_matrix.apply(m_geometry->vertices());
}

Vec TransformedGeometry2d::nearestPoint(const Vec& point) const {
    return m_matrix.apply(m_geometry->nearestPoint(m_inverseMatrix.apply(point)));
}

bool TransformedGeometry2d::hitTest(const Vec& point, double margin, bool includeInterior) const {
    return m_geometry->hitTest(m_inverseMatrix.apply(point), margin / m_scale, includeInterior);
}

std::vector<Vec> TransformedGeometry2d::segmentCrossings(const Vec& from, const Vec& to) const {
    return m_matrix.apply(
        m_geometry->segmentCrossings(m_inverseMatrix.apply(from), m_inverseMatrix.apply(to)));
}

std::vector<Vec> TransformedGeometry2d::circleCrossings(const Vec& center, double radius) const {
    return m_matrix.apply(
        m_geometry->circleCrossings(m_inverseMatrix.apply(center), radius / m_scale));
}

}  // namespace annotation

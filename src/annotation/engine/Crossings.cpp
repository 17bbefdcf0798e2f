#include "annotation/engine/Crossings.h"

#include <cmath>
#include <functional>

namespace annotation {

namespace {

constexpr double kFullTurn = 6.283185307179586;
constexpr double kEpsilon = 1e-10;

// The edges of a path, closed or open, visited in order.
void forEachEdge(const std::vector<Vec>& path, bool closed, const std::function<bool(const Vec&, const Vec&)>& visit) {
    const size_t n = path.size();
    if (closed) {
        for (size_t i = 0; i < n; ++i) {
            if (!visit(path[i], path[(i + 1) % n])) return;
        }
    } else {
        for (size_t i = 0; i + 1 < n; ++i) {
            if (!visit(path[i], path[i + 1])) return;
        }
    }
}

bool orient(const Vec& p, const Vec& q, const Vec& r) {
    return (r.y - p.y) * (q.x - p.x) > (q.y - p.y) * (r.x - p.x);
}

bool edgesCross(const Vec& a0, const Vec& a1, const Vec& b0, const Vec& b1) {
    return orient(a0, b0, b1) != orient(a1, b0, b1) && orient(a0, a1, b0) != orient(a0, a1, b1);
}

bool pathsCross(const std::vector<Vec>& first, const std::vector<Vec>& second, bool secondClosed) {
    bool crossed = false;
    forEachEdge(first, true, [&](const Vec& a0, const Vec& a1) {
        forEachEdge(second, secondClosed, [&](const Vec& b0, const Vec& b1) {
            crossed = edgesCross(a0, a1, b0, b1);
            return !crossed;
        });
        return !crossed;
    });
    return crossed;
}

std::optional<std::vector<Vec>> orNothing(std::vector<Vec> points) {
    if (points.empty()) return std::nullopt;
    return points;
}

std::optional<std::vector<Vec>> segmentCrossings(const Vec& a, const Vec& c, const std::vector<Vec>& path, bool closed) {
    std::vector<Vec> out;
    forEachEdge(path, closed, [&](const Vec& p, const Vec& q) {
        const Vec m = q - p;
        const double uaT = m.x * (a.y - p.y) - m.y * (a.x - p.x);
        const double ubT = (c.x - a.x) * (a.y - p.y) - (c.y - a.y) * (a.x - p.x);
        const double uB = m.y * (c.x - a.x) - m.x * (c.y - a.y);
        if (std::fabs(uaT) <= kEpsilon || std::fabs(ubT) <= kEpsilon || std::fabs(uB) <= kEpsilon) return true;
        const double ua = uaT / uB;
        const double ub = ubT / uB;
        if (ua >= -kEpsilon && ua <= 1 + kEpsilon && ub >= -kEpsilon && ub <= 1 + kEpsilon) {
            out.push_back(a + (c - a) * ua);
        }
        return true;
    });
    return orNothing(std::move(out));
}

std::optional<std::vector<Vec>> circleCrossings(const Vec& center, double radius, const std::vector<Vec>& path,
                                                bool closed) {
    std::vector<Vec> out;
    forEachEdge(path, closed, [&](const Vec& p, const Vec& q) {
        const Vec d = q - p;
        const Vec g = p - center;
        const double qa = d.x * d.x + d.y * d.y;
        const double qb = 2 * (d.x * g.x + d.y * g.y);
        const double qc = g.x * g.x + g.y * g.y - radius * radius;
        const double disc = qb * qb - 4 * qa * qc;
        if (disc <= 0) return true;
        const double root = std::sqrt(disc);
        const double t1 = (-qb + root) / (2 * qa);
        const double t2 = (-qb - root) / (2 * qa);
        if (t1 >= 0 && t1 <= 1) out.push_back(p + d * t1);
        if (t2 >= 0 && t2 <= 1) out.push_back(p + d * t2);
        return true;
    });
    return orNothing(std::move(out));
}

}  // namespace

double normalizedAngle(double angle) {
    double r = std::fmod(angle, kFullTurn);
    if (r < 0) r += kFullTurn;
    return r == 0 ? 0.0 : r;
}

double angleSweepForward(double from, double to) {
    const double p = normalizedAngle(from);
    double q = normalizedAngle(to);
    if (p > q) q += kFullTurn;
    return q - p;
}

double angleSweepBackward(double from, double to) {
    const double p = normalizedAngle(from);
    double q = normalizedAngle(to);
    if (p > q) q += kFullTurn;
    return p - q + kFullTurn;
}

bool pathsCrossClosedClosed(const std::vector<Vec>& first, const std::vector<Vec>& second) {
    if (first.empty() || second.empty()) return false;
    return pathsCross(first, second, true);
}

bool pathsCrossClosedOpen(const std::vector<Vec>& closed, const std::vector<Vec>& open) {
    if (closed.empty() || open.size() < 2) return false;
    return pathsCross(closed, open, false);
}

std::optional<std::vector<Vec>> segmentCrossingsClosed(const Vec& start, const Vec& end, const std::vector<Vec>& path) {
    return segmentCrossings(start, end, path, true);
}

std::optional<std::vector<Vec>> segmentCrossingsOpen(const Vec& start, const Vec& end, const std::vector<Vec>& path) {
    if (path.size() < 2) return std::nullopt;
    return segmentCrossings(start, end, path, false);
}

std::optional<std::vector<Vec>> circleCrossingsClosed(const Vec& center, double radius, const std::vector<Vec>& path) {
    return circleCrossings(center, radius, path, true);
}

std::optional<std::vector<Vec>> circleCrossingsOpen(const Vec& center, double radius, const std::vector<Vec>& path) {
    if (path.size() < 2) return std::nullopt;
    return circleCrossings(center, radius, path, false);
}

}  // namespace annotation

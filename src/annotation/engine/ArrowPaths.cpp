#include "annotation/engine/ArrowPaths.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace annotation {

namespace {

Vec rotated(const Vec& v, double degrees) {
    const double angle = degrees * std::numbers::pi / 180;
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    return {v.x * c - v.y * s, v.x * s + v.y * c, 1};
}

const PathBuilder::CommandOpts kPinned{.offset = 0.0, .roundness = 0.0};

}  // namespace

ArrowheadPoints arrowheadPoints(const ArrowInfo& info, ArrowTerminal side, double strokeWidth) {
    const bool isEnd = side == ArrowTerminal::end;
    const Vec tip = isEnd ? info.end.point : info.start.point;
    const Vec other = isEnd ? info.start.point : info.end.point;
    const ArcInfo* arc = std::get_if<ArcInfo>(&info.body);
    const double comparison = arc ? std::abs(arc->length) : tip.distance(other);
    const double length = std::max(strokeWidth, std::min(3 * strokeWidth, comparison / 5));

    Vec base = tip;
    if (!arc) {
        base = tip + (other - tip).unit() * length;
    } else if (info.handleArc) {
        const Vec v = info.handleArc->center - tip;
        const double w = v.length();
        const double r = info.handleArc->radius;
        const double k = (w * w - r * r + length * length) / (2 * w);
        const Vec foot = tip + v * (k / w);
        const double h = std::sqrt(length * length - k * k);
        const Vec p0 = foot + Vec{-v.y, v.x, 1} * (h / w);
        const Vec p1 = foot + Vec{v.y, -v.x, 1} * (h / w);
        const bool sweep = info.handleArc->sweepFlag != 0;
        base = isEnd ? (sweep ? p0 : p1) : (sweep ? p1 : p0);
    }
    if (std::isnan(base.x) || std::isnan(base.y)) base = tip;
    return {{tip.x, tip.y, 1}, {base.x, base.y, 1}};
}

PathBuilder arrowheadPath(Arrowhead kind, const ArrowheadPoints& points) {
    const Vec& t = points.point;
    const Vec d = points.base - t;
    PathBuilder path;
    const auto moveTo = [&](const Vec& p) { path.moveTo(p.x, p.y); };
    const auto lineTo = [&](const Vec& p) { path.lineTo(p.x, p.y); };
    switch (kind) {
        case Arrowhead::none:
            break;
        case Arrowhead::arrow:
            moveTo(t + rotated(d, 30));
            lineTo(t);
            lineTo(t + rotated(d, -30));
            break;
        case Arrowhead::triangle:
            moveTo(t + rotated(d, 30));
            lineTo(t + rotated(d, -30));
            lineTo(t);
            path.close();
            break;
        case Arrowhead::square: {
            const Vec f = t + d * 0.85;
            const Vec r = rotated((f - t) * 0.5, 90);
            moveTo(t + r);
            lineTo(f + r);
            lineTo(f - r);
            lineTo(t - r);
            path.close();
            break;
        }
        case Arrowhead::dot: {
            const double r = 0.45 * d.length();
            const Vec k = t + d * 0.45;
            const ArcFlags flags{.largeArc = true, .sweep = false};
            path.moveTo(k.x - r, k.y);
            path.arcTo(r, r, 0, flags, k.x + r, k.y);
            path.arcTo(r, r, 0, flags, k.x - r, k.y);
            break;
        }
        case Arrowhead::diamond: {
            const Vec v = d * 0.75;
            const Vec l = t + rotated(v, 45);
            const Vec r = t + rotated(v, -45);
            const Vec q = (l + r) * 0.5;
            const Vec e = q * 2 - t;
            moveTo(e);
            lineTo(r);
            lineTo(t);
            lineTo(l);
            path.close();
            break;
        }
        case Arrowhead::inverted: {
            const Vec h = rotated(d * 0.5, 90);
            moveTo(t + h);
            lineTo(points.base);
            lineTo(t - h);
            path.close();
            break;
        }
        case Arrowhead::bar: {
            const Vec h = rotated(d * 0.5, 90);
            moveTo(t + h);
            lineTo(t - h);
            break;
        }
    }
    return path;
}

PathBuilder arrowBodyPath(const ArrowInfo& info) {
    PathBuilder path;
    if (const ArcInfo* arc = std::get_if<ArcInfo>(&info.body)) {
        path.moveTo(info.start.point.x, info.start.point.y, 1, kPinned);
        path.arcTo(arc->radius, arc->radius, 0,
                   {.largeArc = arc->largeArcFlag != 0, .sweep = arc->sweepFlag != 0},
                   info.end.point.x, info.end.point.y, 1, kPinned);
    } else {
        const StraightBody& body = std::get<StraightBody>(info.body);
        path.moveTo(body.start.x, body.start.y, 1, kPinned);
        path.lineTo(body.end.x, body.end.y, 1, kPinned);
    }
    return path;
}

PathBuilder arrowHandlePath(const ArrowInfo& info) {
    PathBuilder path;
    path.moveTo(info.start.handle.x, info.start.handle.y);
    if (info.handleArc && std::holds_alternative<ArcInfo>(info.body)) {
        const ArcInfo& arc = *info.handleArc;
        path.arcTo(arc.radius, arc.radius, 0,
                   {.largeArc = arc.largeArcFlag != 0, .sweep = arc.sweepFlag != 0},
                   info.end.handle.x, info.end.handle.y);
    } else {
        path.lineTo(info.end.handle.x, info.end.handle.y);
    }
    return path;
}

}  // namespace annotation

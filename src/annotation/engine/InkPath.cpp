#include "annotation/engine/InkPath.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "annotation/engine/StrokePipeline.h"

namespace annotation {

namespace {

Vec flat(const Vec& point) { return {point.x, point.y, 1}; }
Vec inkMidpoint(const Vec& a, const Vec& b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2, 1}; }
double inkDistanceSquared(const Vec& a, const Vec& b) {
    const double dx = a.x - b.x;
    const double dy = a.y - b.y;
    return dx * dx + dy * dy;
}

}  // namespace

void InkPathSink::move(const Vec& to) {
    current = flat(to);
    path.moveTo(current);
    lastControl.reset();
}

void InkPathSink::smoothQuadCurve(const Vec& to) {
    const Vec control = lastControl
                            ? Vec{2 * current.x - lastControl->x, 2 * current.y - lastControl->y, 1}
                            : current;
    current = flat(to);
    path.quadTo(control, current);
    lastControl = control;
}

void InkPathSink::arc(double radius, const Vec& to) {
    const Vec from = current;
    current = flat(to);
    lastControl.reset();
    if (from.x == to.x && from.y == to.y) return;
    if (radius == 0) {
        path.lineTo(current);
        return;
    }
    // The SVG arc with equal radii, no rotation, the small arc and a positive sweep.
    const double hx = (from.x - to.x) / 2;
    const double hy = (from.y - to.y) / 2;
    double rho = std::fabs(radius);
    const double lambda = (hx * hx + hy * hy) / (rho * rho);
    if (lambda > 1) rho *= std::sqrt(lambda);
    const double rho2 = rho * rho;
    const double denominator = rho2 * hy * hy + rho2 * hx * hx;
    const double k = denominator == 0
                         ? 0
                         : std::sqrt(std::max(
                               0.0, (rho2 * rho2 - rho2 * hy * hy - rho2 * hx * hx) / denominator));
    const Vec center{(from.x + to.x) / 2 + k * hy, (from.y + to.y) / 2 - k * hx, 1};
    const double theta1 = std::atan2((hy + k * hx) / rho, (hx - k * hy) / rho);
    double theta2 = std::atan2((-hy + k * hx) / rho, (-hx - k * hy) / rho);
    if (theta2 < theta1) theta2 += 2 * std::numbers::pi;
    if (!std::isfinite(rho) || !std::isfinite(center.x) || !std::isfinite(center.y)) {
        path.lineTo(current);
        return;
    }
    path.addArc(center, rho, theta1, theta2);
}

void InkPathSink::close() {
    path.close();
    lastControl.reset();
}

void InkPathSink::addCircle(const Vec& center, double radius) {
    path.addEllipse({center.x - radius, center.y - radius, 2 * radius, 2 * radius});
    current = {center.x - radius, center.y, 1};
    lastControl.reset();
}

void tracePartition(const TrackSource& source, const StrokeOptions& options,
                    std::optional<Vec> startAnchor, InkPathSink& sink) {
    const int m = source.count;
    if (m < 1) return;
    const auto position = [&](int i) { return Vec{source.x[i], source.y[i], 1}; };
    if (m == 1) {
        sink.addCircle(position(0), source.radius[0]);
        return;
    }
    const OutlineTracks tracks = outlineTracks(source, options, startAnchor);
    const std::vector<Vec>& left = tracks.left;
    const std::vector<Vec>& right = tracks.right;
    if (left.empty() || right.empty()) return;

    sink.move(left[0]);
    for (size_t i = 1; i < left.size(); ++i) sink.smoothQuadCurve(inkMidpoint(left[i - 1], left[i]));

    // Half-circle cap at the end, bulging away from the stroke.
    const Vec endPoint = position(m - 1);
    const double endRadius = source.radius[m - 1];
    const Vec endDirection = (position(m - 2) - endPoint).unit();
    const Vec endSide{-endDirection.y, endDirection.x, 1};
    sink.smoothQuadCurve(endPoint + endSide * endRadius);
    sink.arc(endRadius, endPoint - endSide * endRadius);

    for (size_t i = right.size() - 1; i >= 1; --i)
        sink.smoothQuadCurve(inkMidpoint(right[i], right[i - 1]));

    const Vec startPoint = position(0);
    const double startRadius = source.radius[0];
    const Vec startDirection = (startPoint - position(1)).unit();
    const Vec startSide{startDirection.y, -startDirection.x, 1};
    sink.smoothQuadCurve(startPoint + startSide * startRadius);
    sink.arc(startRadius, startPoint - startSide * startRadius);
    sink.close();
}

namespace {

// One part of a stroke between cuts, before its clean-up.
struct StrokePart {
    int start = 0;
    bool startUsesInput = false;
    std::optional<Vec> anchor;
    int innerFirst = 1;
    int innerLast = 0;
    int end = 0;
    bool endUsesInput = false;
};

// Drops inner points bunched against either end of a part (never its two ends), then traces
// it. The last inner point is a cap when asked for and the end clean-up removed nothing.
void cleanAndTrace(const StrokePipeline& stroke, StrokePart part, bool innerEndIsCapWhenUntrimmed,
                   const StrokeOptions& options, TrackSource& source, InkPathSink& sink) {
    const auto streamlined = [&](int i) { return Vec{stroke.pointX()[i], stroke.pointY()[i], 1}; };
    const auto input = [&](int i) { return Vec{stroke.inputX()[i], stroke.inputY()[i], 1}; };
    const auto threshold = [&](int a, int b) {
        const double half = (stroke.radii()[a] + stroke.radii()[b]) / 2 * 0.5;
        return half * half;
    };
    const Vec startPoint = part.startUsesInput ? input(part.start) : streamlined(part.start);
    const Vec endPoint = part.endUsesInput ? input(part.end) : streamlined(part.end);

    while (part.innerFirst <= part.innerLast &&
           inkDistanceSquared(startPoint, streamlined(part.innerFirst)) <
               threshold(part.start, part.innerFirst)) {
        part.anchor = streamlined(part.innerFirst);
        ++part.innerFirst;
    }
    bool endTrimmed = false;
    while (part.innerFirst <= part.innerLast &&
           inkDistanceSquared(endPoint, streamlined(part.innerLast)) <
               threshold(part.end, part.innerLast)) {
        --part.innerLast;
        endTrimmed = true;
    }

    source.loadPartition(stroke, {.start = part.start,
                                  .startUsesInput = part.startUsesInput,
                                  .innerFirst = part.innerFirst,
                                  .innerLast = part.innerLast,
                                  .end = part.end,
                                  .endUsesInput = part.endUsesInput,
                                  .innerEndIsCap = innerEndIsCapWhenUntrimmed && !endTrimmed});
    tracePartition(source, options, part.anchor, sink);
}

}  // namespace

void traceOutline(const StrokePipeline& stroke, const StrokeOptions& options, InkPathSink& sink) {
    const int n = stroke.pointCount();
    if (n < 1) return;
    TrackSource source;
    if (n < 3) {
        source.load(stroke);
        tracePartition(source, options, std::nullopt, sink);
        return;
    }

    const auto position = [&](int i) { return Vec{stroke.pointX()[i], stroke.pointY()[i], 1}; };
    const std::vector<double>& radii = stroke.radii();
    StrokePart part;
    Vec prevDirection = (position(1) - position(0)).unit();
    for (int i = 1; i <= n - 2; ++i) {
        const Vec nextDirection = (position(i + 1) - position(i)).unit();
        const double dpr = prevDirection.x * nextDirection.x + prevDirection.y * nextDirection.y;
        prevDirection = nextDirection;

        if (dpr < -0.8) {
            // An elbow: this part ends and the next starts at the elbow's input position, so they
            // overlap there.
            part.innerFirst = part.start + 1;
            part.innerLast = i - 1;
            part.end = i;
            part.endUsesInput = true;
            cleanAndTrace(stroke, part, false, options, source, sink);
            part = {.start = i, .startUsesInput = true, .anchor = position(i)};
            continue;
        }
        if (dpr > 0.7) continue;

        const double meanRadius = (radii[i - 1] + radii[i] + radii[i + 1]) / 3;
        const double spread = inkDistanceSquared(position(i), position(i - 1)) +
                              inkDistanceSquared(position(i + 1), position(i));
        if (spread / (meanRadius * meanRadius) < 1.5) {
            // A tight corner: the parts meet at its streamlined position without overlapping.
            part.innerFirst = part.start + 1;
            part.innerLast = i;
            part.end = i;
            part.endUsesInput = false;
            cleanAndTrace(stroke, part, true, options, source, sink);
            part = {.start = i};
        }
    }
    part.innerFirst = part.start + 1;
    part.innerLast = n - 2;
    part.end = n - 1;
    part.endUsesInput = false;
    cleanAndTrace(stroke, part, false, options, source, sink);
}

}  // namespace annotation

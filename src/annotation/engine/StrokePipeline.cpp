#include "annotation/engine/StrokePipeline.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace annotation {

namespace {

constexpr double kPressureFloor = 0.025;
constexpr double kPressureRate = 0.275;
constexpr double kSameSpot = 0.0001;
// A half turn and a hair, so a rounded corner's fan overlaps itself slightly.
constexpr double kFanAngle = std::numbers::pi + 0.0001;

double ease(const std::function<double(double)>& easing, double t) {
    return easing ? easing(t) : t;
}

double squaredDistance(double ax, double ay, double bx, double by) {
    const double dx = ax - bx;
    const double dy = ay - by;
    return dx * dx + dy * dy;
}

template <typename T>
void growTo(std::vector<T>& column, size_t size) {
    if (column.size() < size) column.resize(size);
}

// The taper length of one end: 0 for none, the whole stroke (at least `size`) for infinity.
double taperLength(const std::optional<double>& taper, double size, double total) {
    if (!taper || *taper == 0) return 0;
    if (std::isinf(*taper)) return std::max(size, total);
    return *taper;
}

double dot(const Vec& a, const Vec& b) { return a.x * b.x + a.y * b.y; }
double cross(const Vec& a, const Vec& b) { return a.x * b.y - a.y * b.x; }
Vec perpendicular(const Vec& v) { return {v.y, -v.x, 1}; }

}  // namespace

void StrokePipeline::prepare(const std::vector<Vec>& points, const StrokeOptions& options) {
    m_pointCount = 0;
    const size_t n = points.size();
    if (n == 0) return;
    const size_t capacity = n + 8;
    for (auto* column :
         {&m_pointX, &m_pointY, &m_inputX, &m_inputY, &m_inputZ, &m_pressures, &m_distances,
          &m_runningLengths, &m_radii, &m_scratchX, &m_scratchY, &m_scratchZ}) {
        growTo(*column, capacity);
    }
    const double size = options.size;
    const auto pressureOf = [&](const Vec& sample) {
        return options.simulatePressure ? sample.z : std::max(kPressureFloor, sample.z);
    };

    // Samples within a third of the size of the first one merge into it.
    const double near2 = (size / 3) * (size / 3);
    std::vector<double>& xs = m_scratchX;
    std::vector<double>& ys = m_scratchY;
    std::vector<double>& zs = m_scratchZ;
    xs[0] = points[0].x;
    ys[0] = points[0].y;
    zs[0] = pressureOf(points[0]);
    size_t next = 1;
    while (next < n && squaredDistance(points[next].x, points[next].y, xs[0], ys[0]) <= near2) {
        zs[0] = std::max(zs[0], pressureOf(points[next]));
        ++next;
    }
    size_t count = 1;
    const bool foundFar = next < n;
    for (; next < n; ++next, ++count) {
        xs[count] = points[next].x;
        ys[count] = points[next].y;
        zs[count] = pressureOf(points[next]);
    }

    // Points bunched up before the last one are dropped.
    size_t removed = 0;
    if (foundFar) {
        const size_t lastIndex = count - 1;
        const double lx = xs[lastIndex], ly = ys[lastIndex], lz = zs[lastIndex];
        size_t keep = lastIndex;  // number of points kept before the last one
        while (keep > 0 && squaredDistance(xs[keep - 1], ys[keep - 1], lx, ly) <= near2) --keep;
        removed = lastIndex - keep;
        xs[keep] = lx;
        ys[keep] = ly;
        zs[keep] = lz;
        count = keep + 1;
    }

    const bool lastSegmentShort =
        count >= 2 &&
        squaredDistance(xs[count - 1], ys[count - 1], xs[count - 2], ys[count - 2]) < size * size;
    const bool complete =
        options.last || !options.simulatePressure || lastSegmentShort || removed > 0;

    if (count == 2 && options.simulatePressure) {
        const double x0 = xs[0], y0 = ys[0], z0 = zs[0];
        const double x1 = xs[1], y1 = ys[1], z1 = zs[1];
        for (int k = 1; k <= 3; ++k) {
            xs[k] = x0 + (x1 - x0) * k / 4;
            ys[k] = y0 + (y1 - y0) * k / 4;
            zs[k] = z0 + (z1 - z0) * k / 4;
        }
        xs[4] = x1;
        ys[4] = y1;
        zs[4] = z1;
        count = 5;
    }

    m_pointCount = 0;
    appendPoint(xs[0], ys[0], {xs[0], ys[0], zs[0]}, options.simulatePressure ? 0.5 : zs[0], 0, 0);

    if (complete && options.streamline > 0) {
        xs[count] = xs[count - 1];
        ys[count] = ys[count - 1];
        zs[count] = zs[count - 1];
        ++count;
    }

    // Each stroke point lags behind its sample, pulled toward the previous stroke point.
    const double t = 0.15 + (1 - options.streamline) * 0.85;
    double prevX = xs[0];
    double prevY = ys[0];
    double total = 0;
    for (size_t i = 1; i < count; ++i) {
        double targetX = xs[i];
        double targetY = ys[i];
        if (!(t == 0 || (i == count - 1 && options.last))) {
            targetX = xs[i] + (prevX - xs[i]) * (1 - t);
            targetY = ys[i] + (prevY - ys[i]) * (1 - t);
        }
        if (std::fabs(targetX - prevX) < kSameSpot && std::fabs(targetY - prevY) < kSameSpot)
            continue;
        const double d = std::sqrt(squaredDistance(targetX, targetY, prevX, prevY));
        total += d;
        if (i <= 3 && total < size) continue;  // no stroke point until the stroke is `size` long
        appendPoint(targetX, targetY, {xs[i], ys[i], zs[i]}, options.simulatePressure ? 0.5 : zs[i],
                    d, total);
        prevX = targetX;
        prevY = targetY;
    }

    // A dot or a very short stroke is drawn at full pressure.
    if (total < 1) {
        double strongest = 0.5;
        for (int k = 0; k < m_pointCount; ++k) strongest = std::max(strongest, m_pressures[k]);
        for (int k = 0; k < m_pointCount; ++k) m_pressures[k] = strongest;
    }
}

void StrokePipeline::appendPoint(double x, double y, const Vec& input, double pressure,
                                 double distance, double runningLength) {
    const auto k = static_cast<size_t>(m_pointCount);
    m_pointX[k] = x;
    m_pointY[k] = y;
    m_inputX[k] = input.x;
    m_inputY[k] = input.y;
    m_inputZ[k] = input.z;
    m_pressures[k] = pressure;
    m_distances[k] = distance;
    m_runningLengths[k] = runningLength;
    m_radii[k] = 1;
    ++m_pointCount;
}

void StrokePipeline::computeRadii(const StrokeOptions& options) {
    const int n = m_pointCount;
    if (n == 0) return;
    const double size = options.size;
    const double total = m_runningLengths[n - 1];

    // A short pen stroke is one even width at its strongest pressure.
    if (!options.simulatePressure && total < size) {
        double strongest = 0.5;
        for (int k = 0; k < n; ++k) strongest = std::max(strongest, m_pressures[k]);
        const double radius =
            size * ease(options.easing, 0.5 - options.thinning * (0.5 - strongest));
        for (int k = 0; k < n; ++k) {
            m_pressures[k] = strongest;
            m_radii[k] = radius;
        }
        return;
    }

    // The next pressure, eased toward the spacing (simulated) or the pen's reading.
    const auto step = [&](double prev, int k, double penRate) {
        const double spacing = m_distances[k] / size;
        double target = m_pressures[k];
        double rate = penRate;
        if (options.simulatePressure) {
            target = spacing < 1 ? 1 - spacing : 0;
            rate = spacing < 1 ? spacing * kPressureRate : kPressureRate;
        }
        return std::min(prev + (target - prev) * rate, 1.0);
    };

    // Estimate the starting pressure from the first stretch so the stroke doesn't start with a
    // blob.
    double prev = m_pressures[0];
    for (int j = 0; j < n && m_runningLengths[j] <= 5 * size; ++j) {
        const double p = step(prev, j, 0.5);
        prev = prev + (p - prev) * 0.5;
    }

    const double taperStart = taperLength(options.start.taper, size, total);
    const double taperEnd = taperLength(options.end.taper, size, total);
    const auto startEasing = [&](double t) {
        return options.start.easing ? options.start.easing(t) : t * (2 - t);
    };
    const auto endEasing = [&](double t) {
        return options.end.easing ? options.end.easing(t) : (t - 1) * (t - 1) * (t - 1) + 1;
    };

    for (int k = 0; k < n; ++k) {
        double e = 0.5;
        if (options.thinning != 0) {
            const double p = step(prev, k, std::min(m_distances[k] / size, 1.0) * kPressureRate);
            prev = p;
            e = ease(options.easing, 0.5 - options.thinning * (0.5 - p));
        }
        double r = size * e;
        if (taperStart != 0 || taperEnd != 0) {
            const double running = m_runningLengths[k];
            const double ts =
                taperStart != 0 && running < taperStart ? startEasing(running / taperStart) : 1;
            const double te = taperEnd != 0 && total - running < taperEnd
                                  ? endEasing((total - running) / taperEnd)
                                  : 1;
            r = std::max(0.01, r * std::min(ts, te));
        }
        m_radii[k] = r;
    }
}

StrokePoint StrokePipeline::strokePoint(int index) const {
    if (index < 0 || index >= m_pointCount) return {};
    const auto k = static_cast<size_t>(index);
    return {.point = {m_pointX[k], m_pointY[k], m_inputZ[k]},
            .input = {m_inputX[k], m_inputY[k], m_inputZ[k]},
            .pressure = m_pressures[k],
            .distance = m_distances[k],
            .runningLength = m_runningLengths[k],
            .radius = m_radii[k]};
}

std::vector<StrokePoint> StrokePipeline::strokePoints() const {
    std::vector<StrokePoint> out;
    out.reserve(m_pointCount);
    for (int k = 0; k < m_pointCount; ++k) out.push_back(strokePoint(k));
    return out;
}

// TrackSource

namespace {

void setEntry(TrackSource& source, size_t entry, const StrokePipeline& stroke, int point,
              bool usesInput, bool isCap) {
    const auto k = static_cast<size_t>(point);
    source.x[entry] = usesInput ? stroke.inputX()[k] : stroke.pointX()[k];
    source.y[entry] = usesInput ? stroke.inputY()[k] : stroke.pointY()[k];
    source.z[entry] = stroke.inputZ()[k];
    source.inputX[entry] = stroke.inputX()[k];
    source.inputY[entry] = stroke.inputY()[k];
    source.radius[entry] = stroke.radii()[k];
    source.runningLength[entry] = stroke.runningLengths()[k];
    source.isCap[entry] = isCap;
}

void growSource(TrackSource& source, size_t size) {
    for (auto* column : {&source.x, &source.y, &source.z, &source.inputX, &source.inputY,
                         &source.radius, &source.runningLength}) {
        growTo(*column, size);
    }
    growTo(source.isCap, size);
}

}  // namespace

void TrackSource::load(const StrokePipeline& stroke) {
    const int n = stroke.pointCount();
    growSource(*this, static_cast<size_t>(std::max(n, 0)));
    for (int k = 0; k < n; ++k) setEntry(*this, k, stroke, k, false, k == 0 || k == n - 1);
    count = n;
}

void TrackSource::loadPartition(const StrokePipeline& stroke, const TrackPartition& partition) {
    const int innerCount = std::max(0, partition.innerLast - partition.innerFirst + 1);
    growSource(*this, static_cast<size_t>(innerCount + 2));
    setEntry(*this, 0, stroke, partition.start, partition.startUsesInput, true);
    for (int k = 0; k < innerCount; ++k) {
        const int point = partition.innerFirst + k;
        setEntry(*this, k + 1, stroke, point, false,
                 partition.innerEndIsCap && point == partition.innerLast);
    }
    setEntry(*this, innerCount + 1, stroke, partition.end, partition.endUsesInput, true);
    count = innerCount + 2;
}

// Outline tracks

OutlineTracks outlineTracks(const TrackSource& source, const StrokeOptions& options,
                            std::optional<Vec> startAnchor) {
    OutlineTracks tracks;
    const int m = source.count;
    const double size = options.size;
    if (m < 1 || !(size > 0)) return tracks;

    const auto position = [&](int i) { return Vec{source.x[i], source.y[i], 1}; };
    const double total = source.runningLength[m - 1];
    const double minSpacing = (size * options.smoothing) * (size * options.smoothing);
    const size_t room = static_cast<size_t>(m) * 14 + 13;
    tracks.left.reserve(room);
    tracks.right.reserve(room);

    Vec v = m == 1 ? Vec{1, 1, 1} : (position(0) - position(1)).unit();
    Vec previous = v;
    Vec lastLeft = position(0);
    Vec lastRight = position(0);
    bool prevWasSharp = false;

    for (int i = 0; i < m; ++i) {
        const Vec p = position(i);
        const double r = source.radius[i];
        Vec next = v;
        double nextDpr = 1;
        if (i < m - 1) {
            const Vec from = i == 0 && m > 2 && startAnchor ? *startAnchor : p;
            next = (from - position(i + 1)).unit();
            nextDpr = dot(v, next);
        }
        const double prevDpr = dot(previous, v);
        const bool isPointSharp = prevDpr < 0 && !prevWasSharp;
        const bool isNextSharp = nextDpr < 0.2;

        if (isPointSharp || isNextSharp) {
            if (nextDpr > -0.62 && total - source.runningLength[i] > r) {
                const Vec offset = previous * r;
                const bool turnsLeft = cross(previous, next) < 0;
                tracks.left.push_back(turnsLeft ? p + offset : p - offset);
                tracks.right.push_back(turnsLeft ? p - offset : p + offset);
            } else {
                // A rounded corner around the input position.
                const Vec center{source.inputX[i], source.inputY[i], 1};
                const Vec start = center - perpendicular(previous) * r;
                for (double t = 0; t < 1; t += 1.0 / 13) {
                    tracks.left.push_back(start.rotated(t * kFanAngle, center));
                    tracks.right.push_back(start.rotated(kFanAngle - t * kFanAngle, center));
                }
            }
            lastLeft = tracks.left.back();
            lastRight = tracks.right.back();
            v = next;
            prevWasSharp = isNextSharp;
            continue;
        }

        if (source.isCap[i]) {
            const Vec offset = perpendicular(v) * r;
            tracks.left.push_back(p - offset);
            tracks.right.push_back(p + offset);
            v = next;
            prevWasSharp = false;
            continue;
        }

        const Vec w = next + (v - next) * nextDpr;
        const Vec offset = perpendicular(w) * r;
        const Vec left = p - offset;
        const Vec right = p + offset;
        const auto spaced = [&](const Vec& a, const Vec& b) {
            return squaredDistance(a.x, a.y, b.x, b.y) > minSpacing;
        };
        if (i < 2 || spaced(left, lastLeft)) {
            tracks.left.push_back(left);
            lastLeft = left;
        }
        if (i < 2 || spaced(right, lastRight)) {
            tracks.right.push_back(right);
            lastRight = right;
        }
        previous = v;
        v = next;
        prevWasSharp = false;
    }

    tracks.left = simplifyTrack(std::move(tracks.left), 0.05 * size);
    tracks.right = simplifyTrack(std::move(tracks.right), 0.05 * size);
    return tracks;
}

std::vector<Vec> simplifyTrack(std::vector<Vec> points, double tolerance) {
    const size_t c = points.size();
    if (c < 3 || !(tolerance > 0)) return points;
    const double tolerance2 = tolerance * tolerance;

    // Whether every point strictly between a and j lies within the tolerance of the chord a → j.
    const auto bridges = [&](size_t a, size_t j) {
        const Vec& pa = points[a];
        const double dx = points[j].x - pa.x;
        const double dy = points[j].y - pa.y;
        const double len2 = dx * dx + dy * dy;
        for (size_t k = a + 1; k < j; ++k) {
            double t =
                len2 == 0 ? 0 : ((points[k].x - pa.x) * dx + (points[k].y - pa.y) * dy) / len2;
            t = std::clamp(t, 0.0, 1.0);
            if (squaredDistance(points[k].x, points[k].y, pa.x + t * dx, pa.y + t * dy) >
                tolerance2)
                return false;
        }
        return true;
    };

    size_t kept = 1;  // point 0 stays where it is
    size_t a = 0;
    while (true) {
        const size_t bmax = std::min(c - 1, a + 8);
        size_t b = a + 1;
        if (bmax >= a + 2) {
            b = bmax;
            for (size_t j = a + 2; j <= bmax; ++j) {
                if (!bridges(a, j)) {
                    b = j - 1;
                    break;
                }
            }
        }
        points[kept++] = points[b];
        if (b >= c - 1) break;
        a = b;
    }
    points.resize(kept);
    return points;
}

}  // namespace annotation

#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "annotation/engine/Vec.h"

namespace annotation {

// How a freehand stroke is turned into stroke points, radii and outline tracks. Every distance
// rule scales with `size`. An empty easing function stands for the identity.
struct StrokeOptions {
    struct End {
        bool cap = true;  // always drawn round; kept for the callers' option lists
        // Length over which the radius shrinks toward this end: absent or 0 = none, an
        // infinite value = over the whole stroke.
        std::optional<double> taper;
        // Easing of the taper; empty = this end's default.
        std::function<double(double)> easing;
    };

    double size = 16;         // nominal stroke diameter
    double thinning = 0.5;    // how strongly pressure changes the width; 0 = constant width
    double smoothing = 0.5;   // minimum spacing of outline points, as a fraction of size
    double streamline = 0.5;  // how far each stroke point lags toward the previous one, 0…1
    std::function<double(double)> easing;  // thinned pressure → radius factor
    bool simulatePressure = true;          // derive pressure from sample spacing instead of z
    End start;
    End end;
    bool last = false;  // the input is final: the stroke ends exactly on the last sample
};

// One stroke point read out of a pipeline: the streamlined position (z = input pressure), the
// input sample that produced it, and its pressure, spacing, running length and half width.
struct StrokePoint {
    Vec point;
    Vec input;
    double pressure = 0;
    double distance = 0;
    double runningLength = 0;
    double radius = 1;
};

// A freehand stroke as parallel columns, one entry per stroke point below `pointCount`; the
// columns may be longer (stale entries) so that a pipeline refilled while a stroke is drawn
// reuses its storage. Fill with `prepare`, then `computeRadii` when an outline is wanted.
class StrokePipeline {
public:
    // Merges the start, trims the end, densifies a two-point mouse stroke and streamlines the
    // samples (z = pen pressure) into stroke points; starts over on every call.
    void prepare(const std::vector<Vec>& points, const StrokeOptions& options);
    // Fills the radii from pressure (real or simulated), thinning and tapers. Needs
    // `pointCount() > 0`.
    void computeRadii(const StrokeOptions& options);

    int pointCount() const { return m_pointCount; }
    std::vector<StrokePoint> strokePoints() const;
    StrokePoint strokePoint(int index) const;

    const std::vector<double>& pointX() const { return m_pointX; }
    const std::vector<double>& pointY() const { return m_pointY; }
    const std::vector<double>& inputX() const { return m_inputX; }
    const std::vector<double>& inputY() const { return m_inputY; }
    const std::vector<double>& inputZ() const { return m_inputZ; }
    const std::vector<double>& pressures() const { return m_pressures; }
    const std::vector<double>& distances() const { return m_distances; }
    const std::vector<double>& runningLengths() const { return m_runningLengths; }
    const std::vector<double>& radii() const { return m_radii; }

private:
    void appendPoint(double x, double y, const Vec& input, double pressure, double distance,
                     double runningLength);

    std::vector<double> m_pointX;
    std::vector<double> m_pointY;
    std::vector<double> m_inputX;
    std::vector<double> m_inputY;
    std::vector<double> m_inputZ;
    std::vector<double> m_pressures;
    std::vector<double> m_distances;
    std::vector<double> m_runningLengths;
    std::vector<double> m_radii;
    // Scratch columns of the prepared samples.
    std::vector<double> m_scratchX;
    std::vector<double> m_scratchY;
    std::vector<double> m_scratchZ;
    int m_pointCount = 0;
};

// Which stroke points make one run of an outline: the start point, the inner points
// innerFirst…innerLast (none when innerLast < innerFirst) and the end point. The start and the
// end may take their input positions in place of their streamlined ones; the last inner point
// may be a cap.
struct TrackPartition {
    int start = 0;
    bool startUsesInput = false;
    int innerFirst = 1;
    int innerLast = 0;
    int end = 0;
    bool endUsesInput = false;
    bool innerEndIsCap = false;
};

// The run of stroke points one outline is built from, as parallel columns; entries 0 and
// count − 1 are always caps. Loading reuses the columns' storage.
struct TrackSource {
    std::vector<double> x;  // position used for the outline
    std::vector<double> y;
    std::vector<double> z;  // input pressure
    std::vector<double> inputX;
    std::vector<double> inputY;
    std::vector<double> radius;
    std::vector<double> runningLength;
    std::vector<bool> isCap;
    int count = 0;

    // The whole stroke as one run.
    void load(const StrokePipeline& stroke);
    void loadPartition(const StrokePipeline& stroke, const TrackPartition& partition);
};

// The outline on each side of a run, both from its start to its end. `left` lies on the left of
// the direction of travel on the y-down canvas (above a stroke drawn left to right).
struct OutlineTracks {
    std::vector<Vec> left;
    std::vector<Vec> right;
};

// The left and right tracks of the run, simplified; empty for no points or a size ≤ 0.
// `startAnchor` stands in for the first point when the direction toward the second point is
// taken (a run cut out of a longer stroke keeps that stroke's direction there).
OutlineTracks outlineTracks(const TrackSource& source, const StrokeOptions& options,
                            std::optional<Vec> startAnchor);

// Drops points that lie within `tolerance` of the chord bridging them, at most eight points
// per chord; the first and last points always stay. Fewer than 3 points or a tolerance ≤ 0
// leave the list unchanged.
std::vector<Vec> simplifyTrack(std::vector<Vec> points, double tolerance);

}  // namespace annotation

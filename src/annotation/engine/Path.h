#pragma once

#include <vector>

#include "annotation/engine/Box.h"
#include "annotation/engine/Vec.h"

namespace annotation {

// One drawing command of a `Path`. `point` is the end point (unused by `close`); `control1`
// is the control point of a quadratic curve and the first control of a cubic, `control2` the
// second control of a cubic.
struct PathElement {
    enum class Kind { move, line, quad, cubic, close };

    Kind kind = Kind::move;
    Vec point;
    Vec control1;
    Vec control2;

    bool operator==(const PathElement&) const = default;
};

// The flags of an SVG elliptical arc: which of the four candidate arcs joins its two ends.
struct ArcFlags {
    bool largeArc = false;
    bool sweep = false;  // true: the angle increases along the arc (clockwise on screen)
};

// A cubic Bézier piece of an elliptical arc, starting where the previous piece ended.
struct ArcCubic {
    Vec control1;
    Vec control2;
    Vec end;
};

// Splits the arc of the ellipse with centre `center`, radii `rx`, `ry` and x-axis rotation
// `phi`, from angle `theta1` to `theta2` (radians, either direction), into one to four cubic
// pieces of at most a quarter turn each. The last end lies at `theta2`.
std::vector<ArcCubic> ellipseArcCubics(const Vec& center, double rx, double ry, double phi,
                                       double theta1, double theta2);

// The engine's own vector path in page or local space (y downward), made of moves, lines,
// quadratic and cubic curves and closes. Plain data: drawing code converts it with
// `toQPainterPath` (PathQt.h). The current point is the end of the last element; a close
// returns it to the start of its subpath.
class Path {
public:
    void moveTo(const Vec& point);
    void lineTo(const Vec& point);
    void quadTo(const Vec& control, const Vec& point);
    void cubicTo(const Vec& control1, const Vec& control2, const Vec& point);
    void close();

    // A circular arc about `center` from `startAngle` to `endAngle` (radians; increasing
    // angles turn clockwise on screen), built of cubic pieces. When the path has a current
    // point a line joins it to the arc's start; otherwise the arc starts a new subpath.
    void addArc(const Vec& center, double radius, double startAngle, double endAngle);
    // The ellipse inscribed in `box` as a closed subpath of four quarter cubics, starting at
    // the middle of the right side and turning clockwise on screen.
    void addEllipse(const Box& box);
    // Every element of `other`, appended as it stands.
    void addPath(const Path& other);

    const std::vector<PathElement>& elements() const { return m_elements; }
    bool isEmpty() const { return m_elements.empty(); }
    // The end of the last element ((0, 0) for an empty path).
    Vec currentPoint() const;

    bool operator==(const Path&) const = default;

private:
    std::vector<PathElement> m_elements;
    Vec m_subpathStart;
    bool m_hasCurrentPoint = false;
};

}  // namespace annotation

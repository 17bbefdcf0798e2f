#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "annotation/engine/Box.h"
#include "annotation/engine/Mat.h"
#include "annotation/engine/Path.h"
#include "annotation/engine/Vec.h"

namespace annotation {

// The hit-test geometry of one shape, in the shape's local space (before its position and
// rotation). Shape matrices only rotate and translate, so margins and distances need no
// scaling. A geometry never changes after it is built apart from its lazy caches (vertices,
// bounds, length and the subclasses' edge lists), which are filled on first use without
// locking: geometries live on the main thread and are shared as `Geometry2dRef`.
//
// Curved outlines are sampled with about one vertex per 20 units of outline and never fewer
// than 8 vertices; the count is capped at `kMaxSampledVertices` so that a corrupt size can't
// exhaust memory, and a non-finite size gets the minimum.
class Geometry2d {
public:
    static constexpr int kMaxSampledVertices = 100'000;

    virtual ~Geometry2d() = default;

    // The inside of a closed outline belongs to the shape.
    bool isFilled() const { return m_isFilled; }
    // The vertex list is a closed loop: its last vertex joins its first.
    bool isClosed() const { return m_isClosed; }

    const std::vector<Vec>& vertices() const;
    const Box& bounds() const;
    // The length of the outline through the vertices (with the closing edge when closed).
    double length() const;

    // The point of the outline nearest to `point`.
    virtual Vec nearestPoint(const Vec& point) const;
    // Within `margin` of the outline, or inside a closed outline when it is filled or
    // `includeInterior` is true.
    virtual bool hitTest(const Vec& point, double margin, bool includeInterior) const;
    // Distance to the outline, negative inside a closed outline that is filled or counts its
    // interior.
    virtual double distance(const Vec& point, bool includeInterior) const;
    // Where the segment (or circle) crosses the outline, in the order of the outline's edges;
    // empty when it doesn't.
    virtual std::vector<Vec> segmentCrossings(const Vec& from, const Vec& to) const;
    virtual std::vector<Vec> circleCrossings(const Vec& center, double radius) const;
    // Touches the closed polygon (at least three points, same local space), such as the four
    // corners of a marquee.
    virtual bool overlaps(const std::vector<Vec>& polygon) const;

protected:
    Geometry2d(bool isClosed, bool isFilled) : m_isFilled(isFilled), m_isClosed(isClosed) {}
    // Copies exist only for edge lists held by value; a geometry is otherwise shared.
    Geometry2d(const Geometry2d&) = default;
    Geometry2d& operator=(const Geometry2d&) = delete;

    virtual std::vector<Vec> computeVertices() const;
    virtual Box computeBounds() const;
    virtual double computeLength() const;

    // The nearest point on the path through the vertices (closing edge included when closed).
    Vec nearestPointOnVertices(const Vec& point) const;

private:
    bool m_isFilled;
    bool m_isClosed;
    mutable std::optional<std::vector<Vec>> m_vertices;
    mutable std::optional<Box> m_bounds;
    mutable std::optional<double> m_length;
};

using Geometry2dRef = std::shared_ptr<const Geometry2d>;

// A line segment.
class Edge2d final : public Geometry2d {
public:
    Edge2d(const Vec& start, const Vec& end);

    Edge2d(const Edge2d&) = default;

    const Vec start;
    const Vec end;
    const double dx;
    const double dy;
    const double len2;

    Vec nearestPoint(const Vec& point) const override;

protected:
    std::vector<Vec> computeVertices() const override;
};

// An open chain of points; `Polygon2d` closes it.
class Polyline2d : public Geometry2d {
public:
    explicit Polyline2d(std::vector<Vec> points, bool isFilled = false);

    const std::vector<Vec>& points() const { return m_points; }
    // One edge per consecutive pair of points, then the closing edge when closed.
    const std::vector<Edge2d>& segments() const;

    bool hitTest(const Vec& point, double margin, bool includeInterior) const override;
    double distance(const Vec& point, bool includeInterior) const override;

protected:
    Polyline2d(std::vector<Vec> points, bool isClosed, bool isFilled);
    std::vector<Vec> computeVertices() const override;

private:
    std::vector<Vec> m_points;
    mutable std::optional<std::vector<Edge2d>> m_segments;
};

class Polygon2d : public Polyline2d {
public:
    explicit Polygon2d(std::vector<Vec> points, bool isFilled = false);
};

// An axis-aligned box as the polygon (x, y), (x + w, y), (x + w, y + h), (x, y + h).
class Rectangle2d final : public Polygon2d {
public:
    Rectangle2d(double x, double y, double w, double h, bool isFilled = false);

    const double x;
    const double y;
    const double w;
    const double h;

protected:
    Box computeBounds() const override;
};

// The ellipse inscribed in the box (0, 0)–(w, h), sampled on at least a 1 × 1 box.
class Ellipse2d final : public Geometry2d {
public:
    Ellipse2d(double w, double h, bool isFilled = false);

    const double w;
    const double h;

    // The closed loop of edges between consecutive vertices.
    const std::vector<Edge2d>& edges() const;

    Vec nearestPoint(const Vec& point) const override;

protected:
    std::vector<Vec> computeVertices() const override;
    Box computeBounds() const override;

private:
    mutable std::optional<std::vector<Edge2d>> m_edges;
};

// A circle whose square has its minimum corner at (x, y).
class Circle2d final : public Geometry2d {
public:
    Circle2d(double x, double y, double radius, bool isFilled = false);

    const Vec circleCenter;
    const double radius;
    const double x;
    const double y;

    Vec nearestPoint(const Vec& point) const override;
    bool hitTest(const Vec& point, double margin, bool includeInterior) const override;

protected:
    std::vector<Vec> computeVertices() const override;
    Box computeBounds() const override;
};

// A circular arc about `arcCenter` from `start` to `end`; the flags pick the arc as an SVG
// arc's flags do. Open and unfilled.
class Arc2d final : public Geometry2d {
public:
    Arc2d(const Vec& center, const Vec& start, const Vec& end, ArcFlags flags);

    const Vec arcCenter;
    const double radius;
    const Vec start;
    const Vec end;
    const double measure;  // signed sweep from start to end, radians
    const double angleStart;
    const double angleEnd;

    Vec nearestPoint(const Vec& point) const override;

protected:
    std::vector<Vec> computeVertices() const override;
};

// Several geometries answering as one. Neither closed nor filled itself: each child keeps
// its own flags for hit tests and overlaps.
class Group2d final : public Geometry2d {
public:
    explicit Group2d(std::vector<Geometry2dRef> children);

    const std::vector<Geometry2dRef>& children() const { return m_children; }

    Vec nearestPoint(const Vec& point) const override;
    bool hitTest(const Vec& point, double margin, bool includeInterior) const override;
    std::vector<Vec> segmentCrossings(const Vec& from, const Vec& to) const override;
    std::vector<Vec> circleCrossings(const Vec& center, double radius) const override;
    bool overlaps(const std::vector<Vec>& polygon) const override;

protected:
    std::vector<Vec> computeVertices() const override;
    Box computeBounds() const override;

private:
    std::vector<Geometry2dRef> m_children;
};

// A (non-null) geometry seen through an invertible affine matrix. It takes the wrapped geometry's
// flags; `scale` is the matrix's mean scale √|det|, which converts margins and radii.
class TransformedGeometry2d final : public Geometry2d {
public:
    TransformedGeometry2d(Geometry2dRef geometry, const Mat& matrix);

    const Geometry2dRef& geometry() const { return m_geometry; }
    const Mat& matrix() const { return m_matrix; }
    const Mat& inverseMatrix() const { return m_inverseMatrix; }
    double scale() const { return m_scale; }

    Vec nearestPoint(const Vec& point) const override;
    bool hitTest(const Vec& point, double margin, bool includeInterior) const override;
    std::vector<Vec> segmentCrossings(const Vec& from, const Vec& to) const override;
    std::vector<Vec> circleCrossings(const Vec& center, double radius) const override;

protected:
    std::vector<Vec> computeVertices() const override;

private:
    Geometry2dRef m_geometry;
    Mat m_matrix;
    Mat m_inverseMatrix;
    double m_scale;
};

// Winding-rule inside test over the closed loop of `vertices`; a point equal to a vertex is
// inside, and an empty list contains nothing.
bool pointInPolygon(const Vec& point, const std::vector<Vec>& vertices);

// Where along an arc (0 at its start, 1 at its end) the direction `angle` falls; directions
// outside the arc give values outside [0, 1] or snap to the nearer end.
double arcParameter(double measure, double angleStart, double angleEnd, double angle);

// The number of vertices for a curve whose outline is `outlineLength` long: one per 20 units,
// at least 8, at most `Geometry2d::kMaxSampledVertices`; 8 for a length that is not finite.
int sampledVertexCount(double outlineLength);

}  // namespace annotation

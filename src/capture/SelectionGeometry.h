#pragma once

#include <QPointF>
#include <QRectF>
#include <QSize>
#include <array>
#include <optional>

namespace capture {

// Rectangle arithmetic of the overlay's selection. Every point and rectangle here is in one
// display's local space: points (Qt logical pixels), origin at the display's top-left corner,
// y downwards, so minY is the top edge. Rectangles are normalised (width, height ≥ 0).

inline constexpr double kDragStartDistance = 3;  // a press that moves this far starts a drag
inline constexpr double kMinimumAreaSize = 4;    // narrower or lower drags are dropped
inline constexpr double kHandleReach = 11;       // a handle grabs presses this close (inclusive)
inline constexpr double kMoveZoneMargin = 6;     // the selection grown by this moves or confirms
// Pixel scale assumed for a display the overlay does not know.
inline constexpr double kFallbackPixelScale = 2;

// The eight resize handles, in the order a press tests them.
enum class Handle { topLeft, top, topRight, right, bottomRight, bottom, bottomLeft, left };
inline constexpr std::array kHandles{Handle::topLeft,    Handle::top,         Handle::topRight,
                                     Handle::right,      Handle::bottomRight, Handle::bottom,
                                     Handle::bottomLeft, Handle::left};

QPointF handlePoint(const QRectF& rect, Handle handle);
// The first handle, in `kHandles` order, whose point lies within `kHandleReach` of `point`.
std::optional<Handle> handleAt(const QRectF& rect, QPointF point);
// The selection grown by `kMoveZoneMargin` on every side.
QRectF moveZone(const QRectF& selection);

// Left and top edges inside, right and bottom edges outside.
bool containsPoint(const QRectF& rect, QPointF point);
// Every edge of `inner` on or inside `outer`.
bool containsRect(const QRectF& outer, const QRectF& inner);
// The common part; rectangles that only touch give an empty one, disjoint ones nothing.
std::optional<QRectF> intersection(const QRectF& a, const QRectF& b);
// `rect` shifted into `bounds`, and shrunk only where it is larger than them.
QRectF clamped(const QRectF& rect, const QRectF& bounds);
// Each coordinate of `point` limited to the edges of `bounds` (edges included).
QPointF clampedPoint(QPointF point, const QRectF& bounds);

// A pointer rests on a pixel and never goes past a display's last column and row, so its
// position can't reach the display's right and bottom edges. A point on that last column or
// row (one pixel at `scale`, or beyond) stands for the far edge, so a drag there takes the
// last column and row in; every other point is returned as it is.
QPointF reachingFarEdges(QPointF point, const QRectF& bounds, double scale);

// The rectangle between a fixed corner and the pointer. With a ratio (width ÷ height) it grows
// along the dominant axis to cover the pointer; the pointer's corner follows the pointer.
QRectF dragRect(QPointF anchor, QPointF pointer, std::optional<double> ratio);

// `original` resized by dragging `handle` to `point`. Edge handles move their edge alone and
// ignore the ratio; crossing the opposite edge flips the rectangle. Corner handles keep the
// opposite corner fixed and follow the ratio when there is one.
QRectF resizedRect(Handle handle, const QRectF& original, QPointF point,
                   std::optional<double> ratio);

// The largest rectangle of `ratio` inside `rect` (for one at least 1 pt high), centred on it.
QRectF aspectFitted(const QRectF& rect, double ratio);

// A display's pixels per point as the selection uses it: the fallback when the display is
// unknown, and never below 1.
double pixelScale(std::optional<double> backingScale);
// Each edge moved to the nearest whole pixel at `scale` (halves away from zero).
QRectF snappedToPixels(const QRectF& rect, double scale);
// Width and height in whole pixels at `scale` (halves away from zero).
QSize pixelSize(const QRectF& rect, double scale);

// Exact component equality (QRectF's own == is fuzzy).
bool sameRect(const QRectF& a, const QRectF& b);

}  // namespace capture

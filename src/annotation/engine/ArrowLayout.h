#pragma once

#include <optional>
#include <utility>
#include <variant>

#include "annotation/engine/AnnoShape.h"
#include "annotation/engine/ArrowBinding.h"
#include "annotation/engine/Geometry2d.h"
#include "annotation/engine/Mat.h"
#include "annotation/engine/Vec.h"

// The layout of an arrow between the shapes its ends are bound to: where each end really lies
// (on or short of the bound outline), whether the body is straight or a circular arc, where
// the handles sit and whether the result is drawable. Pure functions of the document's current
// shapes and bindings; the document caches the result per arrow.

namespace annotation {

class AnnoDocument;

// A circle through three points and the arc on it, with SVG arc flags.
struct ArcInfo {
    Vec center;
    double radius = 0;
    double size = 0;    // signed sweep in radians, positive when sweepFlag is 1
    double length = 0;  // size × radius
    int largeArcFlag = 0;
    int sweepFlag = 0;
    bool operator==(const ArcInfo&) const = default;
};

struct ArrowPoint {
    Vec handle;  // the terminal, where the end's handle is shown
    Vec point;   // where the drawn body ends
    Arrowhead arrowhead = Arrowhead::none;
    bool operator==(const ArrowPoint&) const = default;
};

struct StraightBody {
    Vec start;
    Vec end;
    bool operator==(const StraightBody&) const = default;
};

using ArrowBody = std::variant<StraightBody, ArcInfo>;

struct ArrowInfo {
    ArrowBindings bindings;
    ArrowPoint start;
    ArrowPoint end;
    Vec middle;  // halfway along the drawn body
    ArrowBody body;
    std::optional<ArcInfo> handleArc;  // only for the curved layout
    bool isValid = false;              // false when there is no drawable body
};

// A bound shape as one layout run sees it; made fresh for every run.
struct BoundShapeInfo {
    AnnoShape shape;
    Mat transform;  // the bound shape's local-to-page matrix
    Geometry2dRef geometry;
    bool isClosed = false;
    bool isExact = false;
    bool didIntersect = false;  // the layout placed this end on the outline
};

enum class BoundPairRelation { separate, sameShape, startEnclosesEnd, endEnclosesStart };

struct ArrowLayoutConstants {
    static constexpr double straightBendLimit = 8;
    static constexpr double minimumBodyLength = 10;
    static constexpr double bindingGap = 10;
    static constexpr double equalityTolerance = 0.0001;
    static constexpr double anchorMin = 0.001;
    static constexpr double anchorMax = 0.999;
    static constexpr double safeMagnitude = 9007199254740991.0;
};

// The straight layout when |bend| is below 8, the curved one otherwise; an empty, invalid
// info for a shape that is not an arrow.
ArrowInfo arrowInfo(AnnoDocument& document, const AnnoShape& arrow, const ArrowBindings& bindings);
ArrowInfo straightArrowInfo(AnnoDocument& document, const AnnoShape& arrow,
                            const ArrowBindings& bindings);
// Falls back to the straight layout when the handle arc can't be drawn.
ArrowInfo curvedArrowInfo(AnnoDocument& document, const AnnoShape& arrow,
                          const ArrowBindings& bindings);

// The start and end terminals in the arrow's local space: a free end stays where the record
// has it; a bound end aims at its target's centre, or at its clamped anchor when the binding
// is precise or both ends share one shape or one target encloses the other. A binding whose
// target is gone gives (0, 0).
std::pair<Vec, Vec> terminalPoints(AnnoDocument& document, const AnnoShape& arrow,
                                   const ArrowBindings& bindings);

std::optional<BoundShapeInfo> boundShapeInfo(AnnoDocument& document, const ArrowBindings& bindings,
                                             ArrowTerminal terminal);

BoundPairRelation boundPairRelation(AnnoDocument& document,
                                    const std::optional<AnnoShapeID>& startShapeId,
                                    const std::optional<AnnoShapeID>& endShapeId);

// The circle through `start`, `middle` and `end`; `fallbackCenter` stands in for a centre that
// is not finite (collinear points).
ArcInfo arcInfo(const Vec& start, const Vec& end, const Vec& middle, const Vec& fallbackCenter);

}  // namespace annotation

#include "annotation/engine/ArrowLayout.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

#include "annotation/engine/AnnoDocument.h"
#include "annotation/engine/Crossings.h"

namespace annotation {

namespace {

using C = ArrowLayoutConstants;
constexpr double kTwoPi = 2 * std::numbers::pi;

bool samePoint(const Vec& a, const Vec& b) {
    return std::abs(a.x - b.x) < C::equalityTolerance && std::abs(a.y - b.y) < C::equalityTolerance;
}

Vec midpoint(const Vec& a, const Vec& b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2, 1}; }

double distanceSquared(const Vec& a, const Vec& b) {
    const double dx = a.x - b.x;
    const double dy = a.y - b.y;
    return dx * dx + dy * dy;
}

Mat shapeTransform(const AnnoShape& shape) {
    return Mat::shapeMatrix(shape.x, shape.y, shape.rotation);
}

double strokeWidthOf(const AnnoShape& shape) {
    if (const auto* geo = shape.as<GeoProps>()) return geo->strokeWidth;
    if (const auto* draw = shape.as<DrawProps>()) return draw->strokeWidth;
    if (const auto* arrow = shape.as<ArrowProps>()) return arrow->strokeWidth;
    return 0;
}

// Both ends at the terminals, drawn as nothing.
ArrowInfo degenerateInfo(const ArrowBindings& bindings, const ArrowProps& props, const Vec& a,
                         const Vec& b, const Vec& middle) {
    ArrowInfo info;
    info.bindings = bindings;
    info.start = {a, a, props.arrowheadStart};
    info.end = {b, b, props.arrowheadEnd};
    info.middle = middle;
    info.body = StraightBody{a, b};
    info.isValid = false;
    return info;
}

Vec terminalFor(AnnoDocument& document, const AnnoShape& arrow, const ArrowBinding& binding,
                bool forcePrecise) {
    const std::optional<AnnoShape> target = document.shape(binding.toId);
    if (!target) return {0, 0, 1};
    const Box bounds = document.geometry(*target)->bounds();
    Vec anchor{0.5, 0.5, 1};
    if (binding.isPrecise || forcePrecise) {
        anchor = {std::clamp(binding.normalizedAnchor.x, C::anchorMin, C::anchorMax),
                  std::clamp(binding.normalizedAnchor.y, C::anchorMin, C::anchorMax), 1};
    }
    const Vec local{bounds.x + bounds.w * anchor.x, bounds.y + bounds.h * anchor.y, 1};
    const Vec page = shapeTransform(*target).apply(local);
    const Vec inArrow = shapeTransform(arrow).inverted().apply(page);
    return {inArrow.x, inArrow.y, 1};
}

// Moves `end` (arrow space) onto the target's outline along the segment from `opposite`.
void snapEndToBoundShape(Vec& end, const Vec& opposite, const Mat& arrowTransform,
                         BoundShapeInfo* target) {
    if (!target || target->isExact) return;
    const Mat toTarget = target->transform.inverted().multiplied(arrowTransform);
    const Vec from = toTarget.apply(opposite);
    const Vec to = toTarget.apply(end);
    std::optional<Vec> chosen;
    const std::vector<Vec> hits = target->geometry->segmentCrossings(from, to);
    for (const Vec& hit : hits) {
        if (!chosen || distanceSquared(hit, from) < distanceSquared(*chosen, from)) chosen = hit;
    }
    if (!chosen) {
        const Vec nearest = target->geometry->nearestPoint(to);
        if (distanceSquared(nearest, to) < 1) chosen = nearest;
    }
    if (!chosen) return;
    const Vec moved = arrowTransform.inverted().multiplied(target->transform).apply(*chosen);
    end = {moved.x, moved.y, 1};
    target->didIntersect = true;
}

bool isDrawableMagnitude(double value) {
    return std::isfinite(value) && std::abs(value) < C::safeMagnitude;
}

}  // namespace

ArcInfo arcInfo(const Vec& a, const Vec& b, const Vec& c, const Vec& fallbackCenter) {
    const double u = -2 * (a.x * (b.y - c.y) - a.y * (b.x - c.x) + b.x * c.y - c.x * b.y);
    const double a2 = a.x * a.x + a.y * a.y;
    const double b2 = b.x * b.x + b.y * b.y;
    const double c2 = c.x * c.x + c.y * c.y;
    const double cx = (a2 * (c.y - b.y) + b2 * (a.y - c.y) + c2 * (b.y - a.y)) / u;
    const double cy = (a2 * (b.x - c.x) + b2 * (c.x - a.x) + c2 * (a.x - b.x)) / u;
    ArcInfo arc;
    arc.center = std::isfinite(cx) && std::isfinite(cy)
                     ? Vec{cx, cy, 1}
                     : Vec{fallbackCenter.x, fallbackCenter.y, 1};
    arc.radius = arc.center.distance(a);
    arc.sweepFlag = (b.x - a.x) * (c.y - a.y) < (b.y - a.y) * (c.x - a.x) ? 1 : 0;
    const double ab = a.distance(b);
    const double bc = b.distance(c);
    const double ca = c.distance(a);
    const double theta = 2 * std::acos((bc * bc + ca * ca - ab * ab) / (2 * bc * ca));
    arc.largeArcFlag = theta < std::numbers::pi ? 1 : 0;
    arc.size = (kTwoPi - theta) * (arc.sweepFlag == 0 ? -1 : 1);
    arc.length = arc.size * arc.radius;
    return arc;
}

BoundPairRelation boundPairRelation(AnnoDocument& document,
                                    const std::optional<AnnoShapeID>& startShapeId,
                                    const std::optional<AnnoShapeID>& endShapeId) {
    if (!startShapeId || !endShapeId) return BoundPairRelation::separate;
    if (*startShapeId == *endShapeId) return BoundPairRelation::sameShape;
    const std::optional<Box> startBox = document.pageBounds(*startShapeId);
    const std::optional<Box> endBox = document.pageBounds(*endShapeId);
    if (!startBox || !endBox) return BoundPairRelation::separate;
    const auto contains = [](const Box& outer, const Box& inner) {
        return outer.minX() <= inner.minX() && outer.minY() <= inner.minY() &&
               outer.maxX() >= inner.maxX() && outer.maxY() >= inner.maxY();
    };
    if (contains(*startBox, *endBox)) return BoundPairRelation::startEnclosesEnd;
    if (contains(*endBox, *startBox)) return BoundPairRelation::endEnclosesStart;
    return BoundPairRelation::separate;
}

std::optional<BoundShapeInfo> boundShapeInfo(AnnoDocument& document, const ArrowBindings& bindings,
                                             ArrowTerminal terminal) {
    const std::optional<ArrowBinding>& binding = bindings.at(terminal);
    if (!binding) return std::nullopt;
    std::optional<AnnoShape> shape = document.shape(binding->toId);
    if (!shape) return std::nullopt;
    BoundShapeInfo info;
    info.transform = shapeTransform(*shape);
    info.geometry = document.geometry(*shape);
    info.isClosed = info.geometry->isClosed();
    info.isExact = binding->isExact;
    info.shape = std::move(*shape);
    return info;
}

std::pair<Vec, Vec> terminalPoints(AnnoDocument& document, const AnnoShape& arrow,
                                   const ArrowBindings& bindings) {
    const ArrowProps* props = arrow.as<ArrowProps>();
    if (!props) return {};
    const auto idOf = [](const std::optional<ArrowBinding>& binding) {
        return binding ? std::optional(binding->toId) : std::nullopt;
    };
    const BoundPairRelation relation =
        boundPairRelation(document, idOf(bindings.start), idOf(bindings.end));
    const bool both = relation == BoundPairRelation::sameShape;
    Vec start = props->start;
    Vec end = props->end;
    if (bindings.start) {
        start = terminalFor(document, arrow, *bindings.start,
                            both || relation == BoundPairRelation::startEnclosesEnd);
    }
    if (bindings.end) {
        end = terminalFor(document, arrow, *bindings.end,
                          both || relation == BoundPairRelation::endEnclosesStart);
    }
    return {start, end};
}

ArrowInfo arrowInfo(AnnoDocument& document, const AnnoShape& arrow, const ArrowBindings& bindings) {
    const ArrowProps* props = arrow.as<ArrowProps>();
    if (!props) return ArrowInfo{};
    if (std::abs(props->bend) < C::straightBendLimit) {
        return straightArrowInfo(document, arrow, bindings);
    }
    return curvedArrowInfo(document, arrow, bindings);
}

ArrowInfo straightArrowInfo(AnnoDocument& document, const AnnoShape& arrow,
                            const ArrowBindings& bindings) {
    const ArrowProps* props = arrow.as<ArrowProps>();
    if (!props) return ArrowInfo{};
    const auto [terminalA, terminalB] = terminalPoints(document, arrow, bindings);
    if (samePoint(terminalA, terminalB)) {
        return degenerateInfo(bindings, *props, terminalA, terminalB,
                              midpoint(terminalA, terminalB));
    }
    Vec a = terminalA;
    Vec b = terminalB;
    const Vec uAB = (b - a).unit();
    std::optional<BoundShapeInfo> startInfo =
        boundShapeInfo(document, bindings, ArrowTerminal::start);
    std::optional<BoundShapeInfo> endInfo = boundShapeInfo(document, bindings, ArrowTerminal::end);
    const Mat arrowTransform = shapeTransform(arrow);

    snapEndToBoundShape(b, a, arrowTransform, endInfo ? &*endInfo : nullptr);
    snapEndToBoundShape(a, terminalB, arrowTransform, startInfo ? &*startInfo : nullptr);

    bool selfBound = false;
    BoundPairRelation relation = BoundPairRelation::separate;
    if (startInfo && endInfo) {
        selfBound = startInfo->shape.id == endInfo->shape.id;
        relation = boundPairRelation(document, startInfo->shape.id, endInfo->shape.id);
        if (relation == BoundPairRelation::separate && !selfBound && !startInfo->isExact &&
            !endInfo->isExact) {
            // An end that missed its shape is pulled next to the other end.
            if (endInfo->didIntersect && !startInfo->didIntersect && startInfo->isClosed) {
                a = b + uAB * 10;
            } else if (!endInfo->didIntersect && endInfo->isClosed) {
                b = a - uAB * 10;
            }
        }
    }

    const Vec u = (b - a).unit();
    const bool flipped = !samePoint(u, uAB);
    const double s = flipped ? -1 : 1;

    double offsetA = 0;
    double offsetB = 0;
    double minLength = C::minimumBodyLength;
    if (!selfBound) {
        if (relation != BoundPairRelation::startEnclosesEnd && startInfo &&
            props->arrowheadStart != Arrowhead::none && !startInfo->isExact) {
            const double strokeOffset =
                props->strokeWidth / 2 + strokeWidthOf(startInfo->shape) / 2;
            offsetA = C::bindingGap + strokeOffset;
            minLength += strokeOffset;
        }
        if (relation != BoundPairRelation::endEnclosesStart && endInfo &&
            props->arrowheadEnd != Arrowhead::none && !endInfo->isExact) {
            const double strokeOffset = props->strokeWidth / 2 + strokeWidthOf(endInfo->shape) / 2;
            offsetB = C::bindingGap + strokeOffset;
            minLength += strokeOffset;
        }
    }

    const Vec tA = a + u * (offsetA * s);
    const Vec tB = b - u * (offsetB * s);
    if (tA.distance(tB) < minLength) {
        if (offsetA != 0 && offsetB != 0) {
            offsetA *= -1.5;
            offsetB *= -1.5;
        } else if (offsetA != 0) {
            offsetA *= -1;
        } else if (offsetB != 0) {
            offsetB *= -1;
        }
    }
    a = a + u * (offsetA * s);
    b = b - u * (offsetB * s);

    Vec middle;
    if (flipped) {
        if (bindings.start && bindings.end) b = a - u * 10;
        middle = midpoint(terminalA, terminalB);
    } else {
        middle = midpoint(a, b);
    }

    ArrowInfo info;
    info.bindings = bindings;
    info.start = {terminalA, a, props->arrowheadStart};
    info.end = {terminalB, b, props->arrowheadEnd};
    info.middle = middle;
    info.body = StraightBody{a, b};
    info.isValid = a.distance(b) > 0;
    return info;
}

ArrowInfo curvedArrowInfo(AnnoDocument& document, const AnnoShape& arrow,
                          const ArrowBindings& bindings) {
    const ArrowProps* props = arrow.as<ArrowProps>();
    if (!props) return ArrowInfo{};
    const auto [a, b] = terminalPoints(document, arrow, bindings);
    const Vec med = midpoint(a, b);
    const Vec u = (b - a).unit();
    const Vec handle = med + Vec{-u.y, u.x, 1} * props->bend;
    std::optional<BoundShapeInfo> startInfo =
        boundShapeInfo(document, bindings, ArrowTerminal::start);
    std::optional<BoundShapeInfo> endInfo = boundShapeInfo(document, bindings, ArrowTerminal::end);
    if (samePoint(a, b)) return degenerateInfo(bindings, *props, a, b, handle);

    const bool bendsBack = props->bend < 0;
    const std::function<double(double, double)> distFn =
        bendsBack ? angleSweepForward : angleSweepBackward;
    const double sigma = bendsBack ? 1 : -1;
    const ArcInfo handleArc = arcInfo(a, b, handle, med);
    const Vec& center = handleArc.center;
    const double radius = handleArc.radius;
    const double hA = center.angle(a);
    const double hB = center.angle(b);
    const double handleSpan = distFn(hA, hB);
    if (handleArc.size == 0 || handleArc.length == 0 || !isDrawableMagnitude(handleArc.size) ||
        !isDrawableMagnitude(handleArc.length)) {
        return straightArrowInfo(document, arrow, bindings);
    }
    const auto onCircle = [&](double angle) {
        return Vec{center.x + radius * std::cos(angle), center.y + radius * std::sin(angle), 1};
    };

    Vec tempA = a;
    Vec tempB = b;
    double offsetA = 0;
    double offsetB = 0;
    double minLength = C::minimumBodyLength;
    const Mat arrowTransform = shapeTransform(arrow);

    // Where the handle arc meets a bound outline, in the bound shape's space. `startFrom` and
    // `endAt` bound the arc; `fraction` places the preferred crossing along it. Without a
    // crossing an open shape takes `openFallback`, and a closed one its outline point nearest
    // to `startFrom` when that lies within 1.
    const auto crossing = [&](const BoundShapeInfo& info, const Vec& startFrom, const Vec& endAt,
                              double fraction, const Vec& openFallback) -> std::optional<Vec> {
        const Mat toShape = info.transform.inverted().multiplied(arrowTransform);
        const Vec sL = toShape.apply(startFrom);
        const Vec cL = toShape.apply(center);
        const Vec eL = toShape.apply(endAt);
        const std::vector<Vec> hits = info.geometry->circleCrossings(cL, radius);
        if (!hits.empty()) {
            const double alphaS = cL.angle(sL);
            const double span = distFn(alphaS, cL.angle(eL));
            std::vector<std::pair<double, Vec>> kept;
            for (const Vec& hit : hits) {
                const double along = distFn(alphaS, cL.angle(hit));
                if (along > span) continue;
                const double key = info.isClosed ? std::abs(along - fraction * span) : along;
                kept.emplace_back(key, hit);
            }
            std::stable_sort(kept.begin(), kept.end(),
                             [](const auto& l, const auto& r) { return l.first < r.first; });
            if (!kept.empty()) return kept.front().second;
        }
        if (!info.isClosed) return toShape.apply(openFallback);
        const Vec nearest = info.geometry->nearestPoint(sL);
        if (distanceSquared(nearest, sL) < 1) return nearest;
        return std::nullopt;
    };
    const auto backToArrow = [&](const BoundShapeInfo& info, const Vec& point) {
        const Vec moved = arrowTransform.inverted().multiplied(info.transform).apply(point);
        return Vec{moved.x, moved.y, 1};
    };

    if (startInfo && !startInfo->isExact) {
        if (const auto point = crossing(*startInfo, a, b, 0.25, a)) {
            tempA = backToArrow(*startInfo, *point);
            startInfo->didIntersect = true;
            if (props->arrowheadStart != Arrowhead::none) {
                const double strokeOffset =
                    props->strokeWidth / 2 + strokeWidthOf(startInfo->shape) / 2;
                offsetA = C::bindingGap + strokeOffset;
                minLength += strokeOffset;
            }
        }
    }
    if (endInfo && !endInfo->isExact) {
        if (const auto point = crossing(*endInfo, tempA, b, 0.75, b)) {
            tempB = backToArrow(*endInfo, *point);
            endInfo->didIntersect = true;
            if (props->arrowheadEnd != Arrowhead::none) {
                const double strokeOffset =
                    props->strokeWidth / 2 + strokeWidthOf(endInfo->shape) / 2;
                offsetB = C::bindingGap + strokeOffset;
                minLength += strokeOffset;
            }
        }
    }

    // Arrowheads keep their gap along the arc.
    {
        const double aCA = center.angle(tempA);
        const double aCB = center.angle(tempB);
        const double dAB = distFn(aCA, aCB);
        const double lAB = dAB * radius;
        Vec tA;
        Vec tB;
        const auto place = [&] {
            tA = offsetA != 0 ? onCircle(aCA + sigma * dAB * offsetA / lAB) : tempA;
            tB = offsetB != 0 ? onCircle(aCB - sigma * dAB * offsetB / lAB) : tempB;
        };
        place();
        if (tA.distance(tB) < minLength) {
            if (offsetA != 0 && offsetB != 0) {
                offsetA *= -1.5;
                offsetB *= -1.5;
            } else if (offsetA != 0) {
                offsetA *= -2;
            } else if (offsetB != 0) {
                offsetB *= -2;
            }
            offsetA = std::max(offsetA, 0.1 - distFn(hA, aCA) * radius);
            offsetB = std::max(offsetB, 0.1 - distFn(aCB, hB) * radius);
            place();
        }
        tempA = tA;
        tempB = tB;
    }

    // Ends that missed their shapes.
    if (startInfo && endInfo && !startInfo->isExact && !endInfo->isExact) {
        const double aCA = center.angle(tempA);
        const double aCB = center.angle(tempB);
        const double dAB = distFn(aCA, aCB);
        const double lAB = dAB * radius;
        const BoundPairRelation relation =
            boundPairRelation(document, startInfo->shape.id, endInfo->shape.id);
        if (relation != BoundPairRelation::separate) {
            if (relation == BoundPairRelation::sameShape && lAB < 30) {
                tempA = a;
                tempB = b;
            }
        } else {
            if (!startInfo->didIntersect) tempA = a;
            if (!endInfo->didIntersect || distFn(hA, aCA) > distFn(hA, aCB)) {
                tempB = onCircle(aCA + sigma * dAB * std::min(10 / lAB, 0.9));
            }
        }
    }

    const double alphaA = center.angle(tempA);
    const double alphaB = center.angle(tempB);
    double sweep = angleSweepForward(alphaA, alphaB);
    if (!bendsBack) sweep = kTwoPi - sweep;
    Vec middle = onCircle(alphaA + sigma * 0.5 * sweep);
    Vec p1 = tempA;
    Vec p2 = tempB;
    if (sweep > handleSpan) {
        middle = {2 * center.x - middle.x, 2 * center.y - middle.y, 1};
        p1 = tempB;
        p2 = tempA;
    }
    if (samePoint(p1, p2)) {
        p1 = middle + Vec{1, 1, 1};
        p2 = middle - Vec{1, 1, 1};
    }
    const ArcInfo bodyArc = arcInfo(p1, p2, middle, midpoint(p1, p2));

    ArrowInfo info;
    info.bindings = bindings;
    info.start = {a, p1, props->arrowheadStart};
    info.end = {b, p2, props->arrowheadEnd};
    info.middle = middle;
    info.body = bodyArc;
    info.handleArc = handleArc;
    info.isValid =
        bodyArc.length != 0 && std::isfinite(bodyArc.center.x) && std::isfinite(bodyArc.center.y);
    return info;
}

}  // namespace annotation

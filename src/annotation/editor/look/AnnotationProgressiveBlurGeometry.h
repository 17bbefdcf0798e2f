#pragma once

#include <QPointF>
#include <QRectF>
#include <array>

#include "annotation/editor/look/AnnotationBackgroundSettings.h"

namespace annotation {

// Where a progressive blur is sharp and how it ramps up, over an extent; every length is in the
// extent's units. `isFlipped` says the extent's y axis points up; the focus is measured from the
// visual top-left either way.
struct AnnotationProgressiveBlurGeometry {
    AnnotationProgressiveBlurGeometry(const QRectF& extent,
                                      const AnnotationProgressiveBlurSettings& settings,
                                      bool isFlipped);

    QRectF extent;
    QPointF focus;
    std::array<QPointF, 4> corners;  // (minX, minY), (maxX, minY), (maxX, maxY), (minX, maxY)
    QPointF directionNormal;         // unit normal of the directional band's centre line
    std::array<double, 4> directionalDistances;  // signed, along the normal, per corner
    double shortestEdge = 0;
    double transitionWidth = 0;  // 10 % to 58 % of the shortest edge
    double radialFocusRadius = 0;
    double directionalFocusHalfWidth = 0;
    double renderRadius = 0;  // blur radius where the blur is complete, at least 0.5

    // How blurred a point is, 0 (sharp) to 1 (full radius).
    double maskValue(QPointF point, AnnotationProgressiveBlurMode mode) const;
};

// Whether a blur is present at all: on, and stronger than 0.01.
bool isProgressiveBlurPresent(const AnnotationProgressiveBlurSettings& settings);

}  // namespace annotation

#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <array>
#include <optional>

#include "annotation/editor/look/AnnotationBackgroundSettings.h"

namespace annotation {

// A 3 × 3 projective matrix, row by row: (x, y) ↦ ((a·x + b·y + c) / w, (d·x + e·y + f) / w)
// with w = g·x + h·y + i.
struct AnnotationHomography {
    double a = 1, b = 0, c = 0;
    double d = 0, e = 1, f = 0;
    double g = 0, h = 0, i = 1;

    bool operator==(const AnnotationHomography&) const = default;

    double w(QPointF p) const { return g * p.x() + h * p.y() + i; }
    // The mapped point; a point at w ≈ 0 (|w| ≤ 1e-6) stays where it is.
    QPointF map(QPointF p) const;
    std::optional<AnnotationHomography> inverted() const;
};

// Where the corners of a plane rectangle land: (minX, minY), (maxX, minY), (maxX, maxY),
// (minX, maxY).
struct AnnotationCameraQuad {
    QPointF topLeft, topRight, bottomRight, bottomLeft;

    static AnnotationCameraQuad of(const QRectF& rect);
    std::array<QPointF, 4> points() const { return {topLeft, topRight, bottomRight, bottomLeft}; }
};

// The rectangle → quad mapping; none for an empty rectangle or a degenerate quad.
std::optional<AnnotationHomography> homographyMapping(const QRectF& rect,
                                                      const AnnotationCameraQuad& quad);

// The perspective mapping of a flat plane under the tilt camera, in one y-down coordinate
// system shared by plane and canvas. Pure arithmetic, any thread.
struct AnnotationCameraProjection {
    AnnotationCameraQuad quad;
    AnnotationHomography forward;  // plane → canvas
    AnnotationHomography inverse;  // canvas → plane

    // The whole plane R tilts about the centre of the subject S, whose size sets the camera
    // distance; `referenceSize` scales the pan. Never fails: degenerate input gives identity.
    static AnnotationCameraProjection make(const AnnotationCameraSettings& camera,
                                           const QRectF& planeRect, const QRectF& subjectRect,
                                           QSizeF referenceSize);
    static AnnotationCameraProjection fromQuad(const AnnotationCameraQuad& quad,
                                               const QRectF& planeRect);

    // The plane point under a canvas point; none behind the camera.
    std::optional<QPointF> unproject(QPointF canvasPoint) const;
    bool isInFront(const QRectF& planeRect) const;
    std::optional<QRectF> planeBounds(const QRectF& canvasRect) const;
    std::array<QPointF, 4> projectedCorners(const QRectF& rect) const;

    static QPointF projectedPoint(QPointF p, QPointF center, const QRectF& subjectRect,
                                  const AnnotationCameraSettings& camera);
    static QPointF legacyProjectedPoint(QPointF p, QPointF center, const QRectF& subjectRect,
                                        const AnnotationCameraSettings& camera);
};

}  // namespace annotation

#pragma once

#include <optional>

#include <QPointF>
#include <QSizeF>

namespace annotation {

// The zoom and pan of the editor canvas. Scales are screen points per canvas unit; the zoom
// shown to the user is displayScale × scale × 100 %, held between 10 % and 1000 %.
struct AnnotationCanvasViewport {
    struct Layout {
        QSizeF canvasSize;    // the whole canvas in picture units (picture plus backdrop)
        QSizeF viewportSize;  // the visible area in points
        double displayScale = 1;
        QSizeF fitInsets;  // kept free on each side when fitting

        bool operator==(const Layout&) const = default;
    };
    struct Pinch {
        QPointF anchor;       // in the visible area
        QPointF canvasPoint;  // under the anchor when the pinch began
        double minScale = 0;
        double maxScale = 0;
        double previousFactor = 1;

        bool operator==(const Pinch&) const = default;
    };

    std::optional<Layout> layout;
    double scale = 1;
    QPointF origin;  // the canvas's top-left corner in the visible area
    bool isFitting = true;
    std::optional<Pinch> pinch;

    bool operator==(const AnnotationCanvasViewport&) const = default;

    double minScale() const;
    double maxScale() const;
    // Rounded whole percent; 100 without a layout.
    int zoomPercent() const;

    // Zooms to `target` about `anchor` (the centre of the visible area when absent). Without a
    // layout, or for a target that is not a positive finite number, nothing happens. Ends a
    // pinch; holds the scale inside the limits unless it already lies outside them, in which
    // case it may only move towards them; keeps the canvas point under the anchor in place.
    void zoom(double target, std::optional<QPointF> anchor = std::nullopt);
    // Fits the canvas inside the visible area less the insets (never above the largest scale,
    // and below the smallest when the canvas is that large) and centres it.
    void fit();
    // Starts a pinch at `location` (moved into the visible canvas). Nothing without a layout.
    void beginPinch(QPointF location);
    // Moves the canvas by (dx, dy) view points, held so it stays centred on an axis where it is
    // smaller than the visible area and covers it otherwise. Ignored without a layout, during a
    // pinch, for deltas that are not finite, or for (0, 0).
    void pan(double dx, double dy);
    // The running pinch's cumulative magnification since it began: scales by the step since the
    // last factor inside the pinch's limits, keeping its canvas point under its anchor.
    void updatePinch(double factor);
    // A new measure of the canvas: an unchanged layout is ignored; fits when there was none
    // or while fitting, else keeps the scale (capped) and the point at the centre. A layout
    // whose sizes or scale are not positive finite numbers is refused.
    void update(const Layout& newLayout);

private:
    QPointF clampedAnchor(QPointF point) const;
    void clampOrigin();
};

// The zoom of one wheel event with Ctrl or Alt: e^(deltaY · 0.0025), deltaY in pixel-like
// units where a notch (angle 120) counts as 40.
double wheelZoomFactor(double deltaY);
// The cumulative pinch factor for a gesture's cumulative magnification m: 1 + m, or
// 1 / (1 − m) while it shrinks; NaN (ignored by updatePinch) when m is not finite.
double pinchFactor(double magnification);

}  // namespace annotation

#pragma once

#include <QRectF>
#include <QSizeF>

#include "annotation/editor/look/AnnotationBackgroundSettings.h"

namespace annotation {

// The layout of a screenshot under its look, in image units (the screenshot's own size), origin
// top-left, y down. `imageRect` always has the screenshot's size.
struct AnnotationBackgroundMetrics {
    QSizeF canvasSize;
    QRectF cardRect;     // screenshot, border and frame chrome
    QRectF imageRect;    // the screenshot
    double padding = 0;  // before aligned sides drop theirs; 0 without presentation
};

// Chrome of the frame around the card, outside the border, in image units.
struct AnnotationFrameChromeInsets {
    double top = 0;
    double bottom = 0;
    double left = 0;
    double right = 0;

    // Width over height of the widest screens (32:9).
    static constexpr double kWidestScreen = 32.0 / 9.0;

    static AnnotationFrameChromeInsets of(AnnotationWindowFrame frame, QSizeF imageSize);
};

// The layout scaled into a frame on screen (one scale for both axes).
struct AnnotationBackgroundDisplayLayout {
    AnnotationBackgroundDisplayLayout(const QRectF& canvasFrame,
                                      const AnnotationBackgroundMetrics& metrics);

    QRectF canvasFrame;
    QRectF cardFrame;
    QRectF imageFrame;
    double scale = 1;
};

}  // namespace annotation

#pragma once

#include <QPainterPath>
#include <QRectF>

#include "annotation/editor/look/AnnotationBackgroundSettings.h"
#include "ui/RoundedRectPath.h"

namespace annotation {

// Where the screenshot, its card and a title bar lie in a laid-out scene, with the corner radii
// of screenshot and card (named as the viewer sees them) and the border width. `isFlipped` says
// the rectangles live in a y-up space; the renderer and the canvas here both draw y-down.
struct AnnotationScreenshotFrameGeometry {
    AnnotationScreenshotFrameGeometry(const AnnotationBackgroundSettings& settings, bool isFlipped,
                                      const QRectF& imageRect, const QRectF& cardRect);

    QRectF imageRect;
    QRectF cardRect;
    ui::PerCornerRadii imageCornerRadii;
    ui::PerCornerRadii cardCornerRadii;
    double borderWidth = 0;
    QRectF barRect;  // null when there is no title bar
    AnnotationWindowFrame frame = AnnotationWindowFrame::none;
    bool isFlipped = false;

    bool hasLaptopChrome() const;
    // A border, a bar or the laptop around the screenshot.
    bool hasChrome() const;
    QPainterPath cardPath() const;
    // The card outline grown by one unit on every side.
    QPainterPath outsetCardPath() const;
    // The card when it has chrome around the screenshot, else the screenshot.
    QRectF shadowCastingRect() const;
    // The screenshot's own rounded outline.
    QPainterPath imagePath() const;

private:
    QPainterPath roundedInSpace(const QRectF& rect, const ui::PerCornerRadii& visual) const;
};

}  // namespace annotation

#pragma once

#include <optional>

#include <QRectF>
#include <QSizeF>

#include "studio/document/RecordingStudioStyle.h"

namespace studio {

// The geometry of one output frame: canvas, screen card, camera rectangle and their corner
// radii, in canvas points with y growing downward. Preview and export compute it with the
// same function, so they agree. Plain value; allocates nothing.
struct RecordingStudioLayout {
    enum class ContentMode { fill, fit };

    // What the layout needs to know about the content and the output besides the look.
    struct LayoutInputs {
        bool includeBubble = false;       // the recording has camera video to show
        bool usesUniformPadding = false;  // the export keeps the recording's own shape
        std::optional<double> contentAspect;  // width / height of the screen picture
        ContentMode contentMode = ContentMode::fit;
        QRectF contentCropRect{0, 0, 1, 1};  // unit coordinates of the content
        bool laysOutSideCamera = true;       // lay out the split and beside arrangements
    };

    QSizeF canvasSize;
    QRectF cardRect;
    double cardCornerRadius = 0;
    QRectF bubbleRect;  // zero size when no camera is shown
    double bubbleCornerRadius = 0;
    std::optional<QRectF> turnArea;  // the card, in the side-by-side camera arrangements
    // The size the whole (uncropped) content frame is drawn at so its visible part covers the card.
    QSizeF contentFillSize;

    static RecordingStudioLayout make(const RecordingStudioStyle& style, QSizeF canvasSize, const LayoutInputs& inputs);

    // The canvas of an export in the recording's own shape.
    static QSizeF canvasSizeFor(const RecordingStudioStyle& style, QSizeF contentSize, QRectF videoCrop,
                                bool includesCamera);

    // While zoomed (amount 0 ... 1) the card grows toward filling the canvas.
    RecordingStudioLayout fillingFrame(double amount) const;
    // A floating bubble shrinks to 0.7 while zoomed, keeping its nearest canvas edges.
    RecordingStudioLayout shrinkingBubble(const RecordingCameraBubbleSettings& camera, double zoomAmount) const;
    // The rectangle of a camera popped out of its bubble, rising from the bubble's bottom edge.
    static QRectF popOutCameraRect(QRectF bubbleRect, double widthShare, std::optional<QSizeF> canvasSize);
};

// The crop, standardised and inside the unit square; a sliver counts as the whole frame.
QRectF normalizedVideoCrop(QRectF crop);
// The crop changes the frame.
bool isActiveVideoCrop(QRectF crop);

struct CropZoom {
    double magnification = 1;
    UnitPoint anchor;
};
// A zoom of the recorded frame kept inside the crop: unzoomed it looks at the crop's centre,
// and from magnification 1.12 on at the requested anchor, held inside the crop.
CropZoom videoCropZoom(double magnification, UnitPoint anchor, QRectF cropRect);

}  // namespace studio

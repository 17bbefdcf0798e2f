#pragma once

#include <QRectF>
#include <QSizeF>

#include "studio/document/RecordingStudioLayout.h"
#include "studio/document/RecordingStudioStyle.h"

namespace studio {

class RecordingStudioModel;

// Where the Studio's live preview sits in the space its card offers: the space less 36 × 32
// points of margin (at least 100 × 100), filled by the export canvas's shape, centred.
QSizeF studioCanvasAvailableSize(QSizeF offered);
QSizeF studioCanvasSize(QSizeF target, QSizeF offered);
QRectF studioCanvasRect(QSizeF target, QSizeF offered);

// The canvas the preview shows in pixels: the model's canvas, the frame an export writes;
// while the crop is edited at the original shape, the whole recording grown by the padding.
QSizeF studioPreviewTargetSize(const RecordingStudioModel& model);

// The layout inputs of the preview: live (the recording's aspect when known, fitted or filled
// by the export mode, cropped, the side arrangements laid out) or for crop editing (the whole
// recording fitted, aspect 1 when its height is unknown, no side arrangements).
RecordingStudioLayout::LayoutInputs studioPreviewLayoutInputs(const RecordingStudioModel& model, bool ignoringCrop);

// The layout at the preview moment on `canvasSize`. Ignoring the crop: the base style's layout
// for crop editing, unzoomed. Otherwise the look's layout (a camera change blended, a
// camera-only end taken at full camera), grown toward the canvas by the zoom-fill amount.
RecordingStudioLayout studioPreviewLayout(const RecordingStudioModel& model, QSizeF canvasSize, bool ignoringCrop);

// The card's drop shadow on a canvas: the look's shadow on the canvas's shorter side (0 for a
// canvas without area).
CardShadow studioPreviewCardShadow(const RecordingStudioStyle& style, QSizeF canvasSize);

}  // namespace studio

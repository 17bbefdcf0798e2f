#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include "annotation/editor/AnnotationCanvasViewport.h"
#include "annotation/editor/look/AnnotationBackgroundMetrics.h"
#include "annotation/editor/look/AnnotationBackgroundSettings.h"
#include "annotation/editor/look/AnnotationCameraProjection.h"
#include "annotation/editor/look/ScreenshotFrameGeometry.h"
#include "annotation/engine/AnnoEditor.h"
#include "annotation/engine/AnnoShape.h"

// The values one layout pass of the editor canvas works out from the model and the view's
// size: where the look's canvas, card and picture lie, the tilt, how finely the background
// renders are made, and the keys of the two background renders. Pure: recomputed in every pass
// and stored nowhere. Coordinates are the canvas view's points, origin top left, y down.

namespace annotation {

// Names the picture a render was made from: the canvas picture's cache key (a new QImage, or a
// changed one, has another).
using CanvasPictureID = std::int64_t;

// The exact render of the whole scene belongs to exactly these inputs; no tolerance anywhere.
struct AnnotationSceneSettleKey {
    CanvasPictureID sourceID = 0;
    std::vector<AnnoShape> shapes;
    // The render lays bound arrows out to their shapes, so a changed binding is a new scene.
    std::vector<ArrowBinding> bindings;
    AnnotationBackgroundSettings settings;
    double contentPixelWidth = 1;
    bool isEligible = false;

    bool operator==(const AnnotationSceneSettleKey&) const = default;
};

// The clipped progressive blur of the picture belongs to these inputs.
struct AnnotationProgressiveBlurPreviewKey {
    CanvasPictureID sourceID = 0;
    bool isEnabled = false;
    AnnotationProgressiveBlurEdgeMode edgeMode = AnnotationProgressiveBlurEdgeMode::clipped;
    AnnotationProgressiveBlurMode mode = AnnotationProgressiveBlurMode::radial;
    double strength = 0;
    double falloff = 0;
    double focusSize = 0;
    double focusX = 0;
    double focusY = 0;
    double directionDegrees = 0;
    double contentPixelWidth = 1;

    bool operator==(const AnnotationProgressiveBlurPreviewKey&) const = default;
};

// The flat camera of crop mode and Live Text: no pan, tilt, rotation or roll, field of view 24,
// zoom 1, projection version 2.
AnnotationCameraSettings flatCanvasCamera();

// A blur stronger than 0.01, on, with the given edge mode.
bool progressiveBlurHolds(const AnnotationProgressiveBlurSettings& blur,
                          AnnotationProgressiveBlurEdgeMode edgeMode);

// The engine interactions during which no settled render is wanted.
bool isSettleBlockingInteraction(const AnnoInteraction& interaction);

// What a pass is computed from.
struct CanvasPassInputs {
    QSizeF viewSize;
    double displayScale = 1;
    CanvasPictureID sourceID = 0;
    QSizeF imageSize;  // the model's picture size, where the marks live
    AnnotationBackgroundSettings backgroundSettings;
    std::optional<AnnotationBackgroundSettings> motionPreviewSettings;
    bool isCropping = false;
    bool isLiveTextActive = false;
    // How far up from the bottom the controls laid over the canvas reach (view points).
    double bottomControlsReach = 0;
    AnnotationCanvasViewport viewport;  // the model's
    // The canvas's own state.
    bool hasActiveInteraction = false;
    std::optional<CanvasPictureID> progressivelyBlurredSourceID;
    bool hasProgressivelyBlurredImage = false;
    const AnnotationSceneSettleKey* settledKey = nullptr;  // of the stored settled render
    // The engine's marks, whether any is selected, and whether it is moving or shaping one.
    std::vector<AnnoShape> shapes;
    std::vector<ArrowBinding> bindings;
    bool hasSelection = false;
    bool isEngineBusy = false;
};

// The fit insets of the canvas: 44 × 28 points, 70 × 54 while cropping. Above and below, a
// fitted picture also stays 8 clear of the controls that reach `bottomControlsReach` up from the
// bottom (the editor's zoom control and shortcuts button), which would otherwise cover its edge.
QSizeF canvasFitInsets(bool isCropping, double bottomControlsReach = 0);

// Render scale for a canvas frame at magnification m (display scale included): at most twelve
// million pixels for the canvas, never above 1.
double canvasRenderScale(QSizeF canvasFrameSize, double magnification);
// How much the projected view outline magnifies, between 1 and 3, before the display scale.
double projectedMagnification(const AnnotationCameraQuad& quad, QSizeF viewSize);

struct CanvasPass {
    explicit CanvasPass(const CanvasPassInputs& inputs);

    AnnotationBackgroundSettings effectiveSettings;
    AnnotationBackgroundMetrics metrics;  // the look laid out, in canvas units
    AnnotationCanvasViewport viewport;    // the model's, brought up to date for this view
    QRectF canvasFrame;
    AnnotationBackgroundDisplayLayout displayLayout;
    QRectF sceneFrame;
    AnnotationScreenshotFrameGeometry frameGeometry;
    AnnotationCameraSettings camera;
    bool tilted = false;
    AnnotationCameraProjection projection;
    QRectF drawingBounds;
    std::optional<AnnoSurfaceMapping> surfaceMapping;
    double magnification = 1;  // display scale included
    double renderScale = 1;
    double contentPixelWidth = 0;  // rounded; the keys hold it raised to at least 1
    bool clippedBlur = false;
    bool bleedBlur = false;
    bool showsBlurredImage = false;
    AnnotationSceneSettleKey settleKey;
    bool showsSettledImage = false;
    AnnotationProgressiveBlurPreviewKey blurKey;

    // The plane point under a view point: none when tilted and outside the canvas frame, behind
    // the camera, or outside the drawing bounds.
    std::optional<QPointF> planePoint(QPointF viewPoint) const;
    // The view point carried back through the tilt alone (none behind the camera).
    std::optional<QPointF> unproject(QPointF viewPoint) const;
};

}  // namespace annotation

#include "annotation/editor/CanvasPassGeometry.h"

#include <algorithm>
#include <cmath>
#include <variant>

namespace annotation {

namespace {

constexpr double kBehindCamera = 1e-6;
constexpr double kPixelBudget = 12'000'000;

double length(QPointF a, QPointF b) { return std::hypot(b.x() - a.x(), b.y() - a.y()); }

const AnnotationBackgroundSettings& effectiveLook(const CanvasPassInputs& inputs) {
    return inputs.motionPreviewSettings ? *inputs.motionPreviewSettings
                                        : inputs.backgroundSettings;
}

AnnotationCanvasViewport effectiveViewport(const CanvasPassInputs& inputs,
                                           const AnnotationBackgroundMetrics& metrics) {
    AnnotationCanvasViewport viewport = inputs.viewport;
    viewport.update({metrics.canvasSize, inputs.viewSize, inputs.displayScale,
                           canvasFitInsets(inputs.isCropping, inputs.bottomControlsReach)});
    return viewport;
}

QRectF canvasFrameOf(const AnnotationCanvasViewport& viewport) {
    if (!viewport.layout) return QRectF(0, 0, 0, 0);
    return {viewport.origin, viewport.layout->canvasSize * viewport.scale};
}

// The bounding box of a rectangle's corners mapped forward; none when one lies behind the camera.
std::optional<QRectF> projectedBounds(const AnnotationCameraProjection& projection,
                                      const QRectF& rect) {
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (const QPointF& corner : AnnotationCameraQuad::of(rect).points()) {
        if (!(projection.forward.w(corner) > kBehindCamera)) return std::nullopt;
        const QPointF p = projection.forward.map(corner);
        minX = std::min(minX, p.x());
        maxX = std::max(maxX, p.x());
        minY = std::min(minY, p.y());
        maxY = std::max(maxY, p.y());
    }
    return QRectF(minX, minY, maxX - minX, maxY - minY);
}

QRectF drawingBoundsOf(const AnnotationCameraProjection& projection, const QRectF& canvasFrame,
                       QSizeF viewSize) {
    const QRectF view(QPointF(0, 0), viewSize);
    const auto projected = projectedBounds(projection, canvasFrame);
    if (!projected) return view;
    const double w = viewSize.width();
    const double h = viewSize.height();
    const QRectF around = view.adjusted(-w / 2, -h / 2, w / 2, h / 2);
    const QRectF grown = projected->intersected(around).united(view);
    if (grown == view) return view;
    return grown.toAlignedRect();
}

std::optional<AnnoSurfaceMapping> surfaceMappingOf(const AnnotationCameraProjection& projection,
                                                   const QRectF& imageFrame, double imageWidth) {
    if (!(imageWidth > 0) || !(imageFrame.width() > 0)) return std::nullopt;
    const QPointF o = imageFrame.topLeft();
    const double s = imageFrame.width() / imageWidth;
    const AnnotationHomography forward = projection.forward;
    return AnnoSurfaceMapping{[forward, o, s](const Vec& p) -> std::optional<Vec> {
        const QPointF q = o + QPointF(p.x, p.y) * s;
        if (!(forward.w(q) > kBehindCamera)) return std::nullopt;
        const QPointF shown = (forward.map(q) - o) / s;
        return Vec{shown.x(), shown.y(), 1};
    }};
}

}  // namespace

AnnotationCameraSettings flatCanvasCamera() {
    AnnotationCameraSettings camera;
    camera.fieldOfViewDegrees = 24;
    camera.zoom = 1;
    camera.projectionVersion = 2;
    return camera;
}

bool progressiveBlurHolds(const AnnotationProgressiveBlurSettings& blur,
                          AnnotationProgressiveBlurEdgeMode edgeMode) {
    return blur.isEnabled && blur.strength > 0.01 && blur.edgeMode == edgeMode;
}

bool isSettleBlockingInteraction(const AnnoInteraction& interaction) {
    return std::holds_alternative<interaction::Translating>(interaction) ||
           std::holds_alternative<interaction::Resizing>(interaction) ||
           std::holds_alternative<interaction::Rotating>(interaction) ||
           std::holds_alternative<interaction::DraggingArrowHandle>(interaction) ||
           std::holds_alternative<interaction::PressingText>(interaction);
}

QSizeF canvasFitInsets(bool isCropping, double bottomControlsReach) {
    QSizeF insets = isCropping ? QSizeF(70, 54) : QSizeF(44, 28);
    if (bottomControlsReach > 0) insets.setHeight(std::max(insets.height(), bottomControlsReach + 8));
    return insets;
}

double canvasRenderScale(QSizeF frame, double m) {
    const double pixels = std::max(1.0, frame.width() * m * frame.height() * m);
    return std::min(1.0, std::sqrt(kPixelBudget / pixels));
}

double projectedMagnification(const AnnotationCameraQuad& quad, QSizeF viewSize) {
    double h = std::max(length(quad.topLeft, quad.topRight), length(quad.bottomLeft, quad.bottomRight));
    double v = std::max(length(quad.topLeft, quad.bottomLeft), length(quad.topRight, quad.bottomRight));
    if (viewSize.width() > 1) h /= viewSize.width();
    if (viewSize.height() > 1) v /= viewSize.height();
    return std::min(3.0, std::max({1.0, h, v}));
}

CanvasPass::CanvasPass(const CanvasPassInputs& in)
    : effectiveSettings(effectiveLook(in)),
      metrics(effectiveSettings.metrics(in.imageSize)),
      viewport(effectiveViewport(in, metrics)),
      canvasFrame(canvasFrameOf(viewport)),
      displayLayout(canvasFrame, metrics),
      sceneFrame(effectiveSettings.needsBackdropScene() ? displayLayout.canvasFrame
                                                        : displayLayout.imageFrame),
      frameGeometry(effectiveSettings, false, displayLayout.imageFrame, displayLayout.cardFrame),
      camera(in.isCropping || in.isLiveTextActive ? flatCanvasCamera() : effectiveSettings.camera),
      tilted(camera.isActive()),
      projection(AnnotationCameraProjection::make(camera, QRectF(QPointF(0, 0), in.viewSize),
                                                  displayLayout.imageFrame, canvasFrame.size())),
      drawingBounds(drawingBoundsOf(projection, canvasFrame, in.viewSize)) {
    if (tilted) {
        surfaceMapping = surfaceMappingOf(projection, displayLayout.imageFrame, in.imageSize.width());
    }
    magnification = projectedMagnification(projection.quad, in.viewSize) * in.displayScale;
    renderScale = canvasRenderScale(canvasFrame.size(), magnification);
    contentPixelWidth = std::round(displayLayout.imageFrame.width() * magnification * renderScale);
    const double keyWidth = std::max(1.0, contentPixelWidth);

    const auto& blur = effectiveSettings.progressiveBlur;
    const bool blurAllowed = !in.isCropping && !in.isLiveTextActive;
    clippedBlur = blurAllowed && progressiveBlurHolds(blur, AnnotationProgressiveBlurEdgeMode::clipped);
    bleedBlur = blurAllowed && progressiveBlurHolds(blur, AnnotationProgressiveBlurEdgeMode::bleed);
    showsBlurredImage = clippedBlur && in.hasProgressivelyBlurredImage &&
                        in.progressivelyBlurredSourceID == in.sourceID;

    settleKey.sourceID = in.sourceID;
    settleKey.shapes = in.shapes;
    settleKey.bindings = in.bindings;
    settleKey.settings = effectiveSettings;
    settleKey.contentPixelWidth = keyWidth;
    settleKey.isEligible =
        bleedBlur && !in.hasActiveInteraction && !in.isEngineBusy && !in.hasSelection;
    showsSettledImage = in.settledKey && *in.settledKey == settleKey;

    blurKey.sourceID = in.sourceID;
    blurKey.isEnabled = blur.isEnabled;
    blurKey.edgeMode = blur.edgeMode;
    blurKey.mode = blur.mode;
    blurKey.strength = blur.strength;
    blurKey.falloff = blur.falloff;
    blurKey.focusSize = blur.focusSize;
    blurKey.focusX = blur.focusPosition.x;
    blurKey.focusY = blur.focusPosition.y;
    blurKey.directionDegrees = blur.directionDegrees;
    blurKey.contentPixelWidth = keyWidth;
}

std::optional<QPointF> CanvasPass::unproject(QPointF viewPoint) const {
    return projection.unproject(viewPoint);
}

std::optional<QPointF> CanvasPass::planePoint(QPointF viewPoint) const {
    if (tilted && !canvasFrame.contains(viewPoint)) return std::nullopt;
    const auto plane = projection.unproject(viewPoint);
    if (!plane || !drawingBounds.contains(*plane)) return std::nullopt;
    return plane;
}

}  // namespace annotation

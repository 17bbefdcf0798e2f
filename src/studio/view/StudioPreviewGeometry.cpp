#include "studio/view/StudioPreviewGeometry.h"

#include <algorithm>

#include "studio/document/RecordingCameraScene.h"
#include "studio/document/RecordingPieceLook.h"
#include "studio/model/RecordingStudioModel.h"

namespace studio {

QSizeF studioCanvasAvailableSize(QSizeF offered) {
    return {std::max(100.0, offered.width() - 36), std::max(100.0, offered.height() - 32)};
}

QSizeF studioCanvasSize(QSizeF target, QSizeF offered) {
    const QSizeF available = studioCanvasAvailableSize(offered);
    if (!(target.width() > 0) || !(target.height() > 0)) return available;
    const double scale = std::min(available.width() / target.width(), available.height() / target.height());
    return target * scale;
}

QRectF studioCanvasRect(QSizeF target, QSizeF offered) {
    const QSizeF size = studioCanvasSize(target, offered);
    return {offered.width() / 2 - size.width() / 2, offered.height() / 2 - size.height() / 2, size.width(),
            size.height()};
}

namespace {

double videoAspect(const RecordingStudioModel& model) {
    const QSizeF video = model.videoSize();
    return video.height() > 0 ? video.width() / video.height() : 1.0;
}

QRectF cropRect(const UnitRect& rect) { return {rect.x, rect.y, rect.width, rect.height}; }

}  // namespace

QSizeF studioPreviewTargetSize(const RecordingStudioModel& model) {
    const QSizeF video = model.videoSize();
    if (!(video.width() > 0) || !(video.height() > 0)) return {};
    // While the crop is edited the whole video shows, in its own shape with its padding and no
    // room for a camera beside it (the crop's layout puts none there); otherwise the frame an
    // export writes.
    return model.cropEditingCanvasSize();
}

RecordingStudioLayout::LayoutInputs studioPreviewLayoutInputs(const RecordingStudioModel& model, bool ignoringCrop) {
    RecordingStudioLayout::LayoutInputs inputs;
    inputs.includeBubble = model.hasCameraVideo();
    inputs.usesUniformPadding = model.exportAspect() == ExportAspectPreset::original;
    if (ignoringCrop) {
        inputs.contentAspect = videoAspect(model);
        inputs.contentMode = RecordingStudioLayout::ContentMode::fit;
        inputs.contentCropRect = QRectF(0, 0, 1, 1);
        inputs.laysOutSideCamera = false;
        return inputs;
    }
    if (model.videoSize().height() > 0) inputs.contentAspect = videoAspect(model);
    const bool fits = model.exportAspect() == ExportAspectPreset::original ||
                      model.exportAspectMode() == ExportAspectContentMode::fit;
    inputs.contentMode = fits ? RecordingStudioLayout::ContentMode::fit : RecordingStudioLayout::ContentMode::fill;
    inputs.contentCropRect = cropRect(model.videoCropRect());
    inputs.laysOutSideCamera = true;
    return inputs;
}

RecordingStudioLayout studioPreviewLayout(const RecordingStudioModel& model, QSizeF canvasSize, bool ignoringCrop) {
    const auto inputs = studioPreviewLayoutInputs(model, ignoringCrop);
    if (ignoringCrop) return RecordingStudioLayout::make(model.style(), canvasSize, inputs);

    const double t = model.displayTime();
    const double fill = model.zoomEnabled() && model.style().zoomFillsFrame ? model.viewportTimeline().zoomAmount(t) : 0;
    const StudioLookMoment look = model.lookMoment(t);
    RecordingStudioLayout layout = RecordingStudioLayout::make(look.style, canvasSize, inputs);
    if (look.cameraFrom) {
        auto atFullCamera = [&](const RecordingStudioStyle& style) {
            RecordingStudioLayout made = RecordingStudioLayout::make(style, canvasSize, inputs);
            if (style.camera.isVisible && style.camera.layout == RecordingCameraLayout::camera) {
                made = blendedTowardFullCamera(made, false, 1);
            }
            return made;
        };
        layout = interpolated(atFullCamera(*look.cameraFrom), atFullCamera(look.style), look.cameraMix);
    }
    return layout.fillingFrame(fill);
}

CardShadow studioPreviewCardShadow(const RecordingStudioStyle& style, QSizeF canvasSize) {
    const double shorter = std::max(0.0, std::min(canvasSize.width(), canvasSize.height()));
    return style.cardShadow(shorter);
}

}  // namespace studio

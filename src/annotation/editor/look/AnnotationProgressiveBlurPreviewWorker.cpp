#include "annotation/editor/look/AnnotationProgressiveBlurPreviewWorker.h"

#include "annotation/editor/look/AnnotationBackgroundRenderer.h"
#include "annotation/editor/look/AnnotationProgressiveBlurGeometry.h"
#include "annotation/editor/look/AnnotationSceneLayers.h"
#include "annotation/editor/look/MockupEffects.h"

namespace annotation {

namespace {

// The reduction factor for a render `contentPixelWidth` across; 1 when the picture is no wider.
double reduction(const QImage& picture, double contentPixelWidth) {
    if (picture.width() <= 0) return 1;
    return std::min(1.0, contentPixelWidth / picture.width());
}

}  // namespace

AnnotationProgressiveBlurPreviewWorker& AnnotationProgressiveBlurPreviewWorker::shared() {
    static AnnotationProgressiveBlurPreviewWorker worker;
    return worker;
}

std::optional<QImage> AnnotationProgressiveBlurPreviewWorker::renderBlurPreview(
    const QImage& picture, const AnnotationProgressiveBlurSettings& blur, double contentPixelWidth,
    const foundation::CancellationToken& token) {
    if (token.isCancelled() || picture.isNull()) return std::nullopt;
    QImage source = picture;
    const double factor = reduction(picture, contentPixelWidth);
    if (factor < 1) {
        if (auto reduced = scaledImage(picture, factor)) source = std::move(*reduced);
    }
    auto blurred = applyProgressiveBlur(source, blur);
    if (!blurred) return std::nullopt;
    return std::move(*blurred);
}

// The settle render is not marked as a timed interval in the log: it runs after every edit, and
// no profiler here would pick such marks up, so they would only fill the log.
std::optional<QImage> AnnotationProgressiveBlurPreviewWorker::renderSettledScene(
    const QImage& picture, QSizeF markSpace, const std::vector<AnnoShape>& shapes,
    const std::vector<ArrowBinding>& bindings, const AnnotationBackgroundSettings& settings, double contentPixelWidth,
    const foundation::CancellationToken& token) {
    if (token.isCancelled() || picture.isNull()) return std::nullopt;
    QImage source = picture;
    const double factor = reduction(picture, contentPixelWidth);
    if (factor < 1) {
        auto reduced = scaledImage(picture, factor);
        if (!reduced) return std::nullopt;
        source = std::move(*reduced);
    }
    if (!(markSpace.width() > 0) || !(markSpace.height() > 0)) markSpace = QSizeF(picture.size());
    const auto hooks = sceneAnnotationHooks(splitSceneShapes(shapes, bindings, settings), markSpace, 1);
    auto rendered = renderAnnotationBackground(source, settings, hooks);
    if (!rendered) return std::nullopt;
    return std::move(*rendered);
}

}  // namespace annotation

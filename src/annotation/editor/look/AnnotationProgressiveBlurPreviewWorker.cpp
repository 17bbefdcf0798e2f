#include "annotation/editor/look/AnnotationProgressiveBlurPreviewWorker.h"

#include "annotation/editor/look/AnnotationBackgroundRenderer.h"
#include "annotation/editor/look/AnnotationProgressiveBlurGeometry.h"
#include "annotation/editor/look/AnnotationSceneLayers.h"
#include "annotation/editor/look/MockupEffects.h"

namespace annotation {

namespace {

constexpr std::string_view kSettleInterval = "settleRender";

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

std::optional<QImage> AnnotationProgressiveBlurPreviewWorker::renderPreview(
    const QImage& image, const AnnotationProgressiveBlurSettings& settings, double contentPixelWidth,
    const foundation::CancellationToken& token) {
    if (token.isCancelled() || image.isNull()) return std::nullopt;
    QImage source = image;
    const double factor = reduction(image, contentPixelWidth);
    if (factor < 1) {
        if (auto reduced = scaledImage(image, factor)) source = std::move(*reduced);
    }
    auto blurred = applyProgressiveBlur(source, settings);
    if (!blurred) return std::nullopt;
    return std::move(*blurred);
}

std::optional<QImage> AnnotationProgressiveBlurPreviewWorker::renderSettledScene(
    const QImage& picture, QSizeF markSpace, const std::vector<AnnoShape>& shapes,
    const std::vector<ArrowBinding>& bindings, const AnnotationBackgroundSettings& settings, double contentPixelWidth,
    const foundation::CancellationToken& token) {
    if (token.isCancelled() || picture.isNull()) return std::nullopt;
    AnnotationProgressiveBlurPreviewWorker& worker = shared();
    const auto interval = worker.m_signposter.beginInterval(kSettleInterval);
    const auto result = [&]() -> std::optional<QImage> {
        QImage source = picture;
        const double factor = reduction(picture, contentPixelWidth);
        if (factor < 1) {
            auto reduced = scaledImage(picture, factor);
            if (!reduced) return std::nullopt;
            source = std::move(*reduced);
        }
        QSizeF space = markSpace;
        if (!(space.width() > 0) || !(space.height() > 0)) space = QSizeF(picture.size());
        const auto hooks =
            sceneAnnotationHooks(splitSceneShapes(shapes, bindings, settings), space, 1);
        auto rendered = AnnotationBackgroundRenderer::render(source, settings, hooks);
        if (!rendered) return std::nullopt;
        return std::move(*rendered);
    }();
    worker.endSettleInterval(interval);
    return result;
}

void AnnotationProgressiveBlurPreviewWorker::endSettleInterval(
    foundation::log::Signposter::IntervalId id) {
    m_signposter.endInterval(kSettleInterval, id);
}

}  // namespace annotation

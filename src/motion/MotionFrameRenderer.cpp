#include "motion/MotionFrameRenderer.h"

#include <QColorSpace>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "annotation/editor/look/LayerCache.h"

namespace motion {

namespace {

constexpr double kRendererFramesPerSecond = 60;
constexpr double kLevelHeadroom = 1.2;

// Sample times around a moving frame's own time, in this order.
constexpr double kBlurOffsets[] = {-1.0 / 240, -1.0 / 720, 1.0 / 720, 1.0 / 240};

double roundedFrameHalfAway(double x) { return std::copysign(std::round(std::abs(x)), x); }

}  // namespace

std::optional<QImage> downscaledImage(const QImage& image, double scale) {
    if (image.isNull() || !(scale > 0)) return std::nullopt;
    const int width = int(std::max(1.0, roundedFrameHalfAway(image.width() * scale)));
    const int height = int(std::max(1.0, roundedFrameHalfAway(image.height() * scale)));
    QImage scaled = image.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                        .scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (scaled.isNull()) return std::nullopt;
    scaled.setColorSpace(image.colorSpace());
    return scaled;
}

std::vector<MotionImageLevel> makeMotionImageLevels(const QImage& image, double outputScale) {
    std::vector<MotionImageLevel> levels;
    for (const double factor : {1.0, 1.5, 2.0}) {
        const double scale = std::min(1.0, factor * outputScale);
        std::optional<QImage> copy = scale < 0.98 ? downscaledImage(image, scale) : std::nullopt;
        levels.push_back({factor, copy ? std::move(*copy) : image});
    }
    return levels;
}

MotionFrameJob makeMotionFrameJob(const MotionPlan& plan,
                                  const annotation::AnnotationBackgroundSettings& look,
                                  const std::vector<MotionImageLevel>& levels,
                                  const MotionLayout& baseLayout, bool motionBlur, int frameIndex) {
    const double t = frameIndex / kRendererFramesPerSecond;
    const MotionCameraPath basePath(plan, baseLayout);
    std::vector<double> times;
    if (motionBlur && basePath.isCameraMoving(t)) {
        for (const double offset : kBlurOffsets) times.push_back(t + offset);
    } else {
        times.push_back(t);
    }

    std::optional<double> largest;
    for (const double s : times) {
        if (const auto c = basePath.camera(std::max(0.0, s))) {
            largest = std::max(largest.value_or(c->zoom), c->zoom);
        }
    }
    const double needed = largest.value_or(1.0) * kLevelHeadroom;
    const auto chosen = std::ranges::find_if(
        levels, [&](const MotionImageLevel& level) { return level.factor >= needed; });
    const MotionImageLevel& level = chosen != levels.end() ? *chosen : levels.back();

    MotionFrameJob job;
    job.frameIndex = frameIndex;
    job.image = level.image;
    const annotation::AnnotationBackgroundSettings adapted = backgroundSettings(plan.shape, look);
    const MotionCameraPath path(plan, MotionLayout::make(adapted, QSizeF(level.image.size())));
    for (const double s : times) {
        annotation::AnnotationBackgroundSettings settings = adapted;
        if (const auto c = path.camera(std::max(0.0, s))) settings.camera = *c;
        job.samples.push_back(std::move(settings));
    }
    job.overlay = overlay(plan, t);
    return job;
}

void drawMotionOverlay(QPainter& painter, QSizeF canvasSize, const MotionOverlayFrame& frame) {
    frame.draw(painter, QRectF(QPointF(0, 0), canvasSize));
}

std::expected<QImage, annotation::AnnotationRenderError> renderMotionFrame(
    const MotionFrameJob& job, QSize outputSize, annotation::LayerCache* layerCache) {
    QImage frame(outputSize, QImage::Format_ARGB32_Premultiplied);
    if (frame.isNull()) return std::unexpected(annotation::AnnotationRenderError::fileWriteUnknown);
    frame.fill(Qt::black);
    annotation::AnnotationBackgroundRenderHooks hooks;
    hooks.drawOverlay = [&job](QPainter& painter, const annotation::AnnotationBackgroundMetrics&,
                               const QRectF&) {
        const QPaintDevice* canvas = painter.device();
        drawMotionOverlay(painter, QSizeF(canvas->width(), canvas->height()), job.overlay);
    };
    QPainter painter(&frame);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    for (std::size_t i = 0; i < job.samples.size(); ++i) {
        auto rendered =
            annotation::renderAnnotationBackground(job.image, job.samples[i], hooks, layerCache);
        if (!rendered) return std::unexpected(rendered.error());
        // The running mean of the samples: one sample is drawn opaque.
        painter.setOpacity(1.0 / double(i + 1));
        painter.drawImage(QRectF(QPointF(0, 0), QSizeF(outputSize)), *rendered);
    }
    painter.end();
    return frame;
}

}  // namespace motion

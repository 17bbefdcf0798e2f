#include "studio/render/StudioFrameCompositor.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "annotation/editor/look/AnnotationShadowStyle.h"
#include "annotation/editor/look/CardDrawing.h"
#include "studio/render/StudioAnnotationDrawing.h"
#include "studio/render/StudioMotionBackgroundDrawing.h"

namespace studio::render {

namespace {

// Exact: QRectF's == is fuzzy.
bool sameRect(const QRectF& a, const QRectF& b) {
    return a.x() == b.x() && a.y() == b.y() && a.width() == b.width() && a.height() == b.height();
}

bool fillsFrame(const RecordingCameraBubbleSettings& camera) {
    return camera.isVisible && camera.layout == RecordingCameraLayout::camera;
}

// Puts the layout of step 1 back when the render ends, however it ends.
class LayoutRestorer {
public:
    explicit LayoutRestorer(RecordingStudioLayout& layout) : m_layout(layout), m_saved(layout) {}
    ~LayoutRestorer() { m_layout = m_saved; }
    LayoutRestorer(const LayoutRestorer&) = delete;
    LayoutRestorer& operator=(const LayoutRestorer&) = delete;

private:
    RecordingStudioLayout& m_layout;
    RecordingStudioLayout m_saved;
};

}  // namespace

std::string_view describe(StudioRenderError error) {
    switch (error) {
        case StudioRenderError::writerFailed: return "Writing the exported video failed.";
    }
    return "Writing the exported video failed.";
}

bool StudioCanvasMemo::sameBackdropAs(const StudioCanvasMemo& other) const {
    // `changing` follows from the canvas and the card.
    return backdropKey == other.backdropKey && canvas == other.canvas && sameRect(card, other.card) &&
           cornerRadius == other.cornerRadius;
}

int motionBlurSampleCount(double travel) {
    if (!(travel > 1.5)) return 1;
    return std::clamp(static_cast<int>(std::ceil(travel * 0.5)), 2, 24);
}

StudioFrameCompositor::StudioFrameCompositor(StudioFrameCompositorConfiguration configuration)
    : m_config(std::move(configuration)), m_style(m_config.style), m_subtitleLayer(m_config.subtitles) {
    configure();
    const LookResources first = makeLookResources(StudioLookMoment::still(m_config.style));
    m_layout = first.layout;
    m_backdrop = first.backdrop;
}

StudioFrameCompositor::StudioFrameCompositor(StudioFrameCompositorConfiguration configuration, FirstLook first)
    : m_config(std::move(configuration)), m_style(m_config.style), m_subtitleLayer(m_config.subtitles) {
    configure();
    m_layout = std::move(first.layout);
    m_backdrop = std::move(first.backdrop);
}

std::unique_ptr<StudioFrameCompositor> StudioFrameCompositor::makeSibling() const {
    StudioFrameCompositorConfiguration config = m_config;
    if (config.cameraCutout) {
        if (auto own = config.cameraCutout->sibling()) config.cameraCutout = std::move(own);
    }
    if (m_currentLook) return std::make_unique<StudioFrameCompositor>(std::move(config));
    return std::make_unique<StudioFrameCompositor>(std::move(config), FirstLook{m_layout, m_backdrop});
}

void StudioFrameCompositor::configure() {
    m_config.videoCropRect = normalizedVideoCrop(m_config.videoCropRect);
    if (!m_config.screenLayerCache) m_config.screenLayerCache = std::make_shared<StudioScreenLayerCache>();
    m_screenLayerCache = m_config.screenLayerCache;
    m_hasAngles = (m_config.viewport && m_config.viewport->hasAngles()) ||
                  zoom::CardAngle::besideTilt(m_config.style.camera).has_value();
    if (m_config.lookTrack) {
        for (const auto& entry : m_config.lookTrack->entries) {
            m_hasAngles = m_hasAngles || zoom::CardAngle::besideTilt(entry.style.camera).has_value();
        }
    }
}

LookResources StudioFrameCompositor::makeLookResources(const StudioLookMoment& look) const {
    const QSizeF canvas(m_config.canvasSize);
    const auto layoutOf = [&](const RecordingStudioStyle& style) {
        RecordingStudioLayout layout = RecordingStudioLayout::make(style, canvas, m_config.layoutInputs);
        return layout;
    };
    LookResources resources;
    if (m_config.laysOutByBaseStyle) {
        resources.layout = layoutOf(m_config.style);
    } else if (!look.cameraFrom) {
        resources.layout = layoutOf(look.style);
    } else {
        RecordingStudioLayout from = layoutOf(*look.cameraFrom);
        RecordingStudioLayout to = layoutOf(look.style);
        if (fillsFrame(look.cameraFrom->camera)) from = blendedTowardFullCamera(from, false, 1.0);
        if (fillsFrame(look.style.camera)) to = blendedTowardFullCamera(to, false, 1.0);
        resources.layout = interpolated(from, to, look.cameraMix);
    }
    // A card that can tilt draws its shadow per frame, for the frame's angle.
    const CardShadowInBackdrop baked = m_hasAngles ? CardShadowInBackdrop::left_out : CardShadowInBackdrop::included;
    QImage incoming = renderBackdrop(resources.layout, look.style, baked, m_config.canvasSize);
    if (!look.fadingBackground) {
        resources.backdrop = std::move(incoming);
        return resources;
    }
    RecordingStudioStyle outgoingStyle = look.style;
    outgoingStyle.background = *look.fadingBackground;
    outgoingStyle.backgroundBlur = look.fadingBackgroundBlur;
    QImage blended = renderBackdrop(resources.layout, outgoingStyle, baked, m_config.canvasSize);
    if (blended.isNull()) {
        resources.backdrop = std::move(incoming);
        return resources;
    }
    {
        QPainter painter(&blended);
        painter.setOpacity(std::clamp(look.backgroundMix, 0.0, 1.0));
        painter.drawImage(0, 0, incoming);
    }
    resources.backdrop = std::move(blended);
    return resources;
}

void StudioFrameCompositor::updateLook(double editorTime) {
    if (!m_config.lookTrack) return;
    StudioLookMoment look = m_config.lookTrack->moment(editorTime);
    if (m_currentLook && *m_currentLook == look) return;
    m_screenLayerCache->clear();
    const bool settled = !look.fadingBackground && !look.cameraFrom &&
                         std::any_of(m_config.lookTrack->entries.begin(), m_config.lookTrack->entries.end(),
                                     [&](const StudioLookTrack::Entry& entry) { return entry.style == look.style; });
    // The renderers of the look being left stay with it, for when it comes back.
    if (m_currentLook && !m_isInLookTransition) {
        if (LookResources* leaving = m_lookCache.find(*m_currentLook)) {
            for (const auto& renderer : {m_gpuRenderer, m_cardGpuRenderer}) {
                if (renderer) renderer->releaseFrameBuffers();
            }
            leaving->gpuRenderer = m_gpuRenderer;
            leaving->cardGpuRenderer = m_cardGpuRenderer;
        }
    }
    LookResources resources;
    if (!settled) {
        m_isInLookTransition = true;
        resources = makeLookResources(look);
    } else {
        m_isInLookTransition = false;
        if (const LookResources* kept = m_lookCache.find(look)) {
            resources = *kept;
        } else {
            resources = m_lookCache.insert(look, makeLookResources(look));
        }
    }
    m_layout = resources.layout;
    m_backdrop = resources.backdrop;
    m_gpuRenderer = resources.gpuRenderer;
    m_cardGpuRenderer = resources.cardGpuRenderer;
    m_style = look.style;
    m_cameraFillMix = !look.cameraFrom || fillsFrame(look.cameraFrom->camera) ? 1.0 : look.cameraMix;
    m_cameraFromIsVisible = look.cameraFrom && look.cameraFrom->camera.isVisible;
    m_currentLook = std::move(look);
}

QRectF StudioFrameCompositor::screenRect(double editorTime) const { return screenRect(editorTime, m_layout); }

QRectF StudioFrameCompositor::screenRect(double editorTime, const RecordingStudioLayout& withLayout) const {
    zoom::ViewportFrame frame;
    if (m_config.viewport) frame = m_config.viewport->frame(editorTime);
    const CropZoom zoom = videoCropZoom(frame.magnification, {frame.anchor.x, frame.anchor.y}, m_config.videoCropRect);
    const QSizeF size = withLayout.contentFillSize * zoom.magnification;
    const QPointF center = withLayout.cardRect.center();
    return {center.x() - zoom.anchor.x * size.width(), center.y() - zoom.anchor.y * size.height(), size.width(),
            size.height()};
}

double StudioFrameCompositor::zoomFill(double editorTime) const {
    if (!m_style.zoomFillsFrame || !m_config.viewport) return 0;
    const double amount = m_config.viewport->zoomAmount(editorTime);
    return amount > 0.0001 ? amount : 0;
}

RecordingStudioLayout StudioFrameCompositor::drawnLayout(double editorTime) const {
    const double fill = zoomFill(editorTime);
    return fill > 0 ? m_layout.fillingFrame(fill) : m_layout;
}

std::vector<QRectF> StudioFrameCompositor::screenSamples(double editorTime) const {
    if (!m_config.timing.motionBlurEnabled || !(m_config.timing.framesPerSecond > 0)) return {screenRect(editorTime)};
    const double dt = 1.0 / m_config.timing.framesPerSecond;
    const QRectF a = screenRect(editorTime - dt / 2);
    const QRectF b = screenRect(editorTime + dt / 2);
    const double travel = std::max({std::abs(a.left() - b.left()), std::abs(a.top() - b.top()),
                                    std::abs(a.right() - b.right()), std::abs(a.bottom() - b.bottom())});
    const int n = motionBlurSampleCount(travel);
    if (n == 1) return {screenRect(editorTime)};
    std::vector<QRectF> samples;
    samples.reserve(n);
    for (int i = 0; i < n; ++i) samples.push_back(screenRect(editorTime - dt / 2 + (i + 0.5) * dt / n));
    return samples;
}

const QImage& StudioFrameCompositor::screenSource(const QImage& graded, const std::vector<QRectF>& samples) {
    double largestWidth = 0;
    double largestHeight = 0;
    for (const QRectF& rect : samples) {
        largestWidth = std::max(largestWidth, rect.width());
        largestHeight = std::max(largestHeight, rect.height());
    }
    const int width = static_cast<int>(std::ceil(2 * largestWidth));
    const int height = static_cast<int>(std::ceil(2 * largestHeight));
    if (width < 1 || height < 1 || (graded.width() <= width && graded.height() <= height)) return graded;
    if (m_config.reducesScreenByHalves) return halvedScreenSource(graded, QSizeF(largestWidth, largestHeight));
    const QSize target(std::min(width, graded.width()), std::min(height, graded.height()));
    if (m_reduced.sourceKey == graded.cacheKey() && m_reduced.image.size() == target) return m_reduced.image;
    if (m_reduced.image.size() != target) m_reduced.image = QImage(target, QImage::Format_ARGB32_Premultiplied);
    if (m_reduced.image.isNull()) return graded;
    areaReduce(graded.format() == QImage::Format_ARGB32_Premultiplied
                   ? graded
                   : graded.convertToFormat(QImage::Format_ARGB32_Premultiplied),
               m_reduced.image);
    m_reduced.sourceKey = graded.cacheKey();
    return m_reduced.image;
}

const QImage& StudioFrameCompositor::halvedScreenSource(const QImage& graded, QSizeF sample) {
    int halvings = 0;
    for (QSize size = graded.size(); size.width() / 2 >= sample.width() && size.height() / 2 >= sample.height();
         size /= 2) {
        ++halvings;
    }
    if (halvings == 0) return graded;
    std::vector<QImage>& halves = m_reduced.halves;
    if (m_reduced.sourceKey == graded.cacheKey() && halves.size() == static_cast<std::size_t>(halvings)) {
        return halves.back();
    }
    halves.resize(static_cast<std::size_t>(halvings));
    // A player's picture is halved as it stands: a premultiplied copy of a 1080p picture would
    // be 8 MB to map, fill and unmap again for every frame.
    const bool readable = graded.format() == QImage::Format_ARGB32_Premultiplied ||
                          graded.format() == QImage::Format_RGBA8888;
    const QImage premultiplied = readable ? graded : graded.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage* from = &premultiplied;
    for (QImage& half : halves) {
        halveReduce(*from, half);
        if (half.isNull()) {
            halves.clear();
            m_reduced.sourceKey = 0;
            return graded;
        }
        from = &half;
    }
    m_reduced.sourceKey = graded.cacheKey();
    return halves.back();
}

void StudioFrameCompositor::drawScreen(QPainter& painter, const QImage& source, const std::vector<QRectF>& samples,
                                       const QRect& area) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setClipPath(roundedRectPath(m_layout.cardRect, m_layout.cardCornerRadius), Qt::IntersectClip);
    const QRect card = m_layout.cardRect.toAlignedRect().intersected(area);
    if (samples.size() >= kHalfSizeSamples && !card.isEmpty()) {
        // Many samples blur the picture anyway: average them at half the card's size, then
        // draw the average once at full size.
        const QSize half((card.width() + 1) / 2, (card.height() + 1) / 2);
        if (m_blurAccumulator.size() != half) m_blurAccumulator = QImage(half, QImage::Format_ARGB32_Premultiplied);
        if (!m_blurAccumulator.isNull()) {
            m_blurAccumulator.fill(Qt::transparent);
            {
                QPainter accumulate(&m_blurAccumulator);
                accumulate.setRenderHint(QPainter::SmoothPixmapTransform);
                accumulate.scale(0.5, 0.5);
                accumulate.translate(-card.topLeft());
                for (std::size_t i = 0; i < samples.size(); ++i) {
                    accumulate.setOpacity(1.0 / static_cast<double>(i + 1));
                    accumulate.drawImage(samples[i], source);
                }
            }
            painter.drawImage(QRectF(card), m_blurAccumulator);
            painter.restore();
            return;
        }
    }
    // Sample i at alpha 1/i over the ones before leaves the equal-weight average.
    for (std::size_t i = 0; i < samples.size(); ++i) {
        painter.setOpacity(1.0 / static_cast<double>(i + 1));
        painter.drawImage(samples[i], source);
    }
    painter.restore();
}

bool StudioFrameCompositor::drawScreenOnGpu(const QImage& graded, const std::vector<QRectF>& samples, QImage& into,
                                            bool tilted) {
    std::shared_ptr<GpuScreenRenderer>& renderer = tilted ? m_cardGpuRenderer : m_gpuRenderer;
    if (!renderer) {
        const QPainterPath card = roundedRectPath(m_layout.cardRect, m_layout.cardCornerRadius);
        const QSizeF canvas(m_config.canvasSize);
        if (tilted) {
            renderer = GpuScreenRenderer::make(m_config.gpuDevice, nullptr, card, true, canvas);
        } else {
            // The flat card's backdrop holds its shadow: a look that can tilt draws that per frame.
            QImage flat = m_backdrop;
            if (m_hasAngles && !flat.isNull()) {
                flat = flat.convertToFormat(QImage::Format_ARGB32_Premultiplied);
                QPainter painter(&flat);
                drawCardShadow(painter, zoom::CardAngle::flat());
            }
            renderer = GpuScreenRenderer::make(m_config.gpuDevice, flat.isNull() ? nullptr : &flat, card, false, canvas);
        }
    }
    const QImage source = graded.format() == QImage::Format_ARGB32_Premultiplied
                              ? graded
                              : graded.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (!renderer || !renderer->render(source, samples, into)) {
        m_gpuFailed = true;
        return false;
    }
    ++m_gpuFrameCount;
    return true;
}

StudioCardScreenLayer& StudioFrameCompositor::cardScreenLayer() {
    if (!m_cardScreenLayer ||
        !m_cardScreenLayer->isFor(m_config.canvasSize, m_layout.cardRect, m_layout.cardCornerRadius)) {
        m_cardScreenLayer.emplace(m_config.canvasSize, m_layout.cardRect, m_layout.cardCornerRadius);
    }
    return *m_cardScreenLayer;
}

bool StudioFrameCompositor::showsCamera(double sourceTime) const {
    if (m_style.camera.isVisible || m_cameraFromIsVisible) return true;
    // A camera moment shows the camera whatever the look says.
    if (m_config.cameraScenes.empty()) return false;
    return RecordingCameraScene::fullCameraAmount(m_config.cameraScenes, sourceTime, m_config.cameraSceneSpan) > 0 ||
           RecordingCameraScene::framedScene(m_config.cameraScenes, sourceTime, m_config.cameraSceneSpan).amount > 0;
}

void StudioFrameCompositor::drawCamera(QPainter& painter, const QImage& camera, double editorTime, double sourceTime) {
    m_lastPopOutPlacement.reset();
    const RecordingCameraBubbleSettings& settings = m_style.camera;
    double fullAmount = 0;
    RecordingCameraScene::Strength scene;
    if (fillsFrame(settings)) {
        fullAmount = m_cameraFillMix;
    } else {
        fullAmount = RecordingCameraScene::fullCameraAmount(m_config.cameraScenes, sourceTime, m_config.cameraSceneSpan);
        scene = RecordingCameraScene::framedScene(m_config.cameraScenes, sourceTime, m_config.cameraSceneSpan);
    }
    const double zoomAmount = m_config.viewport ? m_config.viewport->zoomAmount(editorTime) : 0.0;
    RecordingStudioLayout placed = m_layout.shrinkingBubble(settings, zoomAmount);
    placed = blendedTowardFullCamera(placed, placesCameraBesideScreen(settings.layout), fullAmount);
    placed = blendedTowardCameraScene(placed, scene.look, scene.amount);
    const QRectF bubble = placed.bubbleRect;
    const double radius = placed.bubbleCornerRadius;
    if (!(bubble.width() > 0) || camera.width() <= 0 || camera.height() <= 0) return;

    const double fill = std::max(bubble.width() / camera.width(), bubble.height() / camera.height());
    const QSizeF drawSize(camera.width() * fill, camera.height() * fill);
    const QRectF drawRect(bubble.center().x() - drawSize.width() / 2, bubble.center().y() - drawSize.height() / 2,
                          drawSize.width(), drawSize.height());
    const QSizeF canvas(m_config.canvasSize);
    const bool popsOut = settings.isVisible && settings.layout == RecordingCameraLayout::cutout && fullAmount < 0.01 &&
                         scene.amount < 0.01;
    std::optional<QRectF> popOutRect;
    if (popsOut) {
        // The person's rectangle has the camera's own shape; the picture fits inside it.
        const double widthShare = camera.width() / std::max(1.0, static_cast<double>(camera.height()));
        popOutRect = RecordingStudioLayout::popOutCameraRect(
            bubble, widthShare, gradientColors(settings.popOutBackdrop) ? std::nullopt : std::optional<QSizeF>(canvas));
    }
    m_lastCameraDrawSize = popOutRect ? popOutRect->size() : drawSize;
    const auto& processed = m_processedCamera;
    if (popOutRect) {
        m_lastPopOutPlacement = StudioPopOutPlacement{.mirrored = settings.mirrored,
                                                      .hasBackdrop = gradientColors(settings.popOutBackdrop).has_value(),
                                                      .bubble = bubble,
                                                      .popOutRect = *popOutRect,
                                                      .canvas = canvas,
                                                      .grade = settings.grade};
        const bool cutOut = processed && !processed->blur;
        if (cutOut && processed->popOut && processed->popOut->placement == *m_lastPopOutPlacement) {
            m_cameraBubble.drawPopOutCamera(painter, *processed->popOut, settings.popOutBackdrop);
            return;
        }
        const QImage person =
            cutOut ? m_processedCameraGrader.grade(processed->picture, StudioColorGrader::Caching::cacheable, settings.grade)
                   : QImage();
        if (!person.isNull() || m_cameraIsPumped) {
            m_cameraBubble.drawPopOutCamera(painter, person, settings.mirrored, settings.popOutBackdrop, bubble,
                                                 *popOutRect, canvas);
            return;
        }
    }
    const bool blursBackground = settings.isVisible && settings.layout != RecordingCameraLayout::cutout &&
                                 settings.backgroundBlur != RecordingCameraBackgroundBlur::off;
    QImage picture;
    if (blursBackground && processed && processed->blur) {
        picture =
            m_processedCameraGrader.grade(processed->picture, StudioColorGrader::Caching::cacheable, settings.grade);
    }
    if (picture.isNull()) {
        const std::optional<QImage> scaled = m_cameraScaler.scale(
            camera, popOutRect ? StudioCameraBubble::fittedRect(camera.size(), *popOutRect).size() : drawSize);
        const QImage graded =
            m_cameraGrader.grade(scaled ? *scaled : camera, StudioColorGrader::Caching::uncached, settings.grade);
        if (graded.isNull()) return;
        if (popOutRect && m_config.cameraCutout) {
            if (const auto person = m_config.cameraCutout->personCutout(graded)) {
                m_cameraBubble.drawPopOutCamera(painter, *person, settings.mirrored, settings.popOutBackdrop,
                                                     bubble, *popOutRect, canvas);
                return;
            }
        }
        picture = m_cameraBubble.blurredBubbleImage(m_config.cameraCutout.get(), settings, camera, graded, drawSize)
                      .value_or(graded);
    }

    const QPainterPath clip = roundedRectPath(bubble, radius);
    const double shorter = std::min(canvas.width(), canvas.height());
    if (const auto shadow = m_cameraBubble.bubbleShadow(bubble, radius, canvas)) {
        painter.drawImage(shadow->rect.topLeft(), shadow->image);
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setClipPath(clip, Qt::IntersectClip);
    if (settings.mirrored) {
        painter.translate(drawRect.center().x(), 0);
        painter.scale(-1, 1);
        painter.translate(-drawRect.center().x(), 0);
    }
    painter.drawImage(drawRect, picture);
    painter.restore();

    const double lineWidth = std::max(0.5, 0.001 * shorter);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen ring(QColor::fromRgbF(1, 1, 1, 0.22));
    ring.setWidthF(lineWidth);
    painter.setPen(ring);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(roundedRectPath(bubble.adjusted(lineWidth / 2, lineWidth / 2, -lineWidth / 2, -lineWidth / 2), radius));
    painter.restore();
}

zoom::CardAngle StudioFrameCompositor::cardAngle(double editorTime) const {
    if (!m_hasAngles || m_config.laysOutByBaseStyle) return zoom::CardAngle::flat();
    zoom::CardAngle angle = m_config.viewport ? m_config.viewport->angle(editorTime) : zoom::CardAngle::flat();
    if (isFlat(angle)) {
        if (const auto beside = zoom::CardAngle::besideTilt(m_style.camera)) angle = *beside;
    }
    return angle;
}

void StudioFrameCompositor::drawCardShadow(QPainter& painter, const zoom::CardAngle& angle) {
    const double strength = cardShadowStrength(m_style);
    if (strength <= 0) return;
    const QSizeF canvas(m_config.canvasSize);
    const CardShadow parameters = m_style.cardShadow(std::min(canvas.width(), canvas.height()));
    const auto& cached = m_cardShadowImage;
    const CardShadowKey key{angle, strength, m_layout.cardRect, m_layout.cardCornerRadius, parameters};
    if (cached && cached->key == key) {
        painter.drawImage(cached->rect.topLeft(), cached->image);
        return;
    }
    QPainterPath outline;
    if (isFlat(angle) || m_layout.turnArea) {
        outline = roundedRectPath(m_layout.cardRect, m_layout.cardCornerRadius);
    } else {
        const auto projection = angle.projection(m_layout.cardRect, QRectF(QPointF(0, 0), m_layout.canvasSize));
        const auto corners = projection.quad.points();
        outline.addPolygon(QPolygonF({corners[0], corners[1], corners[2], corners[3], corners[0]}));
    }
    const double margin = 2.5 * parameters.radius + 8 + std::max(std::abs(parameters.offsetX), std::abs(parameters.offsetY));
    const QRect rect = outline.boundingRect()
                           .adjusted(-margin, -margin, margin, margin)
                           .toAlignedRect()
                           .intersected(QRect(QPoint(0, 0), m_config.canvasSize));
    if (rect.isEmpty()) return;
    QImage image(rect.size(), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return;
    image.fill(Qt::transparent);
    {
        QPainter shadow(&image);
        shadow.translate(-rect.topLeft() + QPointF(parameters.offsetX, 0));
        annotation::drawShapeShadow(shadow, outline, {parameters.offsetY, parameters.radius / 2, parameters.opacity},
                                    nullptr);
    }
    painter.drawImage(rect.topLeft(), image);
    m_cardShadowImage = CardShadowImage{key, QRectF(rect), std::move(image)};
}

void StudioFrameCompositor::drawProjectedCard(QPainter& painter, const QImage& layer, QPoint origin,
                                              const zoom::CardAngle& angle) const {
    // The whole card, also where it reaches past the canvas: tilted, that part comes into view.
    const QRect card = m_layout.cardRect.toAlignedRect().intersected(QRect(origin, layer.size()));
    if (card.isEmpty()) return;
    const QRectF area = m_layout.turnArea ? *m_layout.turnArea : QRectF(QPointF(0, 0), m_layout.canvasSize);
    const auto projection = angle.projection(m_layout.cardRect, area);
    // A corner whose w is about 0 keeps its flat position (the homography's guard).
    QPolygonF from;
    QPolygonF to;
    for (const QPointF& corner : {QPointF(card.left(), card.top()), QPointF(card.left() + card.width(), card.top()),
                                  QPointF(card.left() + card.width(), card.top() + card.height()),
                                  QPointF(card.left(), card.top() + card.height())}) {
        from << corner;
        to << projection.forward.map(corner);
    }
    QTransform transform;
    if (!QTransform::quadToQuad(from, to, transform)) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_layout.turnArea) {
        painter.setClipPath(roundedRectPath(*m_layout.turnArea, m_layout.cardCornerRadius), Qt::IntersectClip);
    }
    painter.setTransform(transform, true);
    painter.drawImage(QRectF(card), layer, QRectF(card.translated(-origin)));
    painter.restore();
}

std::expected<void, StudioRenderError> StudioFrameCompositor::render(const QImage& screen, const QImage* camera,
                                                                     bool sourceRepeats, QImage& destination,
                                                                     double editorTime, double sourceTime,
                                                                     StudioCanvasMemo* memo) {
    updateLook(editorTime);
    LayoutRestorer restorer(m_layout);
    bool zoomFilled = false;
    if (const double fill = zoomFill(editorTime); fill > 0) {
        m_layout = m_layout.fillingFrame(fill);
        zoomFilled = true;
    }
    if (destination.size() != m_config.canvasSize || destination.format() != QImage::Format_ARGB32_Premultiplied) {
        return std::unexpected(StudioRenderError::writerFailed);
    }

    const QImage graded = m_screenGrader.grade(screen, StudioColorGrader::Caching::cacheable, m_style.screenGrade);
    const std::vector<QRectF> samples = screenSamples(editorTime);
    const std::optional<StudioMotionBackground>& motion = m_style.motionBackground;

    const zoom::CardAngle angle = cardAngle(editorTime);
    const bool tilted = !isFlat(angle);
    const bool eligible = !m_hasAngles && !zoomFilled && !m_config.bypassScreenCache && !motion && samples.size() == 1;
    // Whether this frame's screen layer would go to the GPU: a copy drawn the other way isn't taken.
    const bool triesGpu = m_config.gpuDevice && !m_config.forceCpuRenderer && !m_gpuFailed && !zoomFilled &&
                          !m_isInLookTransition && !motion && samples.size() <= GpuScreenRenderer::kMaximumSamples &&
                          !graded.isNull() && !tilted;
    const qint64 backdropKey = m_backdrop.isNull() ? 0 : m_backdrop.cacheKey();
    bool hit = false;
    if (eligible) {
        hit = m_screenLayerCache->lookup(graded, destination, samples.front(), {backdropKey, triesGpu});
        if (hit) ++m_reusedScreenFrameCount;
    }
    m_screenLayerCache->releaseBefore(editorTime);
    bool keepForNext = false;
    if (eligible && sourceRepeats && m_config.timing.framesPerSecond > 0) {
        keepForNext = sameRect(screenRect(editorTime + m_config.frameStep / m_config.timing.framesPerSecond), samples.front());
    }

    // A card filling the frame in another shape than the canvas reaches past it; the flat layer
    // of a tilted card holds all of it, for the tilt brings the part beyond the canvas into view.
    const QRect canvasArea(QPoint(0, 0), m_config.canvasSize);
    const QRect tiltArea = tilted ? canvasArea.united(m_layout.cardRect.toAlignedRect()) : canvasArea;
    if (tilted) {
        if (m_tiltLayer.size() != tiltArea.size()) {
            m_tiltLayer = QImage(tiltArea.size(), QImage::Format_ARGB32_Premultiplied);
        }
        if (m_tiltLayer.isNull()) return std::unexpected(StudioRenderError::writerFailed);
    }

    // The screen layer on the GPU, when the frame allows it: a flat card straight into the
    // frame over its backdrop, a tilted one onto its clear layer (one the canvas holds).
    bool gpuDrew = false;
    if (!hit && m_config.gpuDevice && !m_config.forceCpuRenderer && !m_gpuFailed && !zoomFilled &&
        !m_isInLookTransition && !motion && samples.size() <= GpuScreenRenderer::kMaximumSamples &&
        !graded.isNull() && tiltArea == canvasArea) {
        gpuDrew = drawScreenOnGpu(graded, samples, tilted ? m_tiltLayer : destination, tilted);
    }

    // Else a flat card's screen layer by hand, when nothing but the backdrop lies under it; a
    // layout that changes from frame to frame (a look's easing, a zoom filling the frame) is
    // left to the painter.
    bool layerDrawn = gpuDrew && !tilted;
    bool cardLayerDrawn = false;
    if (!hit && !layerDrawn && !tilted && !m_hasAngles && !zoomFilled && !m_isInLookTransition && !motion &&
        !graded.isNull()) {
        StudioCardScreenLayer& cardLayer = cardScreenLayer();
        const StudioCanvasMemo now{true,
                                   backdropKey,
                                   m_config.canvasSize,
                                   m_layout.cardRect,
                                   m_layout.cardCornerRadius,
                                   cardLayer.drawnOverKeptBackdrop()};
        const bool backdropKept = memo && memo->holdsBackdrop && memo->sameBackdropAs(now);
        cardLayerDrawn = samples.size() <= StudioCardScreenLayer::kMaximumSamples &&
                         cardLayer.draw(m_backdrop, screenSource(graded, samples), samples, destination, backdropKept);
        layerDrawn = cardLayerDrawn;
        if (memo) *memo = now;
    }
    // The backdrop stays as drawn away from the card only when nothing but the pointer, drawn
    // through the card's shape, comes over the card layer.
    if (memo) {
        memo->holdsBackdrop = cardLayerDrawn && !(camera && showsCamera(sourceTime)) && !m_config.keystrokes &&
                              m_config.annotations.empty() && !m_config.subtitles.subtitles;
    }

    QPainter painter(&destination);
    if (!painter.isActive()) return std::unexpected(StudioRenderError::writerFailed);
    const QRectF canvas(QPointF(0, 0), QSizeF(m_config.canvasSize));
    if (!hit && !layerDrawn) {
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        if (motion) {
            painter.fillRect(canvas, Qt::black);
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            drawMotionBackground(painter, *motion, editorTime, canvas);
        } else if (!m_backdrop.isNull()) {
            // Zoom-filled frames too: the grown card covers the baked card and most of its shadow.
            painter.drawImage(0, 0, m_backdrop);
        } else {
            painter.fillRect(canvas, Qt::black);
        }
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        if (m_hasAngles || motion) drawCardShadow(painter, angle);
    }

    // The screen layer: the frame itself, or for a tilted card a flat layer projected afterwards.
    QPainter tiltPainter;
    QPainter* layer = &painter;
    if (tilted) {
        if (!gpuDrew) m_tiltLayer.fill(Qt::transparent);
        if (!tiltPainter.begin(&m_tiltLayer)) return std::unexpected(StudioRenderError::writerFailed);
        tiltPainter.translate(-tiltArea.topLeft());
        layer = &tiltPainter;
    }
    const QImage& layerImage = tilted ? m_tiltLayer : destination;
    if (!hit && !gpuDrew && !layerDrawn && !graded.isNull()) {
        drawScreen(*layer, screenSource(graded, samples), samples, tiltArea);
    }
    if (keepForNext) {
        // Kept for this compositor's next frame; a sibling's frame in between may take it too.
        const double next = editorTime + m_config.frameStep / m_config.timing.framesPerSecond;
        m_screenLayerCache->store(graded, destination, samples.front(), {backdropKey, hit ? triesGpu : gpuDrew}, next);
    }

    const bool cameraFirst = camera && fillsFrame(m_style.camera);
    const auto drawKeystrokes = [&](QPainter& into) {
        if (!m_config.keystrokes) return;
        if (const auto caption = m_config.keystrokes->frame(sourceTime)) {
            drawKeystrokeCaption(into, *caption, m_config.keystrokePlacement, m_layout.cardRect);
        }
    };
    const auto drawMarks = [&](QPainter& into, const QImage& soFar) {
        if (m_config.annotations.empty()) return;
        drawAnnotationLayer(into, soFar, m_config.annotations, sourceTime, screenRect(editorTime), m_layout.cardRect,
                            m_layout.cardCornerRadius, m_config.emphasizedAnnotationID);
    };
    if (!cameraFirst) drawMarks(*layer, layerImage);
    if (m_config.pointer && !m_style.hidesCursor) {
        const PointerLook look{m_style.cursorStyle, m_style.cursorScale, m_style.clickRippleSize,
                               m_config.showsPressEffects,
                               m_style.cursorTilts, m_style.cursorSquishes, m_config.pointerBlurScale};
        m_pointerLayer.draw(*layer, *m_config.pointer, look, m_layout, screenRect(editorTime), editorTime);
    }
    if (!cameraFirst) drawKeystrokes(*layer);
    if (tilted) {
        tiltPainter.end();
        drawProjectedCard(painter, m_tiltLayer, tiltArea.topLeft(), angle);
    }
    if (camera && showsCamera(sourceTime)) drawCamera(painter, *camera, editorTime, sourceTime);
    if (cameraFirst) {
        drawMarks(painter, destination);
        drawKeystrokes(painter);
    }
    const double fullCamera =
        fillsFrame(m_style.camera)
            ? 1.0
            : RecordingCameraScene::fullCameraAmount(m_config.cameraScenes, sourceTime, m_config.cameraSceneSpan);
    m_subtitleLayer.draw(painter, m_layout, fullCamera, sourceTime);
    return {};
}

}  // namespace studio::render

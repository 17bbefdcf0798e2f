#include "studio/view/StudioCanvas.h"

#include <algorithm>
#include <cmath>

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "annotation/editor/view/AnnotationZoomControl.h"
#include "studio/document/RecordingClipTransition.h"
#include "studio/model/RecordingStudioModel.h"
#include "studio/render/SegmentedCameraCutout.h"
#include "studio/render/StudioFrameViewport.h"
#include "studio/view/StudioPreviewGeometry.h"

namespace studio {

namespace {

QRectF unitRect(const UnitRect& r) { return {r.x, r.y, r.width, r.height}; }
UnitRect toUnitRect(const QRectF& r) { return {r.x(), r.y(), r.width(), r.height()}; }

// A pointer to a timeline the model owns: the canvas rebuilds its renderer whenever the model
// replaces one, before the next frame reads it.
template <typename T>
std::shared_ptr<const T> borrowed(const T& value) {
    return std::shared_ptr<const T>(std::shared_ptr<const T>(), &value);
}

}  // namespace

// --- Crop overlay ----------------------------------------------------------------------------

VideoCropOverlay::VideoCropOverlay(VideoCropTarget target, QWidget* parent)
    : QWidget(parent), m_target(std::move(target)) {
    setObjectName("videoCropOverlay");
    setAttribute(Qt::WA_TranslucentBackground);
    setMouseTracking(true);
}

void VideoCropOverlay::setVideoFrame(const QRectF& frame) {
    if (frame == m_videoFrame) return;
    m_videoFrame = frame;
    update();
}

QRectF VideoCropOverlay::cropRect() const {
    return annotation::cropRectInView(m_target.workingCrop().normalized(), m_videoFrame);
}

std::vector<annotation::CropHandle> VideoCropOverlay::handles() const {
    return annotation::visibleCropHandles(m_target.aspect());
}

QPointF VideoCropOverlay::handlePoint(annotation::CropHandle handle) const {
    return annotation::cropHandlePosition(handle, cropRect());
}

std::optional<std::optional<annotation::CropHandle>> VideoCropOverlay::hitTest(QPointF point) const {
    // Handles lie over the move area, the last drawn first.
    const auto list = handles();
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        const QPointF centre = handlePoint(*it);
        if (QRectF(centre.x() - 15, centre.y() - 15, 30, 30).contains(point)) return std::optional(*it);
    }
    const QRectF r = cropRect();
    const QSizeF area(std::max(1.0, r.width()), std::max(1.0, r.height()));
    if (QRectF(r.center() - QPointF(area.width() / 2, area.height() / 2), area).contains(point))
        return std::optional<annotation::CropHandle>();
    return std::nullopt;
}

void VideoCropOverlay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r = cropRect();

    QPainterPath shade;
    shade.setFillRule(Qt::OddEvenFill);
    shade.addRect(m_videoFrame);
    shade.addRect(r);
    painter.fillPath(shade, QColor(0, 0, 0, 140));

    painter.setPen(QPen(QColor(255, 255, 255, 89), 0.75));
    for (int k = 1; k <= 2; ++k) {
        const double x = r.left() + r.width() * k / 3;
        const double y = r.top() + r.height() * k / 3;
        painter.drawLine(QPointF(x, r.top()), QPointF(x, r.bottom()));
        painter.drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
    }
    // The border, stroked inside its edge, over a faint dark line for its shadow.
    painter.setPen(QPen(QColor(0, 0, 0, 77), 2.5));
    painter.drawRect(r.adjusted(0.75, 0.75, -0.75, -0.75));
    painter.setPen(QPen(QColor(255, 255, 255, 242), 1.5));
    painter.drawRect(r.adjusted(0.75, 0.75, -0.75, -0.75));

    for (const auto handle : handles()) {
        const QPointF centre = handlePoint(handle);
        QSizeF size(13, 13);
        double radius = 2.5;
        if (!annotation::isCornerHandle(handle)) {
            const bool horizontal = handle == annotation::CropHandle::top || handle == annotation::CropHandle::bottom;
            size = horizontal ? QSizeF(26, 7) : QSizeF(7, 26);
            radius = 3;
        }
        const QRectF knob(centre - QPointF(size.width() / 2, size.height() / 2), size);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 60));
        painter.drawRoundedRect(knob.translated(0, 0.5).adjusted(-1, -1, 1, 1), radius + 1, radius + 1);
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(knob, radius, radius);
        if (annotation::isCornerHandle(handle)) {
            painter.setPen(QPen(QColor(0, 0, 0, 46), 0.5));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(knob.adjusted(0.25, 0.25, -0.25, -0.25), radius, radius);
        }
    }
}

void VideoCropOverlay::mousePressEvent(QMouseEvent* event) {
    const auto hit = event->button() == Qt::LeftButton ? hitTest(event->position()) : std::nullopt;
    if (!hit) {
        event->ignore();
        return;
    }
    m_drag = Drag{*hit, event->position()};
    m_moveStartCrop.reset();
    event->accept();
}

void VideoCropOverlay::mouseMoveEvent(QMouseEvent* event) {
    if (!m_drag) return;
    const QRectF vf = m_videoFrame;
    if (!(vf.width() > 0) || !(vf.height() > 0)) return;
    const QPointF location = event->position();
    if (m_drag->handle) {
        m_target.dragWorkingCropHandle(*m_drag->handle, QPointF((location.x() - vf.left()) / vf.width(),
                                                                (location.y() - vf.top()) / vf.height()));
        return;
    }
    if (!m_moveStartCrop) m_moveStartCrop = m_target.workingCrop().normalized();
    const QPointF translation = location - m_drag->origin;
    m_target.moveWorkingCrop(*m_moveStartCrop, QPointF(translation.x() / vf.width(), translation.y() / vf.height()));
}

void VideoCropOverlay::mouseReleaseEvent(QMouseEvent*) {
    m_drag.reset();
    m_moveStartCrop.reset();
}

// --- Canvas ----------------------------------------------------------------------------------

StudioCanvas::StudioCanvas(RecordingStudioModel& model, QWidget* parent) : QWidget(parent), m_model(model) {
    setObjectName("studioCanvas");
    setMinimumSize(100, 100);
    if (auto* analysis = model.imageAnalysis()) {
        m_cameraCutout = std::make_shared<render::SegmentedCameraCutout>(
            *analysis, render::SegmentedCameraCutout::PersonQuality::balanced);
    }
    m_timer.setInterval(1000 / 60);
    connect(&m_timer, &QTimer::timeout, this, qOverload<>(&QWidget::update));

    VideoCropTarget target{
        .workingCrop = [&model] { return unitRect(model.workingVideoCropRect()); },
        .aspect = [&model] { return model.videoCropAspect(); },
        .moveWorkingCrop =
            [&model](const QRectF& start, QPointF offset) {
                model.moveVideoCrop(toUnitRect(start), QSizeF(offset.x(), offset.y()));
            },
        .dragWorkingCropHandle =
            [&model](annotation::CropHandle handle, QPointF point) {
                model.dragVideoCropHandle(handle, UnitPoint{point.x(), point.y()});
            },
    };
    m_cropOverlay = new VideoCropOverlay(std::move(target), this);
    m_badge = new annotation::CropResolutionBadge(this);
    m_badge->setAttribute(Qt::WA_TransparentForMouseEvents);

    connect(&m_model, &RecordingStudioModel::propertyChanged, this, &StudioCanvas::modelChanged);
    m_model.screenPlayer().setFrameHandler([this] {
        if (!m_model.isPlaying()) update();
    });
    placeOverlays();
}

StudioCanvas::~StudioCanvas() { m_model.screenPlayer().setFrameHandler({}); }

QRectF StudioCanvas::canvasRect() const { return studioCanvasRect(studioPreviewTargetSize(m_model), QSizeF(size())); }

void StudioCanvas::modelChanged(StudioProperty property) {
    switch (property) {
    case StudioProperty::isPlaying:
        if (m_model.isPlaying())
            m_timer.start();
        else
            m_timer.stop();
        break;
    case StudioProperty::currentTime:
    case StudioProperty::hoverPreviewTime:
    case StudioProperty::timelineHoverTime:
    case StudioProperty::workingVideoCropRect:
    case StudioProperty::exportState:
    case StudioProperty::shareState:
    case StudioProperty::saveFlash:
    case StudioProperty::hasUnsavedChanges:
    case StudioProperty::undoRevision:
    case StudioProperty::activeTranscriptWordIndex:
        break;
    default:
        m_configurationDirty = true;
        break;
    }
    placeOverlays();
    if (!m_model.isPlaying()) update();
}

void StudioCanvas::placeOverlays() {
    const QRectF canvas = canvasRect();
    const bool cropping = m_model.isCroppingVideo();
    m_cropOverlay->setVisible(cropping);
    m_badge->setVisible(cropping);
    if (!cropping) return;
    m_cropOverlay->setGeometry(canvas.toAlignedRect());
    m_cropOverlay->setVideoFrame(studioPreviewLayout(m_model, canvas.size(), true).cardRect);
    m_cropOverlay->update();
    m_badge->setPixelSize(m_model.videoCropPixelSize());
    m_badge->adjustSize();
    const QPoint corner = canvas.toAlignedRect().bottomRight() - QPoint(12, 12);
    m_badge->move(corner - QPoint(m_badge->width(), m_badge->height()));
    m_badge->raise();
}

void StudioCanvas::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeOverlays();
}

render::StudioFrameCompositorConfiguration StudioCanvas::configuration(QSize pixels) const {
    const bool cropping = m_model.isCroppingVideo();
    render::StudioFrameCompositorConfiguration c;
    c.canvasSize = pixels;
    c.videoCropRect = cropping ? QRectF(0, 0, 1, 1) : normalizedVideoCrop(unitRect(m_model.videoCropRect()));
    c.style = m_model.style();
    if (!cropping) c.lookTrack = m_model.lookTrack();
    c.layoutInputs = studioPreviewLayoutInputs(m_model, cropping);
    if (!cropping) c.viewport = m_model.previewFrameViewport();
    const auto& manifest = m_model.manifest();
    if (!m_model.style().hidesCursor && manifest && manifest->pointerSynthesized.value_or(false)) {
        c.pointer = borrowed(m_model.pointerTimeline());
    }
    if (m_model.showsKeystrokes()) c.keystrokes = borrowed(m_model.keystrokeTimeline());
    c.keystrokePlacement = m_model.keystrokePlacement();
    if (m_model.showsSubtitles() && !m_model.subtitleCues().empty()) {
        c.subtitles.subtitles = borrowed(m_model.subtitleTimeline());
        c.subtitles.karaoke = borrowed(m_model.karaokeTimeline());
        c.subtitles.style = m_model.subtitleStyle();
    }
    c.cameraScenes = m_model.cameraScenes();
    c.cameraCutout = m_cameraCutout;
    const auto& segments = m_model.clipTimeline().segments;
    if (!segments.empty()) {
        const double start = segments.front().sourceStart;
        c.cameraSceneSpan = RecordingCameraScene::Span{start, std::max(start, segments.back().sourceEnd)};
    }
    c.framesPerSecond = 60;
    c.motionBlurEnabled = false;
    c.frameStep = 1;
    return c;
}

void StudioCanvas::compose(QSize pixels) {
    pixels = QSize(std::max(2, pixels.width() & ~1), std::max(2, pixels.height() & ~1));
    if (!m_compositor || m_configurationDirty || pixels != m_compositorSize) {
        m_compositor = std::make_unique<render::StudioFrameCompositor>(configuration(pixels));
        m_compositorSize = pixels;
        m_configurationDirty = false;
    }
    if (m_frame.size() != pixels) m_frame = QImage(pixels, QImage::Format_ARGB32_Premultiplied);

    const auto screen = m_model.screenPlayer().currentFrame();
    if (!screen && m_placeholder.isNull()) {
        const QSizeF video = m_model.videoSize();
        m_placeholder = QImage(QSize(std::max(2, int(video.width())), std::max(2, int(video.height()))),
                               QImage::Format_ARGB32_Premultiplied);
        m_placeholder.fill(Qt::black);
    }
    std::shared_ptr<const QImage> camera;
    if (m_model.hasCameraVideo()) camera = m_model.cameraPlayer().currentFrame();
    const double t = m_model.displayTime();
    (void)m_compositor->render(screen ? *screen : m_placeholder, camera ? camera.get() : nullptr, false, m_frame, t,
                               m_model.sourceTime(t));
    if (!m_model.isCroppingVideo()) {
        if (const auto window = m_model.clipTimeline().transitionWindow(t)) {
            const double blackness = window->blackness(t);
            if (blackness > 0.001) {
                QPainter painter(&m_frame);
                painter.fillRect(m_frame.rect(), QColor(0, 0, 0, int(std::round(blackness * 255))));
            }
        }
    }
    ++m_redraws;
}

void StudioCanvas::paintEvent(QPaintEvent*) {
    const QRectF canvas = canvasRect();
    const double ratio = devicePixelRatioF();
    compose(QSize(int(std::round(canvas.width() * ratio)), int(std::round(canvas.height() * ratio))));

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // A soft shadow under the canvas: rings of falling strength below the rounded card.
    painter.setPen(Qt::NoPen);
    for (int ring = 14; ring >= 1; ring -= 2) {
        painter.setBrush(QColor(0, 0, 0, int(36 * 0.14 * (1.0 - ring / 15.0))));
        painter.drawRoundedRect(canvas.translated(0, 5).adjusted(-ring / 2.0, -ring / 2.0, ring / 2.0, ring / 2.0),
                                10 + ring / 2.0, 10 + ring / 2.0);
    }
    QPainterPath clip;
    clip.addRoundedRect(canvas, 10, 10);
    painter.setClipPath(clip);
    painter.drawImage(canvas, m_frame);
}

}  // namespace studio

#include "studio/view/StudioCanvas.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include "annotation/editor/view/AnnotationCropOverlay.h"
#include "annotation/editor/view/AnnotationZoomControl.h"
#include "studio/document/RecordingClipTransition.h"
#include "studio/model/RecordingStudioModel.h"
#include "studio/render/StudioFrameViewport.h"
#include "studio/view/StudioPreviewGeometry.h"
#include "ui/Shadow.h"
#include "ui/widgets/EditorChrome.h"
#include "ui/widgets/EditorCapsule.h"
#include "ui/widgets/InspectorViews.h"

namespace studio {

namespace {

QRectF fromUnitRect(const UnitRect& r) { return {r.x, r.y, r.width, r.height}; }
UnitRect toUnitRect(const QRectF& r) { return {r.x(), r.y(), r.width(), r.height()}; }

// A pointer to a timeline the model owns: the canvas rebuilds its renderer whenever the model
// replaces one, before the next frame reads it.
template <typename T>
std::shared_ptr<const T> borrowed(const T& value) {
    return std::shared_ptr<const T>(std::shared_ptr<const T>(), &value);
}

}  // namespace

UnitPoint clampedCameraCenter(UnitPoint point, const RecordingCameraBubbleSettings& camera, QSizeF canvas) {
    const double m = std::min(canvas.width(), canvas.height());
    const double side = std::max(24.0, m * camera.size);
    QSizeF extent(side, side);
    switch (camera.layout) {
    case RecordingCameraLayout::portrait: extent = {0.75 * side, side}; break;
    case RecordingCameraLayout::wide: extent = {side, 0.75 * side}; break;
    case RecordingCameraLayout::cutout: extent = {side, 0.72 * side}; break;
    default: break;
    }
    const double halfW = canvas.width() > 0 ? std::min(0.5, extent.width() / 2 / canvas.width()) : 0;
    const double halfH = canvas.height() > 0 ? std::min(0.5, extent.height() / 2 / canvas.height()) : 0;
    return {std::clamp(point.x, halfW, 1 - halfW), std::clamp(point.y, halfH, 1 - halfH)};
}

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

void VideoCropOverlay::moveToNextCrop(const ui::MotionValue::Curve& curve) {
    if (ui::editorReduceMotion() || !isVisible()) return;
    const QRectF vf = m_videoFrame;
    if (!(vf.width() > 0) || !(vf.height() > 0)) return;
    const QRectF drawn = drawnCropRect();
    m_movesFrom = QRectF((drawn.x() - vf.x()) / vf.width(), (drawn.y() - vf.y()) / vf.height(),
                         drawn.width() / vf.width(), drawn.height() / vf.height());
    if (!m_move) m_move = new ui::MotionAnimation([this](double) { update(); }, 1, this);
    m_move->jumpTo(0);
    m_move->animateTo(1, curve);
}

QRectF VideoCropOverlay::drawnCropRect() const {
    const QRectF to = cropRect();
    if (!m_move || !m_move->isMoving() || m_drag) return to;
    const QRectF from = annotation::cropRectInView(m_movesFrom, m_videoFrame);
    const double t = m_move->value();
    const auto mix = [t](double a, double b) { return a + (b - a) * t; };
    return QRectF(QPointF(mix(from.left(), to.left()), mix(from.top(), to.top())),
                  QPointF(mix(from.right(), to.right()), mix(from.bottom(), to.bottom())));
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
        return std::optional<std::optional<annotation::CropHandle>>(std::in_place);  // the move area: no handle
    return std::nullopt;
}

void VideoCropOverlay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    annotation::paintCropFrame(painter, m_videoFrame, drawnCropRect(), m_target.aspect());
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
        m_cameraPump = std::make_unique<StudioCutoutCameraPump>(makeSegmentingCameraProcessor(*analysis),
                                                                model.mediaTask().poster);
        m_cameraPump->setFrameSource([&model]() -> std::shared_ptr<const QImage> {
            return model.hasCameraVideo() ? model.cameraPlayer().currentFrame() : nullptr;
        });
        m_cameraPump->setPictureHandler([this] {
            if (!m_model.isPlaying()) update();
        });
        connect(m_cameraPump.get(), &StudioCutoutCameraPump::foundNoPersonChanged, this, qOverload<>(&QWidget::update));
    }
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(PreviewRedrawSchedule::kInterval);
    connect(&m_timer, &QTimer::timeout, this, &StudioCanvas::redrawTimerTurned);

    VideoCropTarget target{
        .workingCrop = [&model] { return fromUnitRect(model.workingVideoCropRect()); },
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
    auto* hint = new ui::EditorCapsule(12, this);
    hint->setObjectName("noPersonHint");
    auto* hintText = new ui::TokenLabel(QStringLiteral("No person found"), ui::tokens::textSecondary, hint);
    hintText->setFont(ui::interfaceFont(12, QFont::Medium));
    hintText->setFixedHeight(26);
    hint->row()->addWidget(hintText);
    hint->setAttribute(Qt::WA_TransparentForMouseEvents);
    hint->hide();
    m_noPersonHint = hint;
    m_annotationOverlay = new StudioAnnotationEditOverlay(model, [this] { return m_placement; }, this);

    connect(&m_model, &RecordingStudioModel::propertyChanged, this, &StudioCanvas::modelChanged);
    m_model.screenPlayer().setFrameHandler([this] { pictureArrived(); });
    // The camera's picture after a seek may land after the screen's: paused, nothing else would
    // draw it. While playing the screen's pictures and the redraw turns draw the newest one.
    m_model.cameraPlayer().setFrameHandler([this] {
        if (!m_model.isPlaying()) update();
    });
    placeOverlays();
}

StudioCanvas::~StudioCanvas() {
    m_model.screenPlayer().setFrameHandler({});
    m_model.cameraPlayer().setFrameHandler({});
}

QRectF StudioCanvas::canvasRect() const { return studioCanvasRect(studioPreviewTargetSize(m_model), QSizeF(size())); }

void StudioCanvas::modelChanged(StudioProperty property) {
    switch (property) {
    case StudioProperty::isPlaying:
        m_schedule.reset();
        if (m_model.isPlaying())
            m_timer.start();
        else
            m_timer.stop();
        // The selected mark shows at rest only while paused; without one the compositor, and
        // the layers it keeps, stay.
        if (m_model.selectedAnnotationID()) m_configurationDirty = true;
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

void PreviewRedrawSchedule::reset() {
    m_lastPicture.reset();
    m_picturePeriod.reset();
}

void PreviewRedrawSchedule::pictureShown(Clock::time_point now) {
    m_picturePeriod.reset();
    if (m_lastPicture && now > *m_lastPicture) m_picturePeriod = now - *m_lastPicture;
    m_lastPicture = now;
}

bool PreviewRedrawSchedule::drawsOnTurn(Clock::time_point now) const {
    if (!m_lastPicture || !m_picturePeriod) return true;
    // The turn as the timer meant it, however late it came: a whole number of turns after the
    // last picture.
    const double since = std::chrono::duration<double>(now - *m_lastPicture) / kInterval;
    const Clock::time_point turn = *m_lastPicture + std::max<long long>(1, std::llround(since)) * kInterval;
    const Clock::time_point due = *m_lastPicture + *m_picturePeriod;
    // Drawn now, the picture would draw again sooner than a turn allows; two milliseconds less,
    // for the rounding of the turn's length and the pictures' own unevenness, so that a 30 fps
    // movie keeps its turn between pictures.
    return !(turn < due && due - turn < kInterval - std::chrono::milliseconds(2));
}

void StudioCanvas::pictureArrived() {
    updatePicture();
    if (!m_model.isPlaying()) return;
    m_schedule.pictureShown(PreviewRedrawSchedule::Clock::now());
    m_timer.start();  // the turns start afresh from this picture
}

void StudioCanvas::redrawTimerTurned() {
    if (m_schedule.drawsOnTurn(PreviewRedrawSchedule::Clock::now())) updatePicture();
}

void StudioCanvas::updatePicture() {
    if (m_pictureRect.isEmpty())
        update();
    else
        update(m_pictureRect);
}

void StudioCanvas::placeOverlays() {
    const QRectF canvas = canvasRect();
    const bool cropping = m_model.isCroppingVideo();
    m_cropOverlay->setVisible(cropping);
    m_badge->setVisible(cropping);
    const bool editsMarks = !cropping && !m_model.isPlaying() && !m_model.annotations().empty();
    m_annotationOverlay->setGeometry(rect());
    m_annotationOverlay->setVisible(editsMarks);
    if (editsMarks) m_annotationOverlay->update();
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

// The export's compositor, not the model's preview queries, answers zoom, tilt, cursor, captions
// and camera per frame: it reads each clip's own look, so the preview shows what the file will.
render::StudioFrameCompositorConfiguration StudioCanvas::configuration(QSize pixels) const {
    const bool cropping = m_model.isCroppingVideo();
    render::StudioFrameCompositorConfiguration c;
    c.canvasSize = pixels;
    c.videoCropRect = cropping ? QRectF(0, 0, 1, 1) : normalizedVideoCrop(fromUnitRect(m_model.videoCropRect()));
    c.style = m_model.style();
    // While the crop is edited the whole video shows at the base look, on the backdrop and with
    // the shadow of the look moment.
    c.lookTrack = m_model.lookTrack();
    c.laysOutByBaseStyle = cropping;
    c.layoutInputs = studioPreviewLayoutInputs(m_model, cropping);
    if (!cropping) c.viewport = m_model.previewFrameViewport();
    const auto& manifest = m_model.manifest();
    if (!m_model.style().hidesCursor && manifest && manifest->pointerSynthesized.value_or(false)) {
        c.pointer = borrowed(m_model.pointerTimeline());
    }
    c.showsPressEffects = m_model.drawsPressEffects();
    // The preview blurs a resting cursor as the pointer frames say, in the canvas's points.
    const double canvasWidth = canvasRect().width();
    c.pointerBlurScale = canvasWidth > 0 ? pixels.width() / canvasWidth : 1.0;
    if (m_model.showsKeystrokes()) c.keystrokes = borrowed(m_model.keystrokeTimeline());
    c.keystrokePlacement = m_model.keystrokePlacement();
    if (m_model.showsSubtitles() && !m_model.subtitleCues().empty()) {
        c.subtitles.subtitles = borrowed(m_model.subtitleTimeline());
        c.subtitles.karaoke = borrowed(m_model.karaokeTimeline());
        c.subtitles.style = m_model.subtitleStyle();
    }
    if (!cropping) {
        c.annotations = render::decodeAnnotations(m_model.annotations());
        if (!m_model.isPlaying()) c.emphasizedAnnotationID = m_model.selectedAnnotationID();
    }
    c.cameraScenes = m_model.cameraScenes();
    // No cut-out here: the camera pump makes the preview's pictures off the main thread.
    const auto& segments = m_model.clipTimeline().segments;
    if (!segments.empty()) {
        const double start = segments.front().sourceStart;
        c.cameraSceneSpan = RecordingCameraScene::Span{start, std::max(start, segments.back().sourceEnd)};
    }
    c.timing.framesPerSecond = 60;
    c.timing.motionBlurEnabled = false;
    c.reducesScreenByHalves = true;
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
    updateCameraPump(t);
    QImage picture = screen ? *screen : m_placeholder;
    // Inside a crossfade the outgoing clip's still dissolves into the movie, mixed as the export
    // mixes its held picture.
    if (!m_model.isCroppingVideo()) {
        if (const auto still = m_model.transitionStill(t)) {
            if (auto blended = m_blender.blend(*still->still, picture, still->weight)) picture = std::move(*blended);
        }
    }
    (void)m_compositor->render(picture, camera ? camera.get() : nullptr, false, m_frame, t, m_model.sourceTime(t));
    if (!m_model.isCroppingVideo()) {
        if (const auto window = m_model.clipTimeline().transitionWindow(t)) {
            const double blackness = window->blackness(t);
            if (blackness > 0.001) {
                QPainter painter(&m_frame);
                painter.fillRect(m_frame.rect(), QColor(0, 0, 0, int(std::round(blackness * 255))));
            }
        }
    }
    if (m_cameraPump) {
        const QSizeF drawn = m_compositor->lastCameraDrawSize();
        m_cameraPump->setTargetSize(QSize(int(std::ceil(drawn.width())), int(std::ceil(drawn.height()))));
        m_cameraPump->setPopOutPlacement(m_compositor->lastPopOutPlacement());
    }
    const QRectF canvas = canvasRect();
    updatePlacement(pixels.width() > 0 ? canvas.width() / pixels.width() : 1.0, t);
    ++m_redraws;
}

void StudioCanvas::updateCameraPump(double editorTime) {
    if (!m_cameraPump) return;
    const RecordingCameraBubbleSettings& camera = m_model.lookMoment(editorTime).style.camera;
    const bool focused =
        m_model.fullCameraAmount(editorTime) > 0 || m_model.framedCameraScene(editorTime).amount > 0;
    const bool shows = m_model.hasCameraVideo() && !m_model.isCroppingVideo() && camera.isVisible;
    const bool cutsOut = shows && camera.layout == RecordingCameraLayout::cutout && !focused;
    const bool blurs = shows && camera.layout != RecordingCameraLayout::cutout &&
                       camera.backgroundBlur != RecordingCameraBackgroundBlur::off;
    if (cutsOut || blurs) {
        m_cameraPump->setEffect(cutsOut ? std::nullopt : std::optional(camera.backgroundBlur));
        m_cameraPump->setRunning(true);
    } else {
        m_cameraPump->setRunning(false);
    }
    m_compositor->setProcessedCamera(m_cameraPump->picture());
    m_compositor->setCameraIsPumped(true);
}

void StudioCanvas::updatePlacement(double scale, double editorTime) {
    const QPointF origin = canvasRect().topLeft();
    const auto map = [&](const QRectF& r) {
        return QRectF(origin + r.topLeft() * scale, r.size() * scale);
    };
    // As the frame was drawn: a zoom filling the frame has grown the card.
    const RecordingStudioLayout layout = m_compositor->drawnLayout(editorTime);
    StudioPreviewPlacement placement;
    placement.card = map(layout.cardRect);
    placement.video = map(m_compositor->screenRect(editorTime, layout));
    placement.sourceTime = m_model.sourceTime(editorTime);
    const zoom::CardAngle angle = m_compositor->cardAngle(editorTime);
    if (!render::isFlat(angle) && !m_model.isCroppingVideo()) {
        const QRectF area = map(layout.turnArea ? *layout.turnArea : QRectF(QPointF(0, 0), layout.canvasSize));
        placement.projection = angle.projection(placement.card, area);
    }
    const bool changed = placement.card != m_placement.card || placement.video != m_placement.video ||
                         placement.sourceTime != m_placement.sourceTime ||
                         placement.projection.has_value() != m_placement.projection.has_value() ||
                         (placement.projection && placement.projection->forward != m_placement.projection->forward);
    m_placement = std::move(placement);
    if (changed && m_annotationOverlay->isVisible()) m_annotationOverlay->update();

    // A camera floating over the screen moves by dragging, unless a camera moment shapes it.
    m_bubbleRect.reset();
    const RecordingCameraBubbleSettings& camera = m_model.lookMoment(editorTime).style.camera;
    const bool focused = m_model.fullCameraAmount(editorTime) > 0 || m_model.framedCameraScene(editorTime).amount > 0;
    if (m_model.hasCameraVideo() && !m_model.isCroppingVideo() && camera.isVisible &&
        floatsOverScreen(camera.layout) && !focused && layout.bubbleRect.width() > 0)
        m_bubbleRect = map(layout.bubbleRect);

    // A pop-out of a frame with no one in it shows nothing: the note stands in the person's place.
    const bool noPerson = m_bubbleRect && camera.layout == RecordingCameraLayout::cutout && m_cameraPump &&
                          m_cameraPump->isRunning() && !m_cameraPump->effect() && m_cameraPump->foundNoPerson();
    if (noPerson) {
        m_noPersonHint->adjustSize();
        const QRectF bounds = canvasRect();
        const QSizeF size = m_noPersonHint->size();
        const QPointF at = m_bubbleRect->center() - QPointF(size.width() / 2, size.height() / 2);
        const double x = std::clamp(at.x(), bounds.left(), std::max(bounds.left(), bounds.right() - size.width()));
        const double y = std::clamp(at.y(), bounds.top(), std::max(bounds.top(), bounds.bottom() - size.height()));
        m_noPersonHint->move(QPointF(x, y).toPoint());
        m_noPersonHint->raise();
    }
    m_noPersonHint->setVisible(noPerson);
}

std::optional<QRectF> StudioCanvas::draggableCameraRect() const { return m_bubbleRect; }

void StudioCanvas::mousePressEvent(QMouseEvent* event) {
    m_cameraDrag.reset();
    if (event->button() != Qt::LeftButton || !m_bubbleRect || !m_bubbleRect->contains(event->position())) {
        event->ignore();
        return;
    }
    m_cameraDrag = CameraDrag{event->position(), std::nullopt};
    event->accept();
}

void StudioCanvas::mouseMoveEvent(QMouseEvent* event) {
    if (!m_cameraDrag) return;
    const QPointF travel = event->position() - m_cameraDrag->press;
    if (!m_cameraDrag->startCenter && std::hypot(travel.x(), travel.y()) < 10) return;
    const QSizeF canvas = canvasRect().size();
    const double t = m_model.displayTime();
    const RecordingCameraBubbleSettings camera = m_model.lookMoment(t).style.camera;
    const std::function<UnitPoint(UnitPoint)> clamp = [canvas, camera](UnitPoint p) {
        return clampedCameraCenter(p, camera, canvas);
    };
    if (!m_cameraDrag->startCenter) m_cameraDrag->startCenter = clamp(camera.center);
    if (!(canvas.width() > 0) || !(canvas.height() > 0)) return;
    const UnitPoint requested{m_cameraDrag->startCenter->x + travel.x() / canvas.width(),
                              m_cameraDrag->startCenter->y + travel.y() / canvas.height()};
    m_model.moveCamera(requested, t, clamp);
}

void StudioCanvas::mouseReleaseEvent(QMouseEvent*) { m_cameraDrag.reset(); }

void StudioCanvas::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (m_cameraPump) m_cameraPump->setRunning(false);  // the next paint starts it again
}

namespace {

constexpr double kCanvasCornerRadius = 10;

// The canvas's soft shadow, black at 0.14 blurred by 14 points and 5 points down, drawn once for
// a card of `card`'s size (in a picture of `ratio` pixels per point, `margin` points around it).
QImage canvasShadowPicture(QSizeF card, double ratio, double margin) {
    const QSizeF size = card + QSizeF(2 * margin, 2 * margin);
    QImage picture(QSize(int(std::ceil(size.width() * ratio)), int(std::ceil(size.height() * ratio))),
                   QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF canvas(QPointF(margin, margin), card);
    ui::paintShadow(painter, canvas, kCanvasCornerRadius, ui::ShadowStyle{Qt::black, 0.14, 14, QPointF(0, 5)});
    // The opaque picture covers the middle.
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.fillRect(canvas.adjusted(12, 12, -12, -12), Qt::transparent);
    return picture;
}

// Cuts the picture's corners round (to clear), `radius` pixels: four small masks, not a clip path.
void roundPictureCorners(QImage& picture, double radius) {
    const int side = int(std::ceil(radius)) + 1;
    if (picture.width() < 2 * side || picture.height() < 2 * side) return;
    // The masks of the four corners, top left, top right, bottom left, bottom right.
    static thread_local std::pair<double, std::array<QImage, 4>> cached{-1, {}};
    if (cached.first != radius) {
        QImage mask(QSize(side, side), QImage::Format_ARGB32_Premultiplied);
        mask.fill(Qt::transparent);
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(QRectF(0, 0, 4.0 * side, 4.0 * side), radius, radius);
        painter.end();
        cached = {radius, {mask, mask.mirrored(true, false), mask.mirrored(false, true), mask.mirrored(true, true)}};
    }
    const auto& [topLeft, topRight, bottomLeft, bottomRight] = cached.second;
    QPainter painter(&picture);
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    const int right = picture.width() - side, bottom = picture.height() - side;
    painter.drawImage(0, 0, topLeft);
    painter.drawImage(right, 0, topRight);
    painter.drawImage(0, bottom, bottomLeft);
    painter.drawImage(right, bottom, bottomRight);
}

}  // namespace

void StudioCanvas::paintEvent(QPaintEvent* event) {
    const auto started = std::chrono::steady_clock::now();
    const QRectF canvas = canvasRect();
    const double ratio = devicePixelRatioF();
    compose(QSize(int(std::round(canvas.width() * ratio)), int(std::round(canvas.height() * ratio))));

    // The picture goes on whole device pixels at its own size: a plain copy, with no clip path
    // and no scaling on the way.
    m_frame.setDevicePixelRatio(1);
    roundPictureCorners(m_frame, kCanvasCornerRadius * ratio);
    m_frame.setDevicePixelRatio(ratio);
    const QPointF origin(std::round(canvas.x() * ratio) / ratio, std::round(canvas.y() * ratio) / ratio);
    const QSizeF card(m_frame.width() / ratio, m_frame.height() / ratio);
    constexpr double margin = 28;  // the blur's reach, and the offset
    if (m_shadow.isNull() || m_shadowCard != card || m_shadow.devicePixelRatio() != ratio) {
        m_shadow = canvasShadowPicture(card, ratio, margin);
        m_shadowCard = card;
    }

    // A picture that moved or changed size since has its old place and its shadow drawn again.
    const QRect pictureRect = QRectF(origin, card).toAlignedRect();
    if (pictureRect != m_pictureRect) {
        if (!event->rect().contains(pictureRect.adjusted(-int(margin), -int(margin), int(margin), int(margin))))
            update();
        m_pictureRect = pictureRect;
    }
    QPainter painter(this);
    painter.drawImage(origin - QPointF(margin, margin), m_shadow);
    painter.drawImage(origin, m_frame);
    m_longestPaint = std::max(m_longestPaint, std::chrono::duration_cast<std::chrono::nanoseconds>(
                                                  std::chrono::steady_clock::now() - started));
}

}  // namespace studio

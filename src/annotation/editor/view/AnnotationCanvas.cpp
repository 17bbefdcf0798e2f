#include "annotation/editor/view/AnnotationCanvas.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QResizeEvent>

#include "annotation/editor/AnnotationEditorModel.h"
#include "annotation/editor/look/AnnotationLookTransition.h"
#include "annotation/editor/look/AnnotationProgressiveBlurGeometry.h"
#include "annotation/editor/look/AnnotationProgressiveBlurPreviewWorker.h"
#include "annotation/editor/look/CardDrawing.h"
#include "annotation/editor/look/MockupEffects.h"
#include "annotation/editor/view/AnnotationCropOverlay.h"
#include "annotation/editor/view/CanvasDotGrid.h"
#include "annotation/editor/view/CanvasLookLayers.h"
#include "annotation/engine/GaussianBlur.h"
#include "annotation/engine/view/AnnoCanvasView.h"
#include "platform/QtScheduler.h"
#include "ui/DesignTokens.h"

namespace annotation {

namespace {

constexpr double kDotSpacing = 20;
constexpr int kBleedLevels = 3;
constexpr double kLayerPixelBudget = 8'000'000;

// An engine layer the canvas paints itself, through the tilt when there is one; as a widget it
// only carries the in-place text editor.
class CanvasMarksLayer final : public AnnoCanvasView {
public:
    using AnnoCanvasView::AnnoCanvasView;

protected:
    void paintEvent(QPaintEvent*) override {}
};

// Flat scene → screen, as Qt's transform: m11 = a, m12 = d, m13 = g, m21 = b, m22 = e,
// m23 = h, m31 = c, m32 = f, m33 = i.
QTransform projectionTransform(const AnnotationHomography& h) {
    return QTransform(h.a, h.d, h.g, h.b, h.e, h.h, h.c, h.f, h.i);
}

// How far a shadow of these parameters reaches beyond its caster.
double shadowReach(const AnnotationShadowParameters& p) {
    return 3 * p.radius + std::abs(p.offsetY) + 2;
}

}  // namespace

AnnotationCanvas::AnnotationCanvas(AnnotationEditorModel& model, AnnotationCanvasServices services,
                                   QWidget* parent)
    : QWidget(parent),
      m_model(model),
      m_poster(services.poster),
      m_ownScheduler(services.scheduler ? nullptr : std::make_unique<platform::QtScheduler>()),
      m_scheduler(services.scheduler ? *services.scheduler : *m_ownScheduler),
      m_worker(services.worker ? *services.worker
                               : AnnotationProgressiveBlurPreviewWorker::shared().queue()),
      m_pictureMarks(new CanvasMarksLayer(this)),
      m_canvasMarks(new CanvasMarksLayer(this)),
      m_cropOverlay(new AnnotationCropOverlay(model, this)),
      m_stageFill(std::make_unique<AnnotationBackgroundStageFill>(
          m_poster,
          [this](const QRectF& area) {
              if (area.isEmpty())
                  update();
              else
                  update(area.toAlignedRect().adjusted(-1, -1, 1, 1));
          })),
      m_backdropLayer(std::make_unique<CanvasLayerCache>()),
      m_dotLayer(std::make_unique<CanvasLayerCache>()),
      m_lookTicker(ui::motionClock(), [this](double seconds) { return stepLookTransition(seconds); }) {
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_AcceptTouchEvents, false);
    setFocusPolicy(Qt::ClickFocus);
    m_cropOverlay->hide();
    // The canvas paints the marks, through the tilt when there is one, and with them the text
    // being edited: a widget can't be shown in perspective.
    for (AnnoCanvasView* marks : {m_pictureMarks, m_canvasMarks}) {
        marks->setDrawsTextEditor(true);
        connect(marks, &AnnoCanvasView::textEditorChanged, this, qOverload<>(&QWidget::update));
    }
    m_settleFade.setStartValue(0.0);
    m_settleFade.setEndValue(1.0);
    m_settleFade.setDuration(180);
    m_settleFade.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_settleFade, &QVariantAnimation::valueChanged, this, [this] { update(); });

    connect(&m_model, &AnnotationEditorModel::propertyChanged, this, [this](EditorProperty property) {
        switch (property) {
        case EditorProperty::revision:
        case EditorProperty::selectedTool:
            refresh();
            if (m_hoveredPointer) chooseCursor(*m_hoveredPointer);
            break;
        case EditorProperty::backgroundSettings:
            startLookTransition();
            refresh();
            break;
        case EditorProperty::previewImage:
        case EditorProperty::imageSize:
        case EditorProperty::motionPreviewSettings:
        case EditorProperty::isCropping:
        case EditorProperty::cropRect:
        case EditorProperty::cropAspect:
        case EditorProperty::canvasViewport: refresh(); break;
        case EditorProperty::motionOverlay: update(); break;
        default: break;
        }
    });
    connect(&m_model.liveText(), &ScreenshotLiveText::isActiveChanged, this, [this] {
        refresh();
        if (m_hoveredPointer) chooseCursor(*m_hoveredPointer);
    });
    refresh();
}

AnnotationCanvas::~AnnotationCanvas() {
    m_lifetime.end();
    m_blurTask.cancel();
    m_settleTask.cancel();
    m_pictureMarks->dismantle();
    m_canvasMarks->dismantle();
}

double AnnotationCanvas::displayScale() const { return std::max(1.0, devicePixelRatioF()); }

QRectF AnnotationCanvas::imageFrame() const { return m_pass->frameGeometry.imageRect; }

CanvasPassInputs AnnotationCanvas::passInputs() const {
    const AnnoEditor& engine = m_model.engine();
    CanvasPassInputs in;
    in.viewSize = QSizeF(size());
    in.displayScale = displayScale();
    in.sourceID = m_model.coveredPreviewImage().cacheKey();
    in.imageSize = m_model.imageSize();
    in.backgroundSettings = shownLook();
    in.motionPreviewSettings = m_model.motionPreviewSettings();
    in.isCropping = m_model.isCropping();
    in.isLiveTextActive = m_model.liveText().isActive();
    in.bottomControlsReach = m_bottomControlsReach;
    in.viewport = m_model.canvasViewport();
    in.hasActiveInteraction = m_hasActiveInteraction;
    in.progressivelyBlurredSourceID = m_progressivelyBlurredSourceID;
    in.hasProgressivelyBlurredImage = m_progressivelyBlurredImage.has_value();
    in.settledKey = m_settledScene ? &m_settledScene->key : nullptr;
    in.shapes = engine.document().shapes();
    in.bindings = engine.document().bindings();
    in.hasSelection = !engine.selectedIds().empty();
    in.isEngineBusy = isSettleBlockingInteraction(engine.interaction());
    return in;
}

void AnnotationCanvas::refresh() {
    if (m_refreshing) return;
    m_refreshing = true;
    m_lastShownLook = shownLook();
    m_pass.emplace(passInputs());
    // The pass never writes the model; a new layout of the viewport is written back here.
    const auto& layout = m_pass->viewport.layout;
    if (layout && layout != m_model.canvasViewport().layout) {
        AnnotationCanvasViewport viewport = m_model.canvasViewport();
        viewport.update(*layout);
        m_model.setCanvasViewport(viewport);
        m_pass.emplace(passInputs());
    }
    updateLayers();
    updateRenderTasks();
    m_refreshing = false;
    update();
    emit passChanged();
}

AnnotationBackgroundSettings AnnotationCanvas::shownLook() const {
    if (!m_lookFrom) return m_model.backgroundSettings();
    return lookBetween(*m_lookFrom, m_model.backgroundSettings(), m_lookProgress.value());
}

void AnnotationCanvas::startLookTransition() {
    const std::optional<LookTransition>& transition = m_model.lookTransition();
    if (!transition || !isVisible()) {
        m_lookFrom.reset();
        m_lookTicker.stop();
        return;
    }
    // From wherever the card is now, at rest or halfway through the last change.
    m_lookFrom = m_lastShownLook;
    m_lookProgress.jumpTo(0);
    m_lookProgress.animateTo(1, ui::SpringCurve{transition->response, transition->dampingFraction, 0});
    m_lookTicker.start();
}

bool AnnotationCanvas::stepLookTransition(double seconds) {
    if (!m_lookFrom) return false;
    const bool moving = m_lookProgress.step(seconds);
    // It ends where the spring first reaches the new look: what has no amount in between
    // doesn't swing back and forth over the overshoot.
    if (!moving || m_lookProgress.value() >= 1) m_lookFrom.reset();
    refresh();
    return m_lookFrom.has_value();
}

void AnnotationCanvas::updateLayers() {
    const CanvasPass& pass = *m_pass;
    AnnoCanvasInputs inputs;
    inputs.editor = &m_model.engine();
    // The picture as it will be saved: its covers are in its pixels, so the picture never shows
    // what they hide, not even where its edge shares a device pixel with what lies around it.
    if (!m_model.previewImage().isNull()) inputs.sourceImage = m_model.coveredPreviewImage();
    inputs.sourceHoldsCovers = true;
    inputs.imageFrame = pass.frameGeometry.imageRect;
    inputs.imageSize = m_model.imageSize();
    inputs.surfaceMapping = pass.surfaceMapping;
    // Marks show as far as a saved picture holds them: the picture alone without a look, the
    // scene with one (through a tilt the scene is cut to the canvas frame already).
    if (!pass.tilted) {
        inputs.markClip = pass.effectiveSettings.hasEffects() ? pass.canvasFrame
                                                              : pass.frameGeometry.imageRect;
    }
    // A spotlight dims the picture within its rounded corners, as the saved picture does.
    inputs.spotlightClip = pass.frameGeometry.imagePath();
    if (pass.surfaceMapping) inputs.surface = AnnoShapeLayer::picture;
    m_pictureMarks->setGeometry(rect());
    m_pictureMarks->apply(inputs);
    m_pictureMarks->syncTextOverlay(m_model.engine().editingTextId());

    m_canvasMarks->setGeometry(rect());
    if (pass.surfaceMapping) {
        inputs.surface = AnnoShapeLayer::canvas;
        m_canvasMarks->apply(inputs);
        m_canvasMarks->syncTextOverlay(m_model.engine().editingTextId());
    } else if (m_canvasMarks->editor()) {
        m_canvasMarks->dismantle();
    }

    m_cropOverlay->setGeometry(rect());
    m_cropOverlay->setImageFrame(pass.frameGeometry.imageRect);
    // It fades in as crop mode begins and goes at once: after Cancel or Crop the model's crop
    // frame is already gone (the whole picture again, or the picture cut), so none is left to fade.
    m_cropOverlay->setVisible(m_model.isCropping());
    if (m_model.isCropping()) m_cropOverlay->update();
}

void AnnotationCanvas::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    render(painter);
}

void AnnotationCanvas::setBottomControlsReach(double reach) {
    if (reach == m_bottomControlsReach) return;
    m_bottomControlsReach = reach;
    refresh();
}

void AnnotationCanvas::setDrawsFloor(bool draws) {
    if (draws == m_drawsFloor) return;
    m_drawsFloor = draws;
    setAttribute(Qt::WA_OpaquePaintEvent, draws);
    update();
}

void AnnotationCanvas::render(QPainter& painter) {
    if (m_drawsFloor) {
        // The floor and its dots, one picture per size and appearance.
        const QColor floor = ui::tokens::canvasBackground.resolve(this);
        const QRgb ink = ui::tokens::textPrimary.resolve(this).rgba();  // follows the appearance
        const std::uint64_t key = (std::uint64_t(floor.rgba()) << 32) | ink;
        const QImage& picture =
            m_dotLayer->image(key, QRectF(rect()), displayScale(), [&](QPainter& p) {
                p.fillRect(rect(), floor);
                paintDotGrid(p, size(), kDotSpacing, this);
            });
        // Under an opaque backdrop the floor doesn't show: only the bands around it are drawn.
        const QRect hidden = floorHiddenRect();
        if (hidden.isEmpty()) {
            painter.drawImage(QPointF(0, 0), picture);
        } else {
            const double ratio = picture.devicePixelRatio();
            for (const QRect& band : QRegion(rect()).subtracted(hidden)) {
                painter.drawImage(QRectF(band), picture,
                                  QRectF(band.x() * ratio, band.y() * ratio, band.width() * ratio,
                                         band.height() * ratio));
            }
        }
    }
    if (!m_pass || m_model.previewImage().isNull()) return;
    if (!m_pass->bleedBlur) {
        paintScene(painter, false);
    } else {
        paintBleedScene(painter);
    }
    if (const auto& overlay = m_model.motionOverlay()) {
        painter.save();
        painter.setClipRect(m_pass->canvasFrame, Qt::IntersectClip);
        overlay->draw(painter, m_pass->canvasFrame);
        painter.restore();
    }
}

QRect AnnotationCanvas::floorHiddenRect() const {
    if (!m_pass || m_model.previewImage().isNull() || m_pass->bleedBlur ||
        !isOpaqueBackdrop(m_pass->effectiveSettings.style)) {
        return QRect();
    }
    // The whole points inside the canvas frame, a point clear of its edges.
    const QRectF frame = m_pass->canvasFrame.intersected(QRectF(rect())).adjusted(1, 1, -1, -1);
    if (frame.isEmpty()) return QRect();
    return QRect(QPoint(int(std::ceil(frame.left())), int(std::ceil(frame.top()))),
                 QPoint(int(std::floor(frame.right())) - 1, int(std::floor(frame.bottom())) - 1));
}

void AnnotationCanvas::paintBleedScene(QPainter& painter) {
    const CanvasPass& pass = *m_pass;
    const double ratio = displayScale();
    QImage scene((QSizeF(size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    if (scene.isNull()) return;
    scene.setDevicePixelRatio(ratio);
    scene.fill(Qt::transparent);
    {
        QPainter scenePainter(&scene);
        paintScene(scenePainter, true);
    }
    painter.save();
    painter.setClipRect(pass.canvasFrame, Qt::IntersectClip);
    painter.drawImage(QPointF(0, 0), scene);
    paintBleedCopies(painter, scene);
    if (pass.showsSettledImage && m_settledScene) {
        painter.setOpacity(m_settleFade.state() == QAbstractAnimation::Running
                               ? m_settleFade.currentValue().toDouble()
                               : 1.0);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(pass.canvasFrame, m_settledScene->image);
    }
    painter.restore();
}

void AnnotationCanvas::paintScene(QPainter& painter, bool clipToCanvas) {
    const CanvasPass& pass = *m_pass;
    const auto& look = pass.effectiveSettings;
    const double ratio = displayScale();
    painter.setRenderHint(QPainter::Antialiasing);

    // The backdrop fill.
    if (!look.style.isNone()) {
        painter.save();
        painter.setClipRect(pass.canvasFrame, Qt::IntersectClip);
        m_stageFill->paint(painter, look.style, look.backdropBlur, look.backdropGrain,
                           pass.canvasFrame, ratio, ui::tokens::controlFill.resolve(this),
                           ui::tokens::textSecondary.resolve(this));
        painter.restore();
    }

    // The ground shadow of a tilted card. Its blurred mask follows the card's outline on the
    // canvas, so a moving camera makes it again at every frame: a small image, the mask is
    // reduced as far as the blur allows. Under a tilt it goes down with the card.
    if (const auto shadow = canvasTiltShadow(look, pass.frameGeometry, pass.projection,
                                             pass.canvasFrame, m_model.isCropping())) {
        std::uint64_t key = 0;
        for (const QPointF& p : shadow->quad) key = key * 31 + std::hash<double>{}(p.x() * 7 + p.y());
        key ^= std::hash<double>{}(shadow->parameters.radius + 3 * shadow->parameters.opacity);
        if (m_groundShadowKey != key) {
            m_groundShadowKey = key;
            QPainterPath polygon;
            polygon.addPolygon(shadow->quad);
            polygon.closeSubpath();
            m_groundShadow = shapeShadowImage(polygon, shadow->parameters);
        }
        m_groundShadowClip = shadow->clip.intersected(pass.drawingBounds);
    } else {
        m_groundShadowKey.reset();
        m_groundShadow.reset();
    }
    if (!pass.tilted) paintGroundShadow(painter);

    // The projected scene: card, picture, the picture's marks.
    const QImage& shown = pass.showsBlurredImage ? *m_progressivelyBlurredImage : m_model.coveredPreviewImage();
    painter.save();
    if (pass.tilted || clipToCanvas) painter.setClipRect(pass.canvasFrame, Qt::IntersectClip);
    if (pass.tilted) {
        // The canvas before the tilt joins the transform, and where the card can show on it.
        FlatView flat{painter.worldTransform(), painter.deviceTransform(), QRect()};
        QRectF open = QRectF(rect());
        if (painter.hasClipping()) open = open.intersected(painter.clipBoundingRect());
        flat.limit = flat.device.mapRect(open).toAlignedRect();
        painter.setTransform(projectionTransform(pass.projection.forward), true);
        paintTiltedCard(painter, shown, flat);
    } else {
        paintFlatCard(painter, shown);
    }
    m_pictureMarks->render(painter);
    painter.restore();

    // Marks that lie flat on the canvas over a tilted card.
    if (pass.surfaceMapping) {
        painter.save();
        painter.setClipRect(pass.canvasFrame, Qt::IntersectClip);
        m_canvasMarks->render(painter);
        painter.restore();
    }
}

void AnnotationCanvas::paintGroundShadow(QPainter& painter) {
    if (!m_groundShadow) return;
    painter.save();
    painter.setClipRect(m_groundShadowClip, Qt::IntersectClip);
    drawShapeShadowImage(painter, *m_groundShadow, nullptr);
    painter.restore();
}

void AnnotationCanvas::paintGroundShadow(QPainter& painter, const FlatView& flat) {
    if (!m_groundShadow) return;
    painter.save();
    painter.setWorldTransform(flat.world);
    paintGroundShadow(painter);
    painter.restore();
}

const QImage& AnnotationCanvas::reducedPicture(const QImage& shown, QSize target) {
    if (target.width() >= shown.width() || target.isEmpty()) return shown;
    if (m_shownPictureKey != std::pair(shown.cacheKey(), target)) {
        m_shownPictureKey = {shown.cacheKey(), target};
        m_shownPicture = shown.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return m_shownPicture;
}

void AnnotationCanvas::paintFlatCard(QPainter& painter, const QImage& shown) {
    const CanvasPass& pass = *m_pass;
    const auto& look = pass.effectiveSettings;
    const double ratio = displayScale();
    const QImage& preview = m_model.previewImage();
    if (canvasBackdrop(look, pass.frameGeometry) != CanvasBackdrop::none) {
        const auto shadow = shadowParameters(look.shadowStyle, look.shadow,
                                             std::min(pass.frameGeometry.cardRect.width(),
                                                      pass.frameGeometry.cardRect.height()));
        const double reach = shadow ? shadowReach(*shadow) : 2;
        const QRectF area = pass.frameGeometry.cardRect.adjusted(-reach, -reach, reach, reach)
                                .intersected(QRectF(rect()))
                                .toAlignedRect();
        if (!area.isEmpty()) {
            const QImage& layer = m_backdropLayer->image(
                canvasBackdropKey(pass, &preview), area, ratio,
                [&](QPainter& p) { drawCanvasBackdrop(p, pass, &preview); });
            painter.drawImage(area, layer);
        }
    }
    painter.save();
    painter.setClipPath(pass.frameGeometry.imagePath(), Qt::IntersectClip);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF imageRect = pass.frameGeometry.imageRect;
    // The picture scaled once to the pixels it covers, not resampled from the full working copy
    // in every paint.
    painter.drawImage(imageRect, reducedPicture(shown, (imageRect.size() * ratio).toSize()));
    painter.restore();
}

void AnnotationCanvas::paintTiltedCard(QPainter& painter, const QImage& shown,
                                       const FlatView& flat) {
    const CanvasPass& pass = *m_pass;
    const auto& look = pass.effectiveSettings;
    const QImage& preview = m_model.previewImage();
    const auto& geometry = pass.frameGeometry;
    // Card and picture lie flat in one layer, drawn through the tilt in one pass. The layer
    // holds what any camera could show (the view and half of it around) at a pixel ratio that
    // steps with the tilt's magnification: a moving camera redraws it only at a step.
    QRectF area = geometry.imageRect;
    if (canvasBackdrop(look, geometry) != CanvasBackdrop::none) {
        const auto shadow = shadowParameters(look.shadowStyle, look.shadow,
                                             std::min(geometry.cardRect.width(), geometry.cardRect.height()));
        const double reach = shadow ? shadowReach(*shadow) : 2;
        area = geometry.cardRect.adjusted(-reach, -reach, reach, reach);
    }
    const QRectF view(rect());
    area = area.intersected(view.adjusted(-view.width() / 2, -view.height() / 2, view.width() / 2,
                                          view.height() / 2));
    if (area.isEmpty()) {
        paintGroundShadow(painter, flat);
        return;
    }
    m_tiltedLayerRatio = steppedLayerRatio(m_tiltedLayerRatio, displayScale(), pass.magnification);
    double layerRatio = m_tiltedLayerRatio;
    const double pixels = area.width() * area.height() * layerRatio * layerRatio;
    if (pixels > kLayerPixelBudget) layerRatio *= std::sqrt(kLayerPixelBudget / pixels);
    // Whole layer pixels from the picture's corner: the reduced picture lands on the layer's
    // pixel grid, not resampled once more before the tilt.
    const QPointF corner = geometry.imageRect.topLeft();
    const QPointF start(corner.x() - std::ceil((corner.x() - area.left()) * layerRatio) / layerRatio,
                        corner.y() - std::ceil((corner.y() - area.top()) * layerRatio) / layerRatio);
    area = QRectF(start, QSizeF(std::ceil((area.right() - start.x()) * layerRatio) / layerRatio,
                                std::ceil((area.bottom() - start.y()) * layerRatio) / layerRatio));
    const QSize target(int(std::ceil(geometry.imageRect.width() * layerRatio - 1e-6)),
                       int(std::ceil(geometry.imageRect.height() * layerRatio - 1e-6)));
    const QImage& picture = reducedPicture(shown, target);
    const std::uint64_t key = canvasBackdropKey(pass, &preview) * 31 + std::uint64_t(picture.cacheKey());
    const QImage& layer = m_backdropLayer->image(key, area, layerRatio, [&](QPainter& p) {
        drawCanvasBackdrop(p, pass, &preview);
        // The picture as a brush: its rounded corners smooth at the layer's pixels.
        QBrush brush(picture);
        brush.setTransform(QTransform::fromTranslate(corner.x(), corner.y())
                               .scale(target.width() / layerRatio / picture.width(),
                                      target.height() / layerRatio / picture.height()));
        p.fillPath(geometry.imagePath(), brush);
    });
    if (warpTiltedLayer(painter, layer, area, flat)) return;
    paintGroundShadow(painter, flat);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(area, layer);
    painter.restore();
}

bool AnnotationCanvas::warpTiltedLayer(QPainter& painter, const QImage& layer, const QRectF& area,
                                       const FlatView& flat) {
    const QRect limit = flat.limit;
    if (layer.isNull() || limit.isEmpty()) return false;
    const QTransform full = painter.deviceTransform();
    const QPointF plane[] = {area.topLeft(), area.topRight(), area.bottomRight(),
                             area.bottomLeft()};
    std::array<QPointF, 4> corners;
    for (size_t k = 0; k < corners.size(); ++k) {
        const double x = plane[k].x();
        const double y = plane[k].y();
        const double w = full.m13() * x + full.m23() * y + full.m33();
        if (!(w > 1e-6)) return false;  // behind the camera: the painter clips it
        corners[k] = QPointF((full.m11() * x + full.m21() * y + full.m31()) / w - limit.left(),
                             (full.m12() * x + full.m22() * y + full.m32()) / w - limit.top());
    }
    const auto mapping = homographyMapping(area, {corners[0], corners[1], corners[2], corners[3]});
    if (!mapping || !mapping->inverted()) return false;
    // The scratch covers the open part of the view and is kept from frame to frame: only the
    // part drawn on is cleared.
    if (m_tiltScratch.width() < limit.width() || m_tiltScratch.height() < limit.height()) {
        m_tiltScratch = QImage(limit.size().expandedTo(m_tiltScratch.size()),
                               QImage::Format_ARGB32_Premultiplied);
        if (m_tiltScratch.isNull()) return false;
    }
    const QRect open(QPoint(0, 0), limit.size());
    QPolygonF outline;
    for (const QPointF& corner : corners) outline << corner;
    QRect box = outline.boundingRect().toAlignedRect().adjusted(-1, -1, 1, 1).intersected(open);
    // The ground shadow goes into the scratch first when the canvas lies square on the device.
    QRectF shadowPlace;
    QRect shadowClip;
    if (m_groundShadow) {
        if (flat.device.type() <= QTransform::TxScale && !m_groundShadow->mask.isNull() &&
            m_groundShadow->mask.format() == QImage::Format_ARGB32_Premultiplied) {
            shadowPlace = flat.device.mapRect(m_groundShadow->area).translated(-limit.topLeft());
            const QRectF clip =
                flat.device.mapRect(m_groundShadowClip).translated(-limit.topLeft());
            shadowClip = QRect(QPoint(qRound(clip.left()), qRound(clip.top())),
                               QPoint(qRound(clip.right()) - 1, qRound(clip.bottom()) - 1))
                             .intersected(shadowPlace.toAlignedRect())
                             .intersected(open);
            box |= shadowClip;
        } else {
            paintGroundShadow(painter, flat);
        }
    }
    if (box.isEmpty()) return true;
    // Cleared around the shadow, which sets every pixel it covers.
    const auto clear = [&](int y, int from, int to) {
        if (from < to)
            std::memset(m_tiltScratch.scanLine(y) + qsizetype(from) * 4, 0, size_t(to - from) * 4);
    };
    for (int y = box.top(); y <= box.bottom(); ++y) {
        if (shadowClip.isEmpty() || y < shadowClip.top() || y > shadowClip.bottom()) {
            clear(y, box.left(), box.right() + 1);
        } else {
            clear(y, box.left(), shadowClip.left());
            clear(y, shadowClip.right() + 1, box.right() + 1);
        }
    }
    if (!shadowClip.isEmpty())
        writeShapeShadowImage(m_tiltScratch, *m_groundShadow, shadowPlace, shadowClip);
    (void)drawQuadWarp(m_tiltScratch, layer, area, corners, corners, box);  // can't fail now
    painter.save();
    painter.resetTransform();  // the display scale alone is left
    const QRectF target =
        painter.deviceTransform().inverted().mapRect(QRectF(box.translated(limit.topLeft())));
    painter.drawImage(target, m_tiltScratch, QRectF(box));
    painter.restore();
    return true;
}

void AnnotationCanvas::paintBleedCopies(QPainter& painter, const QImage& scene) {
    const CanvasPass& pass = *m_pass;
    const auto& blur = pass.effectiveSettings.progressiveBlur;
    const QRectF frame = pass.canvasFrame;
    const double radius = canvasBleedBlurRadius(frame.size(), blur.strength);
    const double ratio = scene.devicePixelRatio();
    // The copies are blurred at a reduced size: a wide blur loses nothing there.
    const double reduce = std::clamp(radius * ratio / 6, 1.0, 4.0);
    QImage small = scene.scaled((QSizeF(scene.size()) / reduce).toSize().expandedTo(QSize(1, 1)),
                                Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const double toPixels = ratio / reduce;  // view points to pixels of the small copy
    for (int level = 0; level < kBleedLevels; ++level) {
        QImage copy = gaussianBlur(small, (level + 1) * radius / kBleedLevels * toPixels);
        if (copy.isNull()) continue;
        copy.setDevicePixelRatio(1);
        {
            QPainter mask(&copy);
            mask.scale(toPixels, toPixels);
            mask.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            QBrush brush(progressiveBlurBlendMask(blur, level, kBleedLevels, frame.size()));
            brush.setTransform(QTransform::fromTranslate(frame.left(), frame.top()));
            mask.fillRect(frame, brush);
        }
        copy.setDevicePixelRatio(toPixels);
        painter.drawImage(QPointF(0, 0), copy);
    }
}

void AnnotationCanvas::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    refresh();
}

}  // namespace annotation

#include "annotation/editor/view/AnnotationCropOverlay.h"

#include <algorithm>

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "annotation/editor/AnnotationEditorModel.h"
#include "ui/Motion.h"
#include "ui/RoundedRectPath.h"
#include "ui/Shadow.h"
#include "ui/widgets/EditorChrome.h"

namespace annotation {

namespace {

constexpr double kHitSide = 30;
// The crop shape's and Reset's spring, and the one crop mode begins on.
constexpr ui::SpringCurve kRefitSpring{0.18, 0.85, 0};
constexpr ui::SpringCurve kBeginSpring{0.22, 0.85, 0};

QRectF between(const QRectF& from, const QRectF& to, double t) {
    return {from.left() + (to.left() - from.left()) * t, from.top() + (to.top() - from.top()) * t,
            from.width() + (to.width() - from.width()) * t, from.height() + (to.height() - from.height()) * t};
}

QColor white(double alpha) { return QColor::fromRgbF(1, 1, 1, float(alpha)); }
QColor black(double alpha) { return QColor::fromRgbF(0, 0, 0, float(alpha)); }

// The visible shape of a handle centred on its position.
QPainterPath handleShape(CropHandle handle, QPointF at) {
    QSizeF size(13, 13);
    double radius = 2.5;
    if (handle == CropHandle::top || handle == CropHandle::bottom) {
        size = {26, 7};
        radius = 3;
    } else if (handle == CropHandle::left || handle == CropHandle::right) {
        size = {7, 26};
        radius = 3;
    }
    QRectF rect(QPointF(0, 0), size);
    rect.moveCenter(at);
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

// A small blurred shadow of `shape` in black.
void paintSoftShadow(QPainter& painter, const QPainterPath& shape, QPointF offset, double radius,
                     double opacity) {
    ui::paintShadow(painter, shape, ui::ShadowStyle{Qt::black, opacity, radius, offset});
}

}  // namespace

AnnotationCropOverlay::AnnotationCropOverlay(AnnotationEditorModel& model, QWidget* parent)
    : QWidget(parent),
      m_model(model),
      m_refit(new ui::MotionAnimation([this](double) { update(); }, 1, this)),
      m_presence(new ui::MotionAnimation([this](double) { update(); }, 1, this)) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(false);
    m_refitFrom = m_refitTo = m_model.cropRect();
    connect(&m_model, &AnnotationEditorModel::propertyChanged, this, [this](EditorProperty property) {
        if (property != EditorProperty::cropRect) return;
        // A drag follows the pointer; a rectangle the model sets by itself is moved to.
        const bool moves = isVisible() && m_drag == Drag::none && !ui::editorReduceMotion();
        m_refitFrom = moves ? shownCropRect() : m_model.cropRect();
        m_refitTo = m_model.cropRect();
        m_refit->jumpTo(moves ? 0 : 1);
        if (moves) m_refit->animateTo(1, kRefitSpring);
    });
}

void AnnotationCropOverlay::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_refit->jumpTo(1);
    m_refitFrom = m_refitTo = m_model.cropRect();
    m_presence->jumpTo(0);
    m_presence->animateTo(1, kBeginSpring, ui::editorReduceMotion());
}

QRectF AnnotationCropOverlay::shownCropRect() const {
    // At rest, the model's rectangle as last told.
    if (!m_refit->isMoving()) return m_refitTo;
    return between(m_refitFrom, m_refitTo, m_refit->value());
}

bool AnnotationCropOverlay::isRefitting() const { return m_refit->isMoving(); }

double AnnotationCropOverlay::presence() const { return std::clamp(m_presence->value(), 0.0, 1.0); }

void AnnotationCropOverlay::setImageFrame(const QRectF& imageFrame) {
    if (m_imageFrame == imageFrame) return;
    m_imageFrame = imageFrame;
    update();
}

QRectF AnnotationCropOverlay::cropRectInView() const {
    return annotation::cropRectInView(shownCropRect(), m_imageFrame);
}

std::optional<CropHandle> AnnotationCropOverlay::handleAt(QPointF point) const {
    const QRectF crop = cropRectInView();
    const auto handles = visibleCropHandles(m_model.cropAspect());
    for (auto it = handles.rbegin(); it != handles.rend(); ++it) {
        QRectF hit(0, 0, kHitSide, kHitSide);
        hit.moveCenter(cropHandlePosition(*it, crop));
        if (hit.contains(point)) return *it;
    }
    return std::nullopt;
}

bool AnnotationCropOverlay::isInMoveArea(QPointF point) const {
    const QRectF crop = cropRectInView();
    QRectF area(0, 0, std::max(1.0, crop.width()), std::max(1.0, crop.height()));
    area.moveCenter(crop.center());
    return area.contains(point);
}

void paintCropFrame(QPainter& painter, const QRectF& imageFrame, const QRectF& crop, CropAspectRatio aspect) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);

    QPainterPath dimming;
    dimming.setFillRule(Qt::OddEvenFill);
    dimming.addRect(imageFrame);
    dimming.addRect(crop);
    painter.fillPath(dimming, black(0.55));

    QPen grid(white(0.35), 0.75);
    painter.setPen(grid);
    for (int i = 1; i <= 2; ++i) {
        const double x = crop.left() + i * crop.width() / 3;
        const double y = crop.top() + i * crop.height() / 3;
        painter.drawLine(QPointF(x, crop.top()), QPointF(x, crop.bottom()));
        painter.drawLine(QPointF(crop.left(), y), QPointF(crop.right(), y));
    }

    // The border lies inside the crop rectangle.
    const QRectF border = crop.adjusted(0.75, 0.75, -0.75, -0.75);
    QPainterPath borderPath;
    borderPath.addRect(border);
    QPainterPathStroker stroker;
    stroker.setWidth(1.5);
    const QPainterPath ring = stroker.createStroke(borderPath);
    paintSoftShadow(painter, ring, QPointF(0, 0), 1, 0.3);
    painter.fillPath(ring, white(0.95));

    for (CropHandle handle : visibleCropHandles(aspect)) {
        const QPainterPath shape = handleShape(handle, cropHandlePosition(handle, crop));
        paintSoftShadow(painter, shape, QPointF(0, 0.5), 1.5, 0.35);
        painter.fillPath(shape, Qt::white);
        if (isCornerHandle(handle)) {
            // A border inside the outline: twice the width, the outer half clipped away.
            painter.save();
            painter.setClipPath(shape, Qt::IntersectClip);
            painter.strokePath(shape, QPen(black(0.18), 1.0));
            painter.restore();
        }
    }
    painter.restore();
}

void AnnotationCropOverlay::render(QPainter& painter) const {
    // The crop layer fades in as crop mode starts.
    painter.save();
    painter.setOpacity(painter.opacity() * presence());
    paintCropFrame(painter, m_imageFrame, cropRectInView(), m_model.cropAspect());
    painter.restore();
}

void AnnotationCropOverlay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    render(painter);
}

void AnnotationCropOverlay::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const QPointF at = event->position();
    if (const auto handle = handleAt(at)) {
        m_drag = Drag::handle;
        m_handle = *handle;
    } else if (isInMoveArea(at)) {
        m_drag = Drag::move;
        m_pressPoint = at;
        m_moveStartCrop.reset();
    } else {
        event->ignore();  // the dimmed part and beyond belong to the canvas
        return;
    }
    mouseMoveEvent(event);
}

void AnnotationCropOverlay::mouseMoveEvent(QMouseEvent* event) {
    const QPointF at = event->position();
    switch (m_drag) {
    case Drag::none: event->ignore(); return;
    case Drag::handle:
        m_model.dragCropHandle(m_handle, cropUnitPoint(at, m_imageFrame));
        break;
    case Drag::move: {
        if (!m_moveStartCrop) m_moveStartCrop = m_model.cropRect().normalized();
        if (m_imageFrame.width() > 0 && m_imageFrame.height() > 0) {
            m_model.setCropRect(movedCropRect(*m_moveStartCrop, at - m_pressPoint, m_imageFrame));
        }
        break;
    }
    }
    update();
}

void AnnotationCropOverlay::mouseReleaseEvent(QMouseEvent* event) {
    if (m_drag == Drag::none) {
        event->ignore();
        return;
    }
    m_drag = Drag::none;
    m_moveStartCrop.reset();
}

}  // namespace annotation

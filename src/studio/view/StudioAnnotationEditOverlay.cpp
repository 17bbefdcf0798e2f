#include "studio/view/StudioAnnotationEditOverlay.h"

#include <algorithm>
#include <cmath>

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPathStroker>

#include "studio/model/RecordingStudioModel.h"
#include "studio/render/StudioAnnotationDrawing.h"
#include "studio/render/StudioAnnotationPresentation.h"
#include "ui/DesignTokens.h"
#include "ui/Shadow.h"

namespace studio {

using Mark = render::StudioAnnotation;

namespace {

using render::StudioAnnotationKind;

constexpr double kSpanSlack = 0.0005;
constexpr double kMoveDistance = 2;

bool isRectKind(StudioAnnotationKind kind) {
    return kind == StudioAnnotationKind::box || kind == StudioAnnotationKind::spotlight ||
           kind == StudioAnnotationKind::blur || kind == StudioAnnotationKind::image;
}

QPointF cornerOf(const QRectF& r, StudioAnnotationCorner corner) {
    switch (corner) {
    case StudioAnnotationCorner::topLeft: return r.topLeft();
    case StudioAnnotationCorner::topRight: return {r.right(), r.top()};
    case StudioAnnotationCorner::bottomLeft: return {r.left(), r.bottom()};
    case StudioAnnotationCorner::bottomRight: return r.bottomRight();
    }
    return r.topLeft();
}

StudioAnnotationCorner opposite(StudioAnnotationCorner corner) {
    switch (corner) {
    case StudioAnnotationCorner::topLeft: return StudioAnnotationCorner::bottomRight;
    case StudioAnnotationCorner::topRight: return StudioAnnotationCorner::bottomLeft;
    case StudioAnnotationCorner::bottomLeft: return StudioAnnotationCorner::topRight;
    case StudioAnnotationCorner::bottomRight: return StudioAnnotationCorner::topLeft;
    }
    return corner;
}

QRectF unitRect(const UnitRect& r) { return QRectF(r.x, r.y, r.width, r.height).normalized(); }

// The stroke outline of `path`, `width` wide.
QPainterPath band(const QPainterPath& path, double width, Qt::PenCapStyle cap, Qt::PenJoinStyle join) {
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(cap);
    stroker.setJoinStyle(join);
    stroker.setMiterLimit(10);
    return stroker.createStroke(path);
}

// The outline around the selected mark, flat: its rect, or its label grown by 4.
std::optional<QRectF> outlineRect(const Mark& mark, const QRectF& video) {
    if (isRectKind(mark.kind)) return render::mappedRect(mark.rect, video);
    if (mark.kind == StudioAnnotationKind::text) return render::bounds(mark, video).adjusted(-4, -4, 4, 4);
    return std::nullopt;
}

std::vector<Mark> decoded(const RecordingStudioModel& model) {
    return render::decodeAnnotations(model.annotations());
}

}  // namespace

QPointF projectedPoint(QPointF point, const std::optional<annotation::AnnotationCameraProjection>& projection) {
    return projection ? projection->forward.map(point) : point;
}

QPainterPath projectedPath(const QPainterPath& path,
                           const std::optional<annotation::AnnotationCameraProjection>& projection) {
    if (!projection) return path;
    QPainterPath out;
    out.setFillRule(path.fillRule());
    const auto map = [&](QPointF p) { return projection->forward.map(p); };
    QPointF last;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isMoveTo()) {
            out.moveTo(map(e));
            last = e;
        } else if (e.isLineTo()) {
            out.lineTo(map(e));
            last = e;
        } else if (e.type == QPainterPath::CurveToElement) {
            const QPointF c1 = e;
            const QPointF c2 = path.elementAt(i + 1);
            const QPointF end = path.elementAt(i + 2);
            for (int k = 1; k <= 8; ++k) {
                const double t = k / 8.0;
                const double u = 1 - t;
                const QPointF p = u * u * u * last + 3 * u * u * t * c1 + 3 * u * t * t * c2 + t * t * t * end;
                out.lineTo(map(p));
            }
            last = end;
            i += 2;
        }
    }
    return out;
}

QRectF annotationScreenBounds(const Mark& mark, const QRectF& video) {
    return render::bounds(mark, video).normalized();
}

QPainterPath StudioAnnotationHitShape::path() const {
    const Mark& mark = annotation;
    QPainterPath area;
    switch (mark.kind) {
    case StudioAnnotationKind::arrow: {
        QPainterPath segment;
        segment.moveTo(render::mappedPoint(mark.tail, frame));
        segment.lineTo(render::mappedPoint(mark.head, frame));
        area = band(segment, 22, Qt::RoundCap, Qt::RoundJoin);
        break;
    }
    case StudioAnnotationKind::box: {
        QPainterPath outline;
        outline.addRect(render::mappedRect(mark.rect, frame).normalized());
        area = band(outline, 18, Qt::FlatCap, Qt::MiterJoin);
        break;
    }
    default: {
        QRectF r = annotationScreenBounds(mark, frame);
        const QPointF centre = r.center();
        r.setSize(QSizeF(std::max(16.0, r.width()), std::max(16.0, r.height())));
        r.moveCenter(centre);
        area.addRect(r);
        break;
    }
    }
    area.setFillRule(Qt::WindingFill);
    QPainterPath onCard;
    onCard.addRect(card);
    return projectedPath(area.intersected(onCard), projection);
}

std::vector<Mark> grabbableAnnotations(const std::vector<Mark>& marks,
                                                   const StudioPreviewPlacement& placement) {
    std::vector<Mark> out;
    const double s = placement.sourceTime;
    for (const Mark& mark : marks) {
        if (s < mark.start - kSpanSlack || s > mark.end + kSpanSlack) continue;
        if (!annotationScreenBounds(mark, placement.video).intersects(placement.card)) continue;
        out.push_back(mark);
    }
    return out;
}

QPointF annotationDragOffset(QPointF start, QPointF now,
                             const std::optional<annotation::AnnotationCameraProjection>& projection) {
    if (!projection) return now - start;
    const auto from = projection->unproject(start);
    const auto to = projection->unproject(now);
    if (!from || !to) return {};
    return *to - *from;
}

Mark movedAnnotation(const Mark& base, QPointF d, QSizeF size) {
    if (!(size.width() > 0) || !(size.height() > 0)) return base;
    return base.moved(d.x() / size.width(), d.y() / size.height());
}

Mark resizedAnnotation(const Mark& base, StudioAnnotationCorner corner, QPointF d,
                                   QSizeF size) {
    const QRectF r = unitRect(base.rect);
    const QPointF fixed = cornerOf(r, opposite(corner));
    const QPointF dragged = cornerOf(r, corner) + QPointF(d.x() / std::max(1.0, size.width()),
                                                          d.y() / std::max(1.0, size.height()));
    Mark out = base;
    out.rect = UnitRect{std::min(fixed.x(), dragged.x()), std::min(fixed.y(), dragged.y()),
                        std::abs(fixed.x() - dragged.x()), std::abs(fixed.y() - dragged.y())};
    return out;
}

Mark aimedAnnotation(const Mark& base, bool head, QPointF d, QSizeF size) {
    Mark out = base;
    UnitPoint& end = head ? out.head : out.tail;
    end.x = std::clamp(end.x + d.x() / std::max(1.0, size.width()), 0.0, 1.0);
    end.y = std::clamp(end.y + d.y() / std::max(1.0, size.height()), 0.0, 1.0);
    return out;
}

// --- Overlay ---------------------------------------------------------------------------------

StudioAnnotationEditOverlay::StudioAnnotationEditOverlay(RecordingStudioModel& model,
                                                         std::function<StudioPreviewPlacement()> placement,
                                                         QWidget* parent)
    : QWidget(parent), m_model(model), m_placement(std::move(placement)) {
    setObjectName(QStringLiteral("annotationEditOverlay"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
}

std::optional<Mark> StudioAnnotationEditOverlay::selectedGrabbable(
    const StudioPreviewPlacement& placement) const {
    const auto& selected = m_model.selectedAnnotationID();
    if (!selected) return std::nullopt;
    for (const Mark& mark : grabbableAnnotations(decoded(m_model), placement))
        if (mark.id == *selected) return mark;
    return std::nullopt;
}

std::vector<QPointF> StudioAnnotationEditOverlay::handlePoints() const {
    const StudioPreviewPlacement p = placement();
    const auto mark = selectedGrabbable(p);
    std::vector<QPointF> points;
    if (!mark) return points;
    if (mark->kind == StudioAnnotationKind::arrow) {
        points.push_back(projectedPoint(render::mappedPoint(mark->tail, p.video), p.projection));
        points.push_back(projectedPoint(render::mappedPoint(mark->head, p.video), p.projection));
    } else if (isRectKind(mark->kind)) {
        const QRectF r = render::mappedRect(mark->rect, p.video).normalized();
        for (const auto corner : kStudioAnnotationCorners) points.push_back(projectedPoint(cornerOf(r, corner), p.projection));
    }
    return points;
}

QPainterPath StudioAnnotationEditOverlay::selectionOutline() const {
    const StudioPreviewPlacement p = placement();
    const auto mark = selectedGrabbable(p);
    if (!mark) return {};
    const auto r = outlineRect(*mark, p.video);
    if (!r) return {};
    QPainterPath outline;
    outline.addRoundedRect(*r, 4, 4);
    return projectedPath(outline, p.projection);
}

void StudioAnnotationEditOverlay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath outline = selectionOutline();
    if (!outline.isEmpty()) {
        // White dashes 5 on, 3 off, 1.5 wide, each casting a soft black shadow.
        QPainterPathStroker dashes;
        dashes.setWidth(1.5);
        dashes.setCapStyle(Qt::FlatCap);
        dashes.setJoinStyle(Qt::MiterJoin);
        dashes.setMiterLimit(10);
        dashes.setDashPattern(QList<qreal>{5 / 1.5, 3 / 1.5});
        const QPainterPath dashed = dashes.createStroke(outline);
        ui::paintShadow(painter, dashed, ui::ShadowStyle{Qt::black, 0.45, 1, QPointF(0, 0)});
        painter.fillPath(dashed, Qt::white);
    }
    const QColor accent = ui::tokens::accent.resolve(this);
    for (const QPointF& centre : handlePoints()) StudioAnnotationHandle::paint(painter, centre, accent);
}

void StudioAnnotationHandle::paint(QPainter& painter, QPointF centre, const QColor& accent) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF disc(centre - QPointF(6, 6), QSizeF(12, 12));
    ui::paintShadow(painter, disc, 6, ui::ShadowStyle{Qt::black, 0.35, 1.5, QPointF(0, 0.5)});
    painter.setBrush(accent);
    painter.drawEllipse(centre, 6, 6);
    painter.setBrush(Qt::white);
    painter.drawEllipse(centre, 4, 4);
    painter.restore();
}

std::optional<StudioAnnotationEditOverlay::Press> StudioAnnotationEditOverlay::pressAt(QPointF point) const {
    const StudioPreviewPlacement p = placement();
    // The handles lie above the hit areas.
    if (const auto mark = selectedGrabbable(p)) {
        const std::vector<QPointF> handles = handlePoints();
        for (std::size_t i = handles.size(); i-- > 0;) {
            if (std::hypot(point.x() - handles[i].x(), point.y() - handles[i].y()) > StudioAnnotationHandle::kHitRadius) continue;
            Press press{*mark, Grip::corner, StudioAnnotationCorner::topLeft, point, false};
            if (mark->kind == StudioAnnotationKind::arrow)
                press.grip = i == 0 ? Grip::tail : Grip::head;
            else
                press.corner = kStudioAnnotationCorners[i];
            return press;
        }
    }
    // Later marks lie above earlier ones.
    const auto marks = grabbableAnnotations(decoded(m_model), p);
    for (auto it = marks.rbegin(); it != marks.rend(); ++it)
        if (StudioAnnotationHitShape::of(*it, p).path().contains(point)) return Press{*it, Grip::move, {}, point, false};
    return std::nullopt;
}

void StudioAnnotationEditOverlay::mousePressEvent(QMouseEvent* event) {
    m_press = event->button() == Qt::LeftButton ? pressAt(event->position()) : std::nullopt;
    if (!m_press) {
        event->ignore();
        return;
    }
    event->accept();
    // A handle's drag starts at once.
    if (m_press->grip != Grip::move) change(event->position());
}

void StudioAnnotationEditOverlay::mouseMoveEvent(QMouseEvent* event) {
    if (!m_press) {
        event->ignore();
        return;
    }
    const QPointF travel = event->position() - m_press->start;
    if (!m_press->started && std::hypot(travel.x(), travel.y()) < kMoveDistance) return;
    change(event->position());
}

void StudioAnnotationEditOverlay::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_press) {
        event->ignore();
        return;
    }
    if (!m_press->started) {
        const foundation::Uuid tapped = m_press->mark.id;
        m_press.reset();
        m_model.selectAnnotation(tapped);  // a tap
        return;
    }
    endDrag();
}

void StudioAnnotationEditOverlay::hideEvent(QHideEvent* event) {
    // Playing began, or the crop is edited, with the button still down: the drag ends here, what
    // it moved kept as its undo step, so the next drag starts from where the mark now is.
    if (m_press && m_press->started) endDrag();
    m_press.reset();
    QWidget::hideEvent(event);
}

void StudioAnnotationEditOverlay::endDrag() {
    const Press press = *m_press;
    m_press.reset();
    const std::string name = press.grip == Grip::move     ? std::string("Move ") + render::title(press.mark.kind)
                             : press.grip == Grip::corner ? std::string("Resize ") + render::title(press.mark.kind)
                                                          : std::string("Aim Arrow");
    m_dragBase.reset();
    m_model.commitAnnotationEdit(name);
    update();
}

void StudioAnnotationEditOverlay::change(QPointF location) {
    m_press->started = true;
    // The base stays the mark as it was when the drag began.
    if (!m_dragBase || m_dragBase->id != m_press->mark.id) {
        m_model.selectAnnotation(m_press->mark.id);
        if (!m_model.annotationEditSnapshot()) m_model.setAnnotationEditSnapshot(m_model.annotations());
        m_dragBase = m_press->mark;
    }
    const StudioPreviewPlacement p = placement();
    const QPointF d = annotationDragOffset(m_press->start, location, p.projection);
    const QSizeF size = p.video.size();
    switch (m_press->grip) {
    case Grip::move:
        if (size.width() > 0 && size.height() > 0) m_model.updateAnnotation(movedAnnotation(*m_dragBase, d, size));
        break;
    case Grip::corner: m_model.updateAnnotation(resizedAnnotation(*m_dragBase, m_press->corner, d, size)); break;
    case Grip::tail: m_model.updateAnnotation(aimedAnnotation(*m_dragBase, false, d, size)); break;
    case Grip::head: m_model.updateAnnotation(aimedAnnotation(*m_dragBase, true, d, size)); break;
    }
    update();
}

}  // namespace studio

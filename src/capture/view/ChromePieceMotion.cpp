#include "capture/view/ChromePieceMotion.h"

#include <algorithm>
#include <cmath>

#include <QEvent>
#include <QGraphicsEffect>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

namespace capture {

namespace {

constexpr double kFrame = 1.0 / 60;
constexpr double kEntranceScale = 0.96;
// Room around the drawn extent for a spring's slight overshoot and antialiased edges.
constexpr double kExtentMargin = 6;

}  // namespace

// Draws its piece as the motion says; removed (and so deleted) once the piece is at rest.
class ChromePieceEffect final : public QGraphicsEffect {
public:
    ChromePieceEffect(const ChromePieceMotion& motion, QObject* parent)
        : QGraphicsEffect(parent), m_motion(motion) {}

    // `rect` is the piece's rectangle in whichever coordinates Qt asks in; the extent is in
    // the piece's own, so it goes on as margins around it.
    QRectF boundingRectFor(const QRectF& rect) const override {
        const QRectF extent = m_motion.drawnExtent();
        if (extent.isNull()) return rect;
        return rect.adjusted(std::min(0.0, extent.left()), std::min(0.0, extent.top()),
                             std::max(0.0, extent.right() - rect.width()),
                             std::max(0.0, extent.bottom() - rect.height()));
    }

protected:
    void draw(QPainter* painter) override {
        QPoint offset;
        const QPixmap picture = sourcePixmap(Qt::LogicalCoordinates, &offset, NoPad);
        const QRectF bounds = sourceBoundingRect(Qt::LogicalCoordinates);
        painter->save();
        painter->setOpacity(painter->opacity() * m_motion.opacity());
        painter->translate(m_motion.shift());
        if (const double scale = m_motion.scale(); scale != 1) {
            const QPointF anchor = m_motion.entrance() == ChromePieceMotion::Entrance::scaledFromTop
                                       ? QPointF(bounds.center().x(), bounds.top())
                                       : bounds.center();
            painter->translate(anchor);
            painter->scale(scale, scale);
            painter->translate(-anchor);
        }
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->setRenderHint(QPainter::Antialiasing);
        if (m_motion.isChangingContent()) m_motion.paintChange(*painter, picture, offset);
        else painter->drawPixmap(offset, picture);
        painter->restore();
    }

private:
    const ChromePieceMotion& m_motion;
};

ChromePieceMotion::ChromePieceMotion(QWidget& piece, Entrance entrance, Timing timing,
                                     foundation::Scheduler& scheduler,
                                     std::function<bool()> reduceMotion)
    : QObject(&piece),
      m_piece(piece),
      m_entrance(entrance),
      m_timing(timing),
      m_scheduler(scheduler),
      m_reduceMotion(std::move(reduceMotion)) {
    m_piece.hide();
    m_piece.installEventFilter(this);
}

bool ChromePieceMotion::eventFilter(QObject* watched, QEvent* event) {
    const bool moved = event->type() == QEvent::Move || event->type() == QEvent::Resize;
    if (watched == &m_piece && moved && m_effect) {
        // What the motion drew around the old place goes; its reach is taken anew from here.
        if (QWidget* parent = m_piece.parentWidget(); parent && !m_extent.isNull()) {
            parent->update(m_extent.translated(m_extentOrigin).toAlignedRect());
        }
        m_extent = QRectF();
        ensureEffect();
        m_effect->update();
    }
    return QObject::eventFilter(watched, event);
}

ChromePieceMotion::~ChromePieceMotion() { m_nextStep.cancel(); }

void ChromePieceMotion::setBackdrop(Backdrop backdrop) {
    m_backdrop = std::move(backdrop);
    m_piece.update();
}

void ChromePieceMotion::setShown(bool shown) {
    if (shown == m_shown) return;
    m_shown = shown;
    m_piece.setAttribute(Qt::WA_TransparentForMouseEvents, !shown);
    m_easedPresence.setTarget(shown ? 1 : 0);
    m_springPresence.setTarget(shown ? 1 : 0);
    if (shown) m_piece.show();
    if (!isMoving()) {
        settle();
        return;
    }
    ensureEffect();
    m_effect->update();
    scheduleStep();
}

void ChromePieceMotion::glideFrom(QPointF delta) {
    if (!m_shown || reducesMotion() || delta.isNull()) return;
    m_glideX.jumpTo(m_glideX.value() - delta.x());
    m_glideY.jumpTo(m_glideY.value() - delta.y());
    m_glideX.setTarget(0);
    m_glideY.setTarget(0);
    ensureEffect();
    m_effect->update();
    scheduleStep();
}

void ChromePieceMotion::beginContentChange() {
    // A piece that isn't on screen has no old look to fade from.
    if (!m_shown || !m_piece.isVisible() || m_piece.size().isEmpty()) return;
    const bool springsPanel = !reducesMotion() && m_backdrop.panel;
    if (!m_change || !m_change->springsPanel || !springsPanel) {
        m_panelWidth.jumpTo(m_piece.width());
        m_panelHeight.jumpTo(m_piece.height());
    }
    ContentChange change;
    change.springsPanel = springsPanel;
    change.fade.setTarget(1);
    // The picture of the content alone when the panel springs under it, else the whole look.
    // Taken without the effect, so that it shows the piece as it lays out, not as it moves.
    m_grabbing = springsPanel;
    if (m_effect) m_effect->setEnabled(false);
    change.before = QPixmap(m_piece.size() * m_piece.devicePixelRatioF());
    change.before.setDevicePixelRatio(m_piece.devicePixelRatioF());
    change.before.fill(Qt::transparent);
    m_piece.render(&change.before, QPoint(), QRegion(), QWidget::DrawChildren);
    if (m_effect) m_effect->setEnabled(true);
    m_grabbing = false;
    change.beforeSize = QSizeF(m_piece.size());
    m_change = std::move(change);
    ensureEffect();
    m_effect->update();
    scheduleStep();
}

void ChromePieceMotion::setHighlight(std::optional<QRectF> rect) {
    if (!rect) {
        if (m_hasHighlight) m_piece.update();
        m_hasHighlight = false;
        return;
    }
    const bool glides = m_hasHighlight && m_shown && m_piece.isVisible() && !reducesMotion();
    const double values[] = {rect->x(), rect->y(), rect->width(), rect->height()};
    ui::SpringValue* springs[] = {&m_highlightX, &m_highlightY, &m_highlightW, &m_highlightH};
    bool moved = false;
    for (int i = 0; i < 4; ++i) {
        if (springs[i]->target() == values[i] && m_hasHighlight) continue;
        moved = true;
        if (glides) springs[i]->setTarget(values[i]);
        else springs[i]->jumpTo(values[i]);
    }
    m_hasHighlight = true;
    if (!moved) return;
    if (m_effect) m_effect->update();
    else m_piece.update();
    if (isMoving()) scheduleStep();
}

std::optional<QRectF> ChromePieceMotion::highlightRect() const {
    if (!m_hasHighlight) return std::nullopt;
    return QRectF(m_highlightX.value(), m_highlightY.value(), std::max(0.0, m_highlightW.value()),
                  std::max(0.0, m_highlightH.value()));
}

void ChromePieceMotion::paintBackdrop(QPainter& painter) const {
    // The effect draws it while the panel springs; a bare picture of the content has none.
    if (m_grabbing || (m_change && m_change->springsPanel)) return;
    if (m_backdrop.panel) m_backdrop.panel(painter, QRectF(m_piece.rect()));
    if (m_backdrop.highlight && m_hasHighlight) m_backdrop.highlight(painter, *highlightRect());
}

QRectF ChromePieceMotion::panelRect() const {
    if (!m_change || !m_change->springsPanel) return QRectF(m_piece.rect());
    return anchoredRect(QSizeF(std::max(0.0, m_panelWidth.value()), std::max(0.0, m_panelHeight.value())));
}

double ChromePieceMotion::contentFade() const {
    return m_change ? std::clamp(m_change->fade.value(), 0.0, 1.0) : 1.0;
}

void ChromePieceMotion::paintChange(QPainter& painter, const QPixmap& source, QPoint offset) const {
    if (!m_change) return;
    // While the panel springs, both contents keep to its leading edge, as a row does in a
    // panel that narrows or widens: what the two have in common stays put, and the highlight
    // rides along. Without the spring each look stays where it is laid out.
    QRectF beforeRect = anchoredRect(m_change->beforeSize);
    QRectF sourceRect(QPointF(offset), source.deviceIndependentSize());
    if (m_change->springsPanel) {
        const QRectF panel = panelRect();
        const double lead = panel.left() - QRectF(m_piece.rect()).left();
        beforeRect.moveLeft(panel.left());
        sourceRect.translate(lead, 0);
        if (m_backdrop.panel) m_backdrop.panel(painter, panel);
        if (m_backdrop.highlight && m_hasHighlight) {
            m_backdrop.highlight(painter, highlightRect()->translated(lead, 0));
        }
    }
    // old × (1 − f) + new × f, summed, so that whatever both looks show stays exactly as it is.
    const double fade = contentFade();
    const QRect all = beforeRect.united(sourceRect).toAlignedRect();
    const qreal ratio = source.devicePixelRatio();
    QPixmap mixed(all.size() * ratio);
    mixed.setDevicePixelRatio(ratio);
    mixed.fill(Qt::transparent);
    {
        QPainter mixer(&mixed);
        mixer.translate(-all.topLeft());
        mixer.setOpacity(1 - fade);
        mixer.drawPixmap(beforeRect.topLeft(), m_change->before);
        mixer.setCompositionMode(QPainter::CompositionMode_Plus);
        mixer.setOpacity(fade);
        mixer.drawPixmap(sourceRect.topLeft(), source);
    }
    painter.drawPixmap(all.topLeft(), mixed);
}

bool ChromePieceMotion::isMoving() const {
    const bool presenceMoves = m_timing.kind == Timing::Kind::spring ? m_springPresence.isMoving()
                                                                     : m_easedPresence.isMoving();
    return presenceMoves || m_glideX.isMoving() || m_glideY.isMoving() || m_change.has_value() ||
           m_highlightX.isMoving() || m_highlightY.isMoving() || m_highlightW.isMoving() ||
           m_highlightH.isMoving();
}

double ChromePieceMotion::opacity() const {
    const double presence = m_timing.kind == Timing::Kind::spring ? m_springPresence.value()
                                                                  : m_easedPresence.value();
    return std::clamp(presence, 0.0, 1.0);
}

double ChromePieceMotion::scale() const {
    if (m_entrance == Entrance::fromTopEdge || reducesMotion()) return 1;
    return kEntranceScale + (1 - kEntranceScale) * opacity();
}

QPointF ChromePieceMotion::shift() const {
    QPointF shift(m_glideX.value(), m_glideY.value());
    if (m_entrance == Entrance::fromTopEdge && !reducesMotion()) {
        // From just above the display's top edge down to its place.
        shift.ry() -= (1 - opacity()) * (m_piece.y() + m_piece.height());
    }
    return shift;
}

QPointF ChromePieceMotion::anchorOf(const QRectF& rect) const {
    return m_entrance == Entrance::fromTopEdge ? QPointF(rect.center().x(), rect.top()) : rect.center();
}

QRectF ChromePieceMotion::anchoredRect(QSizeF size) const {
    const QPointF anchor = anchorOf(QRectF(m_piece.rect()));
    const double top = m_entrance == Entrance::fromTopEdge ? anchor.y() : anchor.y() - size.height() / 2;
    return {anchor.x() - size.width() / 2, top, size.width(), size.height()};
}

const ui::SpringCurve& ChromePieceMotion::spring() const {
    return m_timing.spring.response > 0 ? m_timing.spring : ui::snappySpring;
}

void ChromePieceMotion::ensureEffect() {
    // Everything the coming frames may draw: the piece, its old look, its panel, and all of
    // that where the movement starts; the shifts only shrink from here.
    QRectF extent(m_piece.rect());
    if (m_change) extent |= anchoredRect(m_change->beforeSize) | panelRect();
    if (m_hasHighlight) extent |= *highlightRect();
    extent |= extent.translated(shift());
    const double margin = kExtentMargin + shadowReach();
    extent.adjust(-margin, -margin, margin, margin);
    // It only grows while the piece stays put, so each frame's repaint clears the last one's.
    if (m_extent.isNull()) m_extentOrigin = m_piece.pos();
    const bool grew = !m_extent.contains(extent);
    m_extent |= extent;
    if (!m_effect) {
        m_effect = new ChromePieceEffect(*this, &m_piece);
        m_piece.setGraphicsEffect(m_effect);
    }
    if (grew) emit drawnAreaChanged();
}

double ChromePieceMotion::shadowReach() const {
    if (!m_backdrop.shadow || !m_backdrop.shape) return 0;
    const ui::ShadowStyle& shadow = *m_backdrop.shadow;
    // Three deviations of the blur (radius / 2), then the offset.
    return std::ceil(1.5 * shadow.radius + std::max(std::abs(shadow.offset.x()), std::abs(shadow.offset.y())));
}

void ChromePieceMotion::paintShadow(QPainter& painter) const {
    if (!m_backdrop.shadow || !m_backdrop.shape || !m_piece.isVisible()) return;
    const double opacity = this->opacity();
    if (opacity <= 0) return;
    painter.save();
    // As the effect draws the piece: faded, shifted, then scaled about its anchor.
    painter.translate(QPointF(m_piece.pos()));
    painter.setOpacity(painter.opacity() * opacity);
    painter.translate(shift());
    if (const double scale = this->scale(); scale != 1) {
        const QRectF bounds(m_piece.rect());
        const QPointF anchor = m_entrance == Entrance::scaledFromTop ? QPointF(bounds.center().x(), bounds.top())
                                                                     : bounds.center();
        painter.translate(anchor);
        painter.scale(scale, scale);
        painter.translate(-anchor);
    }
    ui::paintShadow(painter, m_backdrop.shape(panelRect()), *m_backdrop.shadow);
    painter.restore();
}

QRegion ChromePieceMotion::shadowArea() const {
    const double reach = shadowReach();
    if (reach <= 0 || !m_piece.isVisible()) return {};
    return QRegion(QRectF(m_piece.geometry()).adjusted(-reach, -reach, reach, reach).toAlignedRect());
}

QRegion ChromePieceMotion::drawnArea() const {
    if (!m_effect || m_extent.isNull()) return {};
    return QRegion(m_extent.translated(m_extentOrigin).toAlignedRect());
}

void ChromePieceMotion::scheduleStep() {
    if (m_nextStep.isValid() && !m_nextStep.isCancelled()) return;
    QPointer<ChromePieceMotion> self(this);
    m_nextStep = m_scheduler.schedule(kFrame, [self] {
        if (!self) return;
        self->m_nextStep = {};
        self->step();
    });
}

void ChromePieceMotion::step() {
    if (m_timing.kind == Timing::Kind::spring) m_springPresence.step(kFrame, m_timing.spring);
    else m_easedPresence.step(kFrame, m_timing.ease);
    m_glideX.step(kFrame, spring());
    m_glideY.step(kFrame, spring());
    if (m_change) {
        if (m_change->springsPanel) {
            m_panelWidth.setTarget(m_piece.width());
            m_panelHeight.setTarget(m_piece.height());
        } else {
            m_panelWidth.jumpTo(m_piece.width());
            m_panelHeight.jumpTo(m_piece.height());
        }
        const bool panelMoves = m_panelWidth.step(kFrame, spring()) | m_panelHeight.step(kFrame, spring());
        const bool fades = m_change->fade.step(kFrame, spring());
        if (!panelMoves && !fades) m_change.reset();
    }
    for (ui::SpringValue* value : {&m_highlightX, &m_highlightY, &m_highlightW, &m_highlightH}) {
        value->step(kFrame, spring());
    }
    if (!isMoving()) {
        settle();
        return;
    }
    if (m_effect) m_effect->update();
    else m_piece.update();
    scheduleStep();
}

void ChromePieceMotion::settle() {
    m_nextStep.cancel();
    m_nextStep = {};
    const QRegion drawn = drawnArea();
    m_extent = QRectF();
    // Removing the effect deletes it: at rest the piece draws itself directly.
    if (m_effect) m_piece.setGraphicsEffect(nullptr);
    if (!drawn.isEmpty()) {
        // What the movement drew past the piece is drawn anew: the parent's shadows at rest.
        if (QWidget* parent = m_piece.parentWidget()) parent->update(drawn);
        emit drawnAreaChanged();
    }
    if (!m_shown) m_piece.hide();
    else m_piece.update();
}

}  // namespace capture

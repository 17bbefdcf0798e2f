#include "capture/view/ChromePieceMotion.h"

#include <algorithm>

#include <QGraphicsEffect>
#include <QPainter>
#include <QWidget>

namespace capture {

namespace {

constexpr double kFrame = 1.0 / 60;
constexpr double kEntranceScale = 0.96;

}  // namespace

// Draws its piece as the motion says; removed (and so deleted) once the piece is at rest.
class ChromePieceEffect final : public QGraphicsEffect {
public:
    ChromePieceEffect(const ChromePieceMotion& motion, QObject* parent)
        : QGraphicsEffect(parent), m_motion(motion) {}

protected:
    void draw(QPainter* painter) override {
        QPoint offset;
        const QPixmap picture = sourcePixmap(Qt::LogicalCoordinates, &offset, NoPad);
        const QRectF bounds = boundingRectFor(sourceBoundingRect(Qt::LogicalCoordinates));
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
        painter->drawPixmap(offset, picture);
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
}

ChromePieceMotion::~ChromePieceMotion() { m_nextStep.cancel(); }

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
    if (!m_effect) {
        m_effect = new ChromePieceEffect(*this, &m_piece);
        m_piece.setGraphicsEffect(m_effect);
    }
    m_effect->update();
    scheduleStep();
}

void ChromePieceMotion::glideFrom(QPointF delta) {
    if (!m_shown || reducesMotion() || delta.isNull()) return;
    m_glideX.jumpTo(m_glideX.value() - delta.x());
    m_glideY.jumpTo(m_glideY.value() - delta.y());
    m_glideX.setTarget(0);
    m_glideY.setTarget(0);
    if (!m_effect) {
        m_effect = new ChromePieceEffect(*this, &m_piece);
        m_piece.setGraphicsEffect(m_effect);
    }
    m_effect->update();
    scheduleStep();
}

bool ChromePieceMotion::isMoving() const {
    const bool presenceMoves = m_timing.kind == Timing::Kind::spring ? m_springPresence.isMoving()
                                                                     : m_easedPresence.isMoving();
    return presenceMoves || m_glideX.isMoving() || m_glideY.isMoving();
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
    m_glideX.step(kFrame, m_timing.spring.response > 0 ? m_timing.spring : ui::snappySpring);
    m_glideY.step(kFrame, m_timing.spring.response > 0 ? m_timing.spring : ui::snappySpring);
    if (!isMoving()) {
        settle();
        return;
    }
    if (m_effect) m_effect->update();
    scheduleStep();
}

void ChromePieceMotion::settle() {
    m_nextStep.cancel();
    m_nextStep = {};
    // Removing the effect deletes it: at rest the piece draws itself directly.
    if (m_effect) m_piece.setGraphicsEffect(nullptr);
    if (!m_shown) m_piece.hide();
}

}  // namespace capture

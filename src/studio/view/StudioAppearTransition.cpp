#include "studio/view/StudioAppearTransition.h"

#include <algorithm>

#include <QGraphicsEffect>
#include <QPainter>

#include "ui/widgets/EditorChrome.h"

namespace studio {

namespace {

// Draws the widget scaled about its centre and faded by the transition's amount.
class ScaleFadeEffect final : public QGraphicsEffect {
public:
    explicit ScaleFadeEffect(const StudioAppearTransition& transition) : m_transition(transition) {}

protected:
    void draw(QPainter* painter) override {
        const double amount = m_transition.amount();
        QPoint offset;
        const QPixmap picture = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::PadToEffectiveBoundingRect);
        if (picture.isNull()) return;
        const QSizeF size = QSizeF(picture.size()) / picture.devicePixelRatio();
        const QPointF centre = QPointF(offset) + QPointF(size.width() / 2, size.height() / 2);
        const double scale = StudioAppearTransition::hiddenScale + (1 - StudioAppearTransition::hiddenScale) * amount;
        painter->save();
        painter->setOpacity(painter->opacity() * std::clamp(amount, 0.0, 1.0));
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->translate(centre);
        painter->scale(scale, scale);
        painter->translate(-centre);
        painter->drawPixmap(offset, picture);
        painter->restore();
    }

private:
    const StudioAppearTransition& m_transition;
};

}  // namespace

StudioAppearTransition::StudioAppearTransition(QWidget* target)
    : QObject(target), m_target(target), m_shown(!target->isHidden()), m_amount(m_shown ? 1 : 0) {
    m_ticker = new ui::MotionTicker(ui::motionClock(), [this](double seconds) { return advance(seconds); }, this);
}

void StudioAppearTransition::setShown(bool shown) {
    if (!m_target) return;
    if (shown == m_shown && !m_amount.isMoving()) {
        m_target->setVisible(shown);
        return;
    }
    m_shown = shown;
    const bool onScreen = m_target->window() && m_target->window()->isVisible();
    if (!onScreen || ui::editorReduceMotion()) {
        m_amount.jumpTo(shown ? 1 : 0);
        finish();
        return;
    }
    m_amount.setTarget(shown ? 1 : 0);
    if (!m_target->graphicsEffect()) m_target->setGraphicsEffect(new ScaleFadeEffect(*this));
    m_target->setVisible(true);
    m_ticker->start();
}

bool StudioAppearTransition::advance(double seconds) {
    if (!m_target) return false;
    const bool moving = m_amount.step(seconds, spring);
    if (!moving) {
        finish();
        return false;
    }
    if (QGraphicsEffect* effect = m_target->graphicsEffect()) effect->update();
    return true;
}

void StudioAppearTransition::finish() {
    m_ticker->stop();
    // The effect's picture is drawn offscreen: the widget goes back to drawing itself.
    m_target->setGraphicsEffect(nullptr);
    m_target->setVisible(m_shown);
}

}  // namespace studio

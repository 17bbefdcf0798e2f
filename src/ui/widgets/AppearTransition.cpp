#include "ui/widgets/AppearTransition.h"

#include <algorithm>

#include <QEvent>
#include <QGraphicsEffect>
#include <QGraphicsOpacityEffect>
#include <QPainter>

#include "ui/widgets/EditorChrome.h"

namespace ui {

namespace {

// Draws the widget scaled about the transition's anchor and faded by its amount.
class ScaleFadeEffect final : public QGraphicsEffect {
public:
    explicit ScaleFadeEffect(const AppearTransition& transition, QObject* parent)
        : QGraphicsEffect(parent), m_transition(transition) {}

protected:
    void draw(QPainter* painter) override {
        const double amount = std::clamp(m_transition.amount(), 0.0, 1.0);
        QPoint offset;
        const QPixmap picture =
            sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::PadToEffectiveBoundingRect);
        if (picture.isNull()) return;
        const QSizeF size = QSizeF(picture.size()) / picture.devicePixelRatio();
        const QPointF anchor = QPointF(offset) + QPointF(size.width() * m_transition.anchor().x(),
                                                         size.height() * m_transition.anchor().y());
        // A spring's overshoot may carry the scale a little past 1; the opacity stops at 1.
        const double hidden = m_transition.hiddenScale();
        const double scale = hidden + (1 - hidden) * m_transition.amount();
        painter->save();
        painter->setOpacity(painter->opacity() * amount);
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->translate(anchor);
        painter->scale(scale, scale);
        painter->translate(-anchor);
        painter->drawPixmap(offset, picture);
        painter->restore();
    }

private:
    const AppearTransition& m_transition;
};

}  // namespace

AppearTransition::AppearTransition(QWidget* target, double hiddenScale, QPointF anchor,
                                   MotionValue::Curve curve)
    : QObject(target),
      m_target(target),
      m_hiddenScale(hiddenScale),
      m_anchor(anchor),
      m_curve(curve),
      m_shown(!target->isHidden()),
      m_amount(m_shown ? 1 : 0) {
    m_ticker = new MotionTicker(motionClock(), [this](double seconds) { return advance(seconds); }, this);
}

void AppearTransition::setShown(bool shown) {
    if (!m_target) return;
    if (shown == m_shown && !m_amount.isMoving()) {
        m_target->setVisible(shown);
        return;
    }
    if (shown == m_shown) return;  // already on its way there
    m_shown = shown;
    const bool onScreen = m_target->window() && m_target->window()->isVisible();
    if (!onScreen || editorReduceMotion()) {
        m_amount.jumpTo(shown ? 1 : 0);
        finish();
        return;
    }
    m_amount.animateTo(shown ? 1 : 0, m_curve);
    if (!m_target->graphicsEffect()) m_target->setGraphicsEffect(new ScaleFadeEffect(*this, m_target));
    m_target->setVisible(true);
    m_ticker->start();
}

void AppearTransition::playIn() {
    if (!m_target) return;
    m_shown = false;
    m_amount.jumpTo(0);
    setShown(true);
}

bool AppearTransition::advance(double seconds) {
    if (!m_target) return false;
    if (!m_amount.step(seconds)) {
        finish();
        return false;
    }
    if (QGraphicsEffect* effect = m_target->graphicsEffect()) effect->update();
    return true;
}

void AppearTransition::finish() {
    m_ticker->stop();
    if (!m_target) return;
    // Whole again: the widget draws itself without the effect's picture.
    m_target->setGraphicsEffect(nullptr);
    m_target->setVisible(m_shown);
}

void crossFade(QWidget& widget, const std::function<void()>& change, MotionValue::Curve curve) {
    QWidget* parent = widget.parentWidget();
    if (!parent || !widget.isVisible() || editorReduceMotion() || widget.graphicsEffect()) {
        change();
        return;
    }
    // The old look, laid over where the widget was, fades out as the widget fades in.
    auto* old = new QWidget(parent);
    const QPixmap picture = widget.grab();
    old->setGeometry(widget.geometry());
    old->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* oldFade = new QGraphicsOpacityEffect(old);
    old->setGraphicsEffect(oldFade);
    auto* newFade = new QGraphicsOpacityEffect(&widget);
    newFade->setOpacity(0);
    widget.setGraphicsEffect(newFade);
    QObject::connect(old, &QObject::destroyed, &widget, [&widget] { widget.setGraphicsEffect(nullptr); });
    struct Painter : QObject {
        QPixmap picture;
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() != QEvent::Paint) return false;
            QPainter p(static_cast<QWidget*>(watched));
            p.drawPixmap(0, 0, picture);
            return true;
        }
    };
    auto* painter = new Painter;
    painter->setParent(old);
    painter->picture = picture;
    old->installEventFilter(painter);
    change();
    old->show();
    old->raise();
    auto* fade = new MotionAnimation(
        [oldFade, newFade](double value) {
            oldFade->setOpacity(1 - std::clamp(value, 0.0, 1.0));
            newFade->setOpacity(std::clamp(value, 0.0, 1.0));
        },
        0, old);
    QObject::connect(fade, &MotionAnimation::finished, old, &QObject::deleteLater);
    fade->animateTo(1, curve);
}

}  // namespace ui

#include "ui/widgets/AppearTransition.h"

#include <algorithm>

#include <QEvent>
#include <QGraphicsEffect>
#include <QGraphicsOpacityEffect>
#include <QPainter>

#include "ui/widgets/EditorChrome.h"

namespace ui {

namespace {

// Draws the widget, its children included, scaled about the transition's anchor and faded.
class ScaleFadeEffect final : public QGraphicsEffect {
public:
    explicit ScaleFadeEffect(const AppearTransition& transition, QObject* parent)
        : QGraphicsEffect(parent), m_transition(transition) {}

protected:
    void draw(QPainter* painter) override {
        const double opacity = m_transition.opacity();
        const double scale = m_transition.scale();
        if (opacity >= 1 && scale == 1) {
            drawSource(painter);
            return;
        }
        QPoint offset;
        const QPixmap picture =
            sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::PadToEffectiveBoundingRect);
        if (picture.isNull()) return;
        const QSizeF size = QSizeF(picture.size()) / picture.devicePixelRatio();
        const QPointF anchor = QPointF(offset) + QPointF(size.width() * m_transition.anchor().x(),
                                                         size.height() * m_transition.anchor().y());
        painter->save();
        painter->setOpacity(painter->opacity() * opacity);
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

AppearTransition::AppearTransition(QWidget* target, Style style)
    : QObject(target),
      m_target(target),
      m_style(style),
      m_shown(!target->isHidden()),
      m_amount(m_shown ? 1 : 0) {
    m_ticker = new MotionTicker(m_style.clock ? *m_style.clock : motionClock(),
                                [this](double seconds) { return advance(seconds); }, this);
}

AppearTransition::AppearTransition(QWidget* target, double hiddenScale, QPointF anchor, MotionValue::Curve curve)
    : AppearTransition(target, Style{.hiddenScale = hiddenScale, .anchor = anchor, .curve = curve}) {}

bool AppearTransition::reduceMotion() const { return m_style.reduceMotion.value_or(editorReduceMotion()); }

double AppearTransition::opacity() const { return std::clamp(m_amount.value(), 0.0, 1.0); }

double AppearTransition::scale() const {
    // A spring's overshoot may carry the scale a little past 1; the opacity stops at 1.
    if (!m_scales) return 1;
    return m_style.hiddenScale + (1 - m_style.hiddenScale) * m_amount.value();
}

void AppearTransition::setShown(bool shown) {
    if (!m_target) return;
    const bool first = !m_known;
    m_known = true;
    if (first && m_style.start == Start::afterFirstChange) {
        m_shown = shown;
        m_amount.jumpTo(shown ? 1 : 0);
        finish();
        return;
    }
    if (shown == m_shown && !m_amount.isMoving()) {
        m_target->setVisible(shown);
        return;
    }
    if (shown == m_shown) return;  // already on its way there
    m_shown = shown;
    const bool reduced = reduceMotion();
    const bool waits = m_style.start == Start::onScreen && !(m_target->window() && m_target->window()->isVisible());
    QGraphicsEffect* effect = m_target->graphicsEffect();
    const bool foreignEffect = effect && !dynamic_cast<ScaleFadeEffect*>(effect);
    if (waits || foreignEffect || (reduced && m_style.reduced == Reduced::atOnce)) {
        m_amount.jumpTo(shown ? 1 : 0);
        finish();
        return;
    }
    m_scales = !reduced;
    m_amount.animateTo(shown ? 1 : 0, m_style.curve);
    if (!m_amount.isMoving()) {  // it was there already (it had only just set out)
        finish();
        return;
    }
    if (!effect) m_target->setGraphicsEffect(new ScaleFadeEffect(*this, m_target));
    m_target->setVisible(true);
    m_ticker->start();
}

void AppearTransition::playIn() {
    if (!m_target) return;
    m_known = true;
    m_shown = false;
    m_amount.jumpTo(0);
    setShown(true);
}

void AppearTransition::settle() {
    if (!m_target || !m_amount.isMoving()) return;
    m_amount.jumpTo(m_shown ? 1 : 0);
    finish();
}

bool AppearTransition::advance(double seconds) {
    if (!m_target) return false;
    const bool moving = m_amount.step(seconds);
    if (QGraphicsEffect* effect = m_target->graphicsEffect()) effect->update();
    if (m_onStep) m_onStep();
    if (!moving) finish();
    return moving;
}

void AppearTransition::finish() {
    m_ticker->stop();
    if (m_target) {
        // Whole again: the widget draws itself without the effect's picture.
        if (dynamic_cast<ScaleFadeEffect*>(m_target->graphicsEffect())) m_target->setGraphicsEffect(nullptr);
        m_target->setVisible(m_shown);
    }
    emit finished();
}

LeavingPicture::LeavingPicture(QWidget& widget, AppearTransition::Style style)
    : LeavingPicture(widget, widget.grab(), style) {}

LeavingPicture::LeavingPicture(QWidget& widget, QPixmap picture, AppearTransition::Style style)
    : QWidget(widget.parentWidget()), m_picture(std::move(picture)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(widget.geometry());
    show();
    raise();
    m_transition = new AppearTransition(this, style);
    connect(m_transition, &AppearTransition::finished, this, [this] {
        if (!m_transition->isShown()) deleteLater();
    });
    m_transition->setShown(true);  // there already
    m_transition->setShown(false);
}

void LeavingPicture::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawPixmap(QPointF(0, 0), m_picture);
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

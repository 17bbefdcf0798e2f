#include "ui/widgets/ChangeFade.h"

#include <algorithm>

#include <QEvent>
#include <QPainter>

namespace ui {

ChangeFade::ChangeFade(QWidget* view)
    : QWidget(view), m_view(view), m_opacity(new MotionAnimation([this](double) { update(); }, 0, this)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
    connect(m_opacity, &MotionAnimation::finished, this, [this] {
        hide();
        m_picture = QPixmap();
    });
    // Stays over what the change puts into the view and covers the view as it resizes.
    view->installEventFilter(this);
}

void ChangeFade::begin(MotionValue::Curve curve, bool reduceMotion) {
    if (reduceMotion || !m_view->isVisible()) {
        m_opacity->jumpTo(0);
        hide();
        m_picture = QPixmap();
        return;
    }
    // The picture includes the fade still showing, so a quick second change doesn't jump.
    m_picture = m_view->grab();
    setGeometry(m_view->rect());
    m_opacity->jumpTo(1);
    show();
    raise();
    m_opacity->animateTo(0, curve);
}

void ChangeFade::paintEvent(QPaintEvent*) {
    if (m_picture.isNull()) return;
    QPainter p(this);
    p.setOpacity(std::clamp(m_opacity->value(), 0.0, 1.0));
    p.drawPixmap(QPointF(0, 0), m_picture);
}

bool ChangeFade::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_view && isVisible()) {
        if (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildPolished) raise();
        else if (event->type() == QEvent::Resize) setGeometry(m_view->rect());
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace ui

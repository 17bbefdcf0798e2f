#include "ui/widgets/RollingText.h"

#include <algorithm>
#include <cmath>

#include <QPainter>

#include "foundation/Clock.h"
#include "ui/InterfaceText.h"

namespace ui {

RollingText::RollingText(const foundation::Clock* clock, SpringCurve spring, Direction direction,
                         QWidget* parent)
    : QWidget(parent), m_clock(clock), m_spring(spring), m_direction(direction) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_timer.setInterval(16);
    connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
}

void RollingText::setText(const QString& text) {
    if (text == m_text) return;
    if (m_clock && !m_text.isEmpty()) {
        m_previous = m_text;
        m_roll.jumpTo(0);
        m_roll.setTarget(1);
        m_lastStep = m_clock->uptime();
        m_timer.start();
    }
    m_text = text;
    updateGeometry();
    setFixedSize(sizeHint());
    update();
}

void RollingText::jumpTo(const QString& text) {
    m_timer.stop();
    m_previous.clear();
    m_roll.jumpTo(1);
    m_text = text;
    updateGeometry();
    setFixedSize(sizeHint());
    update();
}

void RollingText::setColor(const QColor& color) {
    if (color == m_color) return;
    m_color = color;
    update();
}

void RollingText::tick() {
    if (!m_clock) return;
    const double now = m_clock->uptime();
    const bool moving = m_roll.step(std::max(now - m_lastStep, 0.0), m_spring);
    m_lastStep = now;
    if (!moving) {
        m_timer.stop();
        m_previous.clear();
    }
    update();
}

QSize RollingText::sizeHint() const {
    const InterfaceTextMetrics metrics(font());
    return {static_cast<int>(std::ceil(metrics.horizontalAdvance(m_text))) + 1,
            static_cast<int>(std::ceil(metrics.height()))};
}

void RollingText::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(m_color);
    const double h = height();
    const int flags = Qt::AlignLeft | Qt::AlignVCenter;
    if (!isRolling() || m_previous.isEmpty()) {
        drawInterfaceText(painter, QRectF(rect()), flags, m_text, font());
        return;
    }
    const double p = std::clamp(m_roll.value(), 0.0, 1.0);
    qsizetype kept = 0;
    if (m_keepsCommonStart) {
        while (kept < m_text.size() && kept < m_previous.size() && m_text[kept] == m_previous[kept]) ++kept;
    }
    const QString start = m_text.left(kept);
    drawInterfaceText(painter, QRectF(rect()), flags, start, font());
    const double x = kept > 0 ? InterfaceTextMetrics(font()).horizontalAdvance(start) : 0;
    // Counting up, the old value leaves upwards and the new one comes from below.
    const double away = m_direction == Direction::countsUp ? -1 : 1;
    painter.setOpacity(1 - p);
    drawInterfaceText(painter, QRectF(x, away * p * h, width(), h), flags, m_previous.mid(kept), font());
    painter.setOpacity(p);
    drawInterfaceText(painter, QRectF(x, -away * (1 - p) * h, width(), h), flags, m_text.mid(kept), font());
}

}  // namespace ui

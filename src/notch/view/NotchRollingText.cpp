#include "notch/view/NotchRollingText.h"

#include <algorithm>

#include <QPainter>

#include "foundation/Clock.h"

namespace notch {

NotchRollingText::NotchRollingText(const QFont& font, const ui::SpringCurve& spring,
                                   const foundation::Clock* clock, QWidget* parent)
    : QWidget(parent), m_spring(spring), m_clock(clock) {
    setFont(font);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_timer.setInterval(16);
    connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
}

void NotchRollingText::setText(const QString& text) {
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

void NotchRollingText::setColor(const QColor& color) {
    if (color == m_color) return;
    m_color = color;
    update();
}

void NotchRollingText::tick() {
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

QSize NotchRollingText::sizeHint() const {
    return {fontMetrics().horizontalAdvance(m_text) + 1, fontMetrics().height()};
}

void NotchRollingText::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(m_color);
    const double h = height();
    if (!isRolling() || m_previous.isEmpty()) {
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, m_text);
        return;
    }
    // Clipped to its own line, so the leaving text goes up out of sight as the new one rises.
    const double p = std::clamp(m_roll.value(), 0.0, 1.0);
    painter.setOpacity(1 - p);
    painter.drawText(QRectF(0, -p * h, width(), h), Qt::AlignLeft | Qt::AlignVCenter, m_previous);
    painter.setOpacity(p);
    painter.drawText(QRectF(0, (1 - p) * h, width(), h), Qt::AlignLeft | Qt::AlignVCenter, m_text);
}

}  // namespace notch

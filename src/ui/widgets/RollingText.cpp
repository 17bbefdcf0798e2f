#include "ui/widgets/RollingText.h"

#include <algorithm>
#include <cmath>

#include <QPainter>

#include "foundation/Clock.h"
#include "ui/InterfaceText.h"

namespace ui {

TextRoll::TextRoll(const foundation::Clock* clock, MotionValue::Curve curve, Direction direction, QWidget& owner)
    : QObject(&owner), m_owner(owner), m_curve(curve), m_direction(direction) {
    if (clock) m_ticker = new MotionTicker(*clock, [this](double seconds) { return advance(seconds); }, this);
}

void TextRoll::setText(const QString& text, bool atOnce) {
    if (text == m_text) return;
    if (!m_ticker || atOnce || m_text.isEmpty()) {
        jumpTo(text);
        return;
    }
    m_previous = m_text;
    m_text = text;
    m_roll.jumpTo(0);
    m_roll.animateTo(1, m_curve);
    m_ticker->start();
    m_owner.update();
}

void TextRoll::jumpTo(const QString& text) {
    if (m_ticker) m_ticker->stop();
    m_previous.clear();
    m_roll.jumpTo(1);
    m_text = text;
    m_owner.update();
}

double TextRoll::progress() const { return std::clamp(m_roll.value(), 0.0, 1.0); }

void TextRoll::tick() {
    if (m_ticker) m_ticker->tick();
}

bool TextRoll::advance(double seconds) {
    const bool moving = m_roll.step(seconds);
    if (!moving) m_previous.clear();
    m_owner.update();
    return moving;
}

void TextRoll::paint(QPainter& painter, const QRectF& rect, const QFont& font) const {
    constexpr int flags = Qt::AlignLeft | Qt::AlignVCenter;
    if (!isRolling() || m_previous.isEmpty()) {
        drawInterfaceText(painter, rect, flags, m_text, font);
        return;
    }
    const qsizetype shorter = std::min(m_text.size(), m_previous.size());
    qsizetype start = 0;
    if (m_keepsStart) {
        while (start < shorter && m_text[start] == m_previous[start]) ++start;
    }
    qsizetype end = 0;
    if (m_keepsEnd) {
        while (end < shorter - start && m_text[m_text.size() - 1 - end] == m_previous[m_previous.size() - 1 - end])
            ++end;
    }
    const InterfaceTextMetrics metrics(font);
    const QString kept = m_text.left(start);
    const QString arriving = m_text.mid(start, m_text.size() - start - end);
    const QString leaving = m_previous.mid(start, m_previous.size() - start - end);
    const double x = rect.left() + metrics.horizontalAdvance(kept);
    // What stays is drawn where the new text has it.
    drawInterfaceText(painter, rect, flags, kept, font);
    drawInterfaceText(painter, QRectF(x + metrics.horizontalAdvance(arriving), rect.top(), rect.width(), rect.height()),
                      flags, m_text.right(end), font);
    const double line = std::ceil(metrics.height());
    // Clipped above and below only: a longer old text may reach past the new one's end.
    constexpr double kFar = 1e5;
    const QRectF lineBox(-kFar, rect.center().y() - line / 2, 2 * kFar, line);
    const double p = progress();
    // Counting up, the old part leaves upwards and the new one comes from below.
    const double away = m_direction == Direction::countsUp ? -1 : 1;
    painter.save();
    painter.setClipRect(lineBox, Qt::IntersectClip);
    const double opacity = painter.opacity();
    painter.setOpacity(opacity * (1 - p));
    drawInterfaceText(painter, QRectF(x, rect.top() + away * p * line, rect.width(), rect.height()), flags, leaving,
                      font);
    painter.setOpacity(opacity * p);
    drawInterfaceText(painter, QRectF(x, rect.top() - away * (1 - p) * line, rect.width(), rect.height()), flags,
                      arriving, font);
    painter.restore();
}

RollingText::RollingText(const foundation::Clock* clock, SpringCurve spring, Direction direction, QWidget* parent)
    : QWidget(parent), m_roll(new TextRoll(clock, spring, direction, *this)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void RollingText::setText(const QString& text) {
    if (text == m_roll->text()) return;
    m_roll->setText(text);
    refit();
}

void RollingText::jumpTo(const QString& text) {
    m_roll->jumpTo(text);
    refit();
}

void RollingText::refit() {
    updateGeometry();
    setFixedSize(sizeHint());
}

void RollingText::setColor(const QColor& color) {
    if (color == m_color) return;
    m_color = color;
    update();
}

QSize RollingText::sizeHint() const {
    const InterfaceTextMetrics metrics(font());
    return {static_cast<int>(std::ceil(metrics.horizontalAdvance(text()))) + 1,
            static_cast<int>(std::ceil(metrics.height()))};
}

void RollingText::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(m_color);
    m_roll->paint(painter, QRectF(rect()), font());
}

}  // namespace ui

#include "ui/widgets/EditorSpinner.h"

#include <QPainter>

#include "ui/DesignTokens.h"

namespace ui {

EditorSpinner::EditorSpinner(int side, QWidget* parent) : QWidget(parent) {
    setFixedSize(side, side);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(QStringLiteral("In progress"));
    m_turn.setStartValue(0.0);
    m_turn.setEndValue(360.0);
    m_turn.setDuration(900);
    m_turn.setLoopCount(-1);
    connect(&m_turn, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

void EditorSpinner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double line = std::max(1.5, width() / 9.0);
    const QRectF ring = QRectF(rect()).adjusted(line, line, -line, -line);
    p.setPen(QPen(alpha(tokens::textSecondary.resolve(this), 0.2), line));
    p.drawEllipse(ring);
    p.setPen(QPen(tokens::textSecondary.resolve(this), line, Qt::SolidLine, Qt::RoundCap));
    const int start = -static_cast<int>(m_turn.currentValue().toDouble() * 16) + 90 * 16;
    p.drawArc(ring, start, -100 * 16);
}

void EditorSpinner::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_turn.start();
}

void EditorSpinner::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_turn.stop();
}

}  // namespace ui

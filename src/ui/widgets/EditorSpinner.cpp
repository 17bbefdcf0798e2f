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
    m_turn.setDuration(kSpinnerTurnMs);
    m_turn.setLoopCount(-1);
    connect(&m_turn, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

void paintSpinner(QPainter& painter, const QRectF& rect, const QColor& ink, double degrees) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const double line = std::max(1.5, rect.width() / 9.0);
    const QRectF ring = rect.adjusted(line, line, -line, -line);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(alpha(ink, 0.2), line));
    painter.drawEllipse(ring);
    painter.setPen(QPen(ink, line, Qt::SolidLine, Qt::RoundCap));
    const int start = -static_cast<int>(degrees * 16) + 90 * 16;
    painter.drawArc(ring, start, -100 * 16);
    painter.restore();
}

void EditorSpinner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintSpinner(p, QRectF(rect()), tokens::textSecondary.resolve(this),
                 m_turn.currentValue().toDouble());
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

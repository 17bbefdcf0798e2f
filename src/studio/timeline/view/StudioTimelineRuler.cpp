#include "studio/timeline/view/StudioTimelineRuler.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

#include "studio/timeline/StudioTimelinePlayheadLayout.h"
#include "ui/DesignTokens.h"

namespace studio {

namespace {

constexpr double kDotDiameter = 2.5;
constexpr double kDotOpacity = 0.55;

QFont labelFont() { return ui::numberFont(10, QFont::Medium); }

}  // namespace

StudioTimelineRuler::StudioTimelineRuler(QWidget* parent) : QWidget(parent) {
    setObjectName("studioTimelineRuler");
    setCursor(Qt::SplitHCursor);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void StudioTimelineRuler::setScale(double duration, double pointsPerSecond, double scrollX) {
    if (duration == m_duration && pointsPerSecond == m_pointsPerSecond && scrollX == m_scrollX) return;
    m_duration = duration;
    m_pointsPerSecond = pointsPerSecond;
    m_scrollX = scrollX;
    update();
}

StudioTimelineRulerMarks StudioTimelineRuler::marks() const {
    const QFontMetricsF metrics(labelFont());
    return StudioTimelineRulerMarks::make(m_duration, m_pointsPerSecond, m_scrollX, width(),
                                          [&metrics](const QString& text) { return metrics.horizontalAdvance(text); });
}

void StudioTimelineRuler::paintEvent(QPaintEvent*) {
    const StudioTimelineRulerMarks drawn = marks();
    if (drawn.step <= 0) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor grey = ui::tokens::textTertiary.resolve(this);
    painter.setFont(labelFont());
    painter.setPen(grey);
    const QFontMetricsF metrics(labelFont());
    const double textTop = (height() - metrics.height()) / 2;
    for (const auto& label : drawn.labels) {
        painter.drawText(QPointF(label.left, textTop + metrics.ascent()), label.text);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(ui::alpha(grey, kDotOpacity));
    const double middle = height() / 2.0;
    for (double x : drawn.dots) {
        painter.drawEllipse(QPointF(x, middle), kDotDiameter / 2, kDotDiameter / 2);
    }
}

void StudioTimelineRuler::scrub(double x) {
    if (onScrub) onScrub(StudioTimelinePlayheadLayout::scrubTime(m_duration, m_pointsPerSecond, m_scrollX, x));
}

void StudioTimelineRuler::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    m_dragging = true;
    scrub(event->position().x());
}

void StudioTimelineRuler::mouseMoveEvent(QMouseEvent* event) {
    if (m_dragging) scrub(event->position().x());
}

void StudioTimelineRuler::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) m_dragging = false;
}

}  // namespace studio

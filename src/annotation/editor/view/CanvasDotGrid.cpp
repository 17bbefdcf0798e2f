#include "annotation/editor/view/CanvasDotGrid.h"

#include <QPainter>
#include <QPainterPath>

#include "ui/DesignTokens.h"

namespace annotation {

std::vector<QPointF> dotGridCentres(QSizeF size, double spacing) {
    std::vector<QPointF> centres;
    if (!(spacing > 0)) return centres;
    for (double y = spacing / 2; y < size.height(); y += spacing) {
        for (double x = spacing / 2; x < size.width(); x += spacing) centres.emplace_back(x, y);
    }
    return centres;
}

void paintDotGrid(QPainter& painter, QSizeF size, double spacing, const QWidget* context) {
    QPainterPath dots;
    for (const QPointF& centre : dotGridCentres(size, spacing)) {
        dots.addEllipse(QRectF(centre.x() - 1, centre.y() - 1, 2, 2));
    }
    if (dots.isEmpty()) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(dots, ui::tokens::textPrimary.resolve(ui::appearanceFor(context), 0.07));
    painter.restore();
}

CanvasDotGrid::CanvasDotGrid(double spacing, QWidget* parent) : QWidget(parent), m_spacing(spacing) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
}

void CanvasDotGrid::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintDotGrid(painter, size(), m_spacing, this);
}

}  // namespace annotation

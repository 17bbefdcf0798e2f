#include "library/view/LibraryKeycap.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "ui/DesignTokens.h"

namespace library {

namespace {

// The interface font's digits are of equal widths already, so "1" and "8" make caps of one size.
QFont keycapFont() { return ui::interfaceFont(10, QFont::DemiBold); }

}  // namespace

LibraryKeycap::LibraryKeycap(QString key, QWidget* parent) : QWidget(parent), m_key(std::move(key)) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TranslucentBackground);
}

QSize LibraryKeycap::sizeHint() const {
    const double text = QFontMetricsF(keycapFont()).horizontalAdvance(m_key);
    const int width = std::max(kMinimumSize.width(), static_cast<int>(std::ceil(text + 2 * kPadding)));
    return {width, kMinimumSize.height()};
}

void LibraryKeycap::paintEvent(QPaintEvent*) {
    const ui::Appearance look = ui::appearanceFor(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF plate = QRectF(rect());
    QPainterPath shape;
    shape.addRoundedRect(plate, 4.5, 4.5);
    painter.fillPath(shape, ui::tokens::ink.resolve(look, 0.09));
    // The edge, inside the plate: brighter at the top.
    QLinearGradient edge(plate.topLeft(), plate.bottomLeft());
    edge.setColorAt(0, ui::tokens::ink.resolve(look, 0.16));
    edge.setColorAt(1, ui::tokens::ink.resolve(look, 0.04));
    painter.setPen(QPen(QBrush(edge), 0.5));
    painter.drawRoundedRect(plate.adjusted(0.25, 0.25, -0.25, -0.25), 4.25, 4.25);
    painter.setFont(keycapFont());
    painter.setPen(ui::tokens::ink.resolve(look, 0.6));
    painter.drawText(plate, Qt::AlignCenter, m_key);
}

}  // namespace library

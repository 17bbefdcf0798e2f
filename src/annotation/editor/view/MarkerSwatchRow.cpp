#include "annotation/editor/view/MarkerSwatchRow.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include "ui/DesignTokens.h"
#include "ui/widgets/AccessibleCells.h"

namespace annotation {

namespace {

constexpr int kCellWidth = 36;   // 30 of colour and 3 on each side
constexpr int kCellHeight = 24;  // 18 of colour and 3 above and below
constexpr int kSpacing = 10;

QColor swatchColor(const AnnotationSwatch& swatch, double opacity) {
    return QColor::fromRgbF(static_cast<float>(swatch.red), static_cast<float>(swatch.green),
                            static_cast<float>(swatch.blue), static_cast<float>(swatch.alpha * opacity));
}

}  // namespace

MarkerSwatchRow::MarkerSwatchRow(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    ui::setAccessibleCells(
        this, {.count = [] { return static_cast<int>(AnnotationSwatch::markerPalette().size()); },
               .title = [](int i) { return QString::fromStdString(AnnotationSwatch::markerPalette()[i].title); },
               .rect = [this](int i) { return cellRect(i); },
               .isSelected = [this](int i) { return selectedIndex() == i; },
               .press = [this](int i) {
                   if (onSelect) onSelect(AnnotationSwatch::markerPalette()[i]);
               }});
    setAccessibleName(QStringLiteral("Color"));
}

void MarkerSwatchRow::setSelected(const AnnotationSwatch& swatch) {
    if (swatch == m_selected) return;
    const std::optional<int> before = selectedIndex();
    m_selected = swatch;
    update();
    ui::announceCellSelection(this, before, selectedIndex());
}

std::optional<int> MarkerSwatchRow::selectedIndex() const {
    const auto palette = AnnotationSwatch::markerPalette();
    for (int i = 0; i < static_cast<int>(palette.size()); ++i)
        if (palette[i] == m_selected) return i;
    return std::nullopt;
}

QRect MarkerSwatchRow::cellRect(int index) const {
    return {index * (kCellWidth + kSpacing), 0, kCellWidth, kCellHeight};
}

QSize MarkerSwatchRow::sizeHint() const {
    const int count = static_cast<int>(AnnotationSwatch::markerPalette().size());
    return {count * kCellWidth + (count - 1) * kSpacing, kCellHeight};
}

std::optional<int> MarkerSwatchRow::cellAt(QPoint point) const {
    const int count = static_cast<int>(AnnotationSwatch::markerPalette().size());
    for (int i = 0; i < count; ++i)
        if (cellRect(i).contains(point)) return i;
    return std::nullopt;
}

void MarkerSwatchRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto palette = AnnotationSwatch::markerPalette();
    const std::optional<int> selected = selectedIndex();
    for (int i = 0; i < static_cast<int>(palette.size()); ++i) {
        const QRectF cell = cellRect(i);
        QPainterPath colour;
        colour.addRoundedRect(cell.adjusted(3, 3, -3, -3), 6, 6);
        p.fillPath(colour, swatchColor(palette[i], 0.65));
        QPainterPath edge;
        edge.addRoundedRect(cell.adjusted(3.25, 3.25, -3.25, -3.25), 5.75, 5.75);
        p.strokePath(edge, QPen(ui::alpha(ui::tokens::textPrimary.resolve(this), 0.12), 0.5));
        if (selected == i) {
            QPainterPath ring;
            ring.addRoundedRect(cell.adjusted(1, 1, -1, -1), 7, 7);
            p.strokePath(ring, QPen(ui::tokens::accent.resolve(this), 2));
        }
    }
}

void MarkerSwatchRow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const std::optional<int> cell = cellAt(event->position().toPoint());
    if (cell && onSelect) onSelect(AnnotationSwatch::markerPalette()[*cell]);
}

bool MarkerSwatchRow::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (const std::optional<int> cell = cellAt(help->pos())) {
            QToolTip::showText(help->globalPos(),
                               QString::fromStdString(AnnotationSwatch::markerPalette()[*cell].title), this,
                               cellRect(*cell));
        } else {
            QToolTip::hideText();
        }
        return true;
    }
    return QWidget::event(event);
}

}  // namespace annotation

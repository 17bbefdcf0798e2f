#include "annotation/editor/view/StyleSwatchGrid.h"

#include <algorithm>
#include <cmath>

#include <QConicalGradient>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include "ui/DesignTokens.h"
#include "ui/widgets/AccessibleCells.h"
#include "ui/widgets/InspectorFieldControls.h"

namespace annotation {

namespace {

constexpr int kCell = 30;  // the click area; the dot is 22 across in its middle
constexpr int kColumns = 6;
constexpr int kMinColumn = 10;
constexpr int kColumnGap = 4;
constexpr int kRowGap = 8;
constexpr int kCount = 11;
constexpr int kRows = (kCount + kColumns - 1) / kColumns;

QColor colourOf(const AnnotationSwatch& s) { return QColor::fromRgbF(s.red, s.green, s.blue, s.alpha); }

// A cell's tooltip and accessible name: the palette colour's title, "Any color…" for the last.
QString cellTitle(int index) {
    if (index == kCount - 1) return QStringLiteral("Any color\u2026");
    return QString::fromStdString(AnnotationSwatch::palette()[static_cast<std::size_t>(index)].title);
}

}  // namespace

StyleSwatchGrid::StyleSwatchGrid(QWidget* parent) : QWidget(parent) {
    // Six columns share the width offered; the grid is as tall as its two rows of cells.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setToolTip(QString());
    ui::setAccessibleCells(this, {.count = [] { return kCount; },
                                  .title = [](int i) { return cellTitle(i); },
                                  .rect = [this](int i) { return dotRect(i); },
                                  .isSelected = [this](int i) { return selectedIndex() == i; },
                                  .press = [this](int i) { pick(i); }});
    setAccessibleName(QStringLiteral("Color"));
}

QSize StyleSwatchGrid::sizeHint() const {
    return {kColumns * kCell + (kColumns - 1) * kColumnGap, kRows * kCell + (kRows - 1) * kRowGap};
}

QSize StyleSwatchGrid::minimumSizeHint() const {
    return {kColumns * kMinColumn + (kColumns - 1) * kColumnGap, sizeHint().height()};
}

double StyleSwatchGrid::columnWidth() const {
    return std::max<double>(kMinColumn, (width() - (kColumns - 1) * kColumnGap) / double(kColumns));
}

QRect StyleSwatchGrid::dotRect(int index) const {
    // Each cell is centred in its column; columns narrower than a cell let it overhang.
    const double column = columnWidth();
    const double left = (index % kColumns) * (column + kColumnGap) + (column - kCell) / 2;
    return {static_cast<int>(std::lround(left)), (index / kColumns) * (kCell + kRowGap), kCell, kCell};
}

std::optional<int> StyleSwatchGrid::selectedIndex() const {
    const auto palette = AnnotationSwatch::palette();
    for (std::size_t i = 0; i < palette.size(); ++i)
        if (palette[i] == m_selected) return static_cast<int>(i);
    return kCount - 1;
}

bool StyleSwatchGrid::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        for (int i = 0; i < kCount; ++i) {
            if (!dotRect(i).contains(help->pos())) continue;
            QToolTip::showText(help->globalPos(), cellTitle(i), this, dotRect(i));
            return true;
        }
        QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

void StyleSwatchGrid::setSelected(const AnnotationSwatch& swatch) {
    if (swatch == m_selected) return;
    const std::optional<int> before = selectedIndex();
    m_selected = swatch;
    update();
    ui::announceCellSelection(this, before, selectedIndex());
}

void StyleSwatchGrid::pick(int index) {
    if (index == kCount - 1) {
        openCustomColour();
        return;
    }
    const AnnotationSwatch swatch = AnnotationSwatch::palette()[static_cast<std::size_t>(index)];
    setSelected(swatch);
    if (onSelect) onSelect(swatch);
}

void StyleSwatchGrid::openCustomColour() {
    ui::AnnotationColorPanelBridge::shared().present(colourOf(m_selected), this, [this](const QColor& colour) {
        const AnnotationSwatch swatch = AnnotationSwatch::custom(colour);
        setSelected(swatch);
        if (onSelect) onSelect(swatch);
    });
}

void StyleSwatchGrid::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    for (int i = 0; i < kCount; ++i) {
        if (dotRect(i).contains(event->position().toPoint())) {
            pick(i);
            return;
        }
    }
}

void StyleSwatchGrid::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto palette = AnnotationSwatch::palette();
    const QColor primary = ui::tokens::textPrimary.resolve(this);
    const std::optional<int> selected = selectedIndex();
    for (int i = 0; i < kCount; ++i) {
        const QRectF cell(dotRect(i));
        const QRectF dot = cell.adjusted(4, 4, -4, -4);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgbF(0, 0, 0, 0.15f));
        p.drawEllipse(dot.translated(0, 0.5).adjusted(-0.5, -0.5, 0.5, 0.5));
        if (i == kCount - 1 && selected != i) {
            // From angle 0 (the right) clockwise on screen: Qt's conical gradient turns the
            // other way, so the stops run backwards.
            QConicalGradient wheel(dot.center(), 0);
            const QColor stops[] = {Qt::red, Qt::yellow, Qt::green, Qt::cyan, Qt::blue, QColor(128, 0, 255), Qt::red};
            for (int k = 0; k < 7; ++k) wheel.setColorAt(1 - k / 6.0, stops[k]);
            p.setBrush(wheel);
        } else {
            p.setBrush(colourOf(i == kCount - 1 ? m_selected : palette[static_cast<std::size_t>(i)]));
        }
        p.drawEllipse(dot);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(ui::alpha(primary, 0.15), 0.5));
        p.drawEllipse(dot.adjusted(0.25, 0.25, -0.25, -0.25));
        if (selected == i) {
            p.setPen(QPen(ui::tokens::accent.resolve(this), 2));
            p.drawEllipse(cell.adjusted(1, 1, -1, -1));
        }
    }
}

}  // namespace annotation

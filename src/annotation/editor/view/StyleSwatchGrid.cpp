#include "annotation/editor/view/StyleSwatchGrid.h"

#include <cmath>

#include <QConicalGradient>
#include <QMouseEvent>
#include <QPainter>

#include "ui/DesignTokens.h"
#include "ui/widgets/InspectorFieldControls.h"

namespace annotation {

namespace {

constexpr int kDot = 22;
constexpr int kGap = 6;
constexpr int kCount = 11;

QColor colourOf(const AnnotationSwatch& s) { return QColor::fromRgbF(s.red, s.green, s.blue, s.alpha); }

bool inPalette(const AnnotationSwatch& swatch) {
    for (const AnnotationSwatch& entry : AnnotationSwatch::palette())
        if (entry.id == swatch.id) return true;
    return false;
}

}  // namespace

StyleSwatchGrid::StyleSwatchGrid(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setToolTip(QString());
}

QSize StyleSwatchGrid::sizeHint() const { return {kCount * kDot + (kCount - 1) * kGap + 4, kDot + 4}; }

QRect StyleSwatchGrid::dotRect(int index) const { return {2 + index * (kDot + kGap), 2, kDot, kDot}; }

void StyleSwatchGrid::setSelected(const AnnotationSwatch& swatch) {
    if (swatch == m_selected) return;
    m_selected = swatch;
    update();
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
    const auto palette = AnnotationSwatch::palette();
    for (int i = 0; i < kCount; ++i) {
        if (!dotRect(i).contains(event->position().toPoint())) continue;
        if (i == kCount - 1) {
            openCustomColour();
        } else if (static_cast<std::size_t>(i) < palette.size()) {
            setSelected(palette[static_cast<std::size_t>(i)]);
            if (onSelect) onSelect(palette[static_cast<std::size_t>(i)]);
        }
        return;
    }
}

void StyleSwatchGrid::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto palette = AnnotationSwatch::palette();
    const QColor ring = ui::tokens::textPrimary.resolve(this);
    const bool custom = !inPalette(m_selected);
    for (int i = 0; i < kCount; ++i) {
        const QRectF dot = QRectF(dotRect(i)).adjusted(3, 3, -3, -3);
        const bool isCustomDot = i == kCount - 1;
        bool selected = false;
        if (isCustomDot) {
            if (custom) {
                p.setBrush(colourOf(m_selected));
            } else {
                QConicalGradient wheel(dot.center(), 90);
                for (int k = 0; k <= 6; ++k) wheel.setColorAt(k / 6.0, QColor::fromHsvF(std::fmod(k / 6.0, 1.0), 0.8, 1));
                p.setBrush(wheel);
            }
            selected = custom;
        } else if (static_cast<std::size_t>(i) < palette.size()) {
            p.setBrush(colourOf(palette[static_cast<std::size_t>(i)]));
            selected = palette[static_cast<std::size_t>(i)].id == m_selected.id;
        }
        p.setPen(QPen(ui::alpha(ring, 0.12), 0.5));
        p.drawEllipse(dot);
        if (selected) {
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(ui::alpha(ring, 0.8), 1.5));
            p.drawEllipse(QRectF(dotRect(i)).adjusted(0.75, 0.75, -0.75, -0.75));
        }
    }
}

}  // namespace annotation

#pragma once

#include <optional>

#include <QWidget>

namespace ui {

// The outline inside an aspect glyph: 14 wide and 14 / ratio high for a wide ratio, 14 × ratio
// wide and 14 high for a tall one, 14 × 10 for none (no fixed ratio).
QSizeF aspectGlyphInnerSize(std::optional<double> ratio);
// Draws the glyph centred in `rect` (16 × 14): a rounded outline in `color`, dashed for none.
void paintAspectGlyph(QPainter& painter, const QRectF& rect, std::optional<double> ratio, const QColor& color);

// A 16 × 14 picture of an aspect ratio, in the widget's text colour.
class AspectGlyph : public QWidget {
    Q_OBJECT

public:
    explicit AspectGlyph(std::optional<double> ratio, QWidget* parent = nullptr);
    void setRatio(std::optional<double> ratio);
    QSize sizeHint() const override { return {16, 14}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<double> m_ratio;
};

}  // namespace ui

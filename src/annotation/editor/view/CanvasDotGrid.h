#pragma once

#include <vector>

#include <QPointF>
#include <QSizeF>
#include <QWidget>

class QPainter;

namespace annotation {

// The centres of a dot grid: every `spacing` points from half a spacing in, never on or beyond
// the right or bottom edge.
std::vector<QPointF> dotGridCentres(QSizeF size, double spacing);
// Fills dots 2 points wide at those centres in the ink colour at opacity 0.07, as one path.
void paintDotGrid(QPainter& painter, QSizeF size, double spacing, const QWidget* context);

// The faint dots on the card behind the screenshot canvas. Takes no pointer input.
class CanvasDotGrid : public QWidget {
    Q_OBJECT

public:
    explicit CanvasDotGrid(double spacing = 20, QWidget* parent = nullptr);
    double spacing() const { return m_spacing; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_spacing;
};

}  // namespace annotation

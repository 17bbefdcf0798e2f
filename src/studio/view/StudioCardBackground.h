#pragma once

#include <QWidget>

namespace studio {

// The rounded, lightly bordered card the Studio lays its panels on (the preview, the
// timeline): the card fill, at `opacity` in the dark appearance and opaque in the light one,
// with a 1-point inner edge and, in the light appearance, a soft shadow. Its children are the
// panel.
class StudioCardBackground final : public QWidget {
    Q_OBJECT

public:
    StudioCardBackground(double radius, double opacity, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_radius;
    double m_opacity;
};

// The plate under the canvas bar: a rounded rectangle in the primary ink at 5 %, following the
// appearance. Its children are the bar's controls.
class StudioCanvasBarPlate final : public QWidget {
    Q_OBJECT

public:
    explicit StudioCanvasBarPlate(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The flat floor colour behind the cards, filling the whole window; every click passes
// through it.
class StudioAmbientFloor final : public QWidget {
    Q_OBJECT

public:
    explicit StudioAmbientFloor(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace studio

#pragma once

#include <functional>
#include <optional>

#include <QImage>
#include <QWidget>

#include "studio/zoom/ZoomCue.h"

namespace studio {

// Where the aim pad draws its parts on a pad of `size`: the box is what a zoom of `depth`
// shows (the whole pad at a depth of 1 or less), centred on the aimed point but held inside
// the pad, so near an edge the dot leaves the box's centre.
struct ZoomAimGeometry {
    QPointF dot;
    QPointF boxCentre;
    QSizeF box;
    // The box is held more than 3 points from the dot: the dashed line and the centre mark show.
    bool showsHeldCentre = false;
};
ZoomAimGeometry zoomAimGeometry(QSizeF size, zoom::Point point, double depth);
// A location on a pad of `size` as an aimed point, each axis held to 0...1.
zoom::Point zoomAimPoint(QPointF location, QSizeF size);
// The pad's height for a width: the picture's aspect, never narrower than 0.3.
double zoomAimPadHeight(double width, double aspect);

// The small picture of the recording on which a Spot zoom is aimed: the screen still (or a
// plain field) dimmed outside the box the zoom shows, a thirds grid, the box and the aimed dot.
// A click or a drag anywhere moves the aim: `onBegan` once, `onChange` with each clamped
// point, `onEnded` once. The pad draws what it is given; it never moves the dot itself.
class ZoomAimPad : public QWidget {
    Q_OBJECT
public:
    struct Fields {
        zoom::Point point;
        double zoom = 2;
        std::optional<QImage> screen;
        double aspect = 16.0 / 9.0;
    };
    explicit ZoomAimPad(Fields fields, QWidget* parent = nullptr);

    std::function<void()> onBegan;
    std::function<void(zoom::Point)> onChange;
    std::function<void()> onEnded;

    const Fields& fields() const { return m_fields; }
    void setPoint(zoom::Point point);
    void setScreen(std::optional<QImage> screen);
    bool isDragging() const { return m_dragging; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void dragTo(QPointF location);

    Fields m_fields;
    bool m_dragging = false;
};

}  // namespace studio

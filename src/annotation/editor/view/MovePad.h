#pragma once

#include <QPointF>
#include <QWidget>
#include <functional>

namespace ui {
class MotionAnimation;
}

namespace annotation {

// The pad that slides the tilted card across the frame: a knob over a dashed crosshair at the
// current shift, and a drag anywhere on it (a click too) reports the shift asked for, once per
// change of the drag. It changes nothing itself.
class MovePad : public QWidget {
    Q_OBJECT

public:
    explicit MovePad(QPointF pan, QWidget* parent = nullptr);

    std::function<void(QPointF)> onChange;
    void setPan(QPointF pan);
    QPointF pan() const { return m_pan; }
    bool isDragging() const { return m_dragging; }
    // Where the knob's centre is drawn.
    QPointF knobCenter() const;

    QSize sizeHint() const override { return {200, 64}; }
    QSize minimumSizeHint() const override { return {40, 64}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void dragTo(QPointF location);
    void setDragging(bool dragging);
    QPointF m_pan;
    bool m_dragging = false;
    ui::MotionAnimation* m_lift;  // 0 at rest, 1 while dragging: the knob's growth, halo and shadow
};

}  // namespace annotation

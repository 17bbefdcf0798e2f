#pragma once

#include <QWidget>

class QHBoxLayout;

namespace ui {

// A floating control over an editor canvas: its controls lined up on the kit's raised surface
// in a capsule with a soft shadow of radius 10: 26-high controls with 3 points above and below
// (32 high) and `endInset` points free at each end. The widget keeps room around the surface for
// the shadow; `surfaceRect()` is the capsule itself. It keeps its ideal size.
class EditorCapsule : public QWidget {
    Q_OBJECT

public:
    explicit EditorCapsule(int endInset, QWidget* parent = nullptr);

    QHBoxLayout* row() const { return m_row; }
    QRectF surfaceRect() const;
    // Room kept on every side for the shadow (more below, where it falls).
    static constexpr int kShadowRoom = 12;
    static constexpr int kShadowRoomBelow = 16;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QHBoxLayout* m_row;
};

}  // namespace ui

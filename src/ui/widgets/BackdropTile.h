#pragma once

#include <functional>
#include <string>

#include <QAbstractButton>

#include "ui/widgets/EditorChrome.h"

namespace ui {

// The square swatch of a backdrop choice: the picture its owner paints, clipped to a rounded
// square with a hairline, a white wash and a lift while hovered, and an accent ring while
// selected; hover and selection come and go on a spring. The title is the tooltip and the accessible name; the owner decides what a click
// does. Clicks count inside the rounded square only. As wide as its cell and as tall.
class BackdropTile : public QAbstractButton {
    Q_OBJECT

public:
    using Painter = std::function<void(QPainter&, const QRectF&)>;
    BackdropTile(const std::string& title, Painter paintContent, QWidget* parent = nullptr);

    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    bool isHovered() const { return m_hovered; }
    // The scale of the face now: heading for 1.05 while hovered and not selected, with motion on.
    double faceScale() const;
    // The selection ring's presence, 0 … 1, on the tile's spring.
    MotionAnimation* selectionMotion() const { return m_selection; }
    QSize sizeHint() const override { return {56, 56}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return width; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    Painter m_paint;
    bool m_selected = false;
    bool m_hovered = false;
    EditorPressFeedback m_press;
    // Both 0 … 1, following the pointer and the selection on the tile's spring.
    MotionAnimation* m_hover;
    MotionAnimation* m_selection;
};

}  // namespace ui

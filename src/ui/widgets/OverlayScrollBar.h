#pragma once

#include <optional>

#include <QPointer>
#include <QWidget>

class QScrollBar;

namespace ui {

// A thin scroll bar drawn over the edge of a scrolling panel rather than beside it, so the
// panel's content keeps its whole width whether it scrolls or not. It shows and moves what
// `source` (the scroll area's own bar, kept hidden) holds, and drags, clicks and the wheel
// over it move that bar. It hides itself while there is nothing to scroll; where it lies is
// the owner's to set.
class OverlayScrollBar final : public QWidget {
    Q_OBJECT

public:
    OverlayScrollBar(QScrollBar& source, QWidget* parent);

    static constexpr int kWidth = 8;
    // The handle, in this widget's coordinates; empty while there is nothing to scroll.
    QRectF handleRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void follow();

    QPointer<QScrollBar> m_source;
    bool m_hovered = false;
    // While the handle is dragged: where the press was, along the bar, and the value then.
    std::optional<double> m_dragFrom;
    int m_dragValue = 0;
};

}  // namespace ui

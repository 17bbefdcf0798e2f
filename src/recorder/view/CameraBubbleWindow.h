#pragma once

#include <functional>

#include <QImage>
#include <QPoint>
#include <QTimer>
#include <QWidget>

#include "recorder/CameraRecordingManager.h"

namespace platform {
class WindowShape;
}

namespace recorder {

// The camera bubble: a frameless round window that floats above other windows on every
// desktop and shows the live camera, mirrored, cropped to fill the circle, inside a faint white
// ring. The circle is the window's shape (XShape), so it needs no compositor. The user drags it
// anywhere; it never takes the keyboard focus. It has no context menu: the desktop offers no
// system panel of camera effects to open from it. And it casts no shadow: the shape cuts the
// window to the circle, so nothing can be drawn outside it. Main thread only.
class CameraBubbleWindow final : public QWidget, public CameraBubble {
public:
    struct Services {
        platform::WindowShape& windowShape;
        // The newest camera picture; null while none came.
        std::function<QImage()> latestFrame;
        // Runs after the user dragged the bubble.
        std::function<void()> moved;
    };

    // Shows the bubble at `frame` (global logical coordinates).
    CameraBubbleWindow(const QRectF& frame, Services services);

    // CameraBubble
    void setFrame(const QRectF& frame) override;
    void setVisible(bool visible) override;
    [[nodiscard]] QRectF frame() const override { return QRectF(geometry()); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void refresh();

    Services m_services;
    QTimer m_refresh;
    QImage m_shown;
    qint64 m_shownKey = 0;
    // The pointer's offset into the window while the user drags it.
    std::optional<QPoint> m_dragOffset;
};

}  // namespace recorder

#pragma once

#include <QWidget>
#include <cstdint>

#include "platform/ScreenProvider.h"

namespace capture {

class CaptureChromeHostingView;
class CaptureOverlayCanvas;
class CaptureOverlayController;

// The frameless, always-on-top window that covers one display for the length of an overlay
// run. It bypasses the window manager (override-redirect on X11), so it sits exactly over the
// display and takes no decorations; its content is the canvas (and, above it, the capture
// bar). Keys reach it through the controller's keyboard grab and go straight to the
// controller. Made and destroyed by the controller only.
class CaptureOverlayPanel final : public QWidget {
    Q_OBJECT

public:
    CaptureOverlayPanel(CaptureOverlayController& controller, const platform::Screen& display);

    std::uint32_t displayID() const { return m_displayID; }
    CaptureOverlayCanvas& canvas() const { return *m_canvas; }
    CaptureChromeHostingView& chromeHost() const { return *m_chromeHost; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    CaptureOverlayController& m_controller;
    std::uint32_t m_displayID = 0;
    CaptureOverlayCanvas* m_canvas = nullptr;  // child
    CaptureChromeHostingView* m_chromeHost = nullptr;  // child, above the canvas
};

}  // namespace capture

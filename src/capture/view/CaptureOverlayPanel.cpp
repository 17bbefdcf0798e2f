#include "capture/view/CaptureOverlayPanel.h"

#include <QKeyEvent>

#include "capture/CaptureBarPlacement.h"
#include "capture/view/CaptureOverlayCanvas.h"
#include "capture/view/CaptureChromeHostingView.h"
#include "capture/view/CaptureOverlayChrome.h"
#include "capture/view/CaptureOverlayController.h"

namespace capture {

CaptureOverlayPanel::CaptureOverlayPanel(CaptureOverlayController& controller,
                                         const platform::Screen& display)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::X11BypassWindowManagerHint | Qt::NoDropShadowWindowHint),
      m_controller(controller),
      m_displayID(display.displayID) {
    setObjectName(QStringLiteral("captureOverlayPanel"));
    setWindowTitle(QStringLiteral("Kestrel Capture Overlay"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::StrongFocus);
    setGeometry(display.frame.toAlignedRect());
    m_canvas = new CaptureOverlayCanvas(controller, m_displayID, this);
    m_canvas->setGeometry(rect());
    m_chromeHost = new CaptureChromeHostingView(controller, m_displayID,
                                                notch::NotchGeometry::fromScreen(display),
                                                bottomInset(display.frame, display.visibleFrame),
                                                this);
    m_chromeHost->setGeometry(rect());
    m_canvas->setChromeHost(m_chromeHost);
    // The size readout keeps clear of the bars, which report where they are after each layout.
    connect(&m_chromeHost->chrome(), &CaptureOverlayChrome::rectsReported, m_canvas,
            &CaptureOverlayCanvas::refresh);
}

void CaptureOverlayPanel::keyPressEvent(QKeyEvent* event) {
    if (m_controller.handleKey(*event)) {
        event->accept();
        return;
    }
    // Ctrl+Period is the desktop's other cancel key.
    if (event->key() == Qt::Key_Period && event->modifiers().testFlag(Qt::ControlModifier)) {
        m_controller.finish(std::nullopt);
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CaptureOverlayPanel::keyReleaseEvent(QKeyEvent* event) {
    if (m_controller.handleKey(*event)) {
        event->accept();
        return;
    }
    QWidget::keyReleaseEvent(event);
}

void CaptureOverlayPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_canvas->setGeometry(rect());
    m_chromeHost->setGeometry(rect());
}

}  // namespace capture

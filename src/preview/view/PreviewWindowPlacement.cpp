#include "preview/view/PreviewWindowPlacement.h"

#include <QGuiApplication>
#include <QWindow>
#include <cmath>

#include "platform/ScreenLookup.h"
#include "foundation/Clock.h"
#include "platform/ScreenProvider.h"
#include "platform/WindowShape.h"

namespace preview {

PreviewWindowPlacement::PreviewWindowPlacement(const platform::ScreenLookup& screens,
                                               foundation::Scheduler& scheduler,
                                               platform::WindowShape* windowShape)
    : m_screens(screens), m_scheduler(scheduler), m_windowShape(windowShape) {}

void PreviewWindowPlacement::attach(QWidget* window) {
    m_previewWindow = window;
    keepAbove();
    place();
}

void PreviewWindowPlacement::keepAbove() {
    if (!m_previewWindow) return;
    // Changing flags re-creates a shown native window; the panel is made with them already.
    if (!m_previewWindow->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        m_previewWindow->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    if (!m_windowShape) return;
    if (!m_previewWindow->isVisible()) {
        // Before the map, so the window manager never lists the panel as a window.
        m_previewWindow->winId();
        m_windowShape->keepOutOfTaskbar(m_previewWindow->windowHandle());
    } else if (m_previewWindow->windowHandle()) {
        m_windowShape->showOnAllDesktops(m_previewWindow->windowHandle());
        m_windowShape->keepOutOfTaskbar(m_previewWindow->windowHandle());
    }
}

void PreviewWindowPlacement::bringToFront() {
    if (!m_previewWindow) return;
    keepAbove();
    place();
    if (m_heldBack) return;
    if (!m_previewWindow->isVisible()) m_previewWindow->show();
    m_previewWindow->raise();
    keepAbove();
}

void PreviewWindowPlacement::setHeldBack(bool heldBack) {
    m_heldBack = heldBack;
    if (!heldBack || !m_previewWindow || !m_previewWindow->isVisible()) return;
    m_previewWindow->hide();
    // Off the screen before anyone grabs it again: the server has the unmap when this returns.
    QGuiApplication::sync();
}

void PreviewWindowPlacement::bringToFrontAfterDelays() {
    // The placement lives as long as the program; the panel is found again through its weak
    // reference when the delay is over.
    m_scheduler.schedule(kFirstRefront, [this] { bringToFront(); });
    m_scheduler.schedule(kSecondRefront, [this] { bringToFront(); });
}

std::optional<platform::Screen> PreviewWindowPlacement::targetScreen() const {
    if (auto screen = m_screens.screen(m_targetDisplayID)) return screen;
    return m_screens.targetScreen(false);
}

QRect PreviewWindowPlacement::targetFrame(const platform::Screen& screen) {
    const QRectF visible = screen.visibleFrame;
    const double left = std::floor(visible.left());
    const double top = std::floor(visible.top());
    const double right = std::ceil(visible.right());
    const double bottom = std::ceil(visible.bottom());
    return QRect(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                 static_cast<int>(bottom - top));
}

void PreviewWindowPlacement::place() {
    if (!m_previewWindow) return;
    const std::optional<platform::Screen> screen = targetScreen();
    if (!screen) return;
    const QRect frame = targetFrame(*screen);
    if (frame.width() <= 0 || frame.height() <= 0 || frame == m_previewWindow->geometry()) return;
    m_previewWindow->setGeometry(frame);
    if (m_previewWindow->isVisible()) m_previewWindow->repaint();
}

}  // namespace preview

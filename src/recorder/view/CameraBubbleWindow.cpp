#include "recorder/view/CameraBubbleWindow.h"

#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QWindow>

#include "platform/WindowShape.h"
#include "ui/CameraBubble.h"

namespace recorder {

namespace {

// The camera's rate: the bubble looks for a new picture this often.
constexpr int kRefreshMilliseconds = 33;

}  // namespace

CameraBubbleWindow::CameraBubbleWindow(const QRectF& frame, Services services)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus),
      m_services(std::move(services)) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setWindowTitle(QStringLiteral("Camera"));
    setCursor(Qt::OpenHandCursor);
    setGeometry(frame.toRect());
    m_refresh.setInterval(kRefreshMilliseconds);
    connect(&m_refresh, &QTimer::timeout, this, &CameraBubbleWindow::refresh);
    winId();
    if (QWindow* window = windowHandle()) m_services.windowShape.keepOutOfTaskbar(window);
    QWidget::setVisible(true);
    if (QWindow* window = windowHandle()) m_services.windowShape.showOnAllDesktops(window);
    m_refresh.start();
    refresh();
}

void CameraBubbleWindow::setFrame(const QRectF& frame) {
    setGeometry(frame.toRect());
}

void CameraBubbleWindow::setVisible(bool visible) {
    if (visible == isVisible()) return;
    if (visible) {
        if (QWindow* window = windowHandle()) m_services.windowShape.beforeShowingAgain(window);
        QWidget::setVisible(true);
        if (QWindow* window = windowHandle()) m_services.windowShape.afterShowingAgain(window);
        m_refresh.start();
    } else {
        m_refresh.stop();
        QWidget::setVisible(false);
    }
}

void CameraBubbleWindow::refresh() {
    if (!m_services.latestFrame) return;
    const QImage latest = m_services.latestFrame();
    if (latest.cacheKey() == m_shownKey && !m_shown.isNull()) return;
    m_shownKey = latest.cacheKey();
    m_shown = ui::cameraBubblePicture(latest, width() * devicePixelRatio());
    update();
}

void CameraBubbleWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The window's shape cuts it to the circle; its corners are never seen.
    painter.fillRect(rect(), Qt::black);
    ui::paintCameraBubble(painter, QRectF(rect()), m_shown);
}

void CameraBubbleWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    setMask(QRegion(rect(), QRegion::Ellipse));
    m_shownKey = 0;
    refresh();
}

void CameraBubbleWindow::mousePressEvent(QMouseEvent* event) {
    // Only the left button drags. There is no menu on the right: the desktop has no panel of
    // camera effects to open from it.
    if (event->button() != Qt::LeftButton) return;
    m_dragOffset = event->globalPosition().toPoint() - pos();
    setCursor(Qt::ClosedHandCursor);
}

void CameraBubbleWindow::mouseMoveEvent(QMouseEvent* event) {
    if (!m_dragOffset) return;
    move(event->globalPosition().toPoint() - *m_dragOffset);
}

void CameraBubbleWindow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_dragOffset) return;
    m_dragOffset.reset();
    setCursor(Qt::OpenHandCursor);
    if (m_services.moved) m_services.moved();
}

}  // namespace recorder

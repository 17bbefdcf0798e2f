#include "capture/view/CaptureChromeHostingView.h"

#include <QMouseEvent>
#include <QResizeEvent>

#include "capture/CaptureBarPlacement.h"
#include "capture/view/CaptureOverlayChrome.h"
#include "capture/view/CaptureOverlayController.h"

namespace capture {

CaptureChromeHostingView::CaptureChromeHostingView(CaptureOverlayController& controller,
                                                   std::uint32_t displayID,
                                                   notch::NotchGeometry geometry,
                                                   double bottomInset, QWidget* parent)
    : QWidget(parent), m_controller(controller), m_displayID(displayID) {
    setObjectName(QStringLiteral("captureChromeHost"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    // Nothing is reported yet: every click goes to the canvas.
    setMask(QRegion(-1, -1, 1, 1));
    m_chrome = new CaptureOverlayChrome(controller, displayID, geometry, bottomInset, this);
    connect(m_chrome, &CaptureOverlayChrome::rectsReported, this,
            &CaptureChromeHostingView::updateHitRegions);
    connect(m_chrome, &CaptureOverlayChrome::movingAreaChanged, this,
            &CaptureChromeHostingView::updateHitRegions);
    updateHitRegions();
}

void CaptureChromeHostingView::updateHitRegions() {
    const auto found = m_controller.chromeRects.find(m_displayID);
    QRegion region = found == m_controller.chromeRects.end() ? QRegion() : chromeRegion(found->second);
    // The mask also bounds what shows: pieces in motion draw beyond their frames. A grabbed
    // pointer is routed by the frames alone (routeGrabbedMouse).
    region |= m_chrome->movingArea();
    region |= m_chrome->shadowArea();
    // An empty mask would mean no mask at all: keep one pixel off the widget instead.
    if (region.isEmpty()) region = QRegion(-1, -1, 1, 1);
    const QRegion uncovered = mask() - region;
    setMask(region);
    // Qt repaints a mask's change only inside the new mask: what the chrome drew where it
    // no longer reaches is the canvas's again, which draws it anew.
    if (uncovered.isEmpty() || !parentWidget()) return;
    for (QObject* child : parentWidget()->children()) {
        auto* sibling = qobject_cast<QWidget*>(child);
        if (sibling && sibling != this) sibling->update(uncovered.translated(pos() - sibling->pos()));
    }
}

namespace {

// `event` again, for `target`, at the same place in the target's coordinates.
void forward(QWidget* target, const QWidget* from, const QMouseEvent& event, QEvent::Type type) {
    const QPointF local = target->mapFrom(from, event.position());
    QMouseEvent copy(type, local, event.globalPosition(), event.button(), event.buttons(),
                     event.modifiers());
    QCoreApplication::sendEvent(target, &copy);
}

}  // namespace

void CaptureChromeHostingView::setHovered(QWidget* widget, const QMouseEvent& event) {
    if (widget == m_hovered) return;
    if (QWidget* old = m_hovered.data()) {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(old, &leave);
    }
    m_hovered = widget;
    if (widget) {
        const QPointF local = widget->mapFrom(this, event.position());
        QEnterEvent enter(local, widget->mapTo(window(), local), event.globalPosition());
        QCoreApplication::sendEvent(widget, &enter);
    }
}

bool CaptureChromeHostingView::routeGrabbedMouse(QMouseEvent* event) {
    const QPointF point = mapFrom(parentWidget(), event->position());
    QMouseEvent local(event->type(), point, event->globalPosition(), event->button(),
                      event->buttons(), event->modifiers());
    if (m_pressed) {
        // A routed press keeps its control until the button comes up.
        forward(m_pressed, this, local, event->type() == QEvent::MouseButtonDblClick
                                            ? QEvent::MouseButtonPress : event->type());
        if (event->type() == QEvent::MouseButtonRelease) m_pressed = nullptr;
        return true;
    }
    // A drag that started on the canvas stays the canvas's, wherever it goes.
    if (event->type() == QEvent::MouseButtonRelease ||
        (event->type() == QEvent::MouseMove && event->buttons() != Qt::NoButton)) {
        setHovered(nullptr, local);
        return false;
    }
    const auto found = m_controller.chromeRects.find(m_displayID);
    const bool inside = found != m_controller.chromeRects.end() &&
                        chromeContains(found->second, point);
    QWidget* under = inside ? childAt(point.toPoint()) : nullptr;
    if (under == m_chrome) under = nullptr;
    switch (event->type()) {
        case QEvent::MouseMove:
            setHovered(under, local);
            if (under) forward(under, this, local, QEvent::MouseMove);
            return inside;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            if (!inside) return false;
            if (event->button() == Qt::LeftButton && under) {
                m_pressed = under;
                forward(under, this, local, QEvent::MouseButtonPress);
            }
            return true;
        default:
            return false;
    }
}

QWidget* CaptureChromeHostingView::widgetBeneath(QPoint point) const {
    if (!parentWidget()) return nullptr;
    const QObjectList& siblings = parentWidget()->children();
    const auto self = std::find(siblings.begin(), siblings.end(), this);
    for (auto it = std::make_reverse_iterator(self); it != siblings.rend(); ++it) {
        auto* sibling = qobject_cast<QWidget*>(*it);
        if (sibling && sibling->isVisible() && sibling->geometry().contains(mapToParent(point))) {
            return sibling;
        }
    }
    return nullptr;
}

bool CaptureChromeHostingView::event(QEvent* event) {
    const auto type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick &&
        type != QEvent::MouseMove && type != QEvent::MouseButtonRelease) {
        return QWidget::event(event);
    }
    auto* mouse = static_cast<QMouseEvent*>(event);
    QWidget* target = m_passedOn.data();
    if (!target && type != QEvent::MouseButtonRelease) {
        const auto found = m_controller.chromeRects.find(m_displayID);
        const bool inside = found != m_controller.chromeRects.end() &&
                            chromeContains(found->second, mouse->position());
        // Outside the frames (where a piece moves or casts its shadow) the pointer is the
        // canvas's: a press keeps it there until the button comes up.
        if (!inside) target = widgetBeneath(mouse->position().toPoint());
        if (type != QEvent::MouseMove) m_passedOn = target;
    }
    if (!target) return QWidget::event(event);
    const QPointF local = target->mapFrom(parentWidget(), mapToParent(mouse->position()));
    QMouseEvent copy(type, local, mouse->globalPosition(), mouse->button(), mouse->buttons(),
                     mouse->modifiers());
    QCoreApplication::sendEvent(target, &copy);
    if (type == QEvent::MouseButtonRelease) m_passedOn = nullptr;
    return true;
}

void CaptureChromeHostingView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_chrome->setGeometry(rect());
}

}  // namespace capture

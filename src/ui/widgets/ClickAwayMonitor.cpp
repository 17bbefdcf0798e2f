#include "ui/widgets/ClickAwayMonitor.h"

#include <QMouseEvent>

namespace ui {

ClickAwayMonitor::ClickAwayMonitor(QWidget& view) : QObject(&view), m_view(&view) {}

ClickAwayMonitor::~ClickAwayMonitor() { setActive(false); }

void ClickAwayMonitor::setActive(bool active) {
    if (active == m_isActive) return;
    m_isActive = active;
    if (active)
        EditorEventHub::shared().addPressWatcher(this);
    else
        EditorEventHub::shared().removePressWatcher(this);
}

bool ClickAwayMonitor::isOutside(const QWidget* view, const QWidget* receiver, QPointF globalPosition) {
    if (!view->isVisible()) return true;
    if (!receiver || receiver->window() != view->window()) return true;
    const QPointF local = view->mapFromGlobal(globalPosition);
    // The minimum edges belong to the view, the maximum edges don't.
    const bool inside = local.x() >= 0 && local.y() >= 0 && local.x() < view->width() && local.y() < view->height();
    return !inside;
}

void ClickAwayMonitor::pressSeen(const QMouseEvent& event, QWidget* receiver) {
    if (event.button() != Qt::LeftButton && event.button() != Qt::RightButton) return;
    if (!m_view) return;
    if (!isOutside(m_view, receiver, event.globalPosition())) return;
    if (onClickAway) onClickAway();
}

}  // namespace ui

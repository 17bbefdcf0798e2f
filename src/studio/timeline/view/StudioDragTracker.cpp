#include "studio/timeline/view/StudioDragTracker.h"

#include <cmath>

#include <QMouseEvent>
#include <QWidget>

namespace studio {

std::optional<double> StudioDragTracker::move(QPointF at) {
    if (!m_pressedAt) return std::nullopt;
    const QPointF translation = at - *m_pressedAt;
    if (!m_isDragging && std::hypot(translation.x(), translation.y()) < m_threshold) return std::nullopt;
    m_isDragging = true;
    return translation.x();
}

bool StudioDragTracker::release() {
    const bool dragged = m_isDragging;
    m_pressedAt.reset();
    m_isDragging = false;
    return dragged;
}

void StudioBlockPointer::press(QMouseEvent& event, std::optional<StudioLaneBlockPart> part) {
    if (event.button() != Qt::LeftButton || !part) {
        event.ignore();
        return;
    }
    m_pressedPart = *part;
    m_tracker.press(event.globalPosition());
}

std::optional<double> StudioBlockPointer::move(QWidget& widget, QMouseEvent& event,
                                               std::optional<StudioLaneBlockPart> part) {
    if (m_tracker.isPressed()) return m_tracker.move(event.globalPosition());
    // A gesture that began beside the block belongs to the lane, wherever it goes.
    if (event.buttons() != Qt::NoButton || !part) event.ignore();
    if (event.buttons() != Qt::NoButton) return std::nullopt;
    if (m_isHovered != part.has_value()) {
        m_isHovered = part.has_value();
        widget.update();
    }
    widget.setCursor(part && *part != StudioLaneBlockPart::body ? Qt::SplitHCursor : Qt::ArrowCursor);
    return std::nullopt;
}

StudioBlockPointer::Release StudioBlockPointer::release(QMouseEvent& event) {
    if (!m_tracker.isPressed()) {
        event.ignore();
        return Release::none;
    }
    return m_tracker.release() ? Release::drag : Release::click;
}

void StudioBlockPointer::leave(QWidget& widget) {
    if (m_isHovered) widget.update();
    m_isHovered = false;
    widget.unsetCursor();
}

}  // namespace studio

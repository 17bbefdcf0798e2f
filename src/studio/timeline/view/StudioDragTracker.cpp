#include "studio/timeline/view/StudioDragTracker.h"

#include <cmath>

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

}  // namespace studio

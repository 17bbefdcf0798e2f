#pragma once

#include <optional>

#include <QPointF>

namespace studio {

// A press that becomes a drag once the pointer has travelled `threshold` points from where it
// went down; until then it is still a click. Positions are in one fixed space (global screen
// points for gestures measured in window coordinates), so a widget that moves under the pointer
// during the drag does not disturb the translation.
class StudioDragTracker {
public:
    explicit StudioDragTracker(double threshold) : m_threshold(threshold) {}

    void press(QPointF at) {
        m_pressedAt = at;
        m_isDragging = false;
    }
    // The horizontal translation since the press once the drag has begun, none before. The
    // first position past the threshold starts the drag (`isDragging` turns true).
    std::optional<double> move(QPointF at);
    // Ends the gesture; returns whether it had become a drag (false: a click).
    bool release();
    void cancel() { m_pressedAt.reset(), m_isDragging = false; }

    [[nodiscard]] bool isPressed() const { return m_pressedAt.has_value(); }
    [[nodiscard]] bool isDragging() const { return m_isDragging; }

private:
    double m_threshold;
    std::optional<QPointF> m_pressedAt;
    bool m_isDragging = false;
};

}  // namespace studio

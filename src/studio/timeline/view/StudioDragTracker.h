#pragma once

#include <optional>

#include <QPointF>

#include "studio/timeline/StudioLaneBlockGeometry.h"

class QMouseEvent;
class QWidget;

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

// The pointer side of a block on a lane: the part a press grabbed, whether the gesture became a
// drag, the hover and the cursor (column resize over a handle). Presses beside the block's parts,
// and moves of gestures that began there, are ignored so that they go on to the lane beneath.
class StudioBlockPointer {
public:
    enum class Release { none, click, drag };

    explicit StudioBlockPointer(double threshold) : m_tracker(threshold) {}

    // `part` is what lies under the event, none beside the block.
    void press(QMouseEvent& event, std::optional<StudioLaneBlockPart> part);
    // Without a gesture: the hover and cursor of `widget` follow `part` (repainting it when the
    // hover changes). With one: the drag's horizontal translation once it has begun.
    std::optional<double> move(QWidget& widget, QMouseEvent& event, std::optional<StudioLaneBlockPart> part);
    Release release(QMouseEvent& event);
    void leave(QWidget& widget);

    [[nodiscard]] StudioLaneBlockPart pressedPart() const { return m_pressedPart; }
    [[nodiscard]] bool isDragging() const { return m_tracker.isDragging(); }
    [[nodiscard]] bool isHovered() const { return m_isHovered; }

private:
    StudioDragTracker m_tracker;
    StudioLaneBlockPart m_pressedPart = StudioLaneBlockPart::body;
    bool m_isHovered = false;
};

}  // namespace studio

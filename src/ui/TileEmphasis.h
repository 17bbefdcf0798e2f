#pragma once

#include "ui/Motion.h"

namespace ui {

// How strongly a picker tile shows its hover and its selection, each 0 … 1. Hover eases in
// and out over the quick hover curve; a change of selection follows a spring (response 0.26,
// damping fraction 0.78) or, with reduce motion, lands at once. Stepped by its view's frame
// ticks; plain numbers, so a test steps it with made-up time.
class TileEmphasis {
public:
    static constexpr SpringCurve kSelectionSpring{0.26, 0.78, 0.0};

    explicit TileEmphasis(bool selected = false);

    void setHovered(bool hovered);
    void setSelected(bool selected, bool reduceMotion);
    // Advances by `seconds`; true while either still moves afterwards.
    bool step(double seconds);

    bool isHovered() const { return m_hover.target() > 0.5; }
    bool isSelected() const { return m_selection.target() > 0.5; }
    bool isMoving() const { return m_hover.isMoving() || m_selection.isMoving(); }
    // 0 … 1, eased.
    double hover() const { return m_hover.value(); }
    // 0 … 1; the spring may pass its target briefly, which the clamp hides.
    double selection() const;

private:
    EasedValue m_hover{0};
    SpringValue m_selection;
};

}  // namespace ui

#include "ui/TileEmphasis.h"

#include <algorithm>

namespace ui {

TileEmphasis::TileEmphasis(bool selected) : m_selection(selected ? 1.0 : 0.0) {}

void TileEmphasis::setHovered(bool hovered) { m_hover.setTarget(hovered ? 1.0 : 0.0); }

void TileEmphasis::setSelected(bool selected, bool reduceMotion) {
    const double target = selected ? 1.0 : 0.0;
    if (reduceMotion) {
        m_selection.jumpTo(target);
        return;
    }
    m_selection.setTarget(target);
}

bool TileEmphasis::step(double seconds) {
    const bool hovering = m_hover.step(seconds, quickEase);
    const bool selecting = m_selection.step(seconds, kSelectionSpring);
    return hovering || selecting;
}

double TileEmphasis::selection() const { return std::clamp(m_selection.value(), 0.0, 1.0); }

}  // namespace ui

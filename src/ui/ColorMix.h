#pragma once

#include <QColor>

namespace ui {

// `from` moved toward `to` by `amount` (0 gives `from`, 1 gives `to`), mixed in the OKLab
// perceptual space so a lightened or darkened colour keeps its hue. Alpha mixes linearly.
// An amount outside 0...1 is held to it.
QColor mixPerceptual(const QColor& from, const QColor& to, double amount);

} // namespace ui

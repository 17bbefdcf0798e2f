#pragma once

#include <functional>

#include "ui/DesignTokens.h"

class QWidget;

namespace ui {

// Makes `appearance` the application's and carries it to every open window at once: the
// tokens' appearance, the application palette, every `followAppearance` of a widget whose
// appearance changed with it, then a repaint of every window, so nothing keeps a colour of the
// appearance before. The one way the program switches. Main thread only.
void switchAppAppearance(Appearance appearance);

// Keeps what `widget` made from the tokens outside painting (palette roles, a style sheet, an
// icon drawn once) in step with the appearance it is drawn in: runs `apply` now, and again
// whenever that appearance changes, because the application switched or because the widget
// came to sit under a window that forces another. Lives as long as the widget.
void followAppearance(QWidget* widget, std::function<void()> apply);

// Draws `surface` and everything on it in `appearance`, whatever the application's: marks it
// (`forceAppearance`) and gives it that appearance's palette, so the controls Qt draws from the
// palette (labels, buttons, fields) take the surface's colours just as token colours do.
void forceSurfaceAppearance(QWidget* surface, Appearance appearance);

}  // namespace ui

#pragma once

class QAction;
class QWidget;

namespace ui {

// Ctrl+W on `window` (a top-level window) closes it as its title bar's close button would: the
// close request goes through whatever guards the window (unsaved edits ask first). Returns the
// action, owned by the window.
QAction* addCloseWindowShortcut(QWidget* window);

}  // namespace ui

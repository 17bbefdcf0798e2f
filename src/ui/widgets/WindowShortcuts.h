#pragma once

class QAction;
class QKeyEvent;
class QWidget;

namespace ui {

// Ctrl+W on `window` (a top-level window) closes it as its title bar's close button would: the
// close request goes through whatever guards the window (unsaved edits ask first). Returns the
// action, owned by the window.
QAction* addCloseWindowShortcut(QWidget* window);

// For a window's key handler, with a key that nothing inside the window took: Escape without
// modifiers ends typing in a focused text field (the field gives up the focus) and otherwise
// closes the window as its close button does. Answers whether the key was that Escape.
bool closeOnEscape(QWidget& window, const QKeyEvent& event);

// The same Escape for a window it never closes: it ends typing in a focused text field and
// otherwise does nothing. Answers whether the key was that Escape.
bool endTypingOnEscape(QWidget& window, const QKeyEvent& event);

}  // namespace ui

#include "ui/widgets/WindowShortcuts.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QWidget>

#include "ui/widgets/EditorKeyMonitor.h"

namespace ui {

QAction* addCloseWindowShortcut(QWidget* window) {
    auto* action = new QAction(window);
    action->setObjectName(QStringLiteral("closeWindowAction"));
    action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    action->setShortcutContext(Qt::WindowShortcut);
    QObject::connect(action, &QAction::triggered, window, [window] { window->close(); });
    window->addAction(action);
    return action;
}

namespace {

bool isPlainEscape(const QKeyEvent& event) {
    return event.key() == Qt::Key_Escape && (event.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// A text field of `window` with the focus gives it up: true when there was one.
bool leaveTextInput(QWidget& window) {
    QWidget* focused = QApplication::focusWidget();
    if (!focused || focused->window() != &window || !isTextInput(focused)) return false;
    focused->clearFocus();
    return true;
}

}  // namespace

bool closeOnEscape(QWidget& window, const QKeyEvent& event) {
    if (!isPlainEscape(event)) return false;
    if (!leaveTextInput(window)) window.close();
    return true;
}

bool endTypingOnEscape(QWidget& window, const QKeyEvent& event) {
    if (!isPlainEscape(event)) return false;
    leaveTextInput(window);
    return true;
}

}  // namespace ui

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

bool closeOnEscape(QWidget& window, const QKeyEvent& event) {
    if (event.key() != Qt::Key_Escape || (event.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    QWidget* focused = QApplication::focusWidget();
    if (focused && focused->window() == &window && isTextInput(focused)) {
        focused->clearFocus();
        return true;
    }
    window.close();
    return true;
}

}  // namespace ui

#include "ui/widgets/WindowShortcuts.h"

#include <QAction>
#include <QKeySequence>
#include <QWidget>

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

}  // namespace ui

#include "ui/widgets/TextUndoPassThrough.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace ui {

TextUndoPassThrough::TextUndoPassThrough(QWidget& window) : QObject(&window), m_window(&window) {
    qApp->installEventFilter(this);
}

bool TextUndoPassThrough::fieldTakes(const QWidget* widget, bool redo) {
    if (const auto* line = qobject_cast<const QLineEdit*>(widget)) {
        return !line->isReadOnly() && (redo ? line->isRedoAvailable() : line->isUndoAvailable());
    }
    const QTextDocument* document = nullptr;
    bool readOnly = true;
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget)) {
        document = plain->document();
        readOnly = plain->isReadOnly();
    } else if (const auto* rich = qobject_cast<const QTextEdit*>(widget)) {
        document = rich->document();
        readOnly = rich->isReadOnly();
    } else {
        return true;  // not a text field: its keys are its own
    }
    return !readOnly && document && (redo ? document->isRedoAvailable() : document->isUndoAvailable());
}

bool TextUndoPassThrough::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::ShortcutOverride || !watched->isWidgetType() || !m_window) return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (widget->window() != m_window || widget != QApplication::focusWidget()) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool undo = key->matches(QKeySequence::Undo);
    const bool redo = key->matches(QKeySequence::Redo) ||
                      key->keyCombination() == QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z);
    if (!undo && !redo) return false;
    if (fieldTakes(widget, redo)) return false;
    // Not the field's: left unaccepted, the key goes on to the window's shortcut.
    event->ignore();
    return true;
}

}  // namespace ui

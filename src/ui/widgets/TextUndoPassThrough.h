#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace ui {

// Undo and Redo keys in a window whose document has its own undo (the Studio): a focused text
// field keeps them while it has typing of its own to take back or redo, and otherwise lets
// them through to the window's Undo and Redo, instead of swallowing them with nothing to do.
// Owned by the window it watches.
class TextUndoPassThrough : public QObject {
    Q_OBJECT

public:
    explicit TextUndoPassThrough(QWidget& window);

    // Whether the text field `widget` would use the undo (`redo` false) or redo key itself.
    static bool fieldTakes(const QWidget* widget, bool redo);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_window;
};

}  // namespace ui

#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <QObject>
#include <QPointer>
#include <QWidget>

class QKeyEvent;


namespace ui {

// A key press as the editors' key handlers read it: the held modifiers as stored-shortcut
// bits (Ctrl is command, Super control, Alt option; platform/KeyCodes.h), the characters of
// the key ignoring every modifier but Shift, and its key code (-1 for a key without one).
struct EditorKeyPress {
    std::int64_t modifiers = 0;
    std::string characters;
    int keyCode = -1;

    static EditorKeyPress from(const QKeyEvent& event);
};

// Whether `widget` takes typed text: a line or text edit, a spin box, an editable combo box,
// or a graphics view whose focused item edits text (a mark's text edited in place).
bool isTextInput(const QWidget* widget);

// Marks `widget` as an editor of its own keys (a word list, say): while it or a widget inside
// it has the focus, a key reaches it before any editor key layer, and only a key it leaves
// unaccepted goes on to the layers.
void setHandlesOwnKeys(QWidget& widget);

// The outermost widget at or above `widget` in its window that handles its own keys: one marked
// so, or an item view (a list, table or tree); none when there is none.
QWidget* ownKeysHandler(QWidget* widget);

// The editors' keyboard layers. One application event filter sees every key press first and
// offers it to the layers in order (window layers before key-command layers); the first that
// answers true swallows it. A key sent into a widget that handles its own keys is offered only
// once that widget leaves it. Each layer decides for itself whether the key is meant for it.
// Main thread only.
class EditorKeyLayer : public QObject {
    Q_OBJECT

public:
    enum class Order { window = 0, commands = 1 };

    // `view` places the layer in its window; the layer lives as long as the view (its parent).
    EditorKeyLayer(QWidget& view, Order order);
    ~EditorKeyLayer() override;

    QWidget* view() const { return m_view; }
    Order order() const { return m_order; }
    // `receiver` is the widget the key was sent to.
    virtual bool offer(const QKeyEvent& event, QWidget* receiver) = 0;

private:
    QPointer<QWidget> m_view;
    Order m_order;
};

// The window key layer of an editor: offers a key to `handle` only while active, when the
// view's window is the active window, the key was sent to that window, no dialog is up on it
// and no text input has the focus. Which keys mean what is the owner's business.
class EditorKeyMonitor : public EditorKeyLayer {
    Q_OBJECT

public:
    EditorKeyMonitor(QWidget& view, std::function<bool(const EditorKeyPress&)> handle);

    bool isActive() const { return m_isActive; }
    void setActive(bool active) { m_isActive = active; }
    void setHandle(std::function<bool(const EditorKeyPress&)> handle) { m_handle = std::move(handle); }

    bool offer(const QKeyEvent& event, QWidget* receiver) override;

    // The checks every layer shares: the view's window is active, the key went to it, and no
    // modal dialog is up.
    static bool isMeantFor(const QWidget* view, const QWidget* receiver);

private:
    bool m_isActive = true;
    std::function<bool(const EditorKeyPress&)> m_handle;
};

}  // namespace ui

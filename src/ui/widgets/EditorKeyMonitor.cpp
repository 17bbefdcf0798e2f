#include "ui/widgets/EditorKeyMonitor.h"

#include <algorithm>
#include <vector>

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "platform/KeyCodes.h"
#include "ui/widgets/EditorEventHub.h"

namespace ui {

EditorKeyPress EditorKeyPress::from(const QKeyEvent& event) {
    EditorKeyPress press;
    press.modifiers = platform::modifierBitsFromQt(event.modifiers());
    const int key = event.key();
    const bool keypad = event.modifiers().testFlag(Qt::KeypadModifier);
    if (key >= 0x20 && key <= 0x7e) {
        char c = static_cast<char>(key);
        if (c >= 'A' && c <= 'Z' && !(press.modifiers & platform::kModifierShift)) c = static_cast<char>(c - 'A' + 'a');
        press.characters = std::string(1, c);
    } else if (!event.text().isEmpty() && event.text().at(0).isPrint()) {
        press.characters = event.text().toStdString();
    }
    press.keyCode = platform::macKeyCodeForQtKey(key, keypad).value_or(-1);
    return press;
}

bool isTextInput(const QWidget* widget) {
    if (!widget) return false;
    if (qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
        qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget))
        return true;
    if (const auto* combo = qobject_cast<const QComboBox*>(widget)) return combo->isEditable();
    if (const auto* view = qobject_cast<const QGraphicsView*>(widget)) {
        const QGraphicsItem* item = view->scene() ? view->scene()->focusItem() : nullptr;
        const auto* text = item ? dynamic_cast<const QGraphicsTextItem*>(item) : nullptr;
        return text && (text->textInteractionFlags() & Qt::TextEditable);
    }
    return false;
}

namespace {
constexpr const char* kHandlesOwnKeys = "kcHandlesOwnKeys";
}

void setHandlesOwnKeys(QWidget& widget) { widget.setProperty(kHandlesOwnKeys, true); }

QWidget* ownKeysHandler(QWidget* widget) {
    QWidget* handler = nullptr;
    for (QWidget* w = widget; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        if (w->property(kHandlesOwnKeys).toBool() || qobject_cast<QAbstractItemView*>(w)) handler = w;
    }
    return handler;
}

EditorKeyLayer::EditorKeyLayer(QWidget& view, Order order)
    : QObject(&view), m_view(&view), m_order(order) {
    EditorEventHub::shared().addKeyLayer(this);
}

EditorKeyLayer::~EditorKeyLayer() { EditorEventHub::shared().removeKeyLayer(this); }

EditorKeyMonitor::EditorKeyMonitor(QWidget& view, std::function<bool(const EditorKeyPress&)> handle)
    : EditorKeyLayer(view, Order::window), m_handle(std::move(handle)) {}

bool EditorKeyMonitor::isMeantFor(const QWidget* view, const QWidget* receiver) {
    if (!view || !receiver) return false;
    const QWidget* window = view->window();
    if (!window || !window->isActiveWindow()) return false;
    if (receiver->window() != window) return false;
    if (QApplication::activeModalWidget()) return false;
    for (const QDialog* dialog : window->findChildren<QDialog*>()) {
        if (dialog->isVisible() && dialog->isModal()) return false;
    }
    return true;
}

bool EditorKeyMonitor::offer(const QKeyEvent& event, QWidget* receiver) {
    if (!m_isActive) return false;
    if (!isMeantFor(view(), receiver)) return false;
    if (isTextInput(QApplication::focusWidget())) return false;
    if (!m_handle) return false;
    return m_handle(EditorKeyPress::from(event));
}

}  // namespace ui

#include "ui/widgets/AccessibleCells.h"

#include <algorithm>
#include <memory>
#include <vector>

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QFocusEvent>
#include <QHash>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include "ui/widgets/EditorKeyMonitor.h"
#include "ui/widgets/KeyboardFocusRing.h"

namespace ui {

namespace {

using Cells = std::shared_ptr<const AccessibleCells>;

bool isPressKey(int key) { return key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter; }
bool isReturnKey(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

// Whether the window of `widget` has a default button that Return presses (a sheet's Export).
bool windowHasDefaultButton(const QWidget& widget) {
    const QList<QPushButton*> buttons = widget.window()->findChildren<QPushButton*>();
    return std::any_of(buttons.begin(), buttons.end(), [](const QPushButton* button) {
        return button->isDefault() && button->isVisible() && button->isEnabled();
    });
}

// A key that moves or presses, with at most Shift held (Shift+Tab and the window's own
// shortcuts stay theirs).
bool isPlainKey(const QKeyEvent& event) {
    return !(event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

// The keyboard of one widget's cells: the cell it is on and the keys that move and press.
// Lives as the widget's child and watches its events.
class CellKeys final : public QObject {
public:
    CellKeys(QWidget& widget, Cells cells) : QObject(&widget), m_widget(widget), m_cells(std::move(cells)) {
        widget.installEventFilter(this);
    }

    const Cells& cells() const { return m_cells; }
    std::optional<int> current() const {
        if (!m_widget.hasFocus() || !m_current || *m_current >= m_cells->count()) return std::nullopt;
        return m_current;
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::FocusIn: {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            // Back with its window or after a menu: where it was.
            if (!m_current || (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason))
                moveTo(startingCell(), false);
            announceFocus();
            break;
        }
        case QEvent::KeyPress:
            return keyPressed(*static_cast<QKeyEvent*>(event));
        default: break;
        }
        return false;
    }

private:
    bool enabled(int index) const { return !m_cells->isEnabled || m_cells->isEnabled(index); }

    // The chosen cell when it takes presses, else the first that does.
    std::optional<int> startingCell() const {
        const int count = m_cells->count();
        for (int i = 0; i < count; ++i)
            if (m_cells->isSelected(i) && enabled(i)) return i;
        for (int i = 0; i < count; ++i)
            if (enabled(i)) return i;
        return std::nullopt;
    }

    // The next enabled cell from `from` in steps of `step`, none past the ends.
    std::optional<int> stepFrom(int from, int step) const {
        const int count = m_cells->count();
        for (int i = from + step; i >= 0 && i < count; i += step)
            if (enabled(i)) return i;
        return std::nullopt;
    }

    bool keyPressed(const QKeyEvent& event) {
        if (!isPlainKey(event)) return false;
        const int key = event.key();
        const int count = m_cells->count();
        if (count <= 0) return false;
        const int at = m_current ? std::clamp(*m_current, 0, count - 1) : -1;
        const int row = m_cells->columns > 0 ? m_cells->columns : 1;
        std::optional<int> to;
        switch (key) {
        case Qt::Key_Left: to = stepFrom(at, -1); break;
        case Qt::Key_Right: to = stepFrom(at, 1); break;
        case Qt::Key_Up: to = stepFrom(at, -row); break;
        case Qt::Key_Down: to = stepFrom(at, row); break;
        case Qt::Key_Home: to = stepFrom(-1, 1); break;
        case Qt::Key_End: to = stepFrom(count, -1); break;
        default:
            if (!isPressKey(key) || event.isAutoRepeat()) return false;
            // In a window with a default button Return is that button's, as for the desktop's
            // own choice controls: Space chooses the cell.
            if (isReturnKey(key) && windowHasDefaultButton(m_widget)) return false;
            if (at >= 0 && enabled(at) && m_widget.isEnabled() && m_cells->press) m_cells->press(at);
            return true;
        }
        // At an end the key goes nowhere else: the keyboard stays on this control.
        if (to) moveTo(to, true);
        return true;
    }

    void moveTo(std::optional<int> cell, bool announce) {
        if (cell == m_current) return;
        m_current = cell;
        KeyboardFocusRing::shared().reshape(m_widget);
        if (announce) announceFocus();
    }

    void announceFocus() {
        if (!QAccessible::isActive() || !current()) return;
        QAccessibleInterface* element = QAccessible::queryAccessibleInterface(&m_widget);
        if (QAccessibleInterface* cell = element ? element->child(*m_current) : nullptr) {
            QAccessibleEvent focus(cell, QAccessible::Focus);
            QAccessible::updateAccessibility(&focus);
        }
    }

    QWidget& m_widget;
    Cells m_cells;
    std::optional<int> m_current;
};

// The widgets that have cells: looked up by the factory when a screen reader first meets one.
QHash<const QObject*, CellKeys*>& registry() {
    static QHash<const QObject*, CellKeys*> widgets;
    return widgets;
}

class CellAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    CellAccessible(QWidget* widget, Cells cells, int index) : m_widget(widget), m_cells(std::move(cells)), m_index(index) {}

    bool isValid() const override { return m_widget; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_widget ? m_widget->window()->windowHandle() : nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_widget); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name || kind == QAccessible::Help) return m_cells->title(m_index);
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!m_widget) return {};
        const QRect cell = m_cells->rect(m_index);
        return QRect(m_widget->mapToGlobal(cell.topLeft()), cell.size());
    }
    QAccessible::Role role() const override { return QAccessible::Button; }
    QAccessible::State state() const override {
        QAccessible::State state;
        if (!m_widget) return state;
        state.selectable = true;
        state.selected = m_cells->isSelected(m_index);
        state.disabled = !m_widget->isEnabled() || (m_cells->isEnabled && !m_cells->isEnabled(m_index));
        state.invisible = !m_widget->isVisible();
        state.focusable = !state.disabled;
        state.focused = keyboardCell(m_widget) == m_index;
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& action) override {
        if (action == pressAction() && m_widget && !state().disabled) m_cells->press(m_index);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<QWidget> m_widget;
    Cells m_cells;
    int m_index;
};

class CellsAccessible final : public QAccessibleWidget {
public:
    CellsAccessible(QWidget* widget, const Cells& cells) : QAccessibleWidget(widget, QAccessible::Grouping) {
        const int count = cells->count();
        for (int i = 0; i < count; ++i) {
            auto* cell = new CellAccessible(widget, cells, i);
            QAccessible::registerAccessibleInterface(cell);
            m_cells.push_back(cell);
        }
    }
    ~CellsAccessible() override {
        for (QAccessibleInterface* cell : m_cells) QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(cell));
    }

    int childCount() const override { return int(m_cells.size()); }
    QAccessibleInterface* child(int index) const override {
        return index >= 0 && index < childCount() ? m_cells[std::size_t(index)] : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (std::size_t i = 0; i < m_cells.size(); ++i)
            if (m_cells[i] == child) return int(i);
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        for (QAccessibleInterface* cell : m_cells)
            if (cell->rect().contains(x, y)) return cell;
        return nullptr;
    }
    QAccessibleInterface* focusChild() const override {
        const std::optional<int> cell = keyboardCell(widget());
        return cell ? child(*cell) : nullptr;
    }

private:
    std::vector<QAccessibleInterface*> m_cells;
};

// A painted choice button: a button that says whether it is the current choice.
class ChoiceAccessible final : public QAccessibleWidget {
public:
    ChoiceAccessible(QAbstractButton* button, std::function<bool()> isSelected)
        : QAccessibleWidget(button, QAccessible::Button), m_isSelected(std::move(isSelected)) {}
    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty()) return button()->text();
        return QAccessibleWidget::text(kind);
    }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        if (m_isSelected) {
            state.selectable = true;
            state.selected = m_isSelected();
        }
        return state;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override {
        if (name == pressAction() && button()->isEnabled()) button()->click();
    }

private:
    QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }
    std::function<bool()> m_isSelected;
};

QHash<const QObject*, std::function<bool()>>& choices() {
    static QHash<const QObject*, std::function<bool()>> buttons;
    return buttons;
}

QAccessibleInterface* paintedAccessible(const QString&, QObject* object) {
    if (const auto found = registry().constFind(object); found != registry().constEnd())
        return new CellsAccessible(static_cast<QWidget*>(object), (*found)->cells());
    if (const auto found = choices().constFind(object); found != choices().constEnd())
        return new ChoiceAccessible(static_cast<QAbstractButton*>(object), *found);
    return nullptr;
}

void installFactory() {
    static const bool installed = (QAccessible::installFactory(paintedAccessible), true);
    (void)installed;
}

// An element made for the widget before the factory knew it (Qt makes one for a button's text
// as it is set) gives way to one the factory makes.
void dropEarlierElement(QWidget* widget) {
    QAccessibleInterface* made = QAccessible::queryAccessibleInterface(widget);
    if (made && !dynamic_cast<CellsAccessible*>(made) && !dynamic_cast<ChoiceAccessible*>(made))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

// A stop of Tab that no click takes the focus to, and that handles its own keys.
void takeKeyboard(QWidget& widget) {
    widget.setFocusPolicy(Qt::TabFocus);
    setHandlesOwnKeys(widget);
}

constexpr const char* kReturnPresses = "kcReturnPresses";

// Return and Enter press a painted button as Space does.
class ReturnPresses final : public QObject {
public:
    explicit ReturnPresses(QAbstractButton& button) : QObject(&button), m_button(button) {
        button.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const auto& key = static_cast<const QKeyEvent&>(*event);
        if ((key.key() != Qt::Key_Return && key.key() != Qt::Key_Enter) || !isPlainKey(key)) return false;
        if (!key.isAutoRepeat() && m_button.isEnabled()) m_button.click();
        return true;
    }

private:
    QAbstractButton& m_button;
};

}  // namespace

void setAccessibleCells(QWidget* widget, AccessibleCells cells) {
    installFactory();
    auto shared = std::make_shared<const AccessibleCells>(std::move(cells));
    delete registry().value(widget);
    registry().insert(widget, new CellKeys(*widget, shared));
    QObject::connect(widget, &QObject::destroyed, [widget] { registry().remove(widget); });
    takeKeyboard(*widget);
    KeyboardFocusRing::shared().setShape(
        *widget, {.area = [widget, shared]() -> std::optional<QRectF> {
                      const std::optional<int> cell = keyboardCell(widget);
                      if (!cell) return std::nullopt;
                      return shared->ringArea ? shared->ringArea(*cell) : QRectF(shared->rect(*cell));
                  },
                  .radius = shared->ringRadius,
                  .onAccent = [widget, shared] {
                      const std::optional<int> cell = keyboardCell(widget);
                      return cell && shared->isAccentFilled && shared->isAccentFilled(*cell);
                  }});
    dropEarlierElement(widget);
}

void announceCellSelection(QWidget* widget, std::optional<int> from, std::optional<int> to) {
    if (from == to || !QAccessible::isActive()) return;
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(widget);
    for (const std::optional<int> index : {from, to}) {
        QAccessibleInterface* cell = element && index ? element->child(*index) : nullptr;
        if (!cell) continue;
        QAccessible::State changed;
        changed.selected = true;
        QAccessibleStateChangeEvent event(cell, changed);
        QAccessible::updateAccessibility(&event);
    }
}

std::optional<int> keyboardCell(const QWidget* widget) {
    const CellKeys* keys = registry().value(widget);
    return keys ? keys->current() : std::nullopt;
}

void setAccessibleChoice(QAbstractButton& button, std::function<bool()> isSelected, double ringRadius,
                         std::function<bool()> isAccentFilled) {
    installFactory();
    if (isSelected) {
        choices().insert(&button, std::move(isSelected));
        QObject::connect(&button, &QObject::destroyed, [object = static_cast<QObject*>(&button)] {
            choices().remove(object);
        });
        dropEarlierElement(&button);
    }
    takeKeyboard(button);
    // Once, however often the button (and a subclass of it) says how it is met.
    if (!button.property(kReturnPresses).toBool()) {
        button.setProperty(kReturnPresses, true);
        new ReturnPresses(button);
    }
    KeyboardFocusRing::shared().setShape(button,
                                         {.area = {}, .radius = ringRadius, .onAccent = std::move(isAccentFilled)});
}

}  // namespace ui

#include "ui/widgets/AccessibleCells.h"

#include <memory>
#include <vector>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>
#include <QWidget>

namespace ui {

namespace {

using Cells = std::shared_ptr<const AccessibleCells>;

// The widgets that have cells: looked up by the factory when a screen reader first meets one.
QHash<const QObject*, Cells>& registry() {
    static QHash<const QObject*, Cells> widgets;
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
        state.disabled = !m_widget->isEnabled();
        state.invisible = !m_widget->isVisible();
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& action) override {
        if (action == pressAction() && m_widget && m_widget->isEnabled()) m_cells->press(m_index);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<QWidget> m_widget;
    Cells m_cells;
    int m_index;
};

class CellsAccessible final : public QAccessibleWidget {
public:
    CellsAccessible(QWidget* widget, Cells cells) : QAccessibleWidget(widget, QAccessible::Grouping) {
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

private:
    std::vector<QAccessibleInterface*> m_cells;
};

QAccessibleInterface* cellsAccessible(const QString&, QObject* object) {
    const auto found = registry().constFind(object);
    if (found == registry().constEnd()) return nullptr;
    return new CellsAccessible(static_cast<QWidget*>(object), *found);
}

}  // namespace

void setAccessibleCells(QWidget* widget, AccessibleCells cells) {
    static const bool installed = (QAccessible::installFactory(cellsAccessible), true);
    (void)installed;
    registry().insert(widget, std::make_shared<const AccessibleCells>(std::move(cells)));
    QObject::connect(widget, &QObject::destroyed, [widget] { registry().remove(widget); });
    // An element made for the widget before it had cells (a name set while a screen reader
    // runs makes one) gives way to one that holds them.
    if (QAccessible::isActive()) {
        QAccessibleInterface* made = QAccessible::queryAccessibleInterface(widget);
        if (made && !dynamic_cast<CellsAccessible*>(made))
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    }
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

}  // namespace ui

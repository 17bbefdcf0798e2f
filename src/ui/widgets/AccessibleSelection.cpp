#include "ui/widgets/AccessibleSelection.h"

#include <QAccessible>
#include <QWidget>

namespace ui {

void announceSelectedChanged(QWidget* widget) {
    if (!QAccessible::isActive()) return;
    QAccessible::State changed;
    changed.selected = true;
    QAccessibleStateChangeEvent event(widget, changed);
    QAccessible::updateAccessibility(&event);
}

}  // namespace ui

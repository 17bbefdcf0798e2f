#pragma once

#include <functional>
#include <optional>

#include <QRect>
#include <QString>

class QWidget;

namespace ui {

// The cells a widget paints itself (a grid of colours, a pad of positions) as a screen reader
// meets them: each a button named by its title, "selected" while it is the widget's choice,
// pressed to choose it. The widget itself stays one element holding the cells, under its own
// accessible name.
struct AccessibleCells {
    std::function<int()> count;
    std::function<QString(int)> title;
    std::function<QRect(int)> rect;  // in the widget's own coordinates
    std::function<bool(int)> isSelected;
    std::function<void(int)> press;  // not called while the widget is disabled
};

// Gives `widget` its cells; call it before anything asks the widget for its accessible
// element (in its constructor). The cells go with the widget.
void setAccessibleCells(QWidget* widget, AccessibleCells cells);
// Tells a running screen reader that the choice of `widget` moved from cell `from` to cell
// `to` (none: no cell); nothing when they are the same.
void announceCellSelection(QWidget* widget, std::optional<int> from, std::optional<int> to);

}  // namespace ui

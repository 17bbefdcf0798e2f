#pragma once

#include <functional>
#include <optional>

#include <QRect>
#include <QString>

class QAbstractButton;
class QWidget;

namespace ui {

// The cells a widget paints itself (a grid of colours, a pad of positions, a row of chips or
// segments) as the keyboard and a screen reader meet them. Each cell is a button named by its
// title, "selected" while it is the widget's choice, pressed to choose it. The widget itself
// stays one element holding the cells, under its own accessible name, and one stop of Tab:
// there the arrows move from cell to cell (Up and Down by a row in a grid), Home and End go to
// the first and the last, and Space or Return presses the cell reached (Space alone in a window
// with a default button, whose Return stays that button's). The focus ring is drawn round that
// cell.
struct AccessibleCells {
    std::function<int()> count;
    std::function<QString(int)> title;
    std::function<QRect(int)> rect;  // in the widget's own coordinates
    std::function<bool(int)> isSelected;
    std::function<void(int)> press;  // not called while the widget or the cell is disabled
    // Whether a cell takes a press now; the arrows pass a disabled one by. Unset: every cell.
    std::function<bool(int)> isEnabled = {};
    // Cells per row, for Up and Down; 0: one row, where Up and Down step like Left and Right.
    int columns = 0;
    // Where the focus ring goes round a cell and the corner it has there (a large one rounds
    // it into a capsule or a circle). Unset: round the cell's rectangle.
    std::function<QRectF(int)> ringArea = {};
    double ringRadius = 6;
    // A cell filled with the accent: the ring there takes the colour drawn on the accent.
    std::function<bool(int)> isAccentFilled = {};
};

// Gives `widget` its cells; call it before anything asks the widget for its accessible
// element (in its constructor). The cells go with the widget. The widget becomes a stop of Tab
// (no click gives it the focus, so the keys of the window it is in stay where they were), and
// one that handles its own keys inside an editor window.
void setAccessibleCells(QWidget* widget, AccessibleCells cells);
// Tells a running screen reader that the choice of `widget` moved from cell `from` to cell
// `to` (none: no cell); nothing when they are the same.
void announceCellSelection(QWidget* widget, std::optional<int> from, std::optional<int> to);
// The cell the keyboard is on while `widget` has the focus; none while it hasn't (or has no
// cells).
std::optional<int> keyboardCell(const QWidget* widget);

// A painted button that stands for one choice among its neighbours (a tile, a row, a tab) as
// the keyboard and a screen reader meet it: a stop of Tab where Space or Return presses it,
// handling its own keys inside an editor window, heard as "selected" while `isSelected` says so
// (unset: a plain button). The focus ring takes the button's outline, with corners of
// `ringRadius`, in the colour drawn on the accent while `isAccentFilled` says the button is
// filled with it. Called again (by a subclass), the later call holds.
void setAccessibleChoice(QAbstractButton& button, std::function<bool()> isSelected = {}, double ringRadius = 6,
                         std::function<bool()> isAccentFilled = {});

}  // namespace ui

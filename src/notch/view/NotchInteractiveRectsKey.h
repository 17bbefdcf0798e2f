#pragma once

#include <vector>

#include <QRectF>

class QWidget;

namespace notch {

// How notch controls tell the panel where they can be clicked. A control marks itself as
// reporting; a collector (the shell view) gathers the frames of every reporting control that
// is shown, in widget-tree order, and the panel takes the mouse only inside them. Controls
// that are hidden report nothing; overlapping frames are kept as they are.
class NotchInteractiveRectsKey {
public:
    // `control` reports its own frame whenever it is shown. Its moves, resizes, shows and
    // hides tell the nearest collecting ancestor to gather again.
    static void report(QWidget* control);
    static bool isReporting(const QWidget* control);

    // `collector` gathers for the controls below it: it receives a `rectsChangedEvent()`
    // (posted) whenever one of them changes.
    static void markCollector(QWidget* collector);
    static int rectsChangedEvent();

    // The frames of the shown reporting controls under `root` (root included), in tree order,
    // in the coordinates of `space`, which must be `root` or one of its ancestors.
    static std::vector<QRectF> collect(const QWidget* root, const QWidget* space);
};

}  // namespace notch

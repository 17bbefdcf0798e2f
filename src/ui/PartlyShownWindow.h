#pragma once

#include <QRegion>

namespace ui {

// A window of ours that shows something over only part of its frame and has no window shape
// saying so: a translucent panel as large as the screen that draws a few cards in a corner.
class PartlyShownWindow {
public:
    // What the window shows now, in global logical coordinates.
    virtual QRegion shownRegion() const = 0;

protected:
    ~PartlyShownWindow() = default;
};

}  // namespace ui

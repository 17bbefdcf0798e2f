#pragma once

#include <functional>
#include <memory>

#include <QRectF>

class QWidget;

namespace notch {

class NotchState;

// Whether an event the panel saw goes on to its target or is swallowed.
enum class EventDisposition { deliver, consume };

// Who has the keyboard inside the panel when Escape arrives.
enum class KeyFocus { textInput, other };

// Where a mouse-down landed, as the panel's click watching tells it.
enum class ClickTarget {
    panel,       // the notch panel itself: never an outside click
    statusItem,  // the tray icon, which toggles the notch by itself
    ownWindow,   // another window of this program
    elsewhere,   // another program's window or the desktop
};

// The presenter as the panel sees it. The panel reports Escape and mouse-downs here; it
// never decides on its own to close a sheet.
class NotchPanelDelegate {
public:
    virtual ~NotchPanelDelegate() = default;
    // Escape (or Ctrl+period) while the panel has the keyboard. The panel lets the key go on to
    // the focused widget when this answers `deliver`.
    virtual EventDisposition handleEscapeKey(KeyFocus focus) = 0;
    // A mouse-down seen while outside clicks are watched (see setWatchesOutsideClicks).
    virtual void handleMouseDown(ClickTarget target) = 0;
};

// The notch panel as the presenter drives it: a borderless window at the top centre of a
// screen that floats above other windows and takes the mouse only inside the rectangles in
// NotchState::interactiveRects. The real one is a Qt panel; tests use a fake.
// Frames are in Qt's global logical coordinates. Main thread only.
class NotchPanelControl {
public:
    virtual ~NotchPanelControl() = default;

    virtual QRectF frame() const = 0;
    // Moves and resizes the panel; a visible panel redraws at once.
    virtual void setFrame(const QRectF& frame) = 0;
    virtual bool isVisible() const = 0;
    // Shows the panel above other windows without taking the keyboard.
    virtual void orderFrontRegardless() = 0;
    // Hides the panel; it is kept for the next showing, never destroyed.
    virtual void orderOut() = 0;
    // Gives the panel the keyboard (a sheet is open).
    virtual void makeKeyWindow() = 0;
    // While true the panel reports every mouse-down (on it, in this program's other windows
    // and elsewhere on the desktop) to NotchPanelDelegate::handleMouseDown.
    virtual void setWatchesOutsideClicks(bool watches) = 0;
    // The panel's window, for the capture exclusion; null when there is none (tests).
    virtual QWidget* window() = 0;
};

// Makes the panel the first time the notch shows something. The panel reads `state` (through
// its hosting view) and reports events to `delegate`; both outlive it.
using NotchPanelFactory = std::function<std::unique_ptr<NotchPanelControl>(
    NotchState& state, NotchPanelDelegate& delegate)>;

}  // namespace notch

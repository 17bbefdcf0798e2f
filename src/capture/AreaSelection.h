#pragma once

#include <QPointF>
#include <QRectF>
#include <QSize>
#include <cstdint>
#include <optional>
#include <vector>

#include "capture/AspectLock.h"
#include "capture/OverlayState.h"
#include "capture/SelectionGeometry.h"
#include "capture/WindowPick.h"
#include "platform/ScreenProvider.h"

namespace capture {

// What the current selection stands for.
struct Picked {
    enum class Kind { window, area, display };

    Kind kind = Kind::area;
    OverlayWindow window;  // the picked window; meaningful for `Kind::window` only

    static Picked area() { return {Kind::area, {}}; }
    static Picked display() { return {Kind::display, {}}; }
    static Picked ofWindow(OverlayWindow window) { return {Kind::window, std::move(window)}; }

    bool operator==(const Picked& other) const;
};

// What the overlay controller still has to do after an operation of the selection.
enum class SelectionEffect {
    none,       // nothing the canvases show has changed
    redraw,     // refresh the canvases
    committed,  // a selection was committed: leave the record setup step, redraw, and perform
                // the preset if the run has one
    reset,      // a drag ended too small and the selection was dropped: leave the record setup
                // step and redraw
    confirm,    // a double click on the selection: confirm it
};

enum class PointerMove {
    outside,         // over no known display: nothing changed
    moved,           // on the same display as before
    enteredDisplay,  // onto another display: its panel takes the keyboard
};

enum class ShiftChange {
    none,
    dragReshaped,      // a drag squared or unsquared at once: redraw
    aspectLockCycled,  // a Shift tap chose the next lock and applied it: store it and redraw
};

// The selection of one capture-overlay run: the area being dragged out, moved, resized and
// nudged, the window under the pointer, the pick mode and the aspect lock, with the modifier
// keys that shape a drag. Plain state without views; the overlay controller owns one, forwards
// the canvases' mouse events and the keys to it and carries out the returned effects.
//
// Every point and rectangle is display-local (points, origin at the top-left corner of its
// display, y down), except `pointerMoved`'s argument and the window frames, which are global.
// Invariants: the selection lies inside its display; `adjusting` only with a selection
// display; a hover only while idle.
class AreaSelection {
public:
    // Starts a run over these displays and window candidates (front to back), read once.
    void begin(std::vector<platform::Screen> displays, std::vector<OverlayWindow> windows,
               AspectLock aspectLock, KeyState shift);
    // Ends a run: forgets the window candidates and any press or adjustment in progress. The
    // selection itself keeps its last values until the next run.
    void end();

    Phase phase() const { return m_phase; }
    const Picked& picked() const { return m_picked; }
    std::optional<std::uint32_t> selectionDisplayID() const { return m_selectionDisplayID; }
    const QRectF& selection() const { return m_selection; }
    const std::optional<Hover>& hover() const { return m_hover; }
    AspectLock aspectLock() const { return m_aspectLock; }
    PickMode pickMode() const { return m_pickMode; }
    std::optional<std::uint32_t> pointerDisplayID() const { return m_pointerDisplayID; }
    QPointF pointer() const { return m_pointer; }
    bool showsLoupe() const { return m_showsLoupe; }
    bool isSpaceHeld() const { return m_spaceHeld == KeyState::down; }
    bool isShiftDown() const { return m_shift == KeyState::down; }
    const std::vector<OverlayWindow>& windows() const { return m_windows; }
    const std::vector<platform::Screen>& displays() const { return m_displays; }

    // The ratio a drag keeps: the lock's, or 1 for a free drag while Shift is held.
    std::optional<double> effectiveRatio() const;

    // Back to idle with nothing selected (the record setup step is the controller's to leave).
    void reset();
    // Makes `rect`, clipped to the display, the selection standing for `picked`. Ignored for a
    // display the run doesn't know.
    void commit(std::uint32_t displayID, const Picked& picked, const QRectF& rect);

    // The pointer at a global point: finds its display and, while idle, the window under it.
    PointerMove pointerMoved(QPointF global);

    SelectionEffect mouseDown(std::uint32_t displayID, QPointF point, int clickCount);
    SelectionEffect mouseDragged(std::uint32_t displayID, QPointF point);
    SelectionEffect mouseUp(std::uint32_t displayID, QPointF point);
    // Redraws the rectangle being dragged from its anchor and the latest point.
    SelectionEffect updateDragSelection();

    // Moves an adjusted selection, kept inside its display; the selection becomes an area.
    SelectionEffect nudge(double dx, double dy);
    void setAspectLock(AspectLock lock) { m_aspectLock = lock; }
    // Reshapes an adjusted area to the lock's ratio around its centre. Always asks for a redraw.
    SelectionEffect applyAspectLock();
    // Only while idle.
    SelectionEffect setPickMode(PickMode mode);
    // The whole display under the pointer, in any phase.
    SelectionEffect pickWholeDisplay();
    std::optional<Hover> hoverHit(std::uint32_t displayID, QPointF point) const;

    // Keys that shape a drag.
    void setSpaceHeld(KeyState state) { m_spaceHeld = state; }
    void spoilShiftTap() { m_shiftTapPending = false; }
    ShiftChange shiftChanged(ShiftState state);

    // Pixels per point of a display (the fallback scale when it is unknown).
    double pixelScale(std::optional<std::uint32_t> displayID) const;
    // Pixels per point of the display the arrow keys move on: the selection's, else the
    // pointer's.
    double nudgePixelScale() const;
    QRectF snappedToPixels(std::optional<std::uint32_t> displayID, const QRectF& rect) const;
    QSize pixelSize(std::optional<std::uint32_t> displayID, const QRectF& rect) const;
    // (0, 0, width, height) of a known display.
    std::optional<QRectF> displayRect(std::uint32_t displayID) const;

private:
    // A move or resize of the selection, from a press on it until the release.
    struct Adjustment {
        enum class Kind { move, resize };
        Kind kind = Kind::move;
        QPointF grab;     // move: where the press landed
        Handle handle{};  // resize: the handle pressed
        QRectF original;  // the selection at the press
    };

    const platform::Screen* display(std::uint32_t displayID) const;

    std::vector<platform::Screen> m_displays;
    std::vector<OverlayWindow> m_windows;

    Phase m_phase = Phase::idle;
    Picked m_picked;
    std::optional<std::uint32_t> m_selectionDisplayID;
    QRectF m_selection;
    std::optional<Hover> m_hover;
    AspectLock m_aspectLock = AspectLock::free;
    PickMode m_pickMode = PickMode::area;
    std::optional<std::uint32_t> m_pointerDisplayID;
    QPointF m_pointer;
    bool m_showsLoupe = false;

    std::optional<QPointF> m_pressPoint;
    std::optional<std::uint32_t> m_pressDisplayID;
    QPointF m_dragAnchor;
    QPointF m_lastDragPoint;
    std::optional<Adjustment> m_adjustment;
    KeyState m_spaceHeld = KeyState::up;
    KeyState m_shift = KeyState::up;
    bool m_shiftTapPending = false;
};

}  // namespace capture

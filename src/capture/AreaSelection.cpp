#include "capture/AreaSelection.h"

#include <algorithm>
#include <cmath>

namespace capture {

namespace {

double distance(QPointF a, QPointF b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); }

}  // namespace

bool Picked::operator==(const Picked& other) const {
    if (kind != other.kind) return false;
    return kind != Kind::window || window == other.window;
}

void AreaSelection::begin(std::vector<platform::Screen> displays,
                          std::vector<OverlayWindow> windows, AspectLock aspectLock,
                          KeyState shift) {
    m_displays = std::move(displays);
    m_windows = std::move(windows);
    m_aspectLock = aspectLock;
    m_pickMode = PickMode::area;
    reset();
    m_spaceHeld = KeyState::up;
    m_shift = shift;
    m_shiftTapPending = false;
}

void AreaSelection::end() {
    m_windows.clear();
    m_adjustment.reset();
    m_pressPoint.reset();
}

std::optional<double> AreaSelection::effectiveRatio() const {
    if (m_aspectLock == AspectLock::free) {
        return isShiftDown() ? std::optional<double>(1.0) : std::nullopt;
    }
    return ratio(m_aspectLock);
}

void AreaSelection::reset() {
    m_phase = Phase::idle;
    m_picked = Picked::area();
    m_selection = QRectF();
    m_selectionDisplayID.reset();
    m_hover.reset();
    m_adjustment.reset();
    m_pressPoint.reset();
    m_pressDisplayID.reset();
    m_showsLoupe = false;
}

void AreaSelection::commit(std::uint32_t displayID, const Picked& picked, const QRectF& rect) {
    const auto bounds = displayRect(displayID);
    if (!bounds) return;
    m_selectionDisplayID = displayID;
    m_selection = intersection(rect, *bounds).value_or(QRectF());
    m_picked = picked;
    m_phase = Phase::adjusting;
    m_hover.reset();
    m_showsLoupe = false;
}

PointerMove AreaSelection::pointerMoved(QPointF global) {
    const auto screen = std::ranges::find_if(
        m_displays, [global](const platform::Screen& s) { return containsPoint(s.frame, global); });
    if (screen == m_displays.end()) return PointerMove::outside;

    auto result = PointerMove::moved;
    if (m_pointerDisplayID != screen->displayID) {
        m_pointerDisplayID = screen->displayID;
        result = PointerMove::enteredDisplay;
    }
    m_pointer = global - screen->frame.topLeft();
    if (m_phase == Phase::idle) m_hover = hoverHit(screen->displayID, m_pointer);
    return result;
}

SelectionEffect AreaSelection::mouseDown(std::uint32_t displayID, QPointF point, int clickCount) {
    m_shiftTapPending = false;
    m_pointer = point;
    m_pointerDisplayID = displayID;

    if (m_phase == Phase::adjusting && m_selectionDisplayID == displayID) {
        const QRectF zone = moveZone(m_selection);
        if (clickCount > 1 && containsPoint(zone, point)) return SelectionEffect::confirm;
        // Handles before the move zone, so near a corner or an edge midpoint a press resizes.
        if (const auto handle = handleAt(m_selection, point)) {
            m_adjustment = Adjustment{Adjustment::Kind::resize, {}, *handle, m_selection};
            m_showsLoupe = true;
            return SelectionEffect::redraw;
        }
        if (containsPoint(zone, point)) {
            m_adjustment = Adjustment{Adjustment::Kind::move, point, {}, m_selection};
            return SelectionEffect::none;
        }
    }
    m_adjustment.reset();
    m_pressPoint = point;
    m_pressDisplayID = displayID;
    return SelectionEffect::none;
}

SelectionEffect AreaSelection::mouseDragged(std::uint32_t displayID, QPointF point) {
    m_shiftTapPending = false;
    const auto bounds = displayRect(displayID);
    if (!bounds) return SelectionEffect::none;

    // A drag stops at the display's edge and never crosses to another display.
    const QPointF p = clampedPoint(point, *bounds);
    m_pointer = p;
    m_pointerDisplayID = displayID;

    // Drawing and resizing reach the display's far edges from its last pixel; a move keeps
    // the pointer's own position, the rectangle is kept inside anyway.
    const QPointF edgeReaching = reachingFarEdges(p, *bounds, pixelScale(displayID));

    if (m_adjustment && m_phase == Phase::adjusting && m_selectionDisplayID == displayID) {
        const Adjustment& adjustment = *m_adjustment;
        if (adjustment.kind == Adjustment::Kind::resize) {
            const QRectF resized = resizedRect(adjustment.handle, adjustment.original,
                                               edgeReaching, ratio(m_aspectLock));
            m_selection = intersection(resized, *bounds).value_or(QRectF());
        } else {
            // The rectangle at the press is moved, not the current one, so it follows the
            // pointer without drift.
            m_selection = clamped(adjustment.original.translated(p - adjustment.grab), *bounds);
        }
        m_picked = Picked::area();
        return SelectionEffect::redraw;
    }

    if (!m_pressPoint || m_pressDisplayID != displayID) return SelectionEffect::none;
    if (m_phase != Phase::dragging) {
        if (m_pickMode != PickMode::area || distance(p, *m_pressPoint) < kDragStartDistance) {
            return SelectionEffect::none;
        }
        m_phase = Phase::dragging;
        m_picked = Picked::area();
        m_hover.reset();
        m_selectionDisplayID = displayID;
        m_dragAnchor = m_lastDragPoint = *m_pressPoint;
        m_showsLoupe = true;
    }
    // With Space held the rectangle travels with the pointer instead of growing.
    if (isSpaceHeld()) m_dragAnchor += edgeReaching - m_lastDragPoint;
    m_lastDragPoint = edgeReaching;
    updateDragSelection();
    return SelectionEffect::redraw;
}

SelectionEffect AreaSelection::updateDragSelection() {
    if (m_phase != Phase::dragging || !m_selectionDisplayID) return SelectionEffect::none;
    const auto bounds = displayRect(*m_selectionDisplayID);
    if (!bounds) return SelectionEffect::none;

    const QPointF a = m_dragAnchor;
    const QPointF c = m_lastDragPoint;
    const QRectF rect = dragRect(a, c, effectiveRatio());
    if (isSpaceHeld()) {
        // Pushed against an edge the rectangle keeps its size and stays there: the anchor
        // follows to the corner opposite the pointer.
        const QRectF r = clamped(rect, *bounds);
        m_dragAnchor =
            QPointF(c.x() > a.x() ? r.left() : r.right(), c.y() > a.y() ? r.top() : r.bottom());
        m_selection = r;
    } else {
        m_selection = intersection(rect, *bounds).value_or(QRectF());
    }
    return SelectionEffect::redraw;
}

SelectionEffect AreaSelection::mouseUp(std::uint32_t displayID, QPointF point) {
    auto effect = SelectionEffect::none;
    if (!m_adjustment) {
        if (m_phase != Phase::dragging) {
            // A press that never became a drag is a click: while idle it picks the window
            // under it; anywhere else it does nothing.
            if (m_pressPoint && m_phase == Phase::idle) {
                if (const auto hit = hoverHit(displayID, point)) {
                    commit(hit->displayID, Picked::ofWindow(hit->window), hit->frame);
                    effect = SelectionEffect::committed;
                }
            }
        } else {
            m_showsLoupe = false;
            if (m_selection.width() < kMinimumAreaSize || m_selection.height() < kMinimumAreaSize) {
                reset();
                m_hover = hoverHit(displayID, point);
                effect = SelectionEffect::reset;
            } else if (m_selectionDisplayID) {
                const std::uint32_t selectionDisplay = *m_selectionDisplayID;
                commit(selectionDisplay, Picked::area(),
                       snappedToPixels(selectionDisplay, m_selection));
                effect = SelectionEffect::committed;
            }
        }
    } else {
        // A move or resize ends on whole pixels; the phase stays `adjusting`.
        m_adjustment.reset();
        m_showsLoupe = false;
        m_selection = snappedToPixels(m_selectionDisplayID, m_selection);
        effect = SelectionEffect::redraw;
    }
    m_pressPoint.reset();
    m_pressDisplayID.reset();
    return effect;
}

SelectionEffect AreaSelection::nudge(double dx, double dy) {
    if (m_phase != Phase::adjusting || !m_selectionDisplayID) return SelectionEffect::none;
    const auto bounds = displayRect(*m_selectionDisplayID);
    if (!bounds) return SelectionEffect::none;
    m_selection = clamped(m_selection.translated(dx, dy), *bounds);
    m_picked = Picked::area();
    return SelectionEffect::redraw;
}

SelectionEffect AreaSelection::applyAspectLock() {
    const auto lockRatio = ratio(m_aspectLock);
    // A picked window or display is never reshaped.
    if (m_phase == Phase::adjusting && m_picked.kind == Picked::Kind::area && lockRatio &&
        m_selectionDisplayID) {
        if (const auto bounds = displayRect(*m_selectionDisplayID)) {
            m_selection = snappedToPixels(m_selectionDisplayID,
                                          clamped(aspectFitted(m_selection, *lockRatio), *bounds));
        }
    }
    return SelectionEffect::redraw;
}

SelectionEffect AreaSelection::setPickMode(PickMode mode) {
    if (m_phase != Phase::idle) return SelectionEffect::none;
    m_pickMode = mode;
    return SelectionEffect::redraw;
}

SelectionEffect AreaSelection::pickWholeDisplay() {
    if (!m_pointerDisplayID) return SelectionEffect::none;
    const auto bounds = displayRect(*m_pointerDisplayID);
    if (!bounds) return SelectionEffect::none;
    commit(*m_pointerDisplayID, Picked::display(), *bounds);
    return SelectionEffect::committed;
}

std::optional<Hover> AreaSelection::hoverHit(std::uint32_t displayID, QPointF point) const {
    const auto* screen = display(displayID);
    if (!screen) return std::nullopt;
    return capture::hoverHit(m_windows, displayID, screen->frame, point);
}

ShiftChange AreaSelection::shiftChanged(ShiftState state) {
    const KeyState shift = state == ShiftState::up ? KeyState::up : KeyState::down;
    auto change = ShiftChange::none;
    if (shift == m_shift) {
        // Another modifier changed.
        m_shiftTapPending = false;
    } else if (shift == KeyState::down) {
        m_shiftTapPending = state == ShiftState::downAlone && m_phase != Phase::dragging;
    } else if (m_shiftTapPending) {
        m_shiftTapPending = false;
        m_aspectLock = nextInCycle(m_aspectLock);
        applyAspectLock();
        change = ShiftChange::aspectLockCycled;
    }
    if (shift != m_shift && m_phase == Phase::dragging) {
        // The drag squares or unsquares at once, without waiting for the next mouse move.
        m_shift = shift;
        updateDragSelection();
        change = ShiftChange::dragReshaped;
    }
    m_shift = shift;
    return change;
}

double AreaSelection::pixelScale(std::optional<std::uint32_t> displayID) const {
    const auto* screen = displayID ? display(*displayID) : nullptr;
    return capture::pixelScale(screen ? std::optional<double>(screen->scaleFactor) : std::nullopt);
}

double AreaSelection::nudgePixelScale() const {
    return pixelScale(m_selectionDisplayID ? m_selectionDisplayID : m_pointerDisplayID);
}

QRectF AreaSelection::snappedToPixels(std::optional<std::uint32_t> displayID,
                                      const QRectF& rect) const {
    return capture::snappedToPixels(rect, pixelScale(displayID));
}

QSize AreaSelection::pixelSize(std::optional<std::uint32_t> displayID, const QRectF& rect) const {
    return capture::pixelSize(rect, pixelScale(displayID));
}

std::optional<QRectF> AreaSelection::displayRect(std::uint32_t displayID) const {
    const auto* screen = display(displayID);
    if (!screen) return std::nullopt;
    return QRectF(0, 0, screen->frame.width(), screen->frame.height());
}

const platform::Screen* AreaSelection::display(std::uint32_t displayID) const {
    const auto found = std::ranges::find_if(
        m_displays, [displayID](const platform::Screen& s) { return s.displayID == displayID; });
    return found == m_displays.end() ? nullptr : &*found;
}

}  // namespace capture

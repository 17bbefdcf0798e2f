#pragma once

#include <QPointF>
#include <QRectF>
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace capture {

// A window the overlay offers for a click. `frame` is in the desktop's global logical
// coordinates (origin at the top left of the virtual desktop, y down).
struct OverlayWindow {
    std::uint32_t id = 0;
    std::string ownerName;  // the owning application's name; empty when the list gives none
    QRectF frame;

    bool operator==(const OverlayWindow& other) const;
};

// The window candidate under the pointer while the overlay is idle.
struct Hover {
    std::uint32_t displayID = 0;
    OverlayWindow window;
    QRectF frame;  // the window's frame on that display: display-local, clipped to the display

    bool operator==(const Hover& other) const;
};

// One entry of the window list as the window system reports it, front to back. A field the
// system did not give (or gave in a form that isn't usable) is empty.
struct WindowListEntry {
    std::optional<std::uint32_t> number;
    std::optional<std::int64_t> ownerPID;
    std::optional<int> layer;         // stacking layer on the scale below
    std::optional<int> sharingState;  // 0 = the window refuses to be captured
    std::optional<QRectF> bounds;     // global logical coordinates
    std::optional<double> alpha;
    std::string ownerName;
};

// Stacking layers the filter knows. Normal, floating and modal windows sit at 0 up to (not
// including) `kFirstSystemLayer`; docks, panels and the status area sit from there upwards.
inline constexpr int kFirstSystemLayer = 20;
inline constexpr int kPopUpMenuLayer = 101;
inline constexpr double kMinimumWindowSize = 24;  // points, each way
inline constexpr double kMinimumWindowAlpha = 0.01;

// What the filter needs to know about this process.
struct WindowFilter {
    // This process: its windows are offered whatever their level or sharing state.
    std::int64_t ownPID = 0;
    // This program's own windows that must never appear in a still capture.
    std::set<std::uint32_t> excludedWindows;
};

// The candidate an entry gives, or nothing when the window can't be offered: excluded, too
// small, nearly transparent, another program's window on a system layer or not shareable, or
// missing a number, owner, layer or bounds.
std::optional<OverlayWindow> overlayWindow(const WindowListEntry& entry,
                                           const WindowFilter& filter);
// The candidates of a whole list, front to back.
std::vector<OverlayWindow> pickableWindows(std::span<const WindowListEntry> entries,
                                           const WindowFilter& filter);

// The frontmost candidate under `point` (display-local on the display whose global frame is
// `displayFrame`), with its frame made display-local and clipped to the display. A window
// behind the frontmost one under the point is never chosen; an empty clipped part gives nothing.
std::optional<Hover> hoverHit(std::span<const OverlayWindow> windows, std::uint32_t displayID,
                              const QRectF& displayFrame, QPointF point);

}  // namespace capture

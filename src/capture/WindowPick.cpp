#include "capture/WindowPick.h"

#include <cmath>

#include "capture/SelectionGeometry.h"

namespace capture {

namespace {

bool finiteRect(const QRectF& rect) {
    return std::isfinite(rect.x()) && std::isfinite(rect.y()) && std::isfinite(rect.width()) &&
           std::isfinite(rect.height());
}

}  // namespace

bool OverlayWindow::operator==(const OverlayWindow& other) const {
    return id == other.id && ownerName == other.ownerName && sameRect(frame, other.frame);
}

bool Hover::operator==(const Hover& other) const {
    return displayID == other.displayID && window == other.window && sameRect(frame, other.frame);
}

std::optional<OverlayWindow> overlayWindow(const WindowListEntry& entry,
                                           const WindowFilter& filter) {
    if (!entry.number || filter.excludedWindows.contains(*entry.number)) return std::nullopt;
    if (!entry.ownerPID || !entry.layer) return std::nullopt;
    // Our own windows that captures keep (the Library, the editor) are offered whatever their
    // level or sharing; the ones kept out (the card panel, the notch) are in `excludedWindows`.
    const bool own = *entry.ownerPID == filter.ownPID;
    const int layer = *entry.layer;
    if (!own && layer != kPopUpMenuLayer && !(layer >= 0 && layer < kFirstSystemLayer)) {
        return std::nullopt;
    }
    if (!own && entry.sharingState && *entry.sharingState == 0) return std::nullopt;
    if (!entry.bounds || !finiteRect(*entry.bounds) ||
        !(entry.bounds->width() >= kMinimumWindowSize) ||
        !(entry.bounds->height() >= kMinimumWindowSize)) {
        return std::nullopt;
    }
    if (entry.alpha && !(*entry.alpha > kMinimumWindowAlpha)) return std::nullopt;
    return OverlayWindow{*entry.number, entry.ownerName, *entry.bounds};
}

std::vector<OverlayWindow> pickableWindows(std::span<const WindowListEntry> entries,
                                           const WindowFilter& filter) {
    std::vector<OverlayWindow> candidates;
    for (const auto& entry : entries) {
        if (auto candidate = overlayWindow(entry, filter)) candidates.push_back(*candidate);
    }
    return candidates;
}

std::optional<Hover> hoverHit(std::span<const OverlayWindow> windows, std::uint32_t displayID,
                              const QRectF& displayFrame, QPointF point) {
    const QPointF global = point + displayFrame.topLeft();
    for (const auto& window : windows) {
        if (!containsPoint(window.frame, global)) continue;
        const QRectF local = window.frame.translated(-displayFrame.topLeft());
        const auto clipped =
            intersection(local, QRectF(0, 0, displayFrame.width(), displayFrame.height()));
        if (!clipped || clipped->isEmpty()) return std::nullopt;
        return Hover{displayID, window, *clipped};
    }
    return std::nullopt;
}

}  // namespace capture

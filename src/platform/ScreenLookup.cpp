#include "platform/ScreenLookup.h"

#include <QCoreApplication>

namespace platform {

namespace {

// Half-open on the right and bottom, unlike QRectF::contains, which counts every edge.
bool frameContains(const QRectF& frame, QPointF point) {
    return point.x() >= frame.left() && point.x() < frame.right() && point.y() >= frame.top() &&
           point.y() < frame.bottom();
}

}  // namespace

std::optional<platform::Screen> ScreenLookup::screenContaining(QPointF point) const {
    for (const platform::Screen& screen : m_provider.screens()) {
        if (frameContains(screen.frame, point)) return screen;
    }
    return std::nullopt;
}

std::optional<platform::Screen> ScreenLookup::screenWithLargestIntersection(
    std::span<const QRectF> rects) const {
    const std::vector<platform::Screen> screens = m_provider.screens();
    std::optional<platform::Screen> best;
    double bestArea = 0;
    for (const QRectF& rect : rects) {
        if (!(rect.width() > 0 && rect.height() > 0)) continue;
        for (const platform::Screen& screen : screens) {
            const QRectF overlap = screen.frame.intersected(rect);
            const double area = overlap.width() * overlap.height();
            if (area > bestArea) {
                bestArea = area;
                best = screen;
            }
        }
    }
    return best;
}

std::optional<platform::Screen> ScreenLookup::frontmostAppWindowScreen() const {
    const std::optional<std::int64_t> pid = m_provider.frontmostApplicationPID();
    if (!pid) return std::nullopt;
    // Only other programs' windows count, whatever the provider says.
    if (*pid == QCoreApplication::applicationPid()) return std::nullopt;
    for (const platform::WindowInfo& window : m_provider.windowList()) {
        if (window.ownerPID != *pid || window.layer != 0) continue;
        if (!(window.alpha > 0)) continue;
        if (!(window.frame.width() > 1 && window.frame.height() > 1)) continue;
        // Window frames are already in the same global space as screen frames.
        if (auto screen = screenWithLargestIntersection(std::span(&window.frame, 1))) {
            return screen;
        }
    }
    return std::nullopt;
}

std::optional<platform::Screen> ScreenLookup::targetScreen(bool preferPointer) const {
    const std::optional<platform::Screen> pointerScreen =
        screenContaining(m_provider.pointerLocation());
    std::optional<platform::Screen> chosen;
    if (preferPointer) {
        chosen = pointerScreen ? pointerScreen : frontmostAppWindowScreen();
    } else {
        chosen = frontmostAppWindowScreen();
        if (!chosen) chosen = pointerScreen;
    }
    if (!chosen) chosen = m_provider.mainScreen();
    if (!chosen) {
        const std::vector<platform::Screen> screens = m_provider.screens();
        if (!screens.empty()) chosen = screens.front();
    }
    return chosen;
}

std::optional<std::uint32_t> ScreenLookup::displayID(const platform::Screen& screen) {
    if (screen.displayID == 0) return std::nullopt;
    return screen.displayID;
}

std::optional<platform::Screen> ScreenLookup::screen(std::optional<std::uint32_t> displayID) const {
    if (!displayID) return std::nullopt;
    for (const platform::Screen& screen : m_provider.screens()) {
        if (screen.displayID == *displayID) return screen;
    }
    return std::nullopt;
}

}  // namespace platform

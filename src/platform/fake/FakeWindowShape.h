#pragma once

#include <map>
#include <optional>
#include <vector>

#include "platform/WindowShape.h"

namespace platform {

// A WindowShape that remembers what was asked of each window, with a knob for the compositor.
class FakeWindowShape final : public WindowShape {
public:
    void setInputRegion(QWindow* window, const std::vector<QRect>& rects) override;
    void clearInputRegion(QWindow* window) override;
    [[nodiscard]] bool hasCompositor() const override { return m_compositor; }
    void showOnAllDesktops(QWindow* window) override;

    void setCompositor(bool running) { m_compositor = running; }

    // The window's current input region; nothing when none is set (the whole window takes
    // the mouse).
    [[nodiscard]] std::optional<std::vector<QRect>> inputRegion(const QWindow* window) const;
    // How often an input region was set on the window.
    [[nodiscard]] int inputRegionUpdates(const QWindow* window) const;
    [[nodiscard]] bool isOnAllDesktops(const QWindow* window) const;

private:
    bool m_compositor = true;
    std::map<const QWindow*, std::vector<QRect>> m_regions;
    std::map<const QWindow*, int> m_updates;
    std::vector<const QWindow*> m_allDesktops;
};

}  // namespace platform

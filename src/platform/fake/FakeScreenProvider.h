#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/ScreenProvider.h"

namespace platform {

// A ScreenProvider over scripted displays, pointer, frontmost program and window list.
// Until setMainDisplayID is called the main screen is the first one listed.
class FakeScreenProvider final : public ScreenProvider {
    Q_OBJECT

public:
    using ScreenProvider::ScreenProvider;

    // Replaces the displays and emits displaysChanged().
    void setScreens(std::vector<Screen> screens);
    // The main screen is the listed one with this identifier; none (or an unlisted one)
    // makes mainScreen() answer nothing.
    void setMainDisplayID(std::optional<std::uint32_t> displayID);
    void setPointerLocation(QPointF location) { m_pointer = location; }
    void setFrontmostApplicationPID(std::optional<std::int64_t> pid) { m_frontmostPID = pid; }
    void setWindowList(std::vector<WindowInfo> windows) { m_windows = std::move(windows); }

    std::vector<Screen> screens() const override { return m_screens; }
    std::optional<Screen> mainScreen() const override;
    QPointF pointerLocation() const override { return m_pointer; }
    std::optional<std::int64_t> frontmostApplicationPID() const override { return m_frontmostPID; }
    std::vector<WindowInfo> windowList() const override { return m_windows; }

private:
    std::vector<Screen> m_screens;
    bool m_mainIsScripted = false;
    std::optional<std::uint32_t> m_mainDisplayID;
    QPointF m_pointer;
    std::optional<std::int64_t> m_frontmostPID;
    std::vector<WindowInfo> m_windows;
};

}  // namespace platform

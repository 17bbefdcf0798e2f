#pragma once

#include <QPointer>
#include <QRect>
#include <QWidget>
#include <cstdint>
#include <optional>

#include "ui/DesignTokens.h"

namespace platform {
class ScreenLookup;
}

namespace foundation {
class Scheduler;
}

namespace platform {
class WindowShape;
struct Screen;
}  // namespace platform

namespace preview {

// The one spring of the preview cards: the stack inserts, dismisses and removes cards with
// it, and the card and stack views animate their changes with it.
inline constexpr ui::SpringCurve previewCardAnimation{0.32, 0.86, 0.0};

// Decides on which screen the preview panel stands, fits the panel to that screen's usable
// area and keeps it in front of ordinary windows on every desktop: once when it is shown and
// twice more shortly afterwards, since a window manager may stack a window that was just
// activated above it. Holds the panel weakly (the presenter owns it). Main thread only.
class PreviewWindowPlacement {
public:
    // Seconds after a show at which the panel is brought to the front again.
    static constexpr double kFirstRefront = 0.06;
    static constexpr double kSecondRefront = 0.18;

    // Every reference must outlive the placement; `windowShape` may be null (no desktop
    // behaviours then).
    PreviewWindowPlacement(const platform::ScreenLookup& screens, foundation::Scheduler& scheduler,
                           platform::WindowShape* windowShape);

    // Takes the panel to place, keeps it above ordinary windows and fits it to its screen.
    void attach(QWidget* window);
    // Keeps it above, fits it and shows it in front whether or not this program is active.
    // Nothing when the panel is gone.
    void bringToFront();
    // The same, after kFirstRefront and after kSecondRefront.
    void bringToFrontAfterDelays();
    // While held back the panel stays off the screen (taken off at once when shown): the
    // fronting above still fits it but leaves it hidden. Letting it go shows nothing by itself.
    void setHeldBack(bool heldBack);
    bool isHeldBack() const { return m_heldBack; }
    // Fits the panel to the usable area of its screen: the target display when connected,
    // else the screen the user works on (the frontmost other program's window, the pointer,
    // the main screen, the first). An empty usable area, or the frame it already has, leaves
    // the panel alone.
    void place();

    void setTargetDisplayID(std::optional<std::uint32_t> displayID) {
        m_targetDisplayID = displayID;
    }
    std::optional<std::uint32_t> targetDisplayID() const { return m_targetDisplayID; }
    QWidget* previewWindow() const { return m_previewWindow; }

    // The screen place() would use now; none without any screen.
    std::optional<platform::Screen> targetScreen() const;
    // A screen's usable area rounded outward to whole points.
    static QRect targetFrame(const platform::Screen& screen);

private:
    void keepAbove();

    const platform::ScreenLookup& m_screens;
    foundation::Scheduler& m_scheduler;
    platform::WindowShape* m_windowShape;
    QPointer<QWidget> m_previewWindow;
    std::optional<std::uint32_t> m_targetDisplayID;
    bool m_heldBack = false;
};

}  // namespace preview

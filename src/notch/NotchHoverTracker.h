#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QMetaObject>

#include <QPointF>
#include <QRectF>

#include "foundation/Clock.h"
#include "platform/ScreenProvider.h"

namespace platform {
class Defaults;
}
namespace platform {
class ScreenLookup;
}

namespace notch {

struct NotchGeometry;
class NotchPresenter;

// The two pointer-driven behaviours of the notch panel, which lets the pointer through almost
// everywhere and so cannot rely on its views' own events:
// - the peek: resting the pointer on a camera housing while the notch shows nothing drops the
//   peek out beside it; it goes shortly after the pointer leaves it;
// - the recording pill's hover: the compact pill widens into its control bar under the pointer
//   and shrinks back shortly after the pointer leaves it. A pointer on the compact Stop button
//   leaves it compact: the control bar has no button there, so the click would land on nothing.
// Both compare the pointer with rectangles made from the notch geometry, driven by pointer
// moves (the peek's entry) and by polls every 0.1 s on the Scheduler (leaving, the pill).
// Main thread only.
class NotchHoverTracker {
public:
    struct Services {
        NotchPresenter& presenter;
        const foundation::Clock& clock;
        foundation::Scheduler& scheduler;
        const platform::ScreenLookup& screens;
        const platform::Defaults& defaults;
        // Whether the full-screen capture overlay is open: the peek never starts then.
        std::function<bool()> isCaptureOverlayActive;
        // Brings the Library up to date, so the peek shows the last capture.
        std::function<void()> refreshLibrary;
    };

    // Seconds.
    static constexpr double kDwell = 0.32;
    static constexpr double kPollInterval = 0.1;
    static constexpr double kPeekLeaveDelay = 0.4;
    static constexpr double kPillLeaveDelay = 0.35;
    // How often the pointer is looked at for moves while the peek could start.
    static constexpr double kPointerWatchInterval = 0.05;
    // Points: the band at the top of a screen in which the entry check looks further, and the
    // peek's own content width beside the housing.
    static constexpr double kTopBand = 44;
    static constexpr double kPeekContentWidth = 548;

    // Every service must outlive the tracker. Starts and stops the pill poll as the presenter
    // shows and hides the recording pill.
    explicit NotchHoverTracker(Services services);
    ~NotchHoverTracker();
    NotchHoverTracker(const NotchHoverTracker&) = delete;
    NotchHoverTracker& operator=(const NotchHoverTracker&) = delete;

    // Starts watching the pointer for the peek, for the life of the tracker. The pointer is
    // looked at only while the setting is on and a display has a camera housing (the watch
    // follows both), so a desktop where the peek cannot show pays nothing. Later calls do
    // nothing. Each seen move runs checkPeekEntry().
    void start();
    bool isWatchingPointer() const { return m_pointerWatch.isValid(); }

    // The pointer moved: starts, keeps or cancels the dwell that leads to the peek.
    void checkPeekEntry();
    // Shows the peek on `screen` and starts polling for the pointer to leave it.
    void showPeek(const platform::Screen& screen);
    // Hides the peek (when shown) and stops the leave poll.
    void hidePeek();
    void peekLeaveTick();
    bool isDwelling() const { return m_dwell.isValid(); }

    void startPillHoverTimer();
    void stopPillHoverTimer();
    void pillHoverTick();

    // The zones, in global coordinates; the housing zone and the peek's are top-centre
    // rectangles of the screen grown by (6, 2) and (6, 8), the pill's by (4, 6).
    static QRectF peekEntryZone(const NotchGeometry& geometry);
    static QRectF peekStayZone(const NotchGeometry& geometry);
    static QRectF recordingPillZone(const NotchGeometry& geometry, bool isExpanded);
    // The part of the compact pill's zone where the pointer leaves the pill compact: the Stop
    // button's frame, `kStopApproach` points to its left, and the zone's edges above, below
    // and to the right of it, which a pointer crosses on its way to the button.
    static QRectF compactStopZone(const NotchGeometry& geometry);
    static constexpr double kStopApproach = 6;

private:
    void cancelDwell();
    void dwellEnded(QRectF zone, std::uint32_t displayID);
    void schedulePeekLeaveTick();
    void schedulePillHoverTick();
    void updatePointerWatch();
    void schedulePointerWatch();
    void pointerWatchTick();
    QPointF pointer() const;

    Services m_services;
    foundation::ScheduledTask m_dwell;
    foundation::ScheduledTask m_peekLeaveTimer;
    std::optional<double> m_peekLeftAt;  // uptime
    foundation::ScheduledTask m_pillHoverTimer;
    std::optional<double> m_pillLeftAt;  // uptime
    foundation::ScheduledTask m_pointerWatch;
    std::optional<QPointF> m_lastPointer;
    bool m_started = false;
    std::vector<QMetaObject::Connection> m_connections;
};

}  // namespace notch

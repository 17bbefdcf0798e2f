#pragma once

#include <QPoint>
#include <QTimer>
#include <memory>
#include <set>

#include "foundation/Clock.h"
#include "platform/InputMonitor.h"
#include "platform/linux/X11LogicalPoints.h"

namespace platform {

// Watches the keyboard and pointer through XInput 2 raw events selected on the root window.
// Raw events reach every client that asks for them, whatever window has the focus and whoever
// holds a grab, and nothing is grabbed, so input still goes where it was going. The events
// come on a connection of its own, opened by the first watch and closed by the last, read
// through a socket notifier on the main event loop.
//
// The activity watch adds raw motion and buttons and XKB state changes (modifiers and locks).
// Raw motion carries no position: the pointer is asked where it is, at most every 4 ms and
// once more after the last motion. A warped pointer makes no raw event at all, so while the
// activity watch runs the pointer is also asked every 8 ms and a changed place is reported. Events are stamped from the server's millisecond clock,
// mapped onto the uptime clock by the smallest delay seen between an event and its arrival.
class XInputMonitor final : public InputMonitor {
    Q_OBJECT

public:
    explicit XInputMonitor(QObject* parent = nullptr);
    ~XInputMonitor() override;

    // Opens the connection named by $DISPLAY on the first watch.
    std::expected<void, InputMonitorError> startWatching() override;
    void stopWatching() override;
    bool isWatching() const override;
    std::expected<void, InputMonitorError> startWatchingActivity() override;
    void stopWatchingActivity() override;
    ModifierKeys currentModifiers() const override;

private:
    struct Connection;

    std::expected<void, InputMonitorError> open();
    void updateSelection();
    void readEvents();
    // Xlib may have queued events while it waited for a reply; the socket notifier won't see
    // those, so they are read on the next turn of the event loop.
    void scheduleRead();
    void closeIfUnused();
    void close();
    double uptimeOf(unsigned long serverTime);
    // Where the pointer is now, as a move or a drag stamped `uptime`; with `onlyWhenMoved`,
    // none when that is where the last report put it.
    std::optional<PointerActivity> queryMotion(double uptime, bool onlyWhenMoved = false);

    std::unique_ptr<Connection> m_connection;
    int m_watches = 0;
    int m_activityWatches = 0;
    foundation::SystemClock m_clock;
    // Server time to uptime: uptime = server seconds + offset.
    std::optional<double> m_timeOffset;
    ModifierKeys m_modifiers = 0;
    std::set<int> m_heldButtons;
    double m_lastMotionQuery = -1;
    double m_pendingMotionUptime = 0;  // of the move the trailing query will report
    QTimer m_trailingMotion;
    QTimer m_motionPoll;
    std::optional<QPoint> m_lastReportedPlace;  // in root pixels
    X11LogicalPoints m_points;
};

}  // namespace platform

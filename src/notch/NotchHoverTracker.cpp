#include "notch/NotchHoverTracker.h"

#include "platform/ScreenLookup.h"
#include "settings/Settings.h"
#include "notch/NotchGeometry.h"
#include "notch/NotchPresenter.h"
#include "notch/NotchRecordingPill.h"
#include "notch/NotchSurface.h"
#include "platform/Defaults.h"

namespace notch {

namespace {

// A rectangle of `size` at the top centre of the screen, grown by `dx` and `dy` on every side.
QRectF topCentre(const NotchGeometry& geometry, QSizeF size, double dx, double dy) {
    const QRectF& frame = geometry.screenFrame;
    const QRectF rect(frame.center().x() - size.width() / 2, frame.top(), size.width(),
                      size.height());
    return rect.adjusted(-dx, -dy, dx, dy);
}

bool shows(const NotchState& state, NotchSurface::Case surface) {
    return state.surface() && state.surface()->kind() == surface;
}

}  // namespace

NotchHoverTracker::NotchHoverTracker(Services services) : m_services(std::move(services)) {
    m_services.presenter.setOnRecordingIndicatorChange([this](bool isShown) {
        if (isShown) {
            startPillHoverTimer();
        } else {
            stopPillHoverTimer();
        }
    });
}

NotchHoverTracker::~NotchHoverTracker() {
    for (const QMetaObject::Connection& connection : m_connections) QObject::disconnect(connection);
    m_services.presenter.setOnRecordingIndicatorChange({});
    m_dwell.cancel();
    m_peekLeaveTimer.cancel();
    m_pillHoverTimer.cancel();
    m_pointerWatch.cancel();
}

QRectF NotchHoverTracker::peekEntryZone(const NotchGeometry& geometry) {
    return topCentre(geometry, geometry.notch, 6, 2);
}

QRectF NotchHoverTracker::peekStayZone(const NotchGeometry& geometry) {
    return topCentre(geometry,
                     QSizeF(geometry.notch.width() + kPeekContentWidth, geometry.notch.height()), 6,
                     8);
}

QRectF NotchHoverTracker::recordingPillZone(const NotchGeometry& geometry, bool isExpanded) {
    const QSizeF size = NotchSurface::recording().contentSize(
        geometry, NotchSurface::Expansion{.recordingPill = isExpanded});
    return topCentre(geometry, size, 4, 6);
}

QRectF NotchHoverTracker::compactStopZone(const NotchGeometry& geometry) {
    const QRectF pill = recordingPillZone(geometry, false);
    const recording_pill::RowMetrics row = recording_pill::rowMetrics(geometry);
    // The zone reaches 4 points past the pill's right edge.
    const double stopLeft =
        pill.right() - 4 - row.inset - recording_pill::kCompactStopSize - kStopApproach;
    return QRectF(QPointF(stopLeft, pill.top()), pill.bottomRight());
}

QPointF NotchHoverTracker::pointer() const {
    return m_services.screens.provider().pointerLocation();
}

// Pointer watch ----------------------------------------------------------------------------------

void NotchHoverTracker::start() {
    if (m_started) return;
    m_started = true;
    m_connections.push_back(QObject::connect(&m_services.defaults, &platform::Defaults::changed,
                                             [this](const QString& key) {
                                                 if (settings::isKey(key, settings::notchPeek)) {
                                                     updatePointerWatch();
                                                 }
                                             }));
    m_connections.push_back(QObject::connect(&m_services.screens.provider(),
                                             &platform::ScreenProvider::displaysChanged,
                                             [this] { updatePointerWatch(); }));
    updatePointerWatch();
}

void NotchHoverTracker::updatePointerWatch() {
    bool anyHousing = false;
    for (const platform::Screen& screen : m_services.screens.provider().screens()) {
        anyHousing = anyHousing || NotchGeometry::fromScreen(screen).hasHousing();
    }
    const bool wanted = anyHousing && settings::read(m_services.defaults, settings::notchPeek);
    if (!wanted) {
        m_pointerWatch.cancel();
        m_pointerWatch = {};
        m_lastPointer.reset();
        return;
    }
    if (!m_pointerWatch.isValid()) schedulePointerWatch();
}

void NotchHoverTracker::schedulePointerWatch() {
    m_pointerWatch = m_services.scheduler.schedule(kPointerWatchInterval, [this] {
        pointerWatchTick();
        if (m_pointerWatch.isValid() && !m_pointerWatch.isCancelled()) schedulePointerWatch();
    });
}

void NotchHoverTracker::pointerWatchTick() {
    const QPointF now = pointer();
    if (m_lastPointer && *m_lastPointer == now) return;
    m_lastPointer = now;
    checkPeekEntry();
}

// Peek -------------------------------------------------------------------------------------------

void NotchHoverTracker::cancelDwell() {
    m_dwell.cancel();
    m_dwell = {};
}

void NotchHoverTracker::checkPeekEntry() {
    NotchPresenter& presenter = m_services.presenter;
    if (!settings::read(m_services.defaults, settings::notchPeek) || presenter.isPeekShown() ||
        presenter.currentSurface() ||
        (m_services.isCaptureOverlayActive && m_services.isCaptureOverlayActive())) {
        cancelDwell();
        return;
    }
    const QPointF location = pointer();
    const auto screen = m_services.screens.screenContaining(location);
    if (!screen || location.y() >= screen->frame.top() + kTopBand) {
        cancelDwell();
        return;
    }
    const NotchGeometry geometry = NotchGeometry::fromScreen(*screen);
    if (!geometry.hasHousing()) {
        cancelDwell();
        return;
    }
    const QRectF zone = peekEntryZone(geometry);
    if (!zone.contains(location)) {
        cancelDwell();
        return;
    }
    if (m_dwell.isValid()) return;
    const std::uint32_t displayID = screen->displayID;
    m_dwell = m_services.scheduler.schedule(
        kDwell, [this, zone, displayID] { dwellEnded(zone, displayID); });
}

void NotchHoverTracker::dwellEnded(QRectF zone, std::uint32_t displayID) {
    m_dwell = {};
    const bool overlayOpen =
        m_services.isCaptureOverlayActive && m_services.isCaptureOverlayActive();
    if (!zone.contains(pointer()) || m_services.presenter.currentSurface() || overlayOpen) return;
    if (const auto screen = m_services.screens.screen(displayID)) showPeek(*screen);
}

void NotchHoverTracker::showPeek(const platform::Screen& screen) {
    if (m_services.refreshLibrary) m_services.refreshLibrary();
    m_services.presenter.showPeek(screen);
    m_peekLeftAt.reset();
    m_peekLeaveTimer.cancel();
    schedulePeekLeaveTick();
}

void NotchHoverTracker::hidePeek() {
    m_peekLeaveTimer.cancel();
    m_peekLeaveTimer = {};
    m_peekLeftAt.reset();
    m_services.presenter.hidePeek();
}

void NotchHoverTracker::schedulePeekLeaveTick() {
    m_peekLeaveTimer = m_services.scheduler.schedule(kPollInterval, [this] {
        m_peekLeaveTimer = {};
        peekLeaveTick();
    });
}

void NotchHoverTracker::peekLeaveTick() {
    NotchPresenter& presenter = m_services.presenter;
    const NotchState& state = presenter.state();
    if (!presenter.isPeekShown()) {
        // Another surface took the notch, and the presenter dropped the peek itself.
        m_peekLeftAt.reset();
        return;
    }
    if (shows(state, NotchSurface::Case::peek) && state.isPresented()) {
        if (peekStayZone(state.geometry()).contains(pointer())) {
            m_peekLeftAt.reset();
        } else {
            const double now = m_services.clock.uptime();
            if (!m_peekLeftAt) m_peekLeftAt = now;
            if (now - *m_peekLeftAt > kPeekLeaveDelay) {
                hidePeek();
                return;
            }
        }
    } else if (state.surface() && !shows(state, NotchSurface::Case::peek)) {
        hidePeek();
        return;
    }
    // Otherwise the peek is still dropping in.
    schedulePeekLeaveTick();
}

// Recording pill ---------------------------------------------------------------------------------

void NotchHoverTracker::startPillHoverTimer() {
    if (m_pillHoverTimer.isValid()) return;
    schedulePillHoverTick();
}

void NotchHoverTracker::stopPillHoverTimer() {
    m_pillHoverTimer.cancel();
    m_pillHoverTimer = {};
    m_pillLeftAt.reset();
}

void NotchHoverTracker::schedulePillHoverTick() {
    // The handle stays valid while the poll runs; stopPillHoverTimer() cancels the next tick.
    m_pillHoverTimer = m_services.scheduler.schedule(kPollInterval, [this] {
        pillHoverTick();
        if (m_pillHoverTimer.isValid() && !m_pillHoverTimer.isCancelled()) schedulePillHoverTick();
    });
}

void NotchHoverTracker::pillHoverTick() {
    NotchState& state = m_services.presenter.state();
    const bool expanded = state.isRecordingPillExpanded();
    if (!shows(state, NotchSurface::Case::recording) || !state.isPresented()) {
        if (expanded) state.setRecordingPillExpanded(false);
        return;
    }
    const QPointF at = pointer();
    if (recordingPillZone(state.geometry(), expanded).contains(at)) {
        m_pillLeftAt.reset();
        // A pointer on the compact Stop button came to click it: growing the pill now would
        // take the button from under it.
        if (!expanded && !compactStopZone(state.geometry()).contains(at)) {
            state.setRecordingPillExpanded(true);
        }
        return;
    }
    if (!expanded) return;
    const double now = m_services.clock.uptime();
    if (!m_pillLeftAt) m_pillLeftAt = now;
    if (now - *m_pillLeftAt > kPillLeaveDelay) {
        m_pillLeftAt.reset();
        state.setRecordingPillExpanded(false);
    }
}

}  // namespace notch

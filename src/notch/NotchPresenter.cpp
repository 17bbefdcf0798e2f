#include "notch/NotchPresenter.h"

#include <algorithm>
#include <cmath>

#include "platform/ScreenLookup.h"
#include "settings/SurfacePlacement.h"
#include "foundation/Log.h"
#include "notch/NotchCaptureExclusion.h"
#include "notch/NotchLibraryLink.h"

namespace notch {

NotchPresenter::NotchPresenter(Services services)
    : m_services(std::move(services)), m_lifetime(std::make_shared<NotchPresenter*>(this)) {
    m_displaysWatch = QObject::connect(&m_services.screens.provider(),
                                       &platform::ScreenProvider::displaysChanged, [this] {
                                           if (currentSurface()) update();
                                       });
}

NotchPresenter::~NotchPresenter() {
    QObject::disconnect(m_displaysWatch);
    // Jobs still queued on the scheduler see the presenter gone.
    m_lifetime.reset();
    m_noticeTask.cancel();
}

void NotchPresenter::later(double delay, std::function<void(NotchPresenter&)> step) {
    std::weak_ptr<NotchPresenter*> weak = m_lifetime;
    m_services.scheduler.schedule(delay, [weak, step = std::move(step)] {
        if (auto alive = weak.lock()) step(**alive);
    });
}

// Notices -----------------------------------------------------------------------------------------

void NotchPresenter::cancelNoticeTask() {
    m_noticeTask.cancel();
    m_noticeTask = {};
}

void NotchPresenter::showNotice(NotchNotice notice) {
    if (isExpanded()) {
        if (!notice.isPrompt) return;
        // A prompt ends the sheet's period without the rest of a collapse: the keyboard stays
        // with this program and the library keeps its size.
        m_expanded.reset();
        m_expandedDisplayID.reset();
    }
    cancelNoticeTask();
    const std::optional<std::chrono::duration<double>> duration = notice.duration;
    const foundation::Uuid id = notice.id;
    m_notice = std::move(notice);
    update();
    if (duration) {
        // Dismisses by this notice's id, so it never removes a later notice.
        std::weak_ptr<NotchPresenter*> weak = m_lifetime;
        m_noticeTask = m_services.scheduler.schedule(duration->count(), [weak, id] {
            if (auto alive = weak.lock()) (*alive)->dismissNotice(id);
        });
    }
}

void NotchPresenter::dismissNotice(std::optional<foundation::Uuid> id) {
    if (!m_notice) return;
    if (id && *id != m_notice->id) return;
    cancelNoticeTask();
    m_notice.reset();
    update();
}

void NotchPresenter::updateNotice(NotchNotice notice) {
    if (!m_notice || m_notice->id != notice.id) return;
    m_notice = std::move(notice);
    update();
}

// Sheets ------------------------------------------------------------------------------------------

bool NotchPresenter::isShowingLibrary() const {
    return m_expanded && m_expanded->kind() == NotchSurface::Case::library;
}

void NotchPresenter::setExpandedScreen(std::optional<platform::Screen> screen) {
    m_expandedDisplayID = screen ? platform::ScreenLookup::displayID(*screen) : std::nullopt;
}

void NotchPresenter::expand(const NotchSurface& sheet) {
    if (!sheet.isSheet()) {
        foundation::log::notice("Only a sheet can be expanded in the notch; ignored " + sheet.id());
        return;
    }
    if (!isExpanded() && !m_expandedDisplayID) {
        if (auto screen = defaultScreen()) {
            m_expandedDisplayID = platform::ScreenLookup::displayID(*screen);
        }
    }
    m_expanded = sheet;
    if (m_notice && !m_notice->isPrompt) {
        cancelNoticeTask();
        m_notice.reset();
    }
    update();
    if (m_panel) m_panel->makeKeyWindow();
}

void NotchPresenter::collapse() {
    if (!isExpanded()) return;
    m_expanded.reset();
    m_state.setLibraryExpanded(false);
    m_expandedDisplayID.reset();
    update();
    // Handing the keyboard back is left to the window manager: once the panel is ordered out
    // it focuses the window below, which is the one the user came from.
}

void NotchPresenter::collapse(std::function<void()> thenPerform) {
    if (!thenPerform) return;
    if (!isExpanded() || !m_panel || !m_panel->isVisible()) {
        thenPerform();
        return;
    }
    collapse();
    // The action is the caller's work: it runs even if the presenter is gone by then.
    m_services.scheduler.schedule(kCollapseDelay, std::move(thenPerform));
}

void NotchPresenter::performWithNotchCollapsed(std::function<void()> action) {
    if (!action) return;
    if (!m_expanded) {
        action();
        return;
    }
    const NotchSurface remembered = *m_expanded;
    std::weak_ptr<NotchPresenter*> weak = m_lifetime;
    collapse([weak, remembered, action = std::move(action)] {
        action();
        if (auto alive = weak.lock()) (*alive)->expand(remembered);
    });
}

void NotchPresenter::toggleHome(std::optional<platform::Screen> screen) {
    if (isExpanded()) {
        collapse();
        return;
    }
    hidePeek();
    if (screen) setExpandedScreen(screen);
    if (m_services.library) m_services.library->refresh();
    expand(NotchSurface::home());
}

void NotchPresenter::showLibrary(std::optional<std::string_view> filter,
                                 std::optional<platform::Screen> screen, bool fromNotch) {
    if (m_services.library) {
        if (filter) m_services.library->setFilter(*filter);
        m_services.library->refresh();
    }
    if (fromNotch || settings::surfacePlacementIsNotch(m_services.defaults)) {
        if (!isExpanded() && screen) setExpandedScreen(screen);
        expand(NotchSurface::library());
        return;
    }
    if (m_expanded && (m_expanded->kind() == NotchSurface::Case::settings ||
                       m_expanded->kind() == NotchSurface::Case::library)) {
        collapse();
    }
    if (m_services.library && !m_services.library->windowShowsCaptures()) {
        m_services.library->showCapturesInWindow();
    }
    if (m_services.showLibraryWindow) {
        m_services.showLibraryWindow();
    }
}

void NotchPresenter::toggleLibrary() {
    if (settings::surfacePlacementIsNotch(m_services.defaults) && m_expanded &&
        m_expanded->kind() == NotchSurface::Case::library) {
        if (m_services.library) m_services.library->refresh();
        collapse();
        return;
    }
    showLibrary(std::nullopt, std::nullopt, false);
}

void NotchPresenter::showSettings(bool fromNotch) {
    if (fromNotch || settings::surfacePlacementIsNotch(m_services.defaults)) {
        expand(NotchSurface::settings());
        return;
    }
    if (m_expanded && (m_expanded->kind() == NotchSurface::Case::settings ||
                       m_expanded->kind() == NotchSurface::Case::library)) {
        collapse();
    }
    // A page already on a settings section keeps it.
    if (m_services.library && m_services.library->windowShowsCaptures()) {
        m_services.library->showSettingsInWindow();
    }
    if (m_services.showLibraryWindow) {
        m_services.showLibraryWindow();
    }
}

void NotchPresenter::toggleLibraryExpanded() {
    m_state.setLibraryExpanded(!m_state.isLibraryExpanded());
}

// Pills and peek ----------------------------------------------------------------------------------

void NotchPresenter::showRecordingIndicator(std::optional<std::uint32_t> displayID) {
    const bool wasShown = m_isRecordingIndicatorShown;
    m_isRecordingIndicatorShown = true;
    m_recordingDisplayID = displayID;
    // A recording can't leave the notch out of its frames, and a notice wins over the pill: one
    // still on screen from before would be in the first seconds of a recording that must show
    // nothing of ours but the pill. It goes as the recording begins; what is posted from then
    // on shows as ever.
    if (!wasShown && m_notice && m_panel && m_services.captureExclusion &&
        m_services.captureExclusion->leavesOutOfRecordings(m_panel->window())) {
        cancelNoticeTask();
        m_notice.reset();
    }
    update();
    if (!wasShown && m_onRecordingIndicatorChange) m_onRecordingIndicatorChange(true);
}

void NotchPresenter::hideRecordingIndicator() {
    if (!m_isRecordingIndicatorShown) return;
    m_isRecordingIndicatorShown = false;
    m_state.setRecordingPillExpanded(false);
    m_recordingDisplayID.reset();
    update();
    if (m_onRecordingIndicatorChange) m_onRecordingIndicatorChange(false);
}

void NotchPresenter::showScrollingIndicator(std::optional<std::uint32_t> displayID) {
    m_isScrollingIndicatorShown = true;
    m_scrollingDisplayID = displayID;
    update();
}

void NotchPresenter::hideScrollingIndicator() {
    if (!m_isScrollingIndicatorShown) return;
    m_isScrollingIndicatorShown = false;
    m_scrollingDisplayID.reset();
    update();
}

void NotchPresenter::showPeek(std::optional<platform::Screen> screen) {
    m_isPeekShown = true;
    m_peekDisplayID = screen ? platform::ScreenLookup::displayID(*screen) : std::nullopt;
    update();
}

void NotchPresenter::hidePeek() {
    if (!m_isPeekShown) return;
    m_isPeekShown = false;
    m_peekDisplayID.reset();
    update();
}

// Choosing ----------------------------------------------------------------------------------------

std::optional<NotchSurface> NotchPresenter::currentSurface() const {
    if (m_expanded) return m_expanded;
    if (m_notice) return NotchSurface::notice(*m_notice);
    if (m_isScrollingIndicatorShown) return NotchSurface::scrolling();
    if (m_isRecordingIndicatorShown) return NotchSurface::recording();
    if (m_isPeekShown) return NotchSurface::peek();
    return std::nullopt;
}

std::optional<platform::Screen> NotchPresenter::defaultScreen() const {
    const platform::ScreenProvider& provider = m_services.screens.provider();
    const QPointF pointer = provider.pointerLocation();
    if (auto screen = m_services.screens.screenContaining(pointer)) return screen;
    if (auto screen = provider.mainScreen()) return screen;
    const std::vector<platform::Screen> screens = provider.screens();
    if (!screens.empty()) return screens.front();
    return std::nullopt;
}

std::optional<platform::Screen> NotchPresenter::screen(const NotchSurface& surface) const {
    const platform::ScreenLookup& lookup = m_services.screens;
    std::optional<platform::Screen> chosen;
    switch (surface.kind()) {
        case NotchSurface::Case::recording: chosen = lookup.screen(m_recordingDisplayID); break;
        case NotchSurface::Case::scrolling: chosen = lookup.screen(m_scrollingDisplayID); break;
        case NotchSurface::Case::notice:
            // A notice shows where a running capture is.
            if (m_isScrollingIndicatorShown) chosen = lookup.screen(m_scrollingDisplayID);
            if (!chosen && m_isRecordingIndicatorShown) {
                chosen = lookup.screen(m_recordingDisplayID);
            }
            break;
        case NotchSurface::Case::peek: chosen = lookup.screen(m_peekDisplayID); break;
        case NotchSurface::Case::home:
        case NotchSurface::Case::library:
        case NotchSurface::Case::settings: chosen = lookup.screen(m_expandedDisplayID); break;
    }
    return chosen ? chosen : defaultScreen();
}

QSizeF NotchPresenter::panelSize(const NotchSurface& surface, const NotchGeometry& geometry) {
    // The largest state, so the panel need not grow when the recording pill or the library
    // expands.
    const NotchSurface::Expansion largest{.recordingPill = true, .library = true};
    return surface.contentSize(geometry, largest) + kPanelMargin;
}

QRectF NotchPresenter::panelFrame(QSizeF size, const NotchGeometry& geometry) {
    const QRectF& screen = geometry.screenFrame;
    const double width = std::min(screen.width(), 2 * std::ceil(size.width() / 2));
    const double height = std::ceil(size.height());
    // y grows downward: the panel hangs from the screen's top edge.
    return {screen.center().x() - width / 2, screen.top(), width, height};
}

// Updating ----------------------------------------------------------------------------------------

void NotchPresenter::setOnExpandedChange(std::function<void(bool)> callback) {
    m_onExpandedChange = std::move(callback);
}

void NotchPresenter::updateOutsideClickMonitors() {
    const bool wanted = isExpanded();
    if (!m_panel || wanted == m_watchesOutsideClicks) return;
    m_watchesOutsideClicks = wanted;
    m_panel->setWatchesOutsideClicks(wanted);
}

bool NotchPresenter::ensurePanel() {
    if (m_panel) return true;
    if (!m_services.makePanel) {
        foundation::log::notice("The notch has no panel to show in");
        return false;
    }
    m_panel = m_services.makePanel(m_state, *this);
    if (!m_panel) return false;
    if (m_services.captureExclusion) m_services.captureExclusion->registerWindow(m_panel->window());
    updateOutsideClickMonitors();
    return true;
}

void NotchPresenter::updateCaptureVisibility(const NotchSurface& surface) {
    // Sheets show in screenshots (the user may capture the Library); everything else stays out.
    const bool wanted = surface.isSheet();
    if (wanted == m_panelIsScreenshotWindow) return;
    m_panelIsScreenshotWindow = wanted;
    if (m_services.captureExclusion) {
        m_services.captureExclusion->setScreenshotWindow(m_panel->window(), wanted);
    }
}

void NotchPresenter::update() {
    const std::int64_t generation = ++m_generation;
    updateOutsideClickMonitors();
    if (isExpanded() != m_reportedExpanded) {
        m_reportedExpanded = isExpanded();
        if (m_onExpandedChange) m_onExpandedChange(m_reportedExpanded);
    }

    const std::optional<NotchSurface> surface = currentSurface();
    if (!surface) {
        hidePanel(generation, {});
        return;
    }
    if (surface->kind() != NotchSurface::Case::peek && m_isPeekShown) {
        m_isPeekShown = false;
        m_peekDisplayID.reset();
    }
    const std::optional<platform::Screen> screen = this->screen(*surface);
    if (!screen) {
        // No display at all: there is nowhere to show anything.
        hidePanel(generation, {});
        return;
    }
    const NotchGeometry geometry = NotchGeometry::fromScreen(*screen);
    if (!ensurePanel()) return;
    updateCaptureVisibility(*surface);

    if (m_panel->isVisible() && m_state.isPresented()) {
        if (geometry == m_state.geometry()) {
            transition(*surface, geometry, generation);
        } else {
            // Another screen, or this one rearranged: lift out here, drop in there.
            hidePanel(generation, [this, surface = *surface, geometry, generation] {
                showFresh(surface, geometry, generation);
            });
        }
        return;
    }
    showFresh(*surface, geometry, generation);
}

void NotchPresenter::showFresh(const NotchSurface& surface, const NotchGeometry& geometry,
                               std::int64_t generation) {
    // The panel is hidden or its content lifted out: these writes need no animation.
    m_state.setGeometry(geometry);
    m_state.setSurface(surface);
    m_state.setPresented(false);
    setPanelFrame(panelSize(surface, geometry), geometry);
    if (m_services.captureExclusion) m_services.captureExclusion->registerWindow(m_panel->window());
    m_panel->orderFrontRegardless();
    if (surface.isSheet()) m_panel->makeKeyWindow();
    later(0, [generation](NotchPresenter& self) { self.present(generation); });
}

void NotchPresenter::present(std::int64_t generation) {
    if (generation != m_generation) return;
    m_state.setPresented(true);
}

void NotchPresenter::transition(const NotchSurface& surface, const NotchGeometry& geometry,
                                std::int64_t generation) {
    if (m_state.surface() == surface) {
        // Keeps the newest value of an equal notice without notifying.
        m_state.setSurface(surface);
        if (surface.isSheet()) m_panel->makeKeyWindow();
        return;
    }
    const QSizeF newSize = panelSize(surface, geometry);
    if (const std::optional<NotchSurface>& shown = m_state.surface()) {
        // Grow first so neither surface is clipped during the switch; shrink afterwards.
        const QSizeF oldSize = panelSize(*shown, geometry);
        setPanelFrame(oldSize.expandedTo(newSize), geometry);
    } else {
        setPanelFrame(newSize, geometry);
    }
    if (surface.isSheet()) m_panel->makeKeyWindow();
    m_state.setSurface(surface);
    const double duration = m_reduceMotion ? kSwitchDurationReduced : kSwitchDuration;
    m_switching = generation;
    later(duration, [generation, newSize, geometry](NotchPresenter& self) {
        if (generation == self.m_generation) self.setPanelFrame(newSize, geometry);
        if (self.m_switching == generation) self.m_switching.reset();
    });
}

void NotchPresenter::hidePanel(std::int64_t generation, std::function<void()> then) {
    if (!m_panel || !m_panel->isVisible()) {
        m_state.setSurface(std::nullopt);
        m_state.setPresented(false);
        if (then) then();
        return;
    }
    double delay = kCollapseDelay;
    if (m_state.isPresented()) {
        m_state.setPresented(false);
        delay = m_reduceMotion ? kLiftOutDurationReduced : kLiftOutDuration;
    }
    later(delay, [generation, then = std::move(then)](NotchPresenter& self) {
        // A later update owns the panel now.
        if (generation != self.m_generation) return;
        self.m_panel->orderOut();
        self.m_state.setSurface(std::nullopt);
        self.m_state.setInteractiveRects({});
        if (then) then();
    });
}

void NotchPresenter::setPanelFrame(QSizeF size, const NotchGeometry& geometry) {
    const QRectF frame = panelFrame(size, geometry);
    if (m_panel->frame() == frame) return;
    m_panel->setFrame(frame);
}

// Outside clicks ----------------------------------------------------------------------------------

void NotchPresenter::dismissForOutsideClick() {
    if (!isExpanded()) return;
    m_lastOutsideClickDismissal = m_services.clock.now();
    collapse();
}

EventDisposition NotchPresenter::handleEscapeKey(KeyFocus focus) {
    // Escape in a text field belongs to the field.
    if (focus == KeyFocus::textInput || !isExpanded()) return EventDisposition::deliver;
    if (isShowingLibrary() && m_services.library && m_services.library->collapseSelection()) {
        return EventDisposition::consume;
    }
    dismissForOutsideClick();
    return EventDisposition::deliver;
}

void NotchPresenter::handleMouseDown(ClickTarget target) {
    switch (target) {
        case ClickTarget::panel:
        case ClickTarget::statusItem: return;
        case ClickTarget::ownWindow:
        case ClickTarget::elsewhere: dismissForOutsideClick(); return;
    }
}

}  // namespace notch

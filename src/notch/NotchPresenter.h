#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include <QRectF>
#include <QSizeF>

#include "foundation/Clock.h"
#include "foundation/Date.h"
#include "foundation/Uuid.h"
#include "notch/NotchGeometry.h"
#include "notch/NotchNotice.h"
#include "notch/NotchPanelControl.h"
#include "notch/NotchState.h"
#include "notch/NotchSurface.h"
#include "platform/ScreenProvider.h"

namespace platform {
class Defaults;
}

namespace platform {
class ScreenLookup;
}

namespace notch {

class NotchCaptureExclusion;
class NotchLibraryLink;

// Decides what the notch panel shows, on which screen, and how it moves between states.
// Everything else states a wish (post a notice, a recording runs on a display, open the
// Library); the presenter keeps the wishes, derives the one surface to show by priority
// (open sheet, notice, scrolling pill, recording pill, peek) and update() brings the panel
// and NotchState in line.
//
// Delayed steps (the present after a fresh show, the shrink after a switch, the end of a hide,
// a notice's dismissal) run on the Scheduler and act only while no later update() ran (the
// generation counter) and the presenter still exists. Main thread only.
class NotchPresenter final : public NotchPanelDelegate {
public:
    // The services it works with; every reference must outlive the presenter. The pointers
    // may be null, and what needs them is then skipped.
    struct Services {
        const foundation::Clock& clock;
        foundation::Scheduler& scheduler;
        const platform::ScreenLookup& screens;
        const platform::Defaults& defaults;
        NotchPanelFactory makePanel;
        // Shows the Library in a window of its own (the window placement); unset: nothing.
        std::function<void()> showLibraryWindow;
        NotchLibraryLink* library = nullptr;
        NotchCaptureExclusion* captureExclusion = nullptr;
    };

    // Seconds. A notch sheet is out of the way this long after a collapse; a hide whose
    // content is already lifted out ends after it too.
    static constexpr double kCollapseDelay = 0.36;
    // How long the content takes to lift out, and to switch in place, as the views animate it
    // (with reduce motion: the shorter eases).
    static constexpr double kLiftOutDuration = 0.3;
    static constexpr double kLiftOutDurationReduced = 0.16;
    static constexpr double kSwitchDuration = 0.36;
    static constexpr double kSwitchDurationReduced = 0.18;
    // Margin around the content inside the panel, in points.
    static constexpr QSizeF kPanelMargin{64, 32};

    explicit NotchPresenter(Services services);
    ~NotchPresenter() override;
    NotchPresenter(const NotchPresenter&) = delete;
    NotchPresenter& operator=(const NotchPresenter&) = delete;

    NotchState& state() { return m_state; }
    const NotchState& state() const { return m_state; }

    // Notices --------------------------------------------------------------------------------

    // Shows the notice in place of any earlier one (there is no queue). While a sheet is open
    // a notice that is not a prompt is dropped; a prompt closes the sheet.
    void showNotice(NotchNotice notice);
    // Takes away the shown notice when `id` is none or its id; otherwise does nothing.
    void dismissNotice(std::optional<foundation::Uuid> id);
    // Shows what the notice says now (a figure that moves) while it is the one shown, with the
    // time it stays left as it was; a notice no longer shown is not brought back.
    void updateNotice(NotchNotice notice);
    const std::optional<NotchNotice>& notice() const { return m_notice; }

    // Sheets ---------------------------------------------------------------------------------

    // Opens a sheet (home, library or settings) and gives the panel the keyboard. A caller that
    // wants a particular screen calls setExpandedScreen first.
    void expand(const NotchSurface& sheet);
    // Closes the open sheet; nothing when none is open.
    void collapse();
    // Runs `action` once the sheet is out of the way: at once when no sheet shows, else
    // kCollapseDelay after the collapse.
    void collapse(std::function<void()> thenPerform);
    // Runs a modal action with the notch out of the way and reopens the same sheet afterwards.
    void performWithNotchCollapsed(std::function<void()> action);
    // The tray click: closes an open sheet, else opens home (on `screen` when given).
    void toggleHome(std::optional<platform::Screen> screen);
    // Opens the Library: as a notch sheet when the placement is "notch" or the caller is
    // inside the notch, else in the Library window. `filter` is a Library filter case name.
    void showLibrary(std::optional<std::string_view> filter, std::optional<platform::Screen> screen,
                     bool fromNotch);
    // The Library button of an editor: with the sheets in the notch it closes the Library sheet
    // when that is the one open; otherwise it opens the Library as `showLibrary` does.
    void toggleLibrary();
    // Opens the settings, as a sheet or on the Library window's settings page.
    void showSettings(bool fromNotch);
    void toggleLibraryExpanded();

    void setExpandedScreen(std::optional<platform::Screen> screen);
    bool isExpanded() const { return m_expanded.has_value(); }
    bool isShowingLibrary() const;
    const std::optional<NotchSurface>& expanded() const { return m_expanded; }

    // Pills and peek -------------------------------------------------------------------------

    // The recording pill. A notice shown when it is first asked for goes, unless recordings
    // may show the notch's window.
    void showRecordingIndicator(std::optional<std::uint32_t> displayID);
    void hideRecordingIndicator();
    void showScrollingIndicator(std::optional<std::uint32_t> displayID);
    void hideScrollingIndicator();
    void showPeek(std::optional<platform::Screen> screen);
    void hidePeek();
    // The peek is wished for (update() drops the wish when another surface shows).
    bool isPeekShown() const { return m_isPeekShown; }
    // Told with true when the recording pill is asked for and with false when it is taken
    // away (the hover tracking polls the pointer in between).
    void setOnRecordingIndicatorChange(std::function<void(bool isShown)> callback) {
        m_onRecordingIndicatorChange = std::move(callback);
    }

    // Panel ----------------------------------------------------------------------------------

    // Applies the wishes to the panel and the state. Cheap when nothing changed.
    void update();

    std::optional<NotchSurface> currentSurface() const;
    // The screen a surface shows on; none only when there is no screen at all.
    std::optional<platform::Screen> screen(const NotchSurface& surface) const;
    // The screen under the pointer, else the main screen, else the first screen.
    std::optional<platform::Screen> defaultScreen() const;
    // The surface's content at its largest state plus the margin.
    static QSizeF panelSize(const NotchSurface& surface, const NotchGeometry& geometry);
    // Centred at the top of the screen; the width rounded up to an even number and never
    // wider than the screen, the height rounded up to a whole point.
    static QRectF panelFrame(QSizeF size, const NotchGeometry& geometry);

    // The panel once made; null before the first showing.
    NotchPanelControl* panel() const { return m_panel.get(); }
    std::int64_t generation() const { return m_generation; }
    // Whether the panel is still switching between two surfaces (it stays large enough for
    // both until the switch ends, then takes the new surface's size).
    bool isSwitching() const { return m_switching == m_generation; }

    // Outside clicks -------------------------------------------------------------------------

    // A click outside the open sheet: remembers when and collapses.
    void dismissForOutsideClick();
    EventDisposition handleEscapeKey(KeyFocus focus) override;
    void handleMouseDown(ClickTarget target) override;
    // When a sheet was last closed by an outside click.
    std::optional<foundation::Date> lastOutsideClickDismissal() const {
        return m_lastOutsideClickDismissal;
    }

    // Told with the new value whenever the open-sheet condition changes (the tray item).
    void setOnExpandedChange(std::function<void(bool isExpanded)> callback);
    // With reduce motion the views use short eases, and the delayed steps follow them.
    void setReduceMotion(bool reduceMotion) { m_reduceMotion = reduceMotion; }
    // The Library's own window and its model link, made after the presenter.
    void setLibraryWindow(std::function<void()> showLibraryWindow, NotchLibraryLink* library) {
        m_services.showLibraryWindow = std::move(showLibraryWindow);
        m_services.library = library;
    }

private:
    void cancelNoticeTask();
    void updateOutsideClickMonitors();
    bool ensurePanel();
    void updateCaptureVisibility(const NotchSurface& surface);
    void showFresh(const NotchSurface& surface, const NotchGeometry& geometry,
                   std::int64_t generation);
    void present(std::int64_t generation);
    void transition(const NotchSurface& surface, const NotchGeometry& geometry,
                    std::int64_t generation);
    void hidePanel(std::int64_t generation, std::function<void()> then);
    void setPanelFrame(QSizeF size, const NotchGeometry& geometry);
    // Schedules `step` after `delay`; it runs only while the presenter exists.
    void later(double delay, std::function<void(NotchPresenter&)> step);

    Services m_services;
    NotchState m_state;
    std::unique_ptr<NotchPanelControl> m_panel;

    std::optional<NotchSurface> m_expanded;
    // Screens are kept by identifier and looked up when used, so a rearranged or unplugged
    // display is seen as it is now.
    std::optional<std::uint32_t> m_expandedDisplayID;
    std::optional<NotchNotice> m_notice;
    foundation::ScheduledTask m_noticeTask;
    bool m_isRecordingIndicatorShown = false;
    std::optional<std::uint32_t> m_recordingDisplayID;
    bool m_isScrollingIndicatorShown = false;
    std::optional<std::uint32_t> m_scrollingDisplayID;
    bool m_isPeekShown = false;
    std::optional<std::uint32_t> m_peekDisplayID;

    std::int64_t m_generation = 0;
    // The generation whose surface switch has not ended yet, if any.
    std::optional<std::int64_t> m_switching;
    bool m_watchesOutsideClicks = false;
    bool m_panelIsScreenshotWindow = false;
    std::optional<foundation::Date> m_lastOutsideClickDismissal;
    std::function<void(bool)> m_onExpandedChange;
    std::function<void(bool)> m_onRecordingIndicatorChange;
    bool m_reportedExpanded = false;
    bool m_reduceMotion = false;

    // Delayed steps hold a weak reference to this, so they do nothing once the presenter is
    // gone.
    std::shared_ptr<NotchPresenter*> m_lifetime;
    // Screens added, removed or rearranged: what shows moves to its screen as it is now.
    QMetaObject::Connection m_displaysWatch;
};

}  // namespace notch

#pragma once

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "preview/PreviewLinks.h"

namespace platform {
class ScreenLookup;
}

namespace foundation {
class Clock;
class Scheduler;
}  // namespace foundation

namespace platform {
class InputMonitor;
class WindowShape;
}  // namespace platform

namespace preview {

class PreviewCards;
class PreviewPanel;
class PreviewWindowCaptureExclusion;
class PreviewWindowPlacement;

// Creates, shows and hides the preview cards' panel. The panel is made on the first show after
// a hide (registered to stay out of captures, placed on its screen, brought to the front three
// times), kept on its screen's usable area as displays change, and released when the last card
// has gone. Also holds the two ways out of a card that the application provides: the
// screenshot editor and the Studio. Main thread only.
class PreviewPanelPresenter final : public QObject, public PreviewPanelLink {
    Q_OBJECT

public:
    // What the presenter works with; every reference must outlive it. `quickLook` and
    // `keyMonitor` (Space and Escape pressed in other applications) may be null.
    struct Services {
        PreviewCards& cards;
        PreviewWindowPlacement& placement;
        PreviewWindowCaptureExclusion& captureExclusion;
        platform::WindowShape& windowShape;
        const platform::ScreenLookup& screens;
        const foundation::Clock& clock;
        foundation::Scheduler& scheduler;
        QuickLookLink* quickLook = nullptr;
        platform::InputMonitor* keyMonitor = nullptr;
    };

    explicit PreviewPanelPresenter(Services services, QObject* parent = nullptr);
    ~PreviewPanelPresenter() override;

    // Opens a picture in the screenshot editor; set once by the application.
    std::function<void(const std::filesystem::path&)> onAnnotate;
    // Opens a movie in the Studio; set once by the application.
    std::function<void(const std::filesystem::path&)> onEditVideo;

    // Shows the panel with the current cards on the display with this id; none (or a display
    // that is gone) means the screen the user works on.
    void show(std::optional<std::uint32_t> displayID);
    // Takes the panel away and releases it; the next show makes a new one.
    void hide();
    // The panel while it exists.
    PreviewPanel* panel() const;
    // The part of the desktop a running recording captures (global logical coordinates), none
    // while nothing is recorded. X11 can't leave the panel out of the frames, so while its
    // cards are over that part, and the recording must leave them out, it is off the screen;
    // it comes back once they no longer meet or the recording has ended. Run again when the
    // capture exclusion's rules change.
    void setRecordedRegion(std::optional<QRectF> region);

    // PreviewPanelLink
    void showPanel() override { show(std::nullopt); }
    void annotate(const std::filesystem::path& picture) override;
    void editVideo(const std::filesystem::path& movie) override;

private:
    PreviewPanel* makePanel();
    void requestClose();
    // Takes the panel off the screen, or brings it back: it stays off while its cards are over
    // the recorded region, and while they are folded away.
    void keepOffScreenWhileHidden();
    bool isOverRecording() const;
    bool showsNothing() const;

    Services m_services;
    // A top-level window without a Qt parent: made and released here.
    QPointer<PreviewPanel> m_panel;
    // Panels hidden but not yet deleted (deletion waits for the event loop); deleted with the
    // presenter at the latest, while everything their views use still exists.
    std::vector<QPointer<PreviewPanel>> m_releasedPanels;
    std::optional<QRectF> m_recordedRegion;
};

}  // namespace preview

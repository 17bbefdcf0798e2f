#pragma once

#include <filesystem>
#include <memory>

#include "app/AppDelegate.h"
#include "app/DesktopPresence.h"
#include "app/IdleScreenRecorder.h"
#include "app/LaunchArguments.h"
#include "app/LibraryCommandLink.h"
#include "app/NotchScrollFeedback.h"
#include "app/PlatformServices.h"
#include "app/ShortcutsActions.h"
#include "app/ShortcutsDBusService.h"
#include "app/DockIconPolicy.h"
#include "app/HotkeyManager.h"
#include "platform/ScreenLookup.h"
#include "library/ScreenshotExport.h"
#include "capture/CaptureCoordinator.h"
#include "capture/view/SystemCaptureSound.h"
#include "capture/view/CoordinatorLinks.h"
#include "capture/view/CaptureCountdownPresenter.h"
#include "capture/view/CaptureOverlayController.h"
#include "capture/CaptureSound.h"
#include "capture/CaptureTextFeedbackPresenter.h"
#include "capture/view/QtOwnWindowHider.h"
#include "capture/ScrollCaptureSession.h"
#include "capture/StillCapturer.h"
#include "capture/TextRecognition.h"
#include "foundation/Clock.h"
#include "library/CaptureLibraryModel.h"
#include "recorder/RecordingProjectStore.h"
#include "recorder/StudioProjectRegistry.h"
#include "library/ScreenshotHistoryStore.h"
#include "notch/NotchPresenter.h"
#include "platform/Defaults.h"
#include "preview/CloudUploadLink.h"
#include "preview/PosterFrameLoader.h"
#include "preview/PreviewCards.h"
#include "preview/view/PreviewPanelPresenter.h"
#include "preview/view/PreviewWindowCaptureExclusion.h"
#include "preview/view/PreviewWindowPlacement.h"
#include "preview/view/QtPreviewDialogs.h"
#include "preview/view/QuickLookPreviewPresenter.h"
#include "platform/QtScheduler.h"

namespace app {

// The running program: owns the platform services and every long-lived service made from
// them, and wires the closures between them. Members are declared in construction order, so
// each is built after everything it is handed and destroyed before it. Make it once, after
// the QApplication and on the main thread; the program's shared services are these members.
class Application {
public:
    explicit Application(std::unique_ptr<PlatformServices> services);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Launch finished: runs the launch sequence in its fixed order (taskbar policy, settings
    // migration, capture shortcut, automation actions), hands over what the program was
    // started with, and on the next turn shows the first-run notice or the Library, unless
    // the start was a background one or opened files.
    void start(const LaunchArguments& launch);
    // A later start of the program handed its arguments over: command URLs and files, or
    // nothing (then it counts as a reopen).
    void handleForwardedArguments(const QStringList& arguments);
    // The user asked to quit; while a recording runs it asks first and waits for the save.
    void requestQuit();

private:
    // The coordinator's presentation of a finished picture: into the history, then what the
    // after-capture setting asks (a card in the preview panel by default).
    std::filesystem::path showPreview(const std::filesystem::path& file,
                                      std::optional<std::uint32_t> displayID);
    void postNotice(notch::NotchNotice notice);
    // postNotice() as the closure the services are handed.
    std::function<void(notch::NotchNotice)> noticePoster();
    void addRecordingToHistory(const std::filesystem::path& session);
    // Connects the services to each other and drains what waited for the connections.
    void wireServices();
    // Imports the image files among `files` into the history and opens each in the editor.
    void openImageFiles(const std::vector<QUrl>& files);
    void postHotkeyNotice();
    void recoverInterruptedRecordings();
    capture::AppCommandServices commandServices();

    std::unique_ptr<PlatformServices> m_platform;
    foundation::SystemClock m_clock;
    platform::Defaults m_defaults;
    platform::QtScheduler m_scheduler;
    // Which of our windows captures may show; the still grab hides the others.
    preview::PreviewWindowCaptureExclusion m_windowExclusion;
    platform::ScreenLookup m_screens;
    notch::NotchPresenter m_notch;
    library::ScreenshotHistoryStore m_history;

    capture::QtOwnWindowHider m_ownWindows;
    capture::ScreenshotCapturer m_capturer;
    capture::CaptureOverlayController m_overlay;
    capture::CaptureCountdownPresenter m_countdown;
    NotchScrollFeedback m_scrollFeedback;
    capture::ScrollCaptureSession m_scroll;
    capture::TextRecognition m_textRecognition;
    // The preview cards that every capture leaves, their panel and Quick Look.
    library::ScreenshotExport m_export;
    preview::NoCloudUpload m_uploader;
    // Reads the first pictures of movie cards off the main thread.
    preview::PosterFrameLoader m_posterFrames;
    preview::PreviewCards m_previewCards;
    preview::QtPreviewDialogs m_previewDialogs;
    preview::PreviewWindowPlacement m_previewPlacement;
    preview::QuickLookPreviewPresenter m_quickLook;
    preview::PreviewPanelPresenter m_previewPanel;
    capture::SystemCaptureSound m_sound;
    capture::CaptureTextFeedbackPresenter m_textFeedback;
    IdleScreenRecorder m_recorder;

    capture::OverlayControllerLink m_overlayLink;
    capture::CountdownPresenterLink m_countdownLink;
    capture::ScrollSessionLink m_scrollLink;
    capture::CaptureCoordinator m_coordinator;

    HotkeyManager m_hotkeys;

    DockIconPolicy m_dockIcon;
    library::CaptureLibraryModel m_libraryModel;
    recorder::RecordingProjectStore m_projects;
    recorder::StudioProjectRegistry m_studioProjects;
    LibraryCommandLink m_libraryCommand;
    // The openers of the editor windows, for the preview cards and opened files. The editor
    // and the Studio are not built yet: they only log what they were asked to open.
    std::function<void(const std::filesystem::path&)> m_openAnnotationEditor;
    std::function<void(const std::filesystem::path&)> m_openRecordingStudio;
    ShortcutsActions m_actions;
    AppDelegate m_delegate;
    ShortcutsDBusService m_actionsService;
    // The tray item and its menu, appearance, icon style, updates, the notch's hover tracking.
    DesktopPresence m_presence;
};

}  // namespace app

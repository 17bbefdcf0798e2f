#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "app/AnnotationEditorOpener.h"
#include "app/CaptureModule.h"
#include "app/EditorRecognition.h"
#include "app/StudioWindowOpener.h"
#include "library/ScreenshotExport.h"
#include "cloud/CloudCredentialStore.h"
#include "cloud/CloudUploader.h"
#include "preview/CloudUploadLink.h"
#include "preview/PosterFrameLoader.h"
#include "preview/PreviewCards.h"
#include "preview/view/PreviewPanelPresenter.h"
#include "preview/view/PreviewWindowPlacement.h"
#include "preview/view/QtPreviewDialogs.h"
#include "preview/view/QuickLookPreviewPresenter.h"

namespace library {
struct ScreenshotHistoryItem;
}

namespace annotation {
class AnnotationBackgroundPresetStore;
class AnnotationWallpaperStore;
}  // namespace annotation

namespace studio {
class RecordingStudioStylePresetStore;
class ShareableMovie;
}

namespace motion {
class ScreenshotMotionSession;
}

namespace app {

class LibraryModule;
struct AppContext;
struct PlatformServices;

// The preview cards every capture leaves, their panel, Quick Look and the export behind their
// buttons. Made after the capture module, whose presentation it is (the Application sets it
// in). Main thread only.
class PreviewModule final : public CapturePresentation {
public:
    // Everything must outlive the module.
    PreviewModule(PlatformServices& platform, const AppContext& context, LibraryModule& library,
                  CaptureModule& capture);
    ~PreviewModule() override;
    PreviewModule(const PreviewModule&) = delete;
    PreviewModule& operator=(const PreviewModule&) = delete;

    // The coordinator's presentation of a finished picture: into the history (the file in the
    // temporary folder goes), then a card in the panel when the after-capture setting asks.
    std::filesystem::path showCapturePreview(
        const std::filesystem::path& file, std::optional<std::uint32_t> displayID,
        const capture::ScreenshotCapturer::Renditions& renditions) override;
    // A picture the history couldn't take, kept outside it: the same after-capture setting,
    // on the kept file.
    void showKeptCapture(const std::filesystem::path& kept, std::optional<std::uint32_t> displayID,
                         const capture::ScreenshotCapturer::Renditions& renditions) override;
    void closeQuickLook() override;

    // A finished recording, already in the history: its card, then what "afterCapture.recording"
    // asks; the panel shows on the recorded display.
    void showRecording(const std::filesystem::path& movie, std::optional<std::uint32_t> displayID);
    // A finished GIF recording's GIF: its card with `thumbnail`, the panel on the recorded display.
    void showGIF(const std::filesystem::path& gif, const QImage& thumbnail, bool announcesCopy,
                 std::optional<std::uint32_t> displayID);
    // Puts a picture file on the clipboard; false when it couldn't be read.
    bool copyImageFile(const std::filesystem::path& file);
    // A recent capture comes back as the top card of the stack.
    void bringBack(const library::ScreenshotHistoryItem& item);
    // A capture's card comes back (a video card or a picture card), and the panel opens on the
    // display given.
    void bringBack(const std::filesystem::path& file, bool isVideo,
                   std::optional<std::uint32_t> displayID);

    // The openers of the editor windows, for the cards and opened files.
    void openAnnotationEditor(const std::filesystem::path& file);
    AnnotationEditorOpener& editors() { return *m_editors; }
    void openRecordingStudio(const std::filesystem::path& file);
    StudioWindowOpener& studios() { return *m_studios; }
    // How the Studio's menu opens the program's settings.
    void setOpenSettings(std::function<void()> open);

    preview::CloudUploadLink& uploader() { return m_uploader; }
    // The upload address and token the settings edit.
    cloud::CloudCredentialStore& cloudCredentials() { return m_credentials; }
    // The settings' "Default looks" reset over the looks every editor window shares.
    void resetDefaultLooks();
    // The movie to hand out for a Library item or a card: a recording rendered with its saved
    // edits (taskbar progress while a render is due), else the movie itself. `done` runs on the
    // main thread, with the render's failure as a sentence.
    void exportableMovieURL(const std::filesystem::path& movie,
                            std::function<void(std::expected<std::filesystem::path, std::string>)> done);
    const library::ScreenshotExport& exporter() const { return m_export; }
    preview::QuickLookPreviewPresenter& quickLook() { return m_quickLook; }
    // Removes the cards of a capture: its file, or every file in a recording's folder, also
    // once the capture has gone to the Trash.
    void dismissCards(const std::filesystem::path& file) { m_cards.stack().dismissItemsOf(file); }
    // The cards on screen.
    const preview::ScreenshotPreviewStack& cardStack() { return m_cards.stack(); }
    // The part of the desktop a running recording captures (none while nothing is recorded):
    // the cards keep off it while the recording must leave them out.
    void keepCardsOutOf(std::optional<QRectF> region) { m_panel.setRecordedRegion(region); }

private:
    // What "afterCapture.screenshot" asks for a new picture; the panel opens on the display
    // when a card was added.
    void applyAfterCapture(const std::filesystem::path& picture, std::optional<std::uint32_t> displayID,
                           const capture::ScreenshotCapturer::Renditions& renditions);
    // A Motion session for one editor window, on the program's services.
    std::unique_ptr<motion::ScreenshotMotionSession> makeMotionSession(PlatformServices& platform,
                                                                       const AppContext& context,
                                                                       LibraryModule& library);
    // The blocking render of a recording for an upload, with the Studio's readers and looks.
    std::function<cloud::CloudUploader::RenderResult(const foundation::CancellationToken&)> recordingRender(
        const std::filesystem::path& folder);

    // The work area of the display's screen, for a window that shows what was captured there;
    // the main screen's for an unknown display or one that is gone; none without screens.
    std::optional<QRect> workAreaOf(std::optional<std::uint32_t> displayID) const;

    platform::Defaults& m_defaults;
    const platform::ScreenLookup& m_screens;
    LibraryModule& m_library;
    // The display each screenshot of this run was taken on, by its file: its editor opens there.
    std::map<std::string, std::uint32_t> m_captureDisplays;
    library::ScreenshotExport m_export;
    cloud::CloudCredentialStore m_credentials;
    cloud::CloudUploader m_uploader;
    // Reads the first pictures of movie cards off the main thread.
    preview::PosterFrameLoader m_posterFrames;
    preview::PreviewCards m_cards;
    preview::QtPreviewDialogs m_dialogs;
    preview::PreviewWindowPlacement m_placement;
    preview::QuickLookPreviewPresenter m_quickLook;
    preview::PreviewPanelPresenter m_panel;
    EditorRecognition m_recognition;
    // Last: its windows use everything above.
    // The saved looks and recent backdrop pictures every editor window shares.
    std::unique_ptr<annotation::AnnotationBackgroundPresetStore> m_lookPresets;
    std::unique_ptr<annotation::AnnotationWallpaperStore> m_wallpapers;
    std::unique_ptr<studio::RecordingStudioStylePresetStore> m_studioLooks;
    std::unique_ptr<AnnotationEditorOpener> m_editors;
    std::unique_ptr<StudioWindowOpener> m_studios;
    std::unique_ptr<studio::ShareableMovie> m_shareableMovie;  // none without export services
};

}  // namespace app

#pragma once

#include <memory>
#include <vector>

#include <QPointer>

#include "library/CaptureLibraryActions.h"
#include "library/CaptureLibraryHost.h"
#include "library/CaptureLibraryThumbnails.h"
#include "library/LibraryWindowState.h"
#include "library/view/CaptureLibraryView.h"
#include "notch/NotchLibraryLink.h"
#include "ui/widgets/MoviePicturePlayer.h"
#include "ui/widgets/SurfaceWindowPresenter.h"

namespace app {

class LibraryModule;
class NotchModule;
class PreviewModule;
struct AppContext;
struct PlatformServices;

// The Library's window and its actions: wires the Library view into the surface window, the
// actions into the notch, Quick Look, the preview cards, the editors and the Studio, and
// answers the notch's questions about the Library. Made after the preview module. Main thread.
class LibraryWindow final : public notch::NotchLibraryLink, public library::CaptureLibraryHost {
public:
    // Everything must outlive this object.
    LibraryWindow(PlatformServices& platform, const AppContext& context, NotchModule& notch,
                  LibraryModule& library, PreviewModule& preview, std::function<void()> newCapture);
    ~LibraryWindow() override;
    LibraryWindow(const LibraryWindow&) = delete;
    LibraryWindow& operator=(const LibraryWindow&) = delete;

    library::CaptureLibraryActions& actions() { return *m_actions; }
    library::LibraryWindowState& windowState() { return m_windowState; }
    // Builds the embedded settings view of a section for the window's Settings page; set once
    // the modules it needs exist. Unset: the page stays empty.
    using SettingsViewFactory = std::function<QWidget*(library::LibraryWindowState::SettingsSection)>;
    void setSettingsView(SettingsViewFactory factory) { m_settingsView = std::move(factory); }
    // Whether a recording or a scrolling capture runs (the new-capture button is disabled then);
    // refreshCaptureBusy() whenever that changes.
    void setCaptureBusy(std::function<bool()> isCaptureBusy);
    void refreshCaptureBusy();

    // notch::NotchLibraryLink
    void refresh() override;
    void setFilter(std::string_view filter) override;
    bool collapseSelection() override;
    bool windowShowsCaptures() const override;
    void showCapturesInWindow() override;
    void showSettingsInWindow() override;

    // library::CaptureLibraryHost
    void flushPendingDrafts() override;
    void reloadRecordingProjects() override;
    void exportableMovieURL(const std::filesystem::path& movie,
                            std::function<void(std::expected<std::filesystem::path, std::string>)> done) override;
    void openImageEditor(const std::filesystem::path& image) override;
    void openRecordingEditor(const std::filesystem::path& sessionFolder) override;
    void collapseNotch(std::function<void()> then) override;
    void runWithNotchRestored(std::function<void()> then) override;
    void showQuickLook(const std::filesystem::path& file, std::function<void()> closed) override;
    void closeQuickLook() override;
    void revealInFiles(const std::vector<std::filesystem::path>& files) override;
    std::optional<std::filesystem::path> chooseExportFolder(const std::string& message) override;
    void dismissPreviewCards(const std::filesystem::path& file) override;

    // The thumbnails the Library and the notch's peek share.
    library::CaptureLibraryThumbnails& thumbnails() { return m_thumbnails; }

private:
    class Uploader;

    PlatformServices& m_platform;
    const AppContext& m_context;
    NotchModule& m_notch;
    LibraryModule& m_library;
    PreviewModule& m_preview;
    std::function<void()> m_newCapture;
    SettingsViewFactory m_settingsView;
    std::function<bool()> m_isCaptureBusy;
    std::vector<QPointer<library::CaptureLibraryView>> m_views;
    library::LibraryWindowState m_windowState;
    library::CaptureLibraryThumbnails m_thumbnails;
    // What plays recordings and videos under the pointer on the cards.
    ui::MoviePlayback m_hoverPlayback;
    std::unique_ptr<Uploader> m_uploader;
    std::unique_ptr<library::CaptureLibraryActions> m_actions;
    ui::SurfaceWindowPresenter m_windows;
};

}  // namespace app

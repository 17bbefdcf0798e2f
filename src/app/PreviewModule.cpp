#include "app/PreviewModule.h"

#include <QDesktopServices>
#include <QUrl>

#include "motion/MotionShotPlanner.h"
#include "motion/session/ScreenshotMotionSession.h"
#include "platform/linux/LoadedBackends.h"
#include "platform/linux/MoviesBackend.h"
#include "platform/linux/PulseAudioOutput.h"

#include "annotation/editor/AnnotationBackgroundPresetStore.h"
#include "annotation/editor/look/AnnotationWallpaperStore.h"
#include "app/DefaultLooksReset.h"
#include "studio/export/ShareableMovie.h"
#include "studio/document/RecordingStudioStylePresetStore.h"
#include "foundation/Paths.h"

#include <system_error>

#include "app/AppContext.h"
#include "app/LibraryModule.h"
#include "library/CaptureLibraryEditorRegistration.h"
#include "app/NoticeBoard.h"
#include "app/PlatformServices.h"
#include "foundation/Log.h"
#include "library/ScreenshotHistoryStore.h"
#include "platform/Defaults.h"
#include "platform/DesktopSettings.h"
#include "platform/QtMainThreadPoster.h"
#include "recorder/PointerActivityRecorder.h"
#include "recorder/CaptureManifest.h"
#include "recorder/RecordingSession.h"
#include "recorder/PointerActivityRecorder.h"
#include "platform/ScreenLookup.h"
#include "platform/ScreenProvider.h"
#include "ui/widgets/EditorWindowCount.h"

namespace app {

namespace fs = std::filesystem;

PreviewModule::PreviewModule(PlatformServices& platform, const AppContext& context,
                             LibraryModule& library, CaptureModule& capture)
    : m_defaults(context.defaults),
      m_screens(context.screens),
      m_library(library),
      m_export(context.defaults, *platform.imageCodec, *platform.pasteboard, &library.history()),
      m_credentials(context.defaults, *platform.secrets, platform::mainThreadPoster()),
      m_uploader({.credentials = m_credentials,
                  .defaults = context.defaults,
                  .http = *platform.http,
                  .images = *platform.imageCodec,
                  .movies = *platform.movieReader,
                  .poster = platform::mainThreadPoster(),
                  .reader = platform.movieReader.get(),
                  .dock = nullptr,
                  .prepareRender = [this](const fs::path& folder) { return recordingRender(folder); },
                  .history = &library.history()}),
      m_posterFrames(*platform.movieReader),
      m_cards(context.scheduler,
              {
                  .defaults = context.defaults,
                  .exporter = m_export,
                  .pasteboard = *platform.pasteboard,
                  .workspace = *platform.workspace,
                  .history = library.history(),
                  .textRecognition = capture.textRecognition(),
                  .uploader = m_uploader,
                  .poster = platform::mainThreadPoster(),
                  .showNotice = context.notices.poster(),
                  .dismissNotice =
                      [&notices = context.notices](std::optional<foundation::Uuid> id) {
                          notices.dismiss(id);
                      },
                  .updateNotice = [&notices = context.notices](notch::NotchNotice notice) { notices.update(std::move(notice)); },
                  .isOpenInEditor =
                      [](const fs::path& file) { return library::openEditorFiles().isOpenInEditor(file); },
                  .reloadRecordingProjects = [&library] { library.projects().reload(); },
                  .loadPosterFrame =
                      [&posterFrames = m_posterFrames](const fs::path& movie, int maxPixelSize,
                                                      std::function<void(QImage)> done) {
                          posterFrames.load(movie, maxPixelSize, std::move(done));
                      },
                  .movieNeedsRender = [](const fs::path& movie) { return studio::ShareableMovie::needsFreshRender(movie); },
                  .exportableMovieURL =
                      [this](const fs::path& movie,
                             std::function<void(std::expected<fs::path, std::optional<std::string>>)> done) {
                          exportableMovieURL(movie, [done = std::move(done)](std::expected<fs::path, std::string> made) {
                              if (made) done(*made);
                              else done(std::unexpected(std::optional(made.error())));
                          });
                      },
              }),
      m_placement(context.screens, context.scheduler, platform.windowShape.get()),
      m_quickLook(m_cards.stack(),
                  {.movies = *platform.movieReader,
                   .clock = context.clock,
                   .scheduler = context.scheduler},
                  &context.screens),
      m_panel({
          .cards = m_cards,
          .placement = m_placement,
          .captureExclusion = context.windowExclusion,
          .windowShape = *platform.windowShape,
          .screens = context.screens,
          .clock = context.clock,
          .scheduler = context.scheduler,
          .quickLook = &m_quickLook,
          .keyMonitor = platform.inputMonitor.get(),
      }),
      m_recognition(platform, context.notices.poster()) {
    m_cards.setPanel(&m_panel);
    m_cards.setDialogs(&m_dialogs);
    m_cards.setQuickLook(&m_quickLook);
    m_panel.onAnnotate = [this](const fs::path& file) { openAnnotationEditor(file); };
    m_panel.onEditVideo = [this](const fs::path& file) { openRecordingStudio(file); };

    annotation::AnnotationEditorServices editorServices{context.defaults, *platform.imageCodec,
                                                        platform::mainThreadPoster()};
    editorServices.history = &library.history();
    m_recognition.addTo(editorServices);
    m_lookPresets = std::make_unique<annotation::AnnotationBackgroundPresetStore>(context.defaults);
    m_wallpapers = std::make_unique<annotation::AnnotationWallpaperStore>(
        context.defaults, platform::mainThreadPoster(), foundation::storageRoot());
    m_wallpapers->setDesktopPictureSource([desktop = platform.desktopSettings.get()] {
        return desktop ? desktop->desktopPicture() : std::nullopt;
    });
    m_editors = std::make_unique<AnnotationEditorOpener>(annotation::AnnotationEditorEnvironment{
        .modelServices = std::move(editorServices),
        .exporter = m_export,
        .uploader = m_uploader,
        .workspace = *platform.workspace,
        .pasteboard = *platform.pasteboard,
        .showNotice = context.notices.poster(),
        .refreshPreviewItem =
            [this](const fs::path& file, bool addingIfMissing) {
                m_cards.afterCapture().updateCard(file, file, addingIfMissing);
            },
        .openLibrary = [&library] { library.toggleLibrary(); },
        .chooseBackdropImage = {},
        .lookPresets = m_lookPresets.get(),
        .wallpapers = m_wallpapers.get(),
        .makeMotionSession = [this, &platform, &context, &library] {
            return makeMotionSession(platform, context, library);
        },
    });
    m_studioLooks = std::make_unique<studio::RecordingStudioStylePresetStore>(
        context.defaults, studioBundledWallpapers(), platform::Defaults::standardFile().parent_path());
    m_studios = std::make_unique<StudioWindowOpener>(StudioWindowOpener::Services{
        .clock = context.clock,
        .scheduler = context.scheduler,
        .defaults = context.defaults,
        .registry = library.studioProjects(),
        .projects = library.projects(),
        .probe = *platform.assetProbe,
        .reading = *platform.compositionReading,
        .transcoder = *platform.audioTranscoder,
        .movieWriters = *platform.movieWriters,
        .soundWriters = *platform.audioFileWriters,
        .openLibrary = [&library] { library.model().openLibrary(); },
        .dismissCards = [this](const fs::path& session) { m_cards.stack().dismissItemsMatching(session); },
        .movies = platform.movieReader.get(),
        .sound = platform.movieSoundReader.get(),
        .imageAnalysis = platform.imageAnalysis.get(),
        .fallbackPointer = platform.cursor ? recorder::defaultPointerArtwork(*platform.cursor) : std::nullopt,
        .showNotice = context.notices.poster(),
        .presets = m_studioLooks.get(),
        .exportFolder = [this] { return m_export.exportDirectoryURL(); },
        .pasteboard = platform.pasteboard.get(),
        .workspace = platform.workspace.get(),
        .history = &library.history(),
        .dismissCardsInFolder = [this](const fs::path& folder) { m_cards.stack().dismissItemsInFolder(folder); },
        .uploader = &m_uploader,
        .wallpapers = m_wallpapers.get(),
    });
    m_uploader.setTaskbarProgress(m_studios->exportProgress());
    if (studio::DockExportProgressCoordinator* progress = m_studios->exportProgress()) {
        m_shareableMovie = std::make_unique<studio::ShareableMovie>(
            [this] { return m_studios->sessionRendererServices(); }, *progress, platform::mainThreadPoster());
    }
    ui::openEditorWindowCount().setPreviewStack([this] { m_cards.stack().collapse(); },
                                                [this] { m_cards.stack().expand(); });
}

std::function<cloud::CloudUploader::RenderResult(const foundation::CancellationToken&)> PreviewModule::recordingRender(
    const fs::path& folder) {
    return [session = recorder::RecordingSession(folder), services = m_studios->sessionRendererServices()](
               const foundation::CancellationToken& cancel) -> cloud::CloudUploader::RenderResult {
        auto movie = studio::RecordingSessionRenderer::render(session, {}, services, cancel);
        if (!movie) return std::unexpected(movie.error().description);
        return *movie;
    };
}

void PreviewModule::setOpenSettings(std::function<void()> open) { m_studios->setOpenSettings(std::move(open)); }

PreviewModule::~PreviewModule() {
    m_studios.reset();
    m_editors.reset();
    ui::openEditorWindowCount().setPreviewStack({}, {});
}

fs::path PreviewModule::showCapturePreview(const fs::path& file, std::optional<std::uint32_t> displayID,
                                   const capture::ScreenshotCapturer::Renditions& renditions) {
    // A failed import is printed by the store; the coordinator then keeps the file safe.
    auto imported = m_library.history().addScreenshot(file);
    if (!imported) return file;
    std::error_code ignored;
    fs::remove(file, ignored);
    applyAfterCapture(*imported, displayID, renditions);
    return *imported;
}

void PreviewModule::showKeptCapture(const fs::path& kept, std::optional<std::uint32_t> displayID,
                                    const capture::ScreenshotCapturer::Renditions& renditions) {
    applyAfterCapture(kept, displayID, renditions);
}

void PreviewModule::applyAfterCapture(const fs::path& picture, std::optional<std::uint32_t> displayID,
                                      const capture::ScreenshotCapturer::Renditions& renditions) {
    if (displayID) m_captureDisplays[picture.lexically_normal().string()] = *displayID;
    if (m_cards.afterCapture().handleCapturedScreenshot(picture, renditions)) m_panel.show(displayID);
}

void PreviewModule::closeQuickLook() { m_quickLook.close(); }

void PreviewModule::showRecording(const fs::path& movie, std::optional<std::uint32_t> displayID) {
    if (m_cards.afterCapture().handleFinishedRecording(movie)) m_panel.show(displayID);
}

void PreviewModule::showGIF(const fs::path& gif, const QImage& thumbnail, bool announcesCopy,
                            std::optional<std::uint32_t> displayID) {
    preview::ScreenshotPreviewItem item;
    item.url = gif;
    item.previewImage = thumbnail;
    item.kind = PreviewMediaKind::image;
    item.announcesCopy = announcesCopy;
    m_cards.stack().add(std::move(item));
    m_panel.show(displayID);
}

bool PreviewModule::copyImageFile(const fs::path& file) { return m_export.copyImageFileToPasteboard(file).has_value(); }

void PreviewModule::bringBack(const library::ScreenshotHistoryItem& item) {
    bringBack(item.fileURL(), item.kind == PreviewMediaKind::video, std::nullopt);
}

void PreviewModule::bringBack(const fs::path& file, bool isVideo,
                              std::optional<std::uint32_t> displayID) {
    if (isVideo)
        m_cards.afterCapture().bringBackVideo(file);
    else
        m_cards.afterCapture().bringBackImage(file);
    m_panel.show(displayID);
}

std::optional<QRect> PreviewModule::workAreaOf(std::optional<std::uint32_t> displayID) const {
    // A capture of no known display opens on the main screen, as the desktop has it now.
    auto screen = m_screens.screen(displayID);
    if (!screen) screen = m_screens.provider().mainScreen();
    if (!screen) return std::nullopt;
    return screen->visibleFrame.toAlignedRect();
}

void PreviewModule::openAnnotationEditor(const fs::path& file) {
    std::optional<std::uint32_t> displayID;
    if (const auto found = m_captureDisplays.find(file.lexically_normal().string()); found != m_captureDisplays.end())
        displayID = found->second;
    m_editors->open(file, workAreaOf(displayID));
}

void PreviewModule::openRecordingStudio(const fs::path& file) {
    const fs::path folder = m_library.history().studioURL(file);
    // The Studio opens on the display the recording was made on.
    const auto manifest =
        recorder::RecordingSession(folder).readRecord<recorder::CaptureManifest>(recorder::RecordingSession::kManifest);
    m_studios->open(folder, workAreaOf(manifest ? manifest->sourceDisplayID : std::nullopt));
}

void PreviewModule::exportableMovieURL(const fs::path& movie,
                                       std::function<void(std::expected<fs::path, std::string>)> done) {
    if (!m_shareableMovie) {
        done(movie);
        return;
    }
    m_shareableMovie->exportableMovieURL(
        movie, [done = std::move(done)](std::expected<fs::path, studio::RecordingSessionRenderError> made) {
            if (made)
                done(*made);
            else
                done(std::unexpected(made.error().description));
        });
}

void PreviewModule::resetDefaultLooks() {
    app::resetDefaultLooks(m_defaults, *m_lookPresets, *m_studioLooks, studioBundledWallpapers());
}

std::unique_ptr<motion::ScreenshotMotionSession> PreviewModule::makeMotionSession(PlatformServices& platform,
                                                                                const AppContext& context,
                                                                                LibraryModule& library) {
    motion::ScreenshotMotionServices services{context.clock, context.scheduler, platform::mainThreadPoster()};
    if (platform.textRecognizer && platform.imageAnalysis) {
        services.planner = [recognizer = platform.textRecognizer.get(),
                            analysis = platform.imageAnalysis.get()](const QImage& picture,
                                                                     const std::optional<motion::MotionLayout>& layout) {
            return motion::automaticMotionPlan(
                motion::motionRegions(motion::findMotionFindings(picture, *recognizer, *analysis)), layout);
        };
    }
    services.probe = platform.assetProbe.get();
    if (const auto movies = platform::moviesBackend()) {
        services.makePlayer = [backend = *movies, &scheduler = context.scheduler] {
            return backend->moviePlayer(
                platform::mainThreadPoster(), scheduler,
                []() -> std::unique_ptr<platform::AudioOutput> { return std::make_unique<platform::PulseAudioOutput>(); });
        };
    }
    services.codec = platform.imageCodec.get();
    services.writers = platform.movieWriters.get();
    services.movies = platform.movieReader.get();
    services.sound = platform.movieSoundReader.get();
    services.audioFiles = platform.audioFileWriters.get();
    services.exportFolder = [this] { return m_export.exportDirectoryURL(); };
    services.history = &library.history();
    services.showNotice = context.notices.poster();
    services.openFile = [](const fs::path& file) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(file.string())));
    };
    if (auto* workspace = platform.workspace.get())
        services.showInFiles = [workspace](const fs::path& file) { workspace->showInFiles(file); };
    return std::make_unique<motion::ScreenshotMotionSession>(std::move(services));
}

}  // namespace app

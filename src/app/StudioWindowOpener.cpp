#include "app/StudioWindowOpener.h"

#include <QTimer>

#include "annotation/editor/look/BundledWallpapers.h"
#include "foundation/Log.h"
#include "foundation/Memory.h"
#include "library/ScreenshotExport.h"
#include "library/ScreenshotHistoryStore.h"
#include "library/VideoExportFolder.h"
#include "platform/Pasteboard.h"
#include "platform/Workspace.h"
#include "platform/QtMainThreadPoster.h"
#include "platform/AudioFileWriter.h"
#include "platform/MoviePlayer.h"
#include "platform/linux/LoadedBackends.h"
#include "platform/linux/MoviesBackend.h"
#include "platform/linux/PulseAudioOutput.h"
#include "preview/CloudUploadLink.h"
#include "studio/captions/CaptionLanguage.h"
#include "studio/document/RecordingStudioStylePresetStore.h"
#include "studio/document/StoredRecordingStudioStyle.h"
#include "studio/model/RecordingStudioModel.h"
#include "studio/timeline/RecordingTimelineThumbnailStore.h"
#include "studio/timeline/RecordingTimelineWaveformStore.h"
#include "ui/widgets/Alerts.h"
#include "ui/widgets/OpeningWindowPlacement.h"

namespace app {

namespace fs = std::filesystem;

studio::BundledWallpapers studioBundledWallpapers() {
    studio::BundledWallpapers bundled;
    bundled.resourceFolder = annotation::BundledWallpapers::resourceFolder();
    for (const auto& wallpaper : annotation::BundledWallpapers::catalogue()) {
        bundled.wallpapers.push_back({std::string(wallpaper.id), std::string(wallpaper.title)});
    }
    return bundled;
}

namespace {

std::string key(const fs::path& folder) { return fs::weakly_canonical(folder).string(); }

// Synthesizes the Studio's click, key and zoom sounds into an AAC file with the sound writers.
class FfmpegSoundEffectsRenderer final : public studio::SoundEffectsRenderer {
public:
    explicit FfmpegSoundEffectsRenderer(platform::AudioFileWriterFactory& writers) : m_writers(writers) {}

    std::optional<std::string> render(const studio::RecordingSoundEffects::Events& events, const fs::path& file,
                                      double duration) override {
        auto written = studio::RecordingSoundEffects::render(events, file, duration, m_writers);
        if (!written) return std::string(platform::describe(written.error()));
        return std::nullopt;
    }

private:
    platform::AudioFileWriterFactory& m_writers;
};

}  // namespace

StudioWindowOpener::StudioWindowOpener(Services services)
    : m_services(std::move(services)),
      m_effectsRenderer(std::make_unique<FfmpegSoundEffectsRenderer>(m_services.soundWriters)),
      m_environment{
          .makeModel = [this](const fs::path& url) { return makeModel(url); },
          .defaults = m_services.defaults,
          .openLibrary = m_services.openLibrary,
          .openSettings = {},
          .dismissCards = m_services.dismissCards,
          .isCloudConfigured = [uploader = m_services.uploader] { return uploader && uploader->isConfigured(); },
          .uploadProgress = [uploader = m_services.uploader](const foundation::Uuid& id) -> std::optional<double> {
              return uploader ? uploader->uploadProgress(id) : std::nullopt;
          },
          .watchUploads =
              [uploader = m_services.uploader](QObject* context, std::function<void()> changed) {
                  if (uploader) QObject::connect(uploader, &preview::CloudUploadLink::uploadsChanged, context, std::move(changed));
              },
          .defaultSocialEnabled = [uploader = m_services.uploader] { return !uploader || uploader->defaultSocialEnabled(); },
          .save = [](studio::RecordingStudioModel& model) { return model.save(); },
          .discardChanges = [](studio::RecordingStudioModel& model,
                               std::function<void()> done) { model.discardChanges(std::move(done)); },
          .deleteRecording = [](studio::RecordingStudioModel& model) { model.deleteRecording(); },
      } {
    makeExportServices();
}

studio::RecordingSessionRenderer::Services StudioWindowOpener::sessionRendererServices() {
    const studio::BundledWallpapers wallpapers = studioBundledWallpapers();
    const auto preset = m_services.presets ? m_services.presets->styleForNewRecording() : std::nullopt;
    const auto folder = studio::RecordingStudioExporter::outputFolder();
    const fs::path output = folder ? *folder : fs::temp_directory_path();
    return {
        .probe = m_services.probe,
        .reading = m_services.reading,
        .writers = m_services.movieWriters,
        .soundWriters = m_services.soundWriters,
        .wallpapers = wallpapers,
        .newRecordingStyle = studio::RecordingSessionRenderer::newRecordingStyle(
            preset ? std::optional(preset->style) : std::nullopt,
            studio::RememberedStudioLooks(m_services.defaults, wallpapers).newStyle(), wallpapers),
        .fallbackPointer = m_services.fallbackPointer,
        .outputFolder = output,
        .temporaryFolder = output,
        .imageAnalysis = m_services.imageAnalysis,
    };
}

void StudioWindowOpener::makeExportServices() {
    if (!m_services.exportFolder || !m_services.movies) return;
    m_notifier = std::make_unique<platform::DBusNotifier>(QStringLiteral("Kestrel Capture"));
    m_launcher = std::make_unique<platform::DBusLauncher>(QStringLiteral("com.quorvian.kestrelcapture.desktop"));
    m_dock = std::make_unique<studio::DockExportProgressCoordinator>(*m_launcher);
    m_exports = std::make_unique<studio::StudioExportServices>(m_exportQueue, m_soundExportQueue);
    studio::StudioExportServices& exports = *m_exports;
    exports.render = [this](const studio::RecordingStudioExporter::Configuration& configuration,
                            const studio::RecordingStudioExporter::CancelFlag& flag,
                            const studio::StudioExportServices::Progress& progress)
        -> std::expected<fs::path, studio::RecordingStudioExportError> {
        auto folder = studio::RecordingStudioExporter::outputFolder();
        if (!folder) return std::unexpected(folder.error());
        const studio::RecordingStudioExporter::Services services{m_services.reading, m_services.movieWriters, *folder};
        return studio::RecordingStudioExporter::run(configuration, flag, progress, services);
    };
    exports.encodeAnimation = [reader = m_services.movies](const fs::path& movie, const fs::path& output, int fps,
                                                           studio::GIFExportOptions::Kind kind,
                                                           const studio::StudioExportServices::Progress& progress,
                                                           const platform::MovieReader::CancelCheck& cancelled) {
        return studio::GIFEncoder::encodeFrames(*reader, movie, output, fps, kind, progress, cancelled);
    };
    exports.exportAudio = [this](const studio::RecordingAudioExporter::Configuration& configuration,
                                 const studio::RecordingStudioExporter::CancelFlag& flag,
                                 const studio::StudioExportServices::Progress& progress)
        -> std::expected<fs::path, studio::RecordingAudioExportError> {
        auto folder = studio::RecordingStudioExporter::outputFolder();
        if (!folder) return std::unexpected(studio::RecordingAudioExportError{});
        const studio::RecordingAudioExporter::Services services{m_services.reading, m_services.soundWriters, *folder};
        return studio::RecordingAudioExporter::exportAudio(configuration, flag, progress, services);
    };
    exports.saveToExportFolder = [](const fs::path& source, const std::string& name,
                                    const fs::path& folder) -> std::expected<fs::path, std::string> {
        auto saved = library::saveVideoToExportFolder(source, name, folder);
        if (!saved) return std::unexpected(saved.error().description);
        return *saved;
    };
    exports.exportFolder = m_services.exportFolder;
    exports.sanitizedFileName = [](std::string_view name) { return library::sanitizedFileName(name); };
    exports.dock = m_dock.get();
    if (m_services.workspace) {
        m_notifications =
            std::make_unique<studio::RecordingExportNotificationDelegate>(*m_notifier, *m_services.workspace);
        exports.announce = [this](const fs::path& file) { m_notifications->postExportNotification(file); };
        // Shown of itself once saved: a desktop without a file manager is told nothing of it.
        exports.reveal = [workspace = m_services.workspace](const fs::path& file) {
            const platform::Workspace::UntoldShowFailures untold(*workspace);
            studio::revealExportedFile(*workspace, file);
        };
    }
    if (m_services.pasteboard) {
        exports.copyToClipboard = [pasteboard = m_services.pasteboard](const fs::path& file) {
            library::copyFileToPasteboard(*pasteboard, file);
        };
    }
    exports.dismissCards = m_services.dismissCards;
    m_environment.wallpapers = m_services.wallpapers;
    m_environment.captionLanguages = [this](std::function<void(std::vector<std::string>)> done) {
        // The engines are made and asked on the queue that transcribes with them.
        m_speechQueue.async([this, done = std::move(done)]() mutable {
            platform::mainThreadPoster().post(
                [done = std::move(done), languages = studio::CaptionLanguage::availableLanguages(speechEngines())]() mutable {
                    done(std::move(languages));
                });
        });
    };
    m_environment.speechModelFolder = platform::standardSpeechModelFolder();
    if (m_services.workspace) {
        m_environment.revealFile = [workspace = m_services.workspace](const fs::path& file) {
            studio::revealExportedFile(*workspace, file);
        };
    }
    exports.save = [this](studio::RecordingStudioModel& model) {
        if (m_environment.save) m_environment.save(model);
    };
    m_environment.exportRecording = [](studio::RecordingStudioModel& model, const studio::StudioExportChoice& choice,
                                       std::optional<studio::TimeRange> part, bool copiesToClipboard) {
        if (choice.kind == studio::StudioExportChoice::Kind::gif) {
            model.exportAnimatedImage(choice.gifOptions, part, copiesToClipboard);
        } else {
            model.exportVideo(choice.settings, part, copiesToClipboard);
        }
    };
}

std::vector<platform::SpeechRecognizer*> StudioWindowOpener::speechEngines() {
    if (!m_speechEngines) m_speechEngines = platform::localSpeechRecognizers();
    std::vector<platform::SpeechRecognizer*> engines;
    for (const auto& engine : *m_speechEngines) engines.push_back(engine.get());
    return engines;
}

StudioWindowOpener::~StudioWindowOpener() {
    for (auto& [folder, window] : m_windows) delete window.data();
}

std::unique_ptr<studio::RecordingStudioModel> StudioWindowOpener::makeModel(const fs::path& url) {
    // open() made sure the movie module is there.
    auto player = [this, backend = *platform::moviesBackend()] {
        return backend->moviePlayer(
            platform::mainThreadPoster(), m_services.scheduler,
            []() -> std::unique_ptr<platform::AudioOutput> { return std::make_unique<platform::PulseAudioOutput>(); });
    };
    studio::StudioModelServices services{m_services.clock,  m_services.scheduler, platform::mainThreadPoster(),
                                         m_mediaQueue,      m_services.probe,     m_services.defaults};
    services.wallpapers = studioBundledWallpapers();
    services.presets = m_services.presets;
    services.registry = &m_services.registry;
    services.projects = &m_services.projects;
    services.reading = &m_services.reading;
    services.transcoder = &m_services.transcoder;
    services.effectsRenderer = m_effectsRenderer.get();
    services.isCloudConfigured = [uploader = m_services.uploader] { return uploader && uploader->isConfigured(); };
    services.reader = m_services.movies;
    services.exports = m_exports.get();
    services.speechQueue = &m_speechQueue;
    services.transcribe = [this](const fs::path& movie, const std::optional<std::string>& language,
                                 const std::function<bool()>& isCancelled) {
        return studio::RecordingTranscriptionService::transcribe(movie, language, speechEngines(), isCancelled);
    };
    services.imageAnalysis = m_services.imageAnalysis;
    services.fallbackPointer = m_services.fallbackPointer;
    if (m_services.showNotice) {
        services.showNotice = [show = m_services.showNotice](const std::string& title, const std::string& detail) {
            // Their details name a file, which is read whole.
            show(notch::NotchNotice{.symbol = "exclamationmark.triangle",
                                    .title = title,
                                    .detail = detail,
                                    .detailLines = 2,
                                    .duration = std::chrono::duration<double>(6)});
        };
    }
    services.showFailureAlert = [](const std::string& title, const std::string& detail, const std::string& error) {
        ui::presentFailureAlert(title, detail, ui::Failure{.description = error});
    };
    services.dismissCardsInFolder = m_services.dismissCardsInFolder;
    if (auto* history = m_services.history) {
        services.removeHistoryItems = [history](const fs::path& folder) {
            if (auto removed = history->removeItems(folder); !removed) {
                foundation::log::notice("Studio: the recording's history rows were not saved: " + removed.error().description);
            }
        };
    }
    services.share = shareServices();
    // The filmstrip of the clip strip, the clip list and the zoom list: one store per recording,
    // kept for the next window on it.
    if (m_services.movies) {
        auto& store = m_thumbnails[key(url)];
        if (!store) {
            store = std::make_unique<studio::RecordingTimelineThumbnailStore>(
                studio::RecordingTimelineThumbnailStore::movieImageMaker(*m_services.movies), platform::mainThreadPoster(),
                m_services.scheduler);
        }
        services.thumbnails = store.get();
    }
    // The loudness under the clips: one store per window, which loads once the recording has.
    if (m_services.sound) {
        auto& store = m_waveforms[key(url)];
        store = std::make_unique<studio::RecordingTimelineWaveformStore>(*m_services.sound, platform::mainThreadPoster());
        services.waveform = store.get();
    }
    return std::make_unique<studio::RecordingStudioModel>(url, std::move(services), player(), player());
}

// The share's way to the uploader, the history rows, the cards and the clipboard.
studio::StudioShareServices StudioWindowOpener::shareServices() {
    studio::StudioShareServices share;
    if (auto* uploader = m_services.uploader) {
        share.upload = [uploader](const foundation::Uuid& id, const fs::path& file,
                                  const std::optional<std::string>& title, bool socialEnabled,
                                  studio::StudioShareServices::UploadDone done) {
            uploader->upload(id, file, title, socialEnabled,
                             [done = std::move(done)](std::optional<std::string> link, preview::CloudUploadFailure failure) {
                                 if (link) return done(*link);
                                 done(std::unexpected(studio::StudioShareFailure{failure.cancelled, failure.description}));
                             });
        };
        share.cancelUpload = [uploader](const foundation::Uuid& id) { uploader->cancelUpload(id); };
    }
    if (auto* history = m_services.history) {
        share.historyItemID = [history](const std::string& sessionPath) -> std::optional<foundation::Uuid> {
            for (const auto& item : history->items()) {
                if (item.recordingSessionPath == sessionPath) return item.id;
            }
            return std::nullopt;
        };
        share.recordLink = [history](const std::string& link, const fs::path& file,
                                     const std::optional<foundation::Uuid>& item) {
            const auto recorded = item ? history->setCloudURL(link, *item) : history->setCloudURL(link, file);
            if (!recorded) foundation::log::notice("Studio: the share link was not recorded: " + recorded.error().description);
        };
    }
    share.dismissCards = m_services.dismissCards;
    if (auto* pasteboard = m_services.pasteboard) {
        share.copyLink = [pasteboard](const std::string& link) { pasteboard->writeText(link); };
    }
    return share;
}

studio::RecordingStudioWindow* StudioWindowOpener::window(const fs::path& sessionFolder) const {
    const auto found = m_windows.find(key(sessionFolder));
    return found == m_windows.end() ? nullptr : found->second.data();
}

studio::RecordingStudioWindow* StudioWindowOpener::open(const fs::path& sessionFolder,
                                                        std::optional<QRect> workArea) {
    if (auto* existing = window(sessionFolder)) {
        existing->show();
        existing->raise();
        existing->activateWindow();
        // A window that has loaded its recording took its cards away then; a card brought
        // back since (the tray's Recent, the Library) goes as the window comes forward. One
        // still loading leaves the cards to its own load.
        if (m_services.registry.hasLoadedModel(sessionFolder) && m_services.dismissCards) {
            m_services.dismissCards(sessionFolder);
        }
        return existing;
    }
    if (const auto movies = platform::moviesBackend(); !movies) {
        ui::presentFailureAlert("The recording couldn't be opened.", "The Studio plays and exports recordings with the movie module.",
                                ui::Failure{.description = movies.error().message});
        return nullptr;
    }
    auto* made = new studio::RecordingStudioWindow(m_environment, sessionFolder);
    m_windows[key(sessionFolder)] = made;
    // Its model, which loaded into the waveform store, went before the window's base did.
    QObject::connect(made, &QObject::destroyed, [this, folder = key(sessionFolder)] { m_waveforms.erase(folder); });
    // The window held the recording's players, pictures and timelines: once it is gone, the heap
    // they leave is handed back rather than kept for the next one.
    QObject::connect(made, &QObject::destroyed,
                     [] { QTimer::singleShot(0, [] { foundation::returnFreedMemoryInBackground(); }); });
    if (workArea) ui::setOpeningWorkArea(*made, *workArea);
    if (m_onWindowMade) m_onWindowMade(*made);
    made->show();
    return made;
}

}  // namespace app

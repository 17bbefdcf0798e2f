#include "app/StudioWindowOpener.h"

#include "annotation/editor/look/BundledWallpapers.h"
#include "foundation/Log.h"
#include "library/ScreenshotHistoryStore.h"
#include "platform/Pasteboard.h"
#include "platform/QtMainThreadPoster.h"
#include "platform/linux/FfmpegMoviePlayer.h"
#include "platform/linux/PulseAudioOutput.h"
#include "preview/CloudUploadLink.h"
#include "studio/model/RecordingStudioModel.h"
#include "ui/widgets/Alerts.h"

namespace app {

namespace fs = std::filesystem;

namespace {

studio::BundledWallpapers bundledWallpapers() {
    studio::BundledWallpapers bundled;
    bundled.resourceFolder = annotation::BundledWallpapers::resourceFolder();
    for (const auto& wallpaper : annotation::BundledWallpapers::catalogue()) {
        bundled.wallpapers.push_back({std::string(wallpaper.id), std::string(wallpaper.title)});
    }
    return bundled;
}

std::string key(const fs::path& folder) { return fs::weakly_canonical(folder).string(); }

}  // namespace

StudioWindowOpener::StudioWindowOpener(Services services)
    : m_services(std::move(services)),
      m_environment{
          .makeModel = [this](const fs::path& url) { return makeModel(url); },
          .defaults = m_services.defaults,
          .openLibrary = m_services.openLibrary,
          .openSettings = {},
          .dismissCards = m_services.dismissCards,
          .isCloudConfigured = [uploader = m_services.uploader] { return uploader && uploader->isConfigured(); },
          .defaultSocialEnabled = [uploader = m_services.uploader] { return !uploader || uploader->defaultSocialEnabled(); },
          .save = [](studio::RecordingStudioModel& model) { return model.save(); },
          .discardChanges = [](studio::RecordingStudioModel& model,
                               std::function<void()> done) { model.discardChanges(std::move(done)); },
          .deleteRecording = [](studio::RecordingStudioModel& model) { model.deleteRecording(); },
      } {}

StudioWindowOpener::~StudioWindowOpener() {
    for (auto& [folder, window] : m_windows) delete window.data();
}

std::unique_ptr<studio::RecordingStudioModel> StudioWindowOpener::makeModel(const fs::path& url) {
    auto player = [this] {
        return std::make_unique<platform::FfmpegMoviePlayer>(
            platform::mainThreadPoster(), m_services.scheduler,
            []() -> std::unique_ptr<platform::AudioOutput> { return std::make_unique<platform::PulseAudioOutput>(); },
            platform::FfmpegMoviePlayer::Options{});
    };
    studio::StudioModelServices services{m_services.clock,  m_services.scheduler, platform::mainThreadPoster(),
                                         m_mediaQueue,      m_probe,              m_services.defaults};
    services.wallpapers = bundledWallpapers();
    services.registry = &m_services.registry;
    services.projects = &m_services.projects;
    services.reading = &m_reading;
    services.isCloudConfigured = [uploader = m_services.uploader] { return uploader && uploader->isConfigured(); };
    services.temporaryFolder = fs::temp_directory_path();
    services.reader = m_services.movies;
    if (m_services.showNotice) {
        services.showNotice = [show = m_services.showNotice](const std::string& title, const std::string& detail) {
            show(notch::NotchNotice{.symbol = "exclamationmark.triangle",
                                    .title = title,
                                    .detail = detail,
                                    .duration = std::chrono::duration<double>(4)});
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
    return std::make_unique<studio::RecordingStudioModel>(url, std::move(services), player(), player());
}

// The share's way to the uploader, the history rows, the cards and the clipboard.
studio::StudioShareServices StudioWindowOpener::shareServices() {
    studio::StudioShareServices share;
    if (auto* uploader = m_services.uploader) {
        // The card uploader takes no title: the link's page names the file.
        share.upload = [uploader](const foundation::Uuid& id, const fs::path& file, const std::optional<std::string>&,
                                  bool socialEnabled, studio::StudioShareServices::UploadDone done) {
            uploader->upload(id, file, socialEnabled,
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

studio::RecordingStudioWindow* StudioWindowOpener::open(const fs::path& sessionFolder) {
    if (auto* existing = window(sessionFolder)) {
        existing->show();
        existing->raise();
        existing->activateWindow();
        return existing;
    }
    auto* made = new studio::RecordingStudioWindow(m_environment, sessionFolder);
    m_windows[key(sessionFolder)] = made;
    made->show();
    return made;
}

}  // namespace app

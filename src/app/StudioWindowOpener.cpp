#include "app/StudioWindowOpener.h"

#include "annotation/editor/look/BundledWallpapers.h"
#include "platform/QtMainThreadPoster.h"
#include "platform/linux/FfmpegMoviePlayer.h"
#include "platform/linux/PulseAudioOutput.h"
#include "studio/model/RecordingStudioModel.h"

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
          .isCloudConfigured = [] { return false; },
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
    services.isCloudConfigured = [] { return false; };
    services.temporaryFolder = fs::temp_directory_path();
    services.reader = m_services.movies;
    services.imageAnalysis = m_services.imageAnalysis;
    if (m_services.showNotice) {
        services.showNotice = [show = m_services.showNotice](const std::string& title, const std::string& detail) {
            show(notch::NotchNotice{.symbol = "exclamationmark.triangle",
                                    .title = title,
                                    .detail = detail,
                                    .duration = std::chrono::duration<double>(4)});
        };
    }
    return std::make_unique<studio::RecordingStudioModel>(url, std::move(services), player(), player());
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

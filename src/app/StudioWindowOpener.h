#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include <QPointer>

#include "foundation/SerialQueue.h"
#include "notch/NotchNotice.h"
#include "platform/linux/FfmpegCompositionReading.h"
#include "platform/linux/FfmpegMovieAssetProbe.h"
#include "studio/model/StudioModelServices.h"
#include "studio/view/RecordingStudioWindow.h"

namespace foundation {
class Clock;
class Scheduler;
}  // namespace foundation
namespace recorder {
class RecordingProjectStore;
class StudioProjectRegistry;
}  // namespace recorder

namespace platform {
class MovieReader;
class Pasteboard;
}  // namespace platform
namespace library {
class ScreenshotHistoryStore;
}
namespace preview {
class CloudUploadLink;
}

namespace app {

// Opens recording session folders in Studio windows: one window per folder (a folder already
// open comes to the front). Each window makes its own model on the real players. Main thread.
class StudioWindowOpener {
public:
    struct Services {
        foundation::Clock& clock;
        foundation::Scheduler& scheduler;
        platform::Defaults& defaults;
        recorder::StudioProjectRegistry& registry;
        recorder::RecordingProjectStore& projects;
        std::function<void()> openLibrary;
        std::function<void(const std::filesystem::path&)> dismissCards;
        // Decodes the stills a crossfade shows in the preview.
        const platform::MovieReader* movies = nullptr;
        // Shows a notice in the notch (a picture that couldn't be added).
        std::function<void(notch::NotchNotice)> showNotice;
        // Save, discard and delete, share: the recording's history rows, its cards (every card
        // with a file in the folder), the uploader and the clipboard; each may be missing.
        library::ScreenshotHistoryStore* history = nullptr;
        std::function<void(const std::filesystem::path&)> dismissCardsInFolder;
        preview::CloudUploadLink* uploader = nullptr;
        platform::Pasteboard* pasteboard = nullptr;
    };

    explicit StudioWindowOpener(Services services);
    ~StudioWindowOpener();

    studio::RecordingStudioWindow* open(const std::filesystem::path& sessionFolder);
    studio::RecordingStudioWindow* window(const std::filesystem::path& sessionFolder) const;

private:
    std::unique_ptr<studio::RecordingStudioModel> makeModel(const std::filesystem::path& url);
    studio::StudioShareServices shareServices();

    Services m_services;
    platform::FfmpegMovieAssetProbe m_probe;
    platform::FfmpegCompositionReading m_reading;
    foundation::SerialQueue m_mediaQueue{"studio-media"};
    studio::RecordingStudioEnvironment m_environment;
    std::map<std::string, QPointer<studio::RecordingStudioWindow>> m_windows;
};

}  // namespace app

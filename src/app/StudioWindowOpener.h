#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <QPointer>
#include <QRect>

#include "foundation/SerialQueue.h"
#include "notch/NotchNotice.h"
#include "platform/SpeechRecognizer.h"
#include "platform/linux/DBusNotifier.h"
#include "studio/export/ExportFeedback.h"
#include "studio/export/RecordingSessionRenderer.h"
#include "studio/model/StudioExportServices.h"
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
class AudioFileWriterFactory;
class AudioTranscoder;
class CompositionReading;
class ImageAnalysis;
class MovieAssetProbe;
class MovieReader;
class MovieSoundReader;
class MovieWriterFactory;
class Pasteboard;
class Workspace;
}  // namespace platform
namespace annotation {
class AnnotationWallpaperStore;
}
namespace library {
class ScreenshotHistoryStore;
}
namespace preview {
class CloudUploadLink;
}
namespace studio {
class RecordingStudioStylePresetStore;
class RecordingTimelineWaveformStore;
class SoundEffectsRenderer;
}

namespace app {

// The wallpapers the program ships, as the Studio names them.
studio::BundledWallpapers studioBundledWallpapers();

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
        // The movie back ends every window and export shares: the facts of a movie, its
        // frames and sound in composition, sound transcoding, and movie and sound writers.
        const platform::MovieAssetProbe& probe;
        const platform::CompositionReading& reading;
        const platform::AudioTranscoder& transcoder;
        platform::MovieWriterFactory& movieWriters;
        platform::AudioFileWriterFactory& soundWriters;
        std::function<void()> openLibrary;
        std::function<void(const std::filesystem::path&)> dismissCards;
        // Decodes the stills a crossfade shows in the preview.
        const platform::MovieReader* movies = nullptr;
        // Reads the recording's sound mixed down, for the clip strip's waveform; none: no waveform.
        const platform::MovieSoundReader* sound = nullptr;
        // Finds the person in camera pictures (cut-out and background blur); none: plain bubbles.
        platform::ImageAnalysis* imageAnalysis = nullptr;
        // The desktop's arrow, drawn where a recorded pointer names artwork its recording lacks.
        std::optional<recorder::PointerArtwork> fallbackPointer;
        // Shows a notice in the notch (a picture that couldn't be added).
        std::function<void(notch::NotchNotice)> showNotice;
        // The saved Studio looks every window shares.
        studio::RecordingStudioStylePresetStore* presets = nullptr;
        // Where exports are saved, the clipboard they go on and the file manager that shows
        // them; without them the Studio's export commands do nothing.
        std::function<std::filesystem::path()> exportFolder;
        platform::Pasteboard* pasteboard = nullptr;
        platform::Workspace* workspace = nullptr;
        // Save, discard and delete, share: the recording's history rows, its cards (every card
        // with a file in the folder) and the uploader; each may be missing.
        library::ScreenshotHistoryStore* history = nullptr;
        std::function<void(const std::filesystem::path&)> dismissCardsInFolder;
        preview::CloudUploadLink* uploader = nullptr;
        // The pictures the user chose as backdrops before, offered again in the side panel.
        annotation::AnnotationWallpaperStore* wallpapers = nullptr;
    };

    explicit StudioWindowOpener(Services services);
    ~StudioWindowOpener();

    // Brings the folder's window to the front, or opens one; a new window opens in `workArea`
    // (the work area of the screen the recording was made on) when given.
    studio::RecordingStudioWindow* open(const std::filesystem::path& sessionFolder,
                                        std::optional<QRect> workArea = std::nullopt);

    // What renders a saved session with its edits outside the Studio (the Library's and the
    // cards' shares, copies and exports): the Studio's own readers and writers, and the look
    // of recordings never opened in it.
    studio::RecordingSessionRenderer::Services sessionRendererServices();
    // The taskbar progress every export shares; none without export services.
    studio::DockExportProgressCoordinator* exportProgress() const { return m_dock.get(); }
    studio::RecordingStudioWindow* window(const std::filesystem::path& sessionFolder) const;
    // What the More menu's "Kestrel Capture Settings…" runs in every window.
    void setOpenSettings(std::function<void()> open) { m_environment.openSettings = std::move(open); }
    // Told of each window it makes, before the window shows (its application menu goes in).
    void setOnWindowMade(std::function<void(QMainWindow&)> made) { m_onWindowMade = std::move(made); }

private:
    std::unique_ptr<studio::RecordingStudioModel> makeModel(const std::filesystem::path& url);
    void makeExportServices();
    studio::StudioShareServices shareServices();

    Services m_services;
    std::function<void(QMainWindow&)> m_onWindowMade;
    std::unique_ptr<studio::SoundEffectsRenderer> m_effectsRenderer;
    // Declared after what its jobs use, so it finishes them before those go.
    foundation::SerialQueue m_mediaQueue{"studio-media"};
    studio::RecordingStudioEnvironment m_environment;
    // The Studio's exports: renderers, the notices and the taskbar progress of every window.
    std::unique_ptr<platform::DBusNotifier> m_notifier;
    std::unique_ptr<platform::DBusLauncher> m_launcher;
    std::unique_ptr<studio::DockExportProgressCoordinator> m_dock;
    std::unique_ptr<studio::RecordingExportNotificationDelegate> m_notifications;
    std::unique_ptr<studio::StudioExportServices> m_exports;
    foundation::SerialQueue m_exportQueue{"studio-export"};
    foundation::SerialQueue m_soundExportQueue{"studio-sound-export"};
    // The filmstrip caches by recording; they outlive the windows, which the destructor closes.
    std::map<std::string, std::unique_ptr<studio::RecordingTimelineThumbnailStore>> m_thumbnails;
    // The waveform of each open window's recording; it goes with the window.
    std::map<std::string, std::unique_ptr<studio::RecordingTimelineWaveformStore>> m_waveforms;
    std::map<std::string, QPointer<studio::RecordingStudioWindow>> m_windows;
    // Made on the speech queue by the first transcription, and used there only; the queue goes
    // first, finishing its work.
    // The local speech engines, made on first use; only on the speech queue.
    std::vector<platform::SpeechRecognizer*> speechEngines();
    std::optional<std::vector<std::unique_ptr<platform::SpeechRecognizer>>> m_speechEngines;
    foundation::SerialQueue m_speechQueue{"studio-speech"};
};

}  // namespace app

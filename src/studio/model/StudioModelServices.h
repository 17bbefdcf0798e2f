#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <QtCore/qnamespace.h>

#include "foundation/Uuid.h"
#include "recorder/PointerCaptureFile.h"
#include "studio/captions/RecordingTranscriptionService.h"
#include "studio/document/AnnotationBackgroundStyle.h"

namespace foundation {
class Clock;
class MainThreadPoster;
class Scheduler;
class SerialQueue;
}  // namespace foundation

namespace platform {
class AudioTranscoder;
class CompositionReading;
class Defaults;
class ImageAnalysis;
class MovieAssetProbe;
class MovieReader;
}  // namespace platform

namespace recorder {
class RecordingProjectStore;
class StudioProjectRegistry;
}  // namespace recorder

namespace studio {

class RecordingStudioStylePresetStore;
class RecordingTimelineThumbnailStore;
class RecordingTimelineWaveformStore;
class SoundEffectsRenderer;
struct StudioExportServices;

// Why a share's render or upload ended without its result: a cancellation shows nothing,
// anything else its sentence.
struct StudioShareFailure {
    bool cancelled = false;
    std::string description;
};

// What a share needs of the program besides the renderer of the exports: the uploader, the
// recording's history row, its cards and the clipboard. Any member may be empty: an empty
// upload fails the share, the others are skipped.
struct StudioShareServices {
    using UploadDone = std::function<void(std::expected<std::string, StudioShareFailure>)>;
    // Uploads `file` under the item id; `done` runs once, on the main thread, with the link.
    std::function<void(const foundation::Uuid& id, const std::filesystem::path& file,
                       const std::optional<std::string>& title, bool socialEnabled, UploadDone done)>
        upload;
    std::function<void(const foundation::Uuid& id)> cancelUpload;
    // The id of the history row whose session path is this standardized folder path.
    std::function<std::optional<foundation::Uuid>(const std::string& sessionPath)> historyItemID;
    // Records the link on the history row: the one with `item` when given, else the row of `file`.
    std::function<void(const std::string& link, const std::filesystem::path& file,
                       const std::optional<foundation::Uuid>& item)>
        recordLink;
    // Lets the cards of this file, or of every file of this recording folder, leave.
    std::function<void(const std::filesystem::path&)> dismissCards;
    // Puts the link on the clipboard as text.
    std::function<void(const std::string&)> copyLink;
};

// What a Studio model uses of the program, handed in by whoever makes it (the Studio window in
// the program, a test with fakes). References outlive the model; optional services may be null
// and then their work is skipped.
struct StudioModelServices {
    foundation::Clock& clock;
    foundation::Scheduler& scheduler;  // debounces on the monotonic clock
    foundation::MainThreadPoster& poster;
    foundation::SerialQueue& mediaQueue;  // movie probes and sound-effect renders
    const platform::MovieAssetProbe& probe;
    platform::Defaults& defaults;
    BundledWallpapers wallpapers;
    RecordingStudioStylePresetStore* presets = nullptr;
    recorder::StudioProjectRegistry* registry = nullptr;
    recorder::RecordingProjectStore* projects = nullptr;
    SoundEffectsRenderer* effectsRenderer = nullptr;
    // Converts imported music to AAC (on the media queue); none: music can't be imported
    // into a session folder.
    const platform::AudioTranscoder* transcoder = nullptr;
    RecordingTimelineThumbnailStore* thumbnails = nullptr;
    RecordingTimelineWaveformStore* waveform = nullptr;
    // Reads the voice track for the speech the music ducks under (on the media queue); none:
    // the music plays without ducking.
    const platform::CompositionReading* reading = nullptr;
    // An upload endpoint and token are set.
    std::function<bool()> isCloudConfigured;
    // Decodes the stills a crossfade shows in the preview (on the media queue); none: no stills.
    const platform::MovieReader* reader = nullptr;
    // Finds the person in camera pictures, for the preview's cut-out and background blur;
    // none: plain camera bubbles.
    platform::ImageAnalysis* imageAnalysis = nullptr;
    // The desktop's arrow ("pointer-default"), drawn where a recorded pointer names artwork
    // the recording doesn't hold; none: nothing is drawn there.
    std::optional<recorder::PointerArtwork> fallbackPointer;
    // Shows a notice, title and detail: a picture that could not be added, saved edits that
    // could not be read.
    std::function<void(const std::string&, const std::string&)> showNotice;
    // The folder the sound effects and pictures of a movie opened directly go in; empty: the
    // process's private temporary folder (foundation/TempFolder.h).
    std::filesystem::path temporaryFolder;
    // Movie, animated-image and sound exports; none: the export commands do nothing.
    StudioExportServices* exports = nullptr;

    // Cuts by text and crop.
    // Turns a movie's narration into words and caption lines in a language (none: the
    // system's); blocks, asking `isCancelled` between pieces of audio. Runs on `speechQueue`.
    // Either missing: captions can't be made.
    std::function<std::expected<Transcription, TranscriptionError>(
        const std::filesystem::path& movie, const std::optional<std::string>& language,
        const std::function<bool()>& isCancelled)>
        transcribe;
    foundation::SerialQueue* speechQueue = nullptr;
    // The keys held right now; none: the application's (QGuiApplication::queryKeyboardModifiers).
    std::function<Qt::KeyboardModifiers()> keyboardModifiers;

    // --- Save, discard and delete, share
    // A warning alert: its title, the detail and the error's sentence.
    std::function<void(const std::string& title, const std::string& detail, const std::string& error)>
        showFailureAlert;
    // A deleted recording leaves: the cards of files in its folder, then its history rows.
    std::function<void(const std::filesystem::path& folder)> dismissCardsInFolder;
    std::function<void(const std::filesystem::path& folder)> removeHistoryItems;
    StudioShareServices share;
};

}  // namespace studio

#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <QRectF>
#include <QSizeF>

#include "platform/CompositionReading.h"
#include "platform/MovieWriter.h"
#include "recorder/KeystrokeCaptionTimeline.h"
#include "recorder/PointerTimeline.h"
#include "studio/document/CursorStyle.h"
#include "studio/document/RecordingCameraScene.h"
#include "studio/document/RecordingClipTimeline.h"
#include "studio/document/RecordingMusicSettings.h"
#include "studio/document/RecordingPieceLook.h"
#include "studio/document/RecordingStudioStyle.h"
#include "studio/document/VideoCompressionSettings.h"
#include "studio/render/StudioAnnotation.h"
#include "studio/render/StudioCameraBubble.h"
#include "studio/render/StudioFrameCompositor.h"
#include "studio/render/StudioFrameViewport.h"
#include "studio/render/StudioSubtitleLayer.h"

namespace studio {

// Why a movie export ended without a movie. No case leaves a file behind.
struct RecordingStudioExportError {
    enum class Kind {
        writerFailed,  // with the writer's error, or none
        noVideoTrack,
        cancelled,
        invalidRange,  // the cut timeline is shorter than 0.12 s
        unreadable,    // a movie of the recording could not be read
    };
    Kind kind = Kind::writerFailed;
    std::optional<platform::MovieWriteError> writerError;
    std::optional<platform::MovieError> movieError;

    bool operator==(const RecordingStudioExportError&) const = default;
};
// "Writing the exported video failed.", "The recording has no video track.", "Export
// cancelled.", "Choose a longer trim range." or the platform's sentence.
std::string describe(const RecordingStudioExportError& error);

// Turns an edited recording into a finished MP4 or MOV movie in a private temporary folder:
// the screen movie cut and re-timed through the clip timeline, every frame composed by three
// compositors on their own threads (at most three frames in flight, appended in order), and
// the one audio mix of the Studio (recording at the user's volumes, voice clean-up, music
// ducked under speech, effects, or a replacement soundtrack) pulled beside it. Holds no state:
// each run has its own readers, writer, compositors and cancel flag.
namespace RecordingStudioExporter {

// Everything one export needs, fixed for the whole run.
struct Configuration {
    struct Music {
        std::filesystem::path url;
        RecordingMusicSettings settings;
    };
    struct SoundEffects {
        std::filesystem::path url;  // laid out on the screen movie's clock
        double volume = 1;
    };

    std::filesystem::path screenURL;
    std::optional<std::filesystem::path> cameraURL;
    double cameraOffset = 0;  // added to camera times to put them on the screen movie's clock
    RecordingStudioStyle style;
    std::optional<StudioLookTrack> lookTrack;
    // The zoom path and the reframing in one, as the compositor takes them; none: the recording
    // at rest.
    std::shared_ptr<const render::StudioFrameViewport> viewport;
    std::shared_ptr<const recorder::PointerTimeline> pointerTimeline;
    bool showsPressEffects = true;
    std::shared_ptr<const recorder::KeystrokeCaptionTimeline> keystrokeTimeline;
    RecordingKeystrokePlacement keystrokePlacement = RecordingKeystrokePlacement::bottomCenter;
    // The caption timeline, its bar style and the spoken-word timeline, as the caption layer
    // takes them.
    render::SubtitleLayerInputs subtitles;
    QSizeF canvasSize;  // before the resolution and codec limits; fixes the aspect
    QRectF videoCropRect{0, 0, 1, 1};
    RecordingClipTimeline clipTimeline;
    VideoCompressionSettings exportSettings;
    std::optional<std::filesystem::path> audioReplacementURL;
    double audioReplacementStart = 0;  // the replacement's second that plays at output 0
    RecordingAudioMix audioMix;
    std::optional<Music> music;
    std::optional<SoundEffects> soundEffects;
    std::optional<double> fitContentAspect;
    bool usesUniformPadding = false;
    std::vector<render::StudioAnnotation> annotations;
    std::vector<RecordingCameraScene> cameraScenes;
    std::shared_ptr<render::StudioCameraCutout> cameraCutout;  // none: plain camera bubbles

    // The two rules every configuration obeys: a hidden cursor draws no pointer, and a
    // replacement start that is negative or not finite is 0.
    [[nodiscard]] Configuration normalized() const;
};

// Set from any thread to stop an export; never reset.
class CancelFlag {
public:
    void cancel();
    [[nodiscard]] bool isCancelled() const;

private:
    mutable std::mutex m_lock;
    bool m_cancelled = false;  // guarded by m_lock
};

// What an export reads and writes with; all must outlive the run.
struct Services {
    const platform::CompositionReading& reading;
    platform::MovieWriterFactory& writers;
    // Where the movie goes; created when missing. Normally outputFolder().
    std::filesystem::path outputFolder;
    // The x264/x265 preset, chosen by the export benchmark (bench/studio/StudioExportBench): on two
    // cores a 1080p60 export keeps up with real time at ultrafast (1.05×), not at superfast (0.83×).
    std::string encoderPreset = "ultrafast";
};

// "StudioExports" in the process's private temporary folder (mode 0700).
[[nodiscard]] std::expected<std::filesystem::path, RecordingStudioExportError> outputFolder();

// Progress in 0 … 0.98 while frames are written (every tenth frame), then exactly 1.0 once
// the file is complete; called on the exporting thread.
using Progress = std::function<void(double)>;

// Runs the export on the calling thread (a worker) and returns the new movie's path. The flag
// is tested between frames and while waiting for the writer.
[[nodiscard]] std::expected<std::filesystem::path, RecordingStudioExportError> run(
    const Configuration& configuration, const CancelFlag& cancelFlag, const Progress& progress,
    const Services& services);

// What every compositor of an export's pool starts from: the even output size, the layout
// inputs, the pointer (none under a hidden cursor), the camera-scene span of the sanitised
// timeline, the frame rate, motion blur, the screen-cache switch read from the environment
// ("KESTRELCAPTURE_EXPORT_BYPASS_SCREEN_CACHE" exactly "1") and a frame step of 3.
[[nodiscard]] render::StudioFrameCompositorConfiguration compositorConfiguration(
    const Configuration& configuration, const RecordingClipTimeline& sanitizedTimeline, bool hasCamera,
    QSize outputSize, double framesPerSecond, bool motionBlur);

// round(duration × fps), at least 1.
[[nodiscard]] std::int64_t frameCount(double duration, double framesPerSecond);

}  // namespace RecordingStudioExporter

}  // namespace studio

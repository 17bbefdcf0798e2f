#include "studio/export/GIFRecording.h"

#include <cmath>
#include <system_error>

#include "recorder/CaptureManifest.h"
#include "recorder/RecordedPicture.h"
#include "studio/export/GIFEncoder.h"

namespace studio::GIFRecording {

namespace fs = std::filesystem;
using recorder::RecordingSession;

namespace {

GIFRecordingError noVideo() { return {describe(GIFEncoder::Error(GIFEncoder::GIFError::noVideo))}; }

void removeQuietly(const fs::path& file) {
    std::error_code ignored;
    fs::remove(file, ignored);
}

}  // namespace

RecordingStudioExporter::Configuration configuration(const RecordingSession& session,
                                                     const std::optional<recorder::CaptureManifest>& manifest,
                                                     double duration, QSizeF size, const GIFExportOptions& options,
                                                     const std::optional<recorder::PointerArtwork>& fallbackPointer) {
    RecordingStudioExporter::Configuration config;
    config.screenURL = session.fileURL(RecordingSession::kScreenMovie);
    config.style = RecordingStudioStyle::plain();
    config.canvasSize = size;
    config.videoCropRect = {0, 0, 1, 1};
    config.clipTimeline = RecordingClipTimeline::wholeSource(duration);
    config.exportSettings.quality = VideoCompressionQuality::high;
    config.exportSettings.speed = VideoCompressionSpeed::fast;
    config.exportSettings.codec = VideoCompressionCodec::h264;
    config.exportSettings.resolution = options.resolution;
    config.exportSettings.removeAudio = true;
    config.exportSettings.container = VideoExportContainer::mov;
    config.exportSettings.frameRate = VideoExportFrameRate::fps30;
    config.exportSettings.motionBlurEnabled = false;
    config.audioMix = {1, 1, 1, false};
    config.fitContentAspect = size.height() > 0 ? std::optional(size.width() / size.height()) : std::nullopt;
    config.usesUniformPadding = true;

    // The pointer is drawn only when it was recorded beside the movie rather than into it.
    const bool drawn = manifest && manifest->pointerSynthesized.value_or(false);
    config.showsPressEffects = drawn && manifest->pressEffectsBaked == false;
    if (drawn) {
        const auto recorded = session.readRecord<recorder::PointerCaptureFile>(RecordingSession::kInput);
        const recorder::PointerCaptureFile capture = recorder::pointerForMovie(
            recorded.value_or(recorder::PointerCaptureFile{}), manifest, size, duration);
        if (!capture.travel.empty() || !capture.presses.empty()) {
            config.pointerTimeline = std::make_shared<const recorder::PointerTimeline>(recorder::PointerTimeline::make(
                capture, duration, size, CursorSmoothing::smooth, fallbackPointer, std::nullopt, &config.clipTimeline));
        }
    }
    return config.normalized();
}

std::expected<fs::path, GIFRecordingError> makeGIF(const RecordingSession& session, const GIFExportOptions& options,
                                                   const Services& services,
                                                   const RecordingStudioExporter::CancelFlag& cancel) {
    const auto manifest = session.readRecord<recorder::CaptureManifest>(RecordingSession::kManifest);
    const auto screen = services.probe.probeAsset(session.fileURL(RecordingSession::kScreenMovie));
    if (!screen || !(screen->duration > 0) || !std::isfinite(screen->duration)) return std::unexpected(noVideo());
    const QSizeF natural(screen->naturalWidth, screen->naturalHeight);
    QSizeF size = manifest ? recorder::recordedPictureSize(*manifest, natural).value_or(QSizeF()) : QSizeF();
    if (!(size.width() > 0) || !(size.height() > 0)) {
        if (!screen->firstTrack(platform::MovieTrackKind::video)) return std::unexpected(noVideo());
        size = QSizeF(screen->naturalWidth, screen->naturalHeight);
    }
    if (!(size.width() > 0) || !(size.height() > 0)) return std::unexpected(noVideo());

    const auto config = configuration(session, manifest, screen->duration, size, options, services.fallbackPointer);
    const RecordingStudioExporter::Services exportServices{services.reading, services.writers, services.outputFolder,
                                                           services.encoderPreset};
    const auto movie = RecordingStudioExporter::run(config, cancel, {}, exportServices);
    if (!movie) return std::unexpected(GIFRecordingError{describe(movie.error())});

    const auto gif = GIFExportOptions::temporaryOutputURL(GIFExportOptions::Kind::gif);
    if (!gif) {
        removeQuietly(*movie);
        return std::unexpected(GIFRecordingError{gif.error().description});
    }
    const auto encoded = GIFEncoder::encodeFrames(services.movieReader, *movie, *gif, static_cast<int>(options.frameRate),
                                                  GIFExportOptions::Kind::gif, {},
                                                  [&cancel] { return cancel.isCancelled(); });
    if (!encoded) {
        removeQuietly(*gif);
        removeQuietly(*movie);
        return std::unexpected(GIFRecordingError{describe(encoded.error())});
    }
    removeQuietly(*movie);
    return *gif;
}

}  // namespace studio::GIFRecording

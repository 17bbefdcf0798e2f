#include "studio/export/RecordingSessionRenderer.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <stop_token>
#include <system_error>

#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/Uuid.h"
#include "recorder/KeystrokeCaptionTimeline.h"
#include "recorder/RecordedPicture.h"
#include "studio/audio/RecordingSoundEffects.h"
#include "studio/captions/KaraokeTimeline.h"
#include "studio/captions/SubtitleTimeline.h"
#include "studio/document/RecordingPieceLook.h"
#include "studio/document/RecordingStudioLayout.h"
#include "studio/document/StoredRecordingStudioStyle.h"
#include "studio/render/SegmentedCameraCutout.h"
#include "studio/render/StudioAnnotation.h"
#include "studio/zoom/ZoomCueSynthesizer.h"

namespace studio::RecordingSessionRenderer {

namespace fs = std::filesystem;
using recorder::RecordingSession;
using Error = RecordingSessionRenderError;

namespace {

constexpr double kIdleHideDelay = 1.5;

Error noVideoTrack() {
    return {Error::Kind::noVideoTrack, describe(RecordingStudioExportError{RecordingStudioExportError::Kind::noVideoTrack})};
}

// A file an edit document names in the session folder. Only a plain file name counts: a
// document must not reach files elsewhere on disk, since renders get uploaded.
std::optional<fs::path> sessionFile(const fs::path& folder, const std::optional<std::string>& name) {
    if (!name || !render::StudioAnnotationImages::isPlainFileName(*name)) return std::nullopt;
    const fs::path file = folder / *name;
    std::error_code error;
    if (!fs::is_regular_file(file, error)) return std::nullopt;
    return file;
}

// Synthesises the click, key and zoom sounds into a new file; none when there is nothing to
// hear or the synthesis fails.
std::optional<fs::path> renderSoundEffects(const recorder::PointerCaptureFile& capture,
                                           const std::vector<zoom::ZoomCue>& zoomCues,
                                           const RecordingSoundEffectsSettings& settings, double duration,
                                           const Services& services) {
    const auto events = RecordingSoundEffects::Events(capture, zoomCues, settings);
    if (events.isEmpty() || !(duration > 0)) return std::nullopt;
    std::string id = foundation::Uuid::make().toString();
    std::ranges::transform(id, id.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    std::error_code error = foundation::createFolders(services.temporaryFolder);
    const fs::path file = services.temporaryFolder / ("sound-effects-" + id + ".m4a");
    if (!RecordingSoundEffects::render(events, file, duration, services.soundWriters)) {
        fs::remove(file, error);
        return std::nullopt;
    }
    return file;
}

// The crop a document asks for, or the whole frame.
QRectF documentCrop(const std::optional<RecordingEditDocument>& document) {
    if (!document || !document->videoCropRect) return {0, 0, 1, 1};
    const UnitRect& stored = *document->videoCropRect;
    return normalizedVideoCrop(QRectF(stored.x, stored.y, stored.width, stored.height));
}

}  // namespace

RecordingStudioStyle newRecordingStyle(const std::optional<StoredRecordingStudioStyle>& presetStyle,
                                       const RecordingStudioStyle& rememberedLook, const BundledWallpapers& wallpapers) {
    if (presetStyle) return styleFromStored(*presetStyle, wallpapers).replacingCameraOnlyLayout();
    return rememberedLook;
}

std::expected<QSizeF, Error> renderSize(const platform::MovieAssetFacts& screen,
                                        const std::optional<recorder::CaptureManifest>& manifest) {
    const QSizeF movie(std::abs(screen.naturalWidth), std::abs(screen.naturalHeight));
    if (manifest) {
        if (const auto size = recorder::recordedPictureSize(*manifest, movie)) return *size;
    }
    if (!screen.firstTrack(platform::MovieTrackKind::video) || screen.naturalWidth <= 0 || screen.naturalHeight <= 0) {
        return std::unexpected(noVideoTrack());
    }
    return movie;
}

Plan makePlan(const Inputs& inputs, const Services& services) {
    const auto& manifest = inputs.manifest;
    const auto& document = inputs.document;
    const double w = inputs.renderSize.width();
    const double h = inputs.renderSize.height();
    const double duration = inputs.duration;
    const bool synthesized = manifest && manifest->pointerSynthesized.value_or(false);
    Plan plan;
    auto& config = plan.configuration;

    // Pointer, measured in the video's pixels.
    const recorder::PointerCaptureFile capture = recorder::pointerForMovie(
        inputs.pointerCapture.value_or(recorder::PointerCaptureFile{}), manifest, inputs.renderSize, duration);

    // Look.
    RecordingStudioStyle style = document ? styleFromStored(document->style, services.wallpapers) : services.newRecordingStyle;
    if (!inputs.hasCamera) style.camera.isVisible = false;

    // Zooms and clips.
    RecordingClipTimeline clips;
    if (!document) {
        plan.zoomsOn = true;
        plan.zoomCues = inputs.startingZooms ? *inputs.startingZooms
                                             : zoom::ZoomCueSynthesizer::synthesize(capture, duration);
        clips = RecordingClipTimeline::wholeSource(duration);
    } else {
        plan.zoomsOn = document->zoomEnabled;
        for (const auto& kept : document->zoomCues) {
            if (auto cue = zoom::ZoomCue::fromKept(kept)) plan.zoomCues.push_back(*cue);
        }
        clips = RecordingClipTimeline::ofDocument(*document, duration);
    }
    plan.zoomViewport = plan.zoomsOn ? std::make_shared<const zoom::ViewportTimeline>(plan.zoomCues, capture, clips)
                                     : std::make_shared<const zoom::ViewportTimeline>();

    // Press effects and keystrokes.
    bool pressEffects = false;
    if (synthesized && manifest && manifest->pressEffectsBaked == false) {
        pressEffects = document && document->showsClickEffects ? *document->showsClickEffects
                                                               : manifest->pressEffectsEnabled.value_or(true);
    }
    const bool keystrokes = document && document->showsKeystrokes.value_or(false) && !capture.keystrokes.empty();

    // The pointer: drawn only when it was recorded beside the movie; it aims the framing either way.
    std::shared_ptr<const recorder::PointerTimeline> pointer;
    if (!capture.travel.empty() || !capture.presses.empty()) {
        pointer = std::make_shared<const recorder::PointerTimeline>(recorder::PointerTimeline::make(
            capture, duration, inputs.renderSize, style.cursorSmoothing, services.fallbackPointer,
            style.hidesIdleCursor ? std::optional(kIdleHideDelay) : std::nullopt, &clips));
        plan.hasPointerTimeline = true;
    }

    // Sound.
    const auto replacement = document ? sessionFile(inputs.folder, document->replacementAudioFileName) : std::nullopt;
    if (document && document->backgroundMusic) {
        if (const auto music = sessionFile(inputs.folder, document->backgroundMusic->fileName)) {
            config.music = RecordingStudioExporter::Configuration::Music{*music, *document->backgroundMusic};
        }
    }
    const RecordingSoundEffectsSettings sounds =
        document ? document->soundEffects.value_or(RecordingSoundEffectsSettings{}) : RecordingSoundEffectsSettings{};
    if ((sounds.clicks || sounds.typing || sounds.zooms) && !replacement) {
        plan.soundEffectsFile = renderSoundEffects(
            capture, plan.zoomsOn ? plan.zoomCues : std::vector<zoom::ZoomCue>{}, sounds, duration, services);
    }

    // Captions.
    const bool subtitlesOn = !document || document->showsSubtitles.value_or(true);
    const auto cues = document ? document->subtitleCues.value_or(std::vector<RecordingSubtitleCue>{})
                               : std::vector<RecordingSubtitleCue>{};
    const auto words = document ? document->subtitleWords.value_or(std::vector<RecordingTranscriptWord>{})
                                : std::vector<RecordingTranscriptWord>{};
    if (subtitlesOn && !cues.empty()) config.subtitles.subtitles = std::make_shared<const SubtitleTimeline>(cues);
    if (subtitlesOn && !cues.empty() && !words.empty()) {
        config.subtitles.karaoke = std::make_shared<const KaraokeTimeline>(cues, words);
    }
    config.subtitles.style = document ? document->subtitleBarStyle() : SubtitleBarStyle{};

    // Clip looks; the first look of a repeated clip wins.
    PieceLookTable looks;
    if (document) {
        for (const auto& stored : document->pieceLooks.value_or(std::vector<StoredPieceLook>{})) {
            looks.try_emplace(stored.pieceID, pieceLookFromStored(stored, services.wallpapers));
        }
    }
    config.lookTrack = StudioLookTrack::make(style, looks, clips);

    // Framing, canvas and crop.
    const ExportAspectPreset preset =
        document ? document->exportAspectPreset().value_or(ExportAspectPreset::original) : ExportAspectPreset::original;
    const bool fit = document && document->exportAspectMode == "fit";
    if (!fit) plan.reframe = ReframeTrack::make(preset, *plan.zoomViewport, pointer.get(), inputs.renderSize, clips.duration());
    if (h > 0 && (preset == ExportAspectPreset::original || fit)) config.fitContentAspect = w / h;
    const QRectF crop = documentCrop(document);
    config.videoCropRect = crop;
    if (preset != ExportAspectPreset::original) {
        config.canvasSize = outputSize(preset, inputs.renderSize);
    } else {
        config.canvasSize = ownShapeCanvasSize(style, looks, clips, inputs.renderSize, crop, inputs.hasCamera);
    }

    config.screenURL = inputs.folder / RecordingSession::kScreenMovie;
    if (inputs.hasCamera) config.cameraURL = inputs.folder / RecordingSession::kCameraMovie;
    if (inputs.hasCamera && services.imageAnalysis) {
        config.cameraCutout = std::make_shared<render::SegmentedCameraCutout>(
            *services.imageAnalysis, render::SegmentedCameraCutout::PersonQuality::accurate);
    }
    config.cameraOffset = manifest ? manifest->cameraLeadIn.value_or(0) : 0;
    config.style = style;
    config.viewport = render::makeFrameViewport(plan.zoomViewport, plan.reframe);
    if (synthesized) config.pointerTimeline = pointer;
    config.showsPressEffects = pressEffects;
    if (keystrokes) config.keystrokeTimeline = std::make_shared<const recorder::KeystrokeCaptionTimeline>(capture.keystrokes);
    config.keystrokePlacement =
        document ? document->keystrokeCaptionPlacement() : RecordingKeystrokePlacement::bottomCenter;
    config.clipTimeline = clips;
    config.exportSettings = document ? document->exportSettings.value_or(VideoCompressionSettings{}) : VideoCompressionSettings{};
    config.audioReplacementURL = replacement;
    config.audioReplacementStart = 0;
    config.audioMix = document ? document->audioMix() : RecordingAudioMix{1, 1, 1, true};
    if (plan.soundEffectsFile) {
        config.soundEffects = RecordingStudioExporter::Configuration::SoundEffects{*plan.soundEffectsFile, sounds.volume};
    }
    config.usesUniformPadding = preset == ExportAspectPreset::original;
    if (document && document->annotations) {
        config.annotations = render::decodeAnnotations(*document->annotations);
    }
    if (document) config.cameraScenes = document->cameraScenes.value_or(std::vector<RecordingCameraScene>{});
    config = config.normalized();
    return plan;
}

std::optional<RecordingEditDocument> readEditDocument(const RecordingSession& session) {
    if (auto draft = session.readRecord<RecordingEditDocument>(RecordingSession::kEditDraft)) return draft;
    return session.readRecord<RecordingEditDocument>(RecordingSession::kEdit);
}

std::expected<fs::path, Error> render(const RecordingSession& session, const Progress& progress,
                                      const Services& services, const foundation::CancellationToken& cancel) {
    const auto manifest = session.readRecord<recorder::CaptureManifest>(RecordingSession::kManifest);
    const bool synthesized = manifest && manifest->pointerSynthesized.value_or(false);
    const auto document = readEditDocument(session);
    const bool hasCamera = session.hasCameraRecording();
    const auto startingZooms = session.readRecord<std::vector<zoom::ZoomCue>>(RecordingSession::kStartingZooms);
    if (!hasCamera && !synthesized && !document && !startingZooms) {
        return session.fileURL(RecordingSession::kScreenMovie);
    }
    if (auto current = session.upToDateExportURL(document)) return *current;

    // The screen movie must have a length; the picture size comes later.
    const auto screen = services.probe.probeAsset(session.fileURL(RecordingSession::kScreenMovie));
    if (!screen) {
        // Our probe folds "no length" into Unreadable.
        if (screen.error() == platform::MovieError::Unreadable) return std::unexpected(noVideoTrack());
        return std::unexpected(Error{Error::Kind::unreadable, std::string(platform::describe(screen.error()))});
    }
    if (!(screen->duration > 0) || !std::isfinite(screen->duration)) return std::unexpected(noVideoTrack());
    if (hasCamera) {
        const auto camera = services.probe.probeAsset(session.fileURL(RecordingSession::kCameraMovie));
        if (camera && !camera->firstTrack(platform::MovieTrackKind::video)) {
            return std::unexpected(Error{Error::Kind::missingCameraTrack,
                                         "The camera recording does not contain a readable video track."});
        }
        if (!camera) {
            return std::unexpected(Error{Error::Kind::unreadable, std::string(platform::describe(camera.error()))});
        }
    }
    const auto size = renderSize(*screen, manifest);
    if (!size) return std::unexpected(size.error());

    const Inputs inputs{session.directoryURL(),
                        manifest,
                        document,
                        startingZooms,
                        session.readRecord<recorder::PointerCaptureFile>(RecordingSession::kInput),
                        screen->duration,
                        *size,
                        hasCamera};
    const Plan plan = makePlan(inputs, services);
    const auto removeSoundEffects = [&plan] {
        if (!plan.soundEffectsFile) return;
        std::error_code ignored;
        fs::remove(*plan.soundEffectsFile, ignored);
    };

    const RecordingStudioExporter::Services exportServices{services.reading, services.writers, services.outputFolder,
                                                           services.encoderPreset};
    RecordingStudioExporter::CancelFlag cancelFlag;
    // Runs at once when the token is cancelled already, else on the thread that cancels it.
    const std::stop_callback relay(cancel.stopToken(), [&cancelFlag] { cancelFlag.cancel(); });
    const auto movie = RecordingStudioExporter::run(
        plan.configuration, cancelFlag,
        [&progress](double fraction) {
            if (progress) progress(fraction);
        },
        exportServices);
    if (!movie) {
        removeSoundEffects();
        const bool stopped = movie.error().kind == RecordingStudioExportError::Kind::cancelled;
        return std::unexpected(Error{stopped ? Error::Kind::cancelled : Error::Kind::exportFailed,
                                     describe(movie.error())});
    }
    auto adopted = session.adoptExport(*movie, document);
    removeSoundEffects();
    if (!adopted) {
        std::error_code ignored;
        fs::remove(*movie, ignored);
        foundation::log::notice("A rendered recording could not be kept: " + adopted.error().description);
        return std::unexpected(Error{Error::Kind::adoptFailed, adopted.error().description});
    }
    return *adopted;
}

}  // namespace studio::RecordingSessionRenderer

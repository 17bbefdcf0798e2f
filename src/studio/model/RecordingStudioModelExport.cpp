// The Studio's exports: the part marked on the timeline and the exported files' names, the
// frame renderer's configuration of the edit, and the movie, animated-image and sound-only
// exports with their states, taskbar progress and what follows a saved file.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <QPointer>

#include "foundation/Log.h"
#include "recorder/RecordingProjectMetadata.h"
#include "studio/model/RecordingStudioModel.h"

namespace studio {

namespace fs = std::filesystem;

namespace {

constexpr double kMinimumPartLength = 0.5;
constexpr double kWholeRecordingTolerance = 0.01;
constexpr double kDefaultPartShare = 0.25;
constexpr double kShortestDefaultPart = 3;
constexpr double kIdleCursorDelay = 1.5;

std::string trimmedText(const std::string& text) {
    const auto begin = text.find_first_not_of(" \t\r\n\v\f");
    if (begin == std::string::npos) return {};
    const auto end = text.find_last_not_of(" \t\r\n\v\f");
    return text.substr(begin, end - begin + 1);
}

std::shared_ptr<const zoom::ViewportTimeline> neutralViewport() {
    static const auto neutral = std::make_shared<const zoom::ViewportTimeline>();
    return neutral;
}

}  // namespace

std::string exportTimeLabel(double seconds) {
    const long long n = std::isfinite(seconds) ? std::llround(seconds) : 0;
    char text[32];
    std::snprintf(text, sizeof text, "%lld.%02lld", n / 60, std::llabs(n % 60));
    return text;
}

// --- The part and the file names ------------------------------------------------------------

std::optional<TimeRange> RecordingStudioModel::normalizedExportRange(double start, double end) const {
    if (!std::isfinite(start) || !std::isfinite(end) || !(m_duration > 0)) return std::nullopt;
    const double s = std::min(start > 0 ? start : 0.0, m_duration);
    const double e = std::min(std::max(end, s), m_duration);
    if (e - s < kMinimumPartLength) return std::nullopt;
    if (s <= kWholeRecordingTolerance && e >= m_duration - kWholeRecordingTolerance) return std::nullopt;
    return TimeRange{s, e};
}

void RecordingStudioModel::selectDefaultExportPart() {
    if (!(m_duration > kMinimumPartLength)) return;
    const double length = std::min(std::max(m_duration * kDefaultPartShare, kShortestDefaultPart), m_duration);
    const double start = std::min(m_currentTime, std::max(0.0, m_duration - length));
    const double end = std::min(start + length, m_duration);
    write(StudioProperty::exportRange, m_exportRange, std::optional(TimeRange{start, end}));
}

void RecordingStudioModel::startPartAtPlayhead() {
    const double end = m_exportRange ? m_exportRange->upper : m_duration;
    const double s = std::min(m_currentTime, std::max(0.0, end - kMinimumPartLength));
    const double e = std::max(end, s + kMinimumPartLength);
    setExportRange(TimeRange{s, e});
}

void RecordingStudioModel::endPartAtPlayhead() {
    const double start = m_exportRange ? m_exportRange->lower : 0.0;
    const double e = std::max(m_currentTime, start + kMinimumPartLength);
    const double s = std::min(e - kMinimumPartLength, start);
    setExportRange(TimeRange{s, e});
}

std::string RecordingStudioModel::exportTitle() const {
    if (m_session) {
        const auto metadata = m_session->readRecord<recorder::RecordingProjectMetadata>("project.json");
        if (metadata && metadata->displayName) {
            const std::string name = trimmedText(*metadata->displayName);
            if (!name.empty()) {
                const auto* exports = m_services.exports;
                return exports && exports->sanitizedFileName ? exports->sanitizedFileName(name) : name;
            }
        }
        return m_session->directoryURL().stem().string();
    }
    return screenMovieURL().stem().string();
}

namespace {

std::string movieExtension(const VideoCompressionSettings& settings) {
    return settings.container == VideoExportContainer::mp4 ? "mp4" : "mov";
}

}  // namespace

std::string RecordingStudioModel::exportFileName() const {
    const std::string extension = movieExtension(m_exportSettings);
    if (m_session) return exportTitle() + "." + extension;
    return screenMovieURL().stem().string() + "." + extension;
}

std::string RecordingStudioModel::exportFileName(double partStart, double partEnd) const {
    return exportTitle() + " (" + exportTimeLabel(partStart) + "\u2013" + exportTimeLabel(partEnd) + ")." +
           movieExtension(m_exportSettings);
}

// --- The render's configuration -------------------------------------------------------------

RecordingStudioExporter::Configuration RecordingStudioModel::makeExportConfiguration(
    std::optional<VideoCompressionSettings> settings, std::optional<TimeRange> range) {
    // The part and its own cut list; a part that leaves nothing is the whole edit.
    std::optional<TimeRange> part;
    RecordingClipTimeline clips = m_clipTimeline;
    if (const auto normalized = range ? normalizedExportRange(range->lower, range->upper) : std::nullopt) {
        auto segments = m_clipTimeline.exportPart(normalized->lower, normalized->upper);
        if (segments && !segments->empty()) {
            clips.segments = std::move(*segments);
            part = normalized;
        }
    }

    // Zooms: what is timed in editor time is rebuilt over the part's cut list.
    std::shared_ptr<const zoom::ViewportTimeline> viewport = neutralViewport();
    if (!part) {
        if (m_zoomEnabled) viewport = m_viewportTimeline;
    } else if (m_zoomEnabled && m_sourceDuration > 0) {
        viewport = std::make_shared<const zoom::ViewportTimeline>(m_zoomCues, m_pointerCapture, clips);
    }

    // The pointer: only over a movie that does not show the system cursor.
    const bool synthesized = m_manifest && m_manifest->pointerSynthesized.value_or(false);
    std::shared_ptr<const recorder::PointerTimeline> pointer;
    if (synthesized && !part) {
        pointer = m_pointerTimeline;
    } else if (synthesized && m_sourceDuration > 0) {
        pointer = std::make_shared<const recorder::PointerTimeline>(recorder::PointerTimeline::make(
            m_pointerCapture, m_sourceDuration, m_videoSize, m_style.cursorSmoothing, std::nullopt,
            m_style.hidesIdleCursor ? std::optional(kIdleCursorDelay) : std::nullopt, &clips));
    }

    // Framing into another shape.
    const bool original = m_exportAspect == ExportAspectPreset::original;
    const bool reframed = !original && m_exportAspectMode == ExportAspectContentMode::fill;
    std::optional<ReframeTrack> reframe;
    if (reframed && !part) {
        reframe = makeReframeTrack();
    } else if (reframed) {
        const auto focus = reframeFocusPointer(pointer, clips);
        reframe = ReframeTrack::make(m_exportAspect, *viewport, focus.get(), m_videoSize, clips.duration());
    }

    // The camera movie, when the camera shows anywhere in the edit.
    const bool cameraShows =
        m_style.camera.isVisible || !m_cameraScenes.empty() ||
        std::ranges::any_of(m_pieceLooks, [](const auto& entry) { return entry.second.camera && entry.second.camera->isVisible; });

    RecordingStudioExporter::Configuration configuration;
    configuration.screenURL = screenMovieURL();
    if (m_hasCameraVideo && m_session && cameraShows) {
        configuration.cameraURL = m_session->directoryURL() / recorder::RecordingSession::kCameraMovie;
    }
    configuration.cameraOffset = m_cameraOffset;
    configuration.style = m_style;
    configuration.lookTrack = StudioLookTrack::make(m_style, m_pieceLooks, clips);
    configuration.viewport = render::makeFrameViewport(viewport, reframe);
    if (!m_style.hidesCursor) configuration.pointerTimeline = pointer;
    configuration.showsPressEffects = m_showsClickEffects && canEditPressEffects();
    if (m_showsKeystrokes && !m_keystrokeTimeline->events().empty()) {
        configuration.keystrokeTimeline = m_keystrokeTimeline;
    }
    configuration.keystrokePlacement = m_keystrokePlacement;
    if (m_showsSubtitles && !m_subtitleTimeline.cues().empty()) {
        configuration.subtitles.subtitles = std::make_shared<const SubtitleTimeline>(m_subtitleTimeline);
        if (!m_karaokeTimeline->isEmpty()) configuration.subtitles.karaoke = m_karaokeTimeline;
    }
    configuration.subtitles.style = m_subtitleStyle;
    configuration.canvasSize = canvasSize();
    configuration.videoCropRect = QRectF(m_videoCropRect.x, m_videoCropRect.y, m_videoCropRect.width, m_videoCropRect.height);
    configuration.clipTimeline = clips;
    configuration.exportSettings = settings.value_or(m_exportSettings);
    const double partStart = part ? part->lower : 0.0;
    if (m_replacementAudio) {
        // A replacement soundtrack is the export's only sound.
        configuration.audioReplacementURL = m_replacementAudio->url;
        configuration.audioReplacementStart = std::isfinite(partStart) && partStart > 0 ? partStart : 0.0;
    } else {
        if (m_music) configuration.music = exportMusic(*m_music, partStart);
        if (m_soundEffectsFile) {
            configuration.soundEffects =
                RecordingStudioExporter::Configuration::SoundEffects{m_soundEffectsFile->url, m_soundEffects.volume};
        }
    }
    configuration.audioMix = audioMix();
    if ((original || !reframed) && m_videoSize.height() > 0) {
        configuration.fitContentAspect = m_videoSize.width() / m_videoSize.height();
    }
    configuration.usesUniformPadding = original;
    configuration.annotations = decodedAnnotations();
    configuration.cameraScenes = m_cameraScenes;
    return configuration.normalized();
}

std::optional<ReframeTrack> RecordingStudioModel::makeReframeTrack() {
    if (m_exportAspect == ExportAspectPreset::original || m_exportAspectMode == ExportAspectContentMode::fit) {
        return std::nullopt;
    }
    const auto focus = resolveReframeFocus();
    const auto viewport = m_zoomEnabled ? m_viewportTimeline : neutralViewport();
    return ReframeTrack::make(m_exportAspect, *viewport, focus.get(), m_videoSize, m_duration);
}

std::shared_ptr<const recorder::PointerTimeline> RecordingStudioModel::reframeFocusPointer(
    std::shared_ptr<const recorder::PointerTimeline> pointer, const RecordingClipTimeline& clipTimeline) const {
    if (pointer) return pointer;
    if (m_pointerCapture.travel.empty() && m_pointerCapture.presses.empty()) return nullptr;
    return std::make_shared<const recorder::PointerTimeline>(
        recorder::PointerTimeline::make(m_pointerCapture, m_sourceDuration, pointerReferenceSize(), CursorSmoothing::smooth,
                                        std::nullopt, std::nullopt, &clipTimeline));
}

RecordingStudioExporter::Configuration::Music RecordingStudioModel::exportMusic(const RecordingBackgroundMusic& music,
                                                                                double partStart) {
    RecordingMusicSettings settings = music.settings;
    const double x = partStart;
    settings.songStart += settings.videoStart ? std::max(0.0, x - *settings.videoStart) : std::max(0.0, x);
    settings.videoStart = std::max(0.0, settings.videoStart.value_or(0) - x);
    if (settings.videoEnd) settings.videoEnd = *settings.videoEnd - x;
    return {music.url, std::move(settings)};
}

std::optional<fs::path> RecordingStudioModel::reusableExportURL() const {
    const char* bypass = std::getenv("KESTRELCAPTURE_EXPORT_BYPASS_CACHE");
    if (bypass && std::string_view(bypass) == "1") return std::nullopt;
    if (!m_session) return std::nullopt;
    return m_session->upToDateExportURL(makeEditDocument());
}

}  // namespace studio

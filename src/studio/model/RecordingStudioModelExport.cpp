// The Studio's exports: the part marked on the timeline and the exported files' names, the
// frame renderer's configuration of the edit, and the movie, animated-image and sound-only
// exports with their states, taskbar progress and what follows a saved file.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <QPointer>

#include "foundation/Log.h"
#include "recorder/RecordingProjectMetadata.h"
#include "studio/captions/SubtitleCueBuilder.h"
#include "studio/export/ExportFeedback.h"
#include "studio/export/ExportSpeed.h"
#include "studio/model/RecordingStudioModel.h"
#include "studio/render/SegmentedCameraCutout.h"

namespace studio {

namespace fs = std::filesystem;

namespace {

constexpr double kMinimumPartLength = 0.5;
constexpr double kWholeRecordingTolerance = 0.01;
constexpr double kDefaultPartShare = 0.25;
constexpr double kShortestDefaultPart = 3;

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
            const std::string name = trimmed(*metadata->displayName, true);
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

std::string RecordingStudioModel::exportPartTitle(double partStart, double partEnd) const {
    return exportTitle() + " (" + exportTimeLabel(partStart) + "\u2013" + exportTimeLabel(partEnd) + ")";
}

std::string RecordingStudioModel::exportFileName(double partStart, double partEnd) const {
    return exportPartTitle(partStart, partEnd) + "." + movieExtension(m_exportSettings);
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
    std::shared_ptr<const zoom::ViewportTimeline> viewport = zoomViewport();
    if (part) {
        viewport = m_zoomEnabled && m_sourceDuration > 0
                       ? std::make_shared<const zoom::ViewportTimeline>(m_zoomCues, m_pointerCapture, clips,
                                                                        *m_viewportTimeline)
                       : neutralViewport();
    }

    // The pointer: only over a movie that does not show the system cursor.
    const bool synthesized = m_manifest && m_manifest->pointerSynthesized.value_or(false);
    std::shared_ptr<const recorder::PointerTimeline> pointer;
    if (synthesized && !part) {
        pointer = m_pointerTimeline;
    } else if (synthesized && m_sourceDuration > 0) {
        pointer = makeSynthesizedPointerTimeline(clips);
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
        // The person of a cut-out camera and the background of a blurred one, as the preview
        // finds them; the export asks for the finer mask of the person.
        if (m_services.imageAnalysis) {
            configuration.cameraCutout = std::make_shared<render::SegmentedCameraCutout>(
                *m_services.imageAnalysis, render::SegmentedCameraCutout::PersonQuality::accurate);
        }
    }
    configuration.cameraOffset = m_cameraOffset;
    configuration.style = m_style;
    configuration.lookTrack = StudioLookTrack::make(m_style, m_pieceLooks, clips);
    configuration.viewport = render::makeFrameViewport(viewport, reframe);
    if (!m_style.hidesCursor) configuration.pointerTimeline = pointer;
    configuration.showsPressEffects = drawsPressEffects();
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

std::shared_ptr<const zoom::ViewportTimeline> RecordingStudioModel::neutralViewport() {
    static const auto neutral = std::make_shared<const zoom::ViewportTimeline>();
    return neutral;
}

std::shared_ptr<const zoom::ViewportTimeline> RecordingStudioModel::zoomViewport() const {
    return m_zoomEnabled ? m_viewportTimeline : neutralViewport();
}

std::optional<ReframeTrack> RecordingStudioModel::makeReframeTrack() {
    if (m_exportAspect == ExportAspectPreset::original || m_exportAspectMode == ExportAspectContentMode::fit) {
        return std::nullopt;
    }
    const auto focus = resolveReframeFocus();
    return ReframeTrack::make(m_exportAspect, *zoomViewport(), focus.get(), m_videoSize, m_duration);
}

std::shared_ptr<const recorder::PointerTimeline> RecordingStudioModel::reframeFocusPointer(
    std::shared_ptr<const recorder::PointerTimeline> pointer, const RecordingClipTimeline& clipTimeline) const {
    if (pointer) return pointer;
    return makeFocusPointerTimeline(clipTimeline);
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
    return m_session->upToDateExportURL(storedForm(makeEditDocument()));
}

// --- Movie, animated-image and sound exports ------------------------------------------------

namespace {

// Why an export ended without a file: a cancellation (shown as nothing) or a sentence.
struct ExportFailure {
    bool cancelled = false;
    std::string message;
};
using ExportOutcome = std::expected<fs::path, ExportFailure>;

// What one export carries from its start to its end. The model is held weakly; the services
// outlive it.
struct ExportJob {
    StudioExportServices* exports = nullptr;
    foundation::MainThreadPoster* poster = nullptr;
    QPointer<RecordingStudioModel> model;
    int generation = 0;
    std::optional<foundation::Uuid> progressID;
    std::string name;
    bool copiesToClipboard = false;
    fs::path sessionURL;
    foundation::CancellationToken token;
    fs::path exportFolder;
    foundation::Lifetime::Handle servicesLifetime;
};

// Runs `work` on the main thread while the services still exist.
template <typename Work>
void postBack(const ExportJob& job, Work work) {
    job.poster->post([alive = job.servicesLifetime, work = std::move(work)]() mutable {
        if (alive.isAlive()) work();
    });
}

void removeItemIfPresent(const std::optional<fs::path>& file) {
    if (!file) return;
    std::error_code ignored;
    fs::remove(*file, ignored);
}

void endDockEntry(const ExportJob& job) {
    if (job.exports->dock && job.progressID) job.exports->dock->end(*job.progressID);
}

// The renderer's flag, set when the job's token is cancelled, for as long as it lives.
class CancelBridge {
public:
    explicit CancelBridge(const foundation::CancellationToken& token)
        : m_callback(token.stopToken(), [this] { flag.cancel(); }) {}
    RecordingStudioExporter::CancelFlag flag;

private:
    std::stop_callback<std::function<void()>> m_callback;
};

ExportFailure failureOf(const RecordingStudioExportError& error) {
    return {error.kind == RecordingStudioExportError::Kind::cancelled, describe(error)};
}

ExportFailure failureOf(const GIFEncoder::Error& error) {
    const auto* movie = std::get_if<platform::MovieError>(&error);
    return {movie && *movie == platform::MovieError::Cancelled, describe(error)};
}

// The written file copied into the export folder, unless the job was cancelled meanwhile.
ExportOutcome savedToExportFolder(const ExportJob& job, const fs::path& file) {
    if (job.token.isCancelled()) return std::unexpected(ExportFailure{true, {}});
    auto saved = job.exports->saveToExportFolder(file, job.name, job.exportFolder);
    return saved ? ExportOutcome(*saved) : std::unexpected(ExportFailure{false, saved.error()});
}

// Cancelled while its file was being copied out: the copy goes, and nothing is told.
void dropCopyIfCancelled(const ExportJob& job, ExportOutcome& outcome) {
    if (outcome && job.token.isCancelled()) {
        removeItemIfPresent(*outcome);
        outcome = std::unexpected(ExportFailure{true, {}});
    }
}

// Copies a finished file out unless the job was cancelled first; the file is removed either way.
ExportOutcome saveFinished(const ExportJob& job, const fs::path& file) {
    ExportOutcome outcome = savedToExportFolder(job, file);
    removeItemIfPresent(file);
    return outcome;
}

// An animated export's two temporary files, the rendered movie when there is one and then the
// animation, whatever became of the export.
void removeTemporaryFiles(const std::optional<fs::path>& rendered, const fs::path& output) {
    if (rendered) removeItemIfPresent(*rendered);
    removeItemIfPresent(output);
}

// A saved movie or animation: the taskbar entry ends, the notice, the clipboard, the file
// manager and the cards follow whatever became of the model; only the state waits for it.
void completeExport(const ExportJob& job, const fs::path& saved) {
    endDockEntry(job);
    StudioExportServices& exports = *job.exports;
    if (exports.announce) exports.announce(saved);
    if (job.copiesToClipboard && exports.copyToClipboard) exports.copyToClipboard(saved);
    if (exports.reveal) exports.reveal(saved);
    if (exports.dismissCards) exports.dismissCards(job.sessionURL);
    if (job.model) job.model->finishExport(job.generation, RecordingStudioExportState::finished(saved));
}

void failExport(const ExportJob& job, const ExportFailure& failure) {
    endDockEntry(job);
    if (!job.model) return;
    job.model->finishExport(job.generation, failure.cancelled ? RecordingStudioExportState::idle()
                                                              : RecordingStudioExportState::failed(failure.message));
}

void endExport(const ExportJob& job, const ExportOutcome& outcome) {
    if (outcome) {
        completeExport(job, *outcome);
    } else {
        failExport(job, outcome.error());
    }
}

// A progress report from a worker: applied on the main thread while the export is current.
StudioExportServices::Progress progressReporter(const ExportJob& job, double offset, double weight) {
    return [job, offset, weight](double fraction) {
        const double overall = offset + weight * fraction;
        postBack(job, [job, overall] {
            RecordingStudioModel* model = job.model.data();
            if (!model || job.generation != model->exportGeneration()) return;
            if (job.exports->dock && job.progressID) job.exports->dock->setProgress(overall, *job.progressID);
            model->updateExportProgress(job.generation, overall);
        });
    };
}

}  // namespace

void RecordingStudioModel::exportVideo(VideoCompressionSettings settings, std::optional<TimeRange> range,
                                       bool copiesToClipboard) {
    if (!(settings == m_exportSettings)) setExportSettings(std::move(settings));
    const std::optional<TimeRange> part = range ? normalizedExportRange(range->lower, range->upper) : std::nullopt;
    if (!confirmSessionFolder() || !m_services.exports) return;
    const foundation::CancellationToken token;
    // A copy of a stored render runs too, so it shows and holds off a second export or a share
    // until its file is out, as a render does.
    const std::optional<int> generation = beginVideoExport(token);
    if (!generation) return;
    const std::optional<fs::path> reusable = part ? std::nullopt : reusableExportURL();
    ExportJob job{m_services.exports, &m_services.poster, this, *generation, std::nullopt,
                  part ? exportFileName(part->lower, part->upper) : exportFileName(), copiesToClipboard, m_sessionURL,
                  token};
    if (job.exports->exportFolder) job.exportFolder = job.exports->exportFolder();
    job.servicesLifetime = job.exports->lifetime.handle();
    if (job.exports->dock) job.progressID = job.exports->dock->begin();

    if (reusable) {
        // The session's render shows exactly this edit: copied out as it is, and kept.
        job.exports->queue.async([job, reusable = *reusable] {
            postBack(job, [job, outcome = savedToExportFolder(job, reusable)]() mutable {
                dropCopyIfCancelled(job, outcome);
                endExport(job, outcome);
            });
        });
        return;
    }
    // Sound effects still waiting for their quiet period or being rendered are in place first,
    // so the movie carries the effects of this edit.
    whenSoundEffectsReady(
        [job, part] {
            if (!job.model) {
                endDockEntry(job);
                return;
            }
            if (job.token.isCancelled()) {
                failExport(job, ExportFailure{true, {}});
                return;
            }
            auto configuration = job.model->makeExportConfiguration(std::nullopt, part);
            job.exports->queue.async([job, configuration = std::move(configuration)] {
                CancelBridge bridge(job.token);
                const auto started = std::chrono::steady_clock::now();
                auto rendered = job.exports->render(configuration, bridge.flag, progressReporter(job, 0, 1));
                const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
                // The estimate of the next export follows how fast this one went.
                const auto work = rendered ? ExportSpeed::work(configuration.exportSettings, configuration.canvasSize,
                                                               configuration.clipTimeline.duration())
                                           : std::nullopt;
                ExportOutcome outcome = rendered ? saveFinished(job, *rendered)
                                                 : ExportOutcome(std::unexpected(failureOf(rendered.error())));
                postBack(job, [job, outcome = std::move(outcome), work, seconds = took.count()] {
                    if (work && outcome && job.model) ExportSpeed::note(job.model->defaults(), *work, seconds);
                    endExport(job, outcome);
                });
            });
        },
        [job] { endDockEntry(job); });
}

void RecordingStudioModel::exportAnimatedImage(GIFExportOptions options, std::optional<TimeRange> range,
                                               bool copiesToClipboard) {
    if (!confirmSessionFolder() || !m_services.exports) return;
    const std::optional<TimeRange> part = range ? normalizedExportRange(range->lower, range->upper) : std::nullopt;
    const foundation::CancellationToken token;
    const std::optional<int> generation = beginVideoExport(token);
    if (!generation) return;

    auto configuration = makeExportConfiguration(options.movieSettings(), part);

    std::string name = part ? exportPartTitle(part->lower, part->upper) : exportTitle();
    name += "." + std::string(fileExtension(options.kind));

    ExportJob job{m_services.exports, &m_services.poster, this, *generation, std::nullopt, std::move(name),
                  copiesToClipboard, m_sessionURL, token};
    if (job.exports->exportFolder) job.exportFolder = job.exports->exportFolder();
    job.servicesLifetime = job.exports->lifetime.handle();
    if (job.exports->dock) job.progressID = job.exports->dock->begin();

    constexpr double kRenderWeight = 0.75;
    const int framesPerSecond = static_cast<int>(options.frameRate);
    job.exports->queue.async([job, configuration = std::move(configuration), framesPerSecond, kind = options.kind] {
        const auto finish = [&job](ExportOutcome outcome) {
            postBack(job, [job, outcome = std::move(outcome)]() mutable {
                dropCopyIfCancelled(job, outcome);
                endExport(job, outcome);
            });
        };
        const auto output = GIFExportOptions::temporaryOutputURL(kind);
        if (!output) return finish(std::unexpected(ExportFailure{false, output.error().description}));
        std::optional<fs::path> renderedMovie;
        const auto made = [&]() -> ExportOutcome {
            CancelBridge bridge(job.token);
            const auto rendered =
                job.exports->render(configuration, bridge.flag, progressReporter(job, 0, kRenderWeight));
            if (!rendered) return std::unexpected(failureOf(rendered.error()));
            renderedMovie = *rendered;
            const auto encoded = job.exports->encodeAnimation(
                *rendered, *output, framesPerSecond, kind, progressReporter(job, kRenderWeight, 1 - kRenderWeight),
                [token = job.token] { return token.isCancelled(); });
            if (!encoded) return std::unexpected(failureOf(encoded.error()));
            return savedToExportFolder(job, *output);
        };
        ExportOutcome outcome = made();
        removeTemporaryFiles(renderedMovie, *output);
        finish(std::move(outcome));
    });
}

// A failed export of a recording whose folder went says so, whatever the reader ran into.
RecordingStudioExportState RecordingStudioModel::explainedFailure(RecordingStudioExportState state) {
    if (state.kind == RecordingStudioExportState::Kind::failed && !confirmSessionFolder()) {
        state.message = kSessionFolderGoneExportMessage;
    }
    return state;
}

void RecordingStudioModel::applyExportState(RecordingStudioExportState state, int generation) {
    if (generation != m_exportGeneration) return;
    state = explainedFailure(std::move(state));
    const bool finished = state.kind == RecordingStudioExportState::Kind::finished;
    setExportState(std::move(state));
    if (finished) saveIfDueAfterExport();
}

void RecordingStudioModel::saveIfDueAfterExport() {
    if (!m_session || m_isSessionFolderGone || !m_services.exports || !m_services.exports->save) return;
    if (m_hasUnsavedChanges || !hasNoSavedEdit()) m_services.exports->save(*this);
}

// --- Sound only --------------------------------------------------------------------------------

void RecordingStudioModel::exportAudio() {
    if (m_audioExportState.kind == RecordingStudioExportState::Kind::exporting || !m_isLoaded) return;
    if (!confirmSessionFolder()) return;
    if (!m_hasRecordedAudio && !m_replacementAudio) return;
    if (!m_services.exports) return;
    pause();
    // Each sound export has its own generation, so what a cancelled or older one reports late
    // leaves a newer one alone.
    const int generation = ++m_audioExportGeneration;
    setAudioExportState(RecordingStudioExportState::exporting(0));

    RecordingAudioExporter::Configuration configuration{
        screenMovieURL(), m_clipTimeline,
        m_replacementAudio ? std::optional(m_replacementAudio->url) : std::nullopt, m_audioExportFormat, audioMix()};
    ExportJob job{m_services.exports, &m_services.poster, this, generation, std::nullopt,
                  exportTitle() + "." + std::string(rawValue(m_audioExportFormat)), false, m_sessionURL,
                  foundation::CancellationToken()};
    if (job.exports->exportFolder) job.exportFolder = job.exports->exportFolder();
    job.servicesLifetime = job.exports->lifetime.handle();
    if (job.exports->dock) job.progressID = job.exports->dock->begin();
    m_audioExportTask = job.token;
    notify(StudioProperty::audioExportTask);

    const auto report = [job](double fraction) {
        postBack(job, [job, fraction] {
            if (job.exports->dock && job.progressID) job.exports->dock->setProgress(fraction, *job.progressID);
            RecordingStudioModel* model = job.model.data();
            if (model && model->audioExportState().kind == RecordingStudioExportState::Kind::exporting) {
                model->applyAudioExportState(RecordingStudioExportState::exporting(fraction), job.generation);
            }
        });
    };
    job.exports->audioQueue.async([job, configuration = std::move(configuration), report] {
        CancelBridge bridge(job.token);
        auto written = job.exports->exportAudio(configuration, bridge.flag, report);
        ExportOutcome outcome =
            written ? saveFinished(job, *written)
                    : ExportOutcome(std::unexpected(ExportFailure{
                          written.error().kind == RecordingAudioExportError::Kind::cancelled, describe(written.error())}));
        postBack(job, [job, outcome = std::move(outcome)]() mutable {
            dropCopyIfCancelled(job, outcome);
            endDockEntry(job);
            RecordingStudioModel* model = job.model.data();
            if (outcome) {
                // No clipboard, cards or save for a sound file.
                if (job.exports->announce) job.exports->announce(*outcome);
                if (job.exports->reveal) job.exports->reveal(*outcome);
                if (model && model->audioExportGeneration() == job.generation) {
                    model->applyAudioExportState(RecordingStudioExportState::finished(*outcome), job.generation);
                    model->scheduleAudioExportReset(*outcome);
                }
            } else if (model) {
                model->applyAudioExportState(outcome.error().cancelled
                                                 ? RecordingStudioExportState::idle()
                                                 : RecordingStudioExportState::failed(outcome.error().message),
                                             job.generation);
            }
        });
    });
}

void RecordingStudioModel::applyAudioExportState(RecordingStudioExportState state, int generation) {
    if (generation != m_audioExportGeneration) return;
    state = explainedFailure(std::move(state));
    setAudioExportState(std::move(state));
}

void RecordingStudioModel::scheduleAudioExportReset(const fs::path& url) {
    m_audioExportResetTask.cancel();
    QPointer<RecordingStudioModel> self(this);
    const RecordingStudioExportState finished = RecordingStudioExportState::finished(url);
    m_audioExportResetTask = m_services.scheduler.schedule(6.0, [self, finished] {
        if (self && self->m_audioExportState == finished) self->setAudioExportState(RecordingStudioExportState::idle());
    });
    notify(StudioProperty::audioExportResetTask);
}

}  // namespace studio

// The session's long-running actions: automatic planning, music and export.
#include "motion/session/ScreenshotMotionSession.h"

#include <chrono>
#include <cmath>

#include "annotation/editor/AnnotationEditorModel.h"
#include "annotation/editor/look/AnnotatedImageFlattening.h"
#include "foundation/Paths.h"
#include "library/CaptureLibraryItem.h"
#include "library/ScreenshotHistoryStore.h"
#include "library/VideoExportFolder.h"
#include "motion/MotionSoundtrackMixer.h"
#include "foundation/TempFolder.h"
#include "notch/NotchNotice.h"

namespace motion {

namespace fs = std::filesystem;

namespace {

void removeQuietly(const fs::path& file) {
    std::error_code ignored;
    fs::remove(file, ignored);
}

// What an export works on: copies taken when it starts, so later edits don't reach the movie.
struct ExportSnapshot {
    fs::path picture;
    annotation::AnnoDocument::Snapshot marks;  // the marks and their arrows' bindings
    MotionPlan plan;
    annotation::AnnotationBackgroundSettings look;
    MotionVideoSize size = MotionVideoSize::hd;
    bool motionBlur = true;
    std::optional<MotionSoundtrack> soundtrack;
    double volume = 0.8;
    bool fades = true;
    double start = 0;
    std::string movieName;  // "<screenshot's name>.mp4"
    std::string screenshotName;  // as the Library names the screenshot
    fs::path exportFolder;  // as the settings name it when the export starts
};

// How a run ended: the saved movie, or the sentence of what went wrong.
using ExportOutcome = std::expected<fs::path, std::string>;

}  // namespace

// --- planning --------------------------------------------------------------------------------

void ScreenshotMotionSession::planShots() {
    if (!m_model || m_model->previewImage().isNull()) return;
    // The close-ups are fitted to the film as it is laid out now.
    const std::optional<MotionLayout> layout = filmLayout();
    setIsPlanning(true);
    foundation::runOffMain(
        foundation::BackgroundTask{*m_planningQueue, m_services.poster, m_lifetime.handle()},
        [planner = m_services.planner, picture = m_model->previewImage(), layout] {
            return planner ? planner(picture, layout) : MotionPlan::standard();
        },
        [this](MotionPlan proposal) { finishPlanning(proposal); });
}

void ScreenshotMotionSession::finishPlanning(const MotionPlan& proposal) {
    // Only the shots are the planner's: everything else the user set stays.
    MotionPlan plan = m_plan;
    plan.shots = proposal.shots;
    setPlan(std::move(plan));
    setSelectedShotID(m_plan.shots.empty() ? std::nullopt : std::optional(m_plan.shots.front().id));
    setIsPlanning(false);
    seek(0);
    // Planned while the editor went back to Still: the film waits there for Motion.
    if (m_attached) play();
}

// --- music -----------------------------------------------------------------------------------

void ScreenshotMotionSession::loadSoundtrack(const fs::path& url, std::optional<std::string> title,
                                             std::optional<double> start) {
    std::string name = title ? std::move(*title) : url.stem().string();
    const std::string failure = url.filename().string() + " has no sound in it that can be played.";
    if (!m_services.probe) {
        setSoundtrackError(failure);
        return;
    }
    // A newer choice overtakes this one: only the last is applied.
    const foundation::CancellationToken token = m_soundtrackLoads.next();
    foundation::runOffMain(
        foundation::BackgroundTask{*m_musicQueue, m_services.poster, m_lifetime.handle(), token},
        [probe = m_services.probe, url]() -> std::optional<platform::MovieAssetFacts> {
            auto facts = probe->probeAsset(url);
            if (!facts || !facts->firstTrack(platform::MovieTrackKind::audio)) return std::nullopt;
            if (!std::isfinite(facts->duration) || !(facts->duration > 0)) return std::nullopt;
            return std::move(*facts);
        },
        [this, url, name = std::move(name), start, failure](
            std::optional<platform::MovieAssetFacts> facts) {
            if (!facts) {
                setSoundtrackError(failure);
                return;
            }
            std::unique_ptr<platform::MoviePlayer> player;
            if (m_services.makePlayer) {
                player = m_services.makePlayer();
                if (player) player->replaceItem(platform::PlayerItem(url));
                if (!player || !player->hasItem() || !(player->duration() > 0)) {
                    setSoundtrackError(failure);
                    return;
                }
            }
            const bool wasPlaying = m_isPlaying;
            pause();
            if (player) {
                const auto* track = facts->firstTrack(platform::MovieTrackKind::audio);
                player->setLooping(true);
                player->setAudioMix({.tracks = {{.trackID = track->stream + 1, .level = m_soundtrackLevel}}});
            }
            m_soundtrackPlayer = std::move(player);
            const double duration = facts->duration;
            const double wanted = start && std::isfinite(*start) ? std::max(*start, 0.0) : 0.0;
            setSoundtrackStart(std::min(std::max(duration - 2, 0.0), wanted));
            MotionSoundtrack soundtrack{.url = url, .title = name, .duration = duration};
            if (const auto bundled = matchingBundledMusic(url)) {
                soundtrack.beatsPerMinute = beatsPerMinute(*bundled);
            }
            setSoundtrack(std::move(soundtrack));
            syncBeat();
            scheduleSave();
            if (!start) {
                seek(0);
                if (m_attached) play();
            } else if (wasPlaying) {
                play();
            }
        });
}

void ScreenshotMotionSession::chooseBundledMusic(BundledMusic music) {
    if (m_soundtrack && matchingBundledMusic(m_soundtrack->url) == music) {
        removeSoundtrack();
        return;
    }
    const auto file = url(music);
    if (!file) return;
    setSoundtrackError(std::nullopt);
    loadSoundtrack(*file, std::string(title(music)), std::nullopt);
}

void ScreenshotMotionSession::removeSoundtrack() {
    m_soundtrackLoads.cancel();  // the removal is the newer choice
    if (m_soundtrackPlayer) m_soundtrackPlayer->pause();
    m_soundtrackPlayer.reset();
    setSoundtrack(std::nullopt);
    setSoundtrackError(std::nullopt);
    syncBeat();
    scheduleSave();
}

// --- export ----------------------------------------------------------------------------------

std::string motionItemTitle(const std::string& screenshotName, foundation::Date createdAt) {
    if (library::isAutomaticCaptureName(screenshotName)) return library::automaticCaptureTitle("Motion", createdAt);
    return screenshotName;
}

namespace {

// The Library names the film after its screenshot, not after its copy's file in History.
void nameMotionItem(library::ScreenshotHistoryStore& history, const fs::path& copy,
                    const std::string& screenshotName) {
    const auto& items = history.items();
    const auto item = std::ranges::find_if(items, [&](const library::ScreenshotHistoryItem& row) {
        return foundation::standardized(row.fileURL()) == foundation::standardized(copy);
    });
    if (item == items.end() || screenshotName.empty()) return;
    (void)history.rename(item->id, motionItemTitle(screenshotName, item->createdAt));  // the store logs a failure
}

}  // namespace

void ScreenshotMotionSession::exportVideo() {
    if (m_isExporting || !m_model) return;
    const auto& source = m_model->sourceURL();
    const auto picture = m_model->baseImageURL() ? m_model->baseImageURL() : source;
    if (!picture) return;
    if (!m_services.codec || !m_services.writers || !m_services.exportFolder) return;
    pause();
    setIsExporting(true);
    setExportProgress(0);

    ExportSnapshot snapshot{
        .picture = *picture,
        .marks = m_model->engine().document().snapshot(),
        .plan = m_plan,
        .look = m_model->backgroundSettings(),
        .size = m_videoSize,
        .motionBlur = m_motionBlur,
        .soundtrack = m_soundtrack,
        .volume = m_soundtrackVolume,
        .fades = m_fadesSoundtrack,
        .start = m_soundtrackStart,
        .movieName = (source ? *source : *picture).stem().string() + ".mp4",
        .screenshotName = (source ? *source : *picture).stem().string(),
        .exportFolder = m_services.exportFolder(),
    };
    if (m_services.history && source) {
        if (auto name = m_services.history->displayName(*source); name && !name->empty())
            snapshot.screenshotName = *name;
    }
    const std::string screenshotName = snapshot.screenshotName;
    const auto job = std::make_shared<ExportJob>();
    m_exportJob = job;
    const bool hasSound = snapshot.soundtrack.has_value();
    // The progress of this run, on the main thread, while the session lives and the run
    // wasn't cancelled.
    const auto report = [this, job, receiver = m_lifetime.handle(), &poster = m_services.poster](double p) {
        foundation::deliverOnMain(poster, receiver, {}, [this, job, p] {
            if (m_exportJob == job) setExportProgress(p);
        });
    };

    foundation::runOffMain(
        foundation::BackgroundTask{*m_exportQueue, m_services.poster, m_lifetime.handle()},
        [services = m_services, snapshot = std::move(snapshot), job, report,
         hasSound]() -> ExportOutcome {
            const auto cancelled = [&] { return job->cancel.load(); };
            // The screenshot with its marks drawn in and no backdrop, made in memory: the film gets
            // the same pixels a PNG written to the temporary folder and read back would give, and
            // no copy of the picture is ever left there.
            const std::string couldNotStart =
                describe(MotionExportError{MotionExportError::Kind::couldNotStart});
            const auto full = annotation::loadFullResolutionImage(snapshot.picture, *services.codec);
            if (!full) return std::unexpected(couldNotStart);
            const auto drawn = annotation::renderFlattenedImage(*full, snapshot.marks, {});
            if (!drawn) return std::unexpected(couldNotStart);
            if (cancelled()) return std::unexpected(std::string());

            const auto silent = exportMotionFilm(
                snapshot.plan, *drawn, snapshot.look, snapshot.size, snapshot.motionBlur,
                MotionExportServices{*services.writers, services.encoderPreset}, job->cancel,
                [&](double p) { report(hasSound ? 0.95 * p : p); });
            if (!silent) return std::unexpected(describe(silent.error()));
            fs::path movie = *silent;
            if (snapshot.soundtrack) {
                if (!services.movies || !services.sound || !services.audioFiles) {
                    removeQuietly(*silent);
                    return std::unexpected(describe(MotionMixError{}));
                }
                const auto mixed = mixMotionSoundtrack(
                    *silent, *snapshot.soundtrack, snapshot.volume, snapshot.fades, snapshot.start,
                    MotionMixServices{*services.movies, *services.sound, *services.audioFiles});
                removeQuietly(*silent);
                if (!mixed) return std::unexpected(describe(mixed.error()));
                report(1);
                movie = *mixed;
            }
            if (cancelled()) {
                removeQuietly(movie);
                return std::unexpected(std::string());
            }
            // The poster stands for the film wherever it is shown before it plays (the Library,
            // file managers): its first frame is the opening's empty backdrop or a card before
            // its words.
            if (services.setCover) {
                const auto poster = renderMotionPoster(snapshot.plan, *drawn, snapshot.look, snapshot.size);
                auto covered = foundation::makeTempFile("Kestrel Capture Motion ", ".mp4");
                if (poster && covered && services.setCover(movie, *poster, *covered)) {
                    removeQuietly(movie);
                    movie = *covered;
                } else if (covered) {
                    removeQuietly(*covered);
                }
            }
            const auto saved = library::saveVideoToExportFolder(movie, snapshot.movieName, snapshot.exportFolder);
            removeQuietly(movie);
            if (!saved) return std::unexpected(saved.error().description);
            return *saved;
        },
        [this, job, screenshotName](ExportOutcome outcome) {
            if (job->cancel) {
                // Cancelled after the copy was made: the user asked for no movie.
                if (outcome) removeQuietly(*outcome);
                return;
            }
            finishExport();
            if (!outcome) {
                if (m_model) m_model->setErrorMessage("Couldn't export the video: " + outcome.error());
                return;
            }
            if (m_services.history) {
                // A failure is the store's to log; the movie stays in the export folder.
                if (const auto entered = m_services.history->addVideo(*outcome, true))
                    nameMotionItem(*m_services.history, *entered, screenshotName);
            }
            if (!m_services.showNotice) return;
            notch::NotchNotice notice;
            notice.symbol = "checkmark.circle";
            notice.title = "Video saved";
            notice.detail = outcome->filename().string();
            notice.detailLines = 2;  // a file's name is read whole
            notice.actions = {
                {.title = "Play", .isPrimary = true,
                 .perform = [open = m_services.openFile, file = *outcome] { if (open) open(file); }},
                {.title = "Show", .isPrimary = false,
                 .perform = [show = m_services.showInFiles, file = *outcome] { if (show) show(file); }},
            };
            notice.duration = std::chrono::duration<double>(8);
            m_services.showNotice(std::move(notice));
        });
}

void ScreenshotMotionSession::cancelExport() {
    if (!m_exportJob) return;
    m_exportJob->cancel = true;
    finishExport();
}

void ScreenshotMotionSession::finishExport() {
    m_exportJob.reset();
    setIsExporting(false);
}

}  // namespace motion

// The edit leaves the Studio: saving "edit.json", putting the saved edit back, deleting the
// recording, and sharing it as a link.

#include <algorithm>
#include <cctype>
#include <ranges>
#include <set>
#include <span>
#include <stop_token>

#include <QPointer>

#include "foundation/AtomicFile.h"
#include "foundation/Log.h"
#include "foundation/FileOps.h"
#include "foundation/Paths.h"
#include "recorder/RecordingProjectStore.h"
#include "studio/export/ExportFeedback.h"
#include "studio/model/RecordingStudioModel.h"
#include "studio/render/StudioAnnotation.h"

namespace studio {

namespace fs = std::filesystem;

namespace {

constexpr double kSaveFlashSeconds = 1.4;

// The copies the Studio brings into a session folder, by the prefixes of their names.
constexpr std::string_view kMusicPrefixes[] = {"music.", "music-"};
constexpr std::string_view kSoundtrackPrefixes[] = {"audio-replacement.", "audio-replacement-"};

// Removes every entry of `folder` whose name starts with one of `prefixes` (case-sensitive) and
// is not spared. Failures to list or remove are skipped.
void removeCopies(const fs::path& folder, std::span<const std::string_view> prefixes,
                  const std::set<std::string>& spared) {
    std::vector<fs::path> doomed;
    for (const auto& entry : foundation::folderEntries(folder)) {
        const std::string name = entry.path().filename().string();
        const bool copy = std::ranges::any_of(
            prefixes, [&](std::string_view prefix) { return name.starts_with(prefix); });
        if (copy && !spared.contains(name)) doomed.push_back(entry.path());
    }
    for (const fs::path& file : doomed) {
        std::error_code ignored;
        fs::remove(file, ignored);
    }
}

// A sound file a document names: only a plain file name inside the session folder counts, so a
// document can't reach (and a share can't carry) a file elsewhere on disk.
std::optional<fs::path> namedSessionFile(const recorder::RecordingSession& session,
                                         const std::string& name) {
    if (!render::StudioAnnotationImages::isPlainFileName(name)) return std::nullopt;
    return session.fileURL(name);
}

bool isUsableAudio(const std::expected<platform::MovieAssetFacts, platform::MovieError>& facts) {
    return facts && facts->duration > 0 && facts->firstTrack(platform::MovieTrackKind::audio);
}

}  // namespace

// --- Save ------------------------------------------------------------------------------------

bool RecordingStudioModel::hasNoSavedEdit() const {
    if (!m_session) return false;
    std::error_code error;
    return !fs::exists(m_session->fileURL(recorder::RecordingSession::kEdit), error);
}

bool RecordingStudioModel::save() {
    if (!m_isLoaded || !m_session) return false;
    cancelProjectSave();
    const RecordingEditDocument document = makeEditDocument();
    std::string failure;
    if (!confirmSessionFolder()) {
        failure = "The folder \u201C" + m_session->directoryURL().filename().string() + "\u201D is not there.";
    } else if (const auto bytes = encodeEditDocument(document); !bytes) {
        failure = bytes.error().description;
    } else if (const auto written =
                   foundation::writeFileAtomically(m_session->fileURL(recorder::RecordingSession::kEdit), *bytes);
               !written) {
        failure = written.error().description;
    }
    if (!failure.empty()) {
        foundation::log::notice("Studio: the edit could not be saved: " + failure);
        // A save into a folder that went can never work: trying again is not offered then.
        const bool gone = !confirmSessionFolder();
        if (m_services.showFailureAlert) {
            m_services.showFailureAlert("Couldn't save your changes",
                                        gone ? kSessionFolderGoneSaveDetail
                                             : "Studio stays open, so nothing is lost. Try saving again.",
                                        failure);
        }
        return false;
    }
    m_session->removeDraft();
    write(StudioProperty::lastSavedDocument, m_lastSavedDocument, std::optional(document));
    removeOrphanedMusicFiles(m_session->directoryURL());
    removeOrphanedReplacementAudioFiles(m_session->directoryURL());
    write(StudioProperty::hasUnsavedChanges, m_hasUnsavedChanges, false);
    m_session->markProjectSaved(m_services.clock.now());
    discardStaleExport(document);
    if (m_services.projects) m_services.projects->reload();
    flashSaveConfirmation();
    return true;
}

void RecordingStudioModel::removeOrphanedMusicFiles(const fs::path& folder) {
    std::erase_if(m_musicKeptForUndo, [](const auto& kept) { return kept.expired(); });
    std::set<std::string> spared;
    for (const auto& kept : m_musicKeptForUndo) {
        if (const auto name = kept.lock()) spared.insert(*name);
    }
    if (m_music) spared.insert(m_music->url.filename().string());
    if (m_lastSavedDocument && m_lastSavedDocument->backgroundMusic) {
        spared.insert(m_lastSavedDocument->backgroundMusic->fileName);
    }
    removeCopies(folder, kMusicPrefixes, spared);
}

void RecordingStudioModel::removeOrphanedReplacementAudioFiles(const fs::path& folder) {
    std::set<std::string> spared;
    if (m_replacementAudio) spared.insert(m_replacementAudio->url.filename().string());
    if (m_lastSavedDocument && m_lastSavedDocument->replacementAudioFileName) {
        spared.insert(*m_lastSavedDocument->replacementAudioFileName);
    }
    removeCopies(folder, kSoundtrackPrefixes, spared);
}

void RecordingStudioModel::flashSaveConfirmation() {
    write(StudioProperty::saveFlash, m_saveFlash, true);
    // Not kept: a second save inside the window doesn't move the first one's end.
    QPointer<RecordingStudioModel> self(this);
    m_services.scheduler.schedule(kSaveFlashSeconds, [self] {
        if (self) self->write(StudioProperty::saveFlash, self->m_saveFlash, false);
    });
}

// --- Discarding the edits --------------------------------------------------------------------

void RecordingStudioModel::discardChanges(std::function<void()> done) {
    const auto finish = [&done] {
        if (done) done();
    };
    if (!m_isLoaded || !m_session) return finish();
    cancelProjectSave();
    m_session->removeDraft();
    const std::optional<RecordingEditDocument> baseline =
        m_lastSavedDocument ? m_lastSavedDocument : m_pristineDocument;
    if (!baseline) return finish();
    applyEditDocument(*baseline);
    QPointer<RecordingStudioModel> self(this);
    restoreDocumentMedia(*baseline, [self, done = std::move(done)] {
        // Whatever the media step managed: the draft then says whether the edit is the baseline.
        if (self) {
            self->cancelProjectSave();
            self->writeDraft();
        }
        if (done) done();
    });
}

void RecordingStudioModel::restoreDocumentMedia(const RecordingEditDocument& document,
                                                std::function<void()> done) {
    if (m_isTornDown || !m_session) return done();
    write(StudioProperty::isApplyingDocument, m_isApplyingDocument, true);

    RecordingClipTimeline timeline = RecordingClipTimeline::ofDocument(document, m_sourceDuration);
    write(StudioProperty::clipTimeline, m_clipTimeline, std::move(timeline));
    write(StudioProperty::duration, m_duration, m_clipTimeline.duration());
    setSelectedClipID(m_clipTimeline.segments.empty()
                          ? std::nullopt
                          : std::optional(m_clipTimeline.segments.front().id));

    // What must be read from disk: a soundtrack the model doesn't already play, and music.
    std::optional<fs::path> soundtrackFile;
    bool replacesSoundtrack = false;
    std::string soundtrackName;
    if (document.replacementAudioFileName) {
        const auto url = namedSessionFile(*m_session, *document.replacementAudioFileName);
        std::error_code error;
        if (url && !(m_replacementAudio && m_replacementAudio->url == *url) &&
            fs::exists(*url, error)) {
            soundtrackFile = url;
            replacesSoundtrack = true;
            soundtrackName =
                document.replacementAudioDisplayName.value_or(*document.replacementAudioFileName);
        }
    } else {
        replacesSoundtrack = true;  // to none
    }
    std::optional<fs::path> musicFile;
    std::optional<RecordingMusicSettings> musicSettings = document.backgroundMusic;
    bool loadsMusic = false;
    if (musicSettings) {
        const auto url = namedSessionFile(*m_session, musicSettings->fileName);
        if (m_music && url && m_music->url == *url) {
            RecordingBackgroundMusic kept = *m_music;
            kept.settings = *musicSettings;
            write(StudioProperty::music, m_music, std::optional(std::move(kept)));
        } else {
            musicFile = url;  // a name that isn't a plain file name loads nothing
            loadsMusic = true;
        }
    } else {
        write(StudioProperty::music, m_music, std::optional<RecordingBackgroundMusic>());
    }

    struct Loaded {
        std::optional<RecordingReplacementAudio> soundtrack;
        std::optional<RecordingBackgroundMusic> music;
    };
    const platform::MovieAssetProbe& probe = m_services.probe;
    foundation::runOffMain(
        foundation::BackgroundTask{m_services.mediaQueue, m_services.poster, m_lifetime.handle()},
        [&probe, soundtrackFile, soundtrackName, musicFile, musicSettings] {
            Loaded loaded;
            if (soundtrackFile) {
                if (auto facts = probe.probeAsset(*soundtrackFile); isUsableAudio(facts)) {
                    loaded.soundtrack = RecordingReplacementAudio{*soundtrackFile, soundtrackName,
                                                                  *facts, facts->duration};
                }
            }
            if (musicFile) {
                if (auto facts = probe.probeAsset(*musicFile); isUsableAudio(facts)) {
                    loaded.music = RecordingBackgroundMusic{*musicFile, *musicSettings, *facts,
                                                            facts->duration};
                }
            }
            return loaded;
        },
        [this, replacesSoundtrack, loadsMusic, done = std::move(done)](Loaded loaded) {
            finishDocumentMedia(std::move(loaded.soundtrack), replacesSoundtrack,
                                std::move(loaded.music), loadsMusic);
            done();
        });
}

void RecordingStudioModel::finishDocumentMedia(std::optional<RecordingReplacementAudio> replacement,
                                               bool replacesSoundtrack,
                                               std::optional<RecordingBackgroundMusic> music,
                                               bool loadedMusic) {
    if (m_isTornDown) {
        write(StudioProperty::isApplyingDocument, m_isApplyingDocument, false);
        return;
    }
    if (replacesSoundtrack)
        write(StudioProperty::replacementAudio, m_replacementAudio, std::move(replacement));
    if (loadedMusic) {
        write(StudioProperty::music, m_music, std::move(music));
        startSpeechAnalysisIfNeeded();
    }
    write(StudioProperty::isApplyingDocument, m_isApplyingDocument, false);
    if (const auto failed = rebuildPlayback(m_currentTime)) {
        foundation::log::notice("Studio: playback after discarding the edits: " + *failed);
    }
    rebuildPointerTimeline();
    rebuildViewportTimeline();
    refreshPreviewReframe();
    m_undo.removeAllActions();
    write(StudioProperty::undoRevision, m_undoRevision, m_undoRevision + 1);
}

// --- Deleting the recording ------------------------------------------------------------------

void RecordingStudioModel::deleteRecording() {
    if (!m_session) return;
    const recorder::RecordingSession session = *m_session;
    tearDown();
    if (m_services.dismissCardsInFolder) m_services.dismissCardsInFolder(session.directoryURL());
    if (m_services.removeHistoryItems) m_services.removeHistoryItems(session.directoryURL());
    session.deleteFolder();
    if (m_services.projects) m_services.projects->reload();
}

// --- Share ------------------------------------------------------------------------------------

// One share, from the values taken when it started. Its temporary movie (a render not moved
// into the session folder) goes when the last step lets go of it, whatever the outcome.
struct RecordingStudioModel::ShareJob {
    foundation::CancellationToken token;
    std::optional<recorder::RecordingSession> session;
    std::optional<RecordingEditDocument> document;
    std::string title;
    bool socialEnabled = true;
    std::optional<fs::path> temporaryMovie;

    ~ShareJob() {
        if (!temporaryMovie) return;
        std::error_code ignored;
        fs::remove(*temporaryMovie, ignored);
    }
};

std::optional<foundation::Uuid> RecordingStudioModel::historyItemID(
    const std::optional<recorder::RecordingSession>& session) const {
    if (!session || !m_services.share.historyItemID) return std::nullopt;
    return m_services.share.historyItemID(
        foundation::standardized(session->directoryURL()).string());
}

void RecordingStudioModel::share(const std::string& title, bool socialEnabled) {
    if (!confirmSessionFolder() || !canStartShare()) return;
    pauseForRender();
    cancelProjectSave();
    writeDraft();
    const std::optional<fs::path> reusable = reusableExportURL();
    auto job = std::make_shared<ShareJob>();
    job->session = m_session;
    if (m_session) job->document = storedForm(makeEditDocument());
    job->title = title;
    job->socialEnabled = socialEnabled;
    setShareState(reusable ? RecordingStudioShareState::uploading()
                           : RecordingStudioShareState::rendering(0));
    m_shareTask = job->token;
    notify(StudioProperty::shareTask);
    if (reusable) return uploadShare(std::move(job), *reusable);

    // Sound effects still waiting for their quiet period or being rendered are in place first,
    // so the movie carries the effects of the edit it is stamped with.
    QPointer<RecordingStudioModel> self(this);
    whenSoundEffectsReady([self, job] {
        if (self) self->renderShare(job);
    });
}

void RecordingStudioModel::renderShare(std::shared_ptr<ShareJob> job) {
    if (job->token.isCancelled()) return;
    StudioExportServices* exports = m_services.exports;
    if (!exports || !exports->render)
        return failShare({.description = "Sharing needs the video renderer."});
    RecordingStudioExporter::Configuration configuration =
        makeExportConfiguration(std::nullopt, std::nullopt);
    const std::optional<foundation::Uuid> entry =
        exports->dock ? std::optional(exports->dock->begin()) : std::nullopt;
    foundation::MainThreadPoster* poster = &m_services.poster;
    QPointer<RecordingStudioModel> self(this);
    exports->queue.async([exports, poster, self, job, entry,
                          configuration = std::move(configuration)] {
        RecordingStudioExporter::CancelFlag flag;
        const std::stop_callback stop(job->token.stopToken(), [&flag] { flag.cancel(); });
        // Holds the token, not the job: the temporary movie goes as soon as the share is done.
        const auto report = [exports, poster, self, token = job->token, entry](double fraction) {
            poster->post([exports, self, token, entry, fraction] {
                if (exports->dock && entry) exports->dock->setProgress(fraction, *entry);
                if (!self || token.isCancelled()) return;
                if (self->m_shareState.kind == RecordingStudioShareState::Kind::rendering) {
                    self->setShareState(RecordingStudioShareState::rendering(fraction));
                }
            });
        };
        auto rendered = exports->render(configuration, flag, report);
        poster->post([exports, self, job, entry, rendered = std::move(rendered)] {
            if (exports->dock && entry) exports->dock->end(*entry);
            if (rendered) job->temporaryMovie = *rendered;
            if (!self || job->token.isCancelled()) return;
            if (!rendered) {
                return self->failShare(
                    {rendered.error().kind == RecordingStudioExportError::Kind::cancelled,
                     describe(rendered.error())});
            }
            fs::path file = *rendered;
            if (job->session) {
                auto adopted = job->session->adoptExport(*rendered, job->document);
                if (!adopted) return self->failShare({.description = adopted.error().description});
                file = *adopted;
            }
            self->uploadShare(job, std::move(file));
        });
    });
}

void RecordingStudioModel::uploadShare(std::shared_ptr<ShareJob> job, fs::path file) {
    if (job->token.isCancelled()) return;
    setShareState(RecordingStudioShareState::uploading());
    const std::optional<foundation::Uuid> historyItem = historyItemID(job->session);
    const foundation::Uuid itemID = historyItem.value_or(foundation::Uuid::make());
    write(StudioProperty::shareItemID, m_shareItemID, std::optional(itemID));
    if (!m_services.share.upload) return failShare({.description = "No upload endpoint is set."});

    std::string title = job->title;
    const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    title.erase(title.begin(), std::ranges::find_if_not(title, blank));
    title.erase(std::ranges::find_if_not(title | std::views::reverse, blank).base(), title.end());
    QPointer<RecordingStudioModel> self(this);
    m_services.share.upload(
        itemID, file, title.empty() ? std::nullopt : std::optional(title), job->socialEnabled,
        [self, job, file, historyItem](std::expected<std::string, StudioShareFailure> link) {
            if (!self || job->token.isCancelled()) return;
            if (!link) return self->failShare(link.error());
            const StudioShareServices& share = self->m_services.share;
            if (share.copyLink) share.copyLink(*link);
            if (job->session && share.recordLink) share.recordLink(*link, file, historyItem);
            if (share.dismissCards) share.dismissCards(self->m_sessionURL);
            self->setShareState(RecordingStudioShareState::finished(*link));
        });
}

void RecordingStudioModel::failShare(const StudioShareFailure& failure) {
    setShareState(failure.cancelled ? RecordingStudioShareState::idle()
                                    : RecordingStudioShareState::failed(failure.description));
}

}  // namespace studio

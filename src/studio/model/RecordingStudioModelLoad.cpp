// Opening a recording in the model and closing it for good.

#include <algorithm>

#include "foundation/AtomicFile.h"
#include "foundation/Log.h"
#include "recorder/PointerStream.h"
#include "recorder/RecordingProjectStore.h"
#include "recorder/RecordedPicture.h"
#include "studio/document/RecordingStudioStylePresetStore.h"
#include "studio/document/StoredRecordingStudioStyle.h"
#include "studio/model/RecordingStudioModel.h"
#include "studio/model/StudioDefaults.h"
#include "studio/render/StudioAnnotation.h"
#include "studio/timeline/RecordingTimelineThumbnailStore.h"
#include "studio/timeline/RecordingTimelineWaveformStore.h"
#include "studio/zoom/ZoomCueSynthesizer.h"
#include "ui/ReadoutTexts.h"

namespace studio {

namespace {

constexpr std::string_view kCapture = "capture.json";
constexpr std::string_view kInput = "input.json";
constexpr std::string_view kDraft = "edit.draft.json";
constexpr std::string_view kStartingZooms = "starting-zooms.json";
// A screen movie this much shorter than its manifest says has lost its end.
constexpr double kMissingMovieSlack = 0.5;

// A file a document names inside the session folder: only a plain file name counts, so a
// document can't reach files elsewhere on disk.
std::optional<std::filesystem::path> sessionFile(const recorder::RecordingSession& session,
                                                 const std::optional<std::string>& name) {
    if (!name || !render::StudioAnnotationImages::isPlainFileName(*name)) return std::nullopt;
    return session.fileURL(*name);
}

// What a partly read document lost, for a notice: the first few places named, the rest counted.
std::string droppedNames(const std::vector<foundation::json::DroppedValue>& dropped) {
    constexpr std::size_t kNamed = 3;
    std::string names;
    const std::size_t named = dropped.size() > kNamed + 1 ? kNamed : dropped.size();
    for (std::size_t i = 0; i < named; ++i) {
        if (i > 0) names += i + 1 == named && named == dropped.size() ? " and " : ", ";
        names += "“" + dropped[i].path + "”";
    }
    if (named < dropped.size()) names += " and " + std::to_string(dropped.size() - named) + " more";
    return names;
}

// The zoom cues a document keeps as stored are read when the recording opens, and written from
// what was read: what of them can't be read is noted in `dropped` with the rest the document
// lost. (Marks stay as stored, so a mark that can't be drawn is kept for a later version.)
void noteUnreadableZoomCues(const RecordingEditDocument& document,
                            std::vector<foundation::json::DroppedValue>& dropped) {
    const foundation::json::Path top(dropped);
    const foundation::json::Path cues(top, "zoomCues");
    for (std::size_t i = 0; i < document.zoomCues.size(); ++i) {
        const foundation::json::Path at(cues, i);
        if (auto cue = zoom::ZoomCue::fromKept(document.zoomCues[i], at); !cue) at.drop(cue.error());
    }
}

}  // namespace

bool RecordingStudioModel::loadAbandoned() const { return m_isTornDown || m_loadToken.isCancelled(); }

void RecordingStudioModel::stopLoadQuietly() { write(StudioProperty::isLoading, m_isLoading, false); }

void RecordingStudioModel::failLoad(const std::string& message) {
    write(StudioProperty::loadError, m_loadError, std::optional(message));
    write(StudioProperty::isLoading, m_isLoading, false);
}

void RecordingStudioModel::keepUnreadableEditAside(OpenedEdits opened,
                                                   const std::vector<foundation::json::DroppedValue>& dropped) {
    const std::filesystem::path edit = m_session->fileURL(recorder::RecordingSession::kEdit);
    std::error_code error;
    if (!std::filesystem::exists(std::filesystem::symlink_status(edit, error))) return;
    // One copy for each content: opening the same damaged file again names the same copy.
    const auto bytes = foundation::readFile(edit);
    std::optional<std::filesystem::path> kept;
    std::string failure = bytes ? std::string() : bytes.error().description;
    for (int n = 1; bytes && n <= 100 && !kept; ++n) {
        const std::filesystem::path aside =
            m_session->fileURL(n == 1 ? std::string("edit-unreadable.json") : "edit-unreadable-" + std::to_string(n) + ".json");
        if (std::filesystem::exists(std::filesystem::symlink_status(aside, error))) {
            if (foundation::readFile(aside) == *bytes) kept = aside;
            continue;
        }
        if (auto copied = foundation::copyAside(edit, aside); !copied) {
            failure = copied.error().description;
            break;
        }
        kept = aside;
    }
    std::string lost;
    for (const auto& value : dropped) lost += "; " + value.path + ": " + value.description;
    const std::string unread = dropped.empty() ? std::string("the saved edits could not be read")
                                               : "some saved edits could not be read (" + lost.substr(2) + ")";
    if (kept) {
        foundation::log::notice("Studio: " + unread + "; a copy is at " + kept->string());
    } else {
        foundation::log::notice("Studio: " + unread + ", nor copied aside: " + failure);
    }
    if (!m_services.showNotice) return;
    const bool draft = opened == OpenedEdits::draft;
    const std::string copy = draft ? "the saved ones" : "them";
    const std::string keptText = kept ? "A copy of " + copy + " is kept in its folder as “" +
                                            kept->filename().string() + "”"
                                      : "no copy of " + copy + " could be kept: " + failure;
    if (dropped.empty()) {
        const std::string what =
            draft ? "The recording opened with your unsaved edits instead" : "The recording opened without them";
        m_services.showNotice("Your saved edits couldn't be read",
                              what + (kept ? ". " + keptText + "." : ", and " + keptText));
        return;
    }
    // The notice has two lines: the copy's name comes first, where it is never cut off. The
    // unsaved edits that opened instead lack nothing, so what the saved ones lost isn't named.
    const std::string names = "Left out: " + droppedNames(dropped);
    if (draft) {
        m_services.showNotice("Some of your saved edits couldn't be read",
                              "Your unsaved edits opened" + (kept ? ". " + keptText + "." : ", and " + keptText));
    } else {
        m_services.showNotice("Some of your saved edits couldn't be read",
                              kept ? keptText + ". " + names + "." : names + ", and " + keptText);
    }
}

void RecordingStudioModel::load() {
    if (m_isLoaded || m_isLoading || m_isTornDown) return;
    write(StudioProperty::isLoading, m_isLoading, true);
    m_wallpaperCacheLease = std::make_unique<annotation::BoundedImageCache::Lease>(
        annotation::BoundedImageCache::wallpaperImages());
    m_studioWallpaperLease = std::make_unique<render::StudioWallpaperCache::Lease>();
    notify(StudioProperty::wallpaperCacheLease);
    if (m_session) {
        write(StudioProperty::manifest, m_manifest, m_session->readRecord<recorder::CaptureManifest>(kCapture));
        write(StudioProperty::pointerCapture, m_pointerCapture,
              m_session->readRecord<recorder::PointerCaptureFile>(kInput).value_or(recorder::PointerCaptureFile{}));
    }
    m_loadToken = foundation::CancellationToken();
    const platform::MovieAssetProbe& probe = m_services.probe;
    foundation::runOffMain(
        foundation::BackgroundTask{m_services.mediaQueue, m_services.poster, m_lifetime.handle(), m_loadToken},
        [&probe, url = screenMovieURL()] { return probe.probeAsset(url); },
        [this](std::expected<platform::MovieAssetFacts, platform::MovieError> facts) { continueLoad(std::move(facts)); });
}

void RecordingStudioModel::continueLoad(std::expected<platform::MovieAssetFacts, platform::MovieError> facts) {
    if (loadAbandoned()) return stopLoadQuietly();
    if (!facts) return failLoad("Could not open the recording: " + std::string(platform::describe(facts.error())));

    // The movie's facts.
    if (m_manifest && m_manifest->duration - facts->duration > kMissingMovieSlack) {
        // Cut off on the disk, or damaged since: what can be read opens, and the user is told.
        if (m_services.showNotice) {
            m_services.showNotice("The recording's movie is damaged",
                                  "Only its first " + ui::clockTenthsText(facts->duration) + " of " +
                                      ui::clockTenthsText(m_manifest->duration) +
                                      " could be read; that is what opens here.");
        }
        // From now on the recording is as long as what opens, in the Library too.
        if (m_session) {
            m_session->setManifestDuration(facts->duration);
            auto held = *m_manifest;
            held.duration = facts->duration;
            write(StudioProperty::manifest, m_manifest, std::optional(std::move(held)));
            if (m_services.projects) m_services.projects->reload();
        }
    }
    setScreenAsset(*facts);
    write(StudioProperty::sourceDuration, m_sourceDuration, facts->duration);
    write(StudioProperty::duration, m_duration, facts->duration);
    if (facts->firstTrack(platform::MovieTrackKind::video) && facts->naturalWidth > 0 && facts->naturalHeight > 0) {
        write(StudioProperty::videoSize, m_videoSize, QSizeF(facts->naturalWidth, facts->naturalHeight));
    }
    bool voice = false;
    bool system = false;
    for (std::size_t i = 0; i < facts->asset.tracks.size(); ++i) {
        if (facts->asset.tracks[i].kind != platform::MovieTrackKind::audio) continue;
        const int channels = i < facts->channels.size() ? facts->channels[i] : 0;
        (channels == 1 ? voice : system) = true;
    }
    write(StudioProperty::hasRecordedAudio, m_hasRecordedAudio, voice || system);
    write(StudioProperty::hasRecordedVoice, m_hasRecordedVoice, voice);
    write(StudioProperty::hasRecordedSystemAudio, m_hasRecordedSystemAudio, system);

    // Pointer data, measured against the recording's video in pixels.
    if (m_session) {
        write(StudioProperty::pointerCapture, m_pointerCapture,
              recorder::pointerForMovie(m_pointerCapture, m_manifest, m_videoSize, facts->duration));
        std::vector<double> presses;
        for (const auto& press : m_pointerCapture.presses) {
            if (press.phase == recorder::PointerPressEvent::PressPhase::down) presses.push_back(press.time);
        }
        write(StudioProperty::recordedPressTimes, m_recordedPressTimes, std::move(presses));
        write(StudioProperty::keystrokeTimeline, m_keystrokeTimeline,
              std::make_shared<const recorder::KeystrokeCaptionTimeline>(m_pointerCapture.keystrokes));
    }

    // Camera.
    if (m_session && m_session->hasCameraRecording()) {
        write(StudioProperty::hasCameraVideo, m_hasCameraVideo, true);
        write(StudioProperty::cameraOffset, m_cameraOffset,
              m_manifest ? m_manifest->cameraLeadIn.value_or(0.0) : 0.0);
        m_cameraPlayer->replaceItem(platform::PlayerItem(m_session->fileURL("camera.mov")));
        m_cameraPlayer->setMuted(true);
    } else {
        RecordingStudioStyle style = m_style;
        style.camera.isVisible = false;
        setStyle(std::move(style));
    }

    // Documents: the draft before the saved edits.
    std::optional<RecordingEditDocument> document;
    if (m_session) {
        std::vector<foundation::json::DroppedValue> dropped;
        auto saved = m_session->readRecord<RecordingEditDocument>(recorder::RecordingSession::kEdit, &dropped);
        if (saved) noteUnreadableZoomCues(*saved, dropped);
        document = m_session->readRecord<RecordingEditDocument>(kDraft);
        if (!saved || !dropped.empty()) {
            keepUnreadableEditAside(document ? OpenedEdits::draft : OpenedEdits::saved, dropped);
        }
        write(StudioProperty::lastSavedDocument, m_lastSavedDocument, std::move(saved));
        if (!document) document = m_lastSavedDocument;
    }
    setShowsClickEffects(m_manifest ? m_manifest->pressEffectsEnabled.value_or(true) : true);
    setExportSettings(StudioExportSheetRules::storedDefaultSettings(m_services.defaults));

    RecordingClipTimeline timeline;
    if (document) {
        applyEditDocument(*document);
        timeline = RecordingClipTimeline::ofDocument(*document, m_sourceDuration);
    } else if (!m_session) {
        setStyle(RecordingStudioStyle::plain());
        setZoomEnabled(false);
        timeline = RecordingClipTimeline::wholeSource(m_sourceDuration);
    } else {
        auto cues = m_session->readRecord<std::vector<zoom::ZoomCue>>(kStartingZooms);
        if (!cues) {
            cues = applyingNewZoomLook(zoom::ZoomCueSynthesizer::synthesize(m_pointerCapture, m_sourceDuration),
                                       m_services.defaults);
        }
        write(StudioProperty::zoomCues, m_zoomCues, std::move(*cues));
        const auto preset = m_services.presets ? m_services.presets->styleForNewRecording() : std::nullopt;
        if (preset) {
            RecordingStudioStyle look = styleFromStored(preset->style, m_services.wallpapers).replacingCameraOnlyLayout();
            if (!m_hasCameraVideo) look.camera.isVisible = false;
            setStyle(std::move(look));
            write(StudioProperty::appliedStylePresetID, m_appliedStylePresetID, std::optional(preset->id));
        }
        timeline = RecordingClipTimeline::wholeSource(m_sourceDuration);
    }
    write(StudioProperty::clipTimeline, m_clipTimeline, std::move(timeline));
    write(StudioProperty::duration, m_duration, m_clipTimeline.duration());
    setSelectedClipID(m_clipTimeline.segments.empty() ? std::nullopt : std::optional(m_clipTimeline.segments.front().id));

    // The sound files a document names, read off the main thread.
    std::optional<std::filesystem::path> replacementFile;
    std::optional<std::filesystem::path> musicFile;
    std::error_code error;
    if (m_session && document) {
        replacementFile = sessionFile(*m_session, document->replacementAudioFileName);
        if (replacementFile && !std::filesystem::exists(*replacementFile, error)) replacementFile.reset();
        if (document->backgroundMusic) musicFile = sessionFile(*m_session, document->backgroundMusic->fileName);
    }
    if (!replacementFile && !musicFile) return continueLoadWithAudio(document, std::nullopt, std::nullopt);

    struct Found {
        std::optional<RecordingReplacementAudio> replacement;
        std::optional<RecordingBackgroundMusic> music;
    };
    const platform::MovieAssetProbe& probe = m_services.probe;
    const std::string displayName = document->replacementAudioDisplayName.value_or(
        replacementFile ? replacementFile->filename().string() : std::string());
    const std::optional<RecordingMusicSettings> musicSettings = document->backgroundMusic;
    foundation::runOffMain(
        foundation::BackgroundTask{m_services.mediaQueue, m_services.poster, m_lifetime.handle(), m_loadToken},
        [&probe, replacementFile, musicFile, displayName, musicSettings] {
            Found found;
            const auto usable = [](const auto& facts) {
                return facts && facts->duration > 0 && facts->firstTrack(platform::MovieTrackKind::audio);
            };
            if (replacementFile) {
                if (auto facts = probe.probeAsset(*replacementFile); usable(facts)) {
                    found.replacement = RecordingReplacementAudio{*replacementFile, displayName, *facts, facts->duration};
                }
            }
            if (musicFile) {
                if (auto facts = probe.probeAsset(*musicFile); usable(facts)) {
                    found.music = RecordingBackgroundMusic{*musicFile, *musicSettings, *facts, facts->duration};
                }
            }
            return found;
        },
        [this, document](Found found) {
            continueLoadWithAudio(document, std::move(found.replacement), std::move(found.music));
        });
}

void RecordingStudioModel::continueLoadWithAudio(std::optional<RecordingEditDocument> document,
                                                 std::optional<RecordingReplacementAudio> replacement,
                                                 std::optional<RecordingBackgroundMusic> music) {
    (void)document;
    if (loadAbandoned()) return stopLoadQuietly();
    write(StudioProperty::replacementAudio, m_replacementAudio, std::move(replacement));
    write(StudioProperty::music, m_music, std::move(music));
    startSpeechAnalysisIfNeeded();

    if (const auto failed = rebuildPlayback()) return failLoad("Could not prepare the recording timeline: " + *failed);

    rebuildPointerTimeline();
    rebuildViewportTimeline();
    installTimeObserver();
    installEndObserver();
    render::StudioAnnotationImages::shared().addSearchDirectory(effectsDirectory());
    write(StudioProperty::isLoaded, m_isLoaded, true);
    refreshPreviewReframe();
    configureTimelineCaches();
    if (m_session) {
        if (m_session->hasUnsavedDraft()) {
            write(StudioProperty::hasUnsavedChanges, m_hasUnsavedChanges, true);
        } else if (!m_lastSavedDocument) {
            m_pristineDocument = makeEditDocument();
            write(StudioProperty::hasUnsavedChanges, m_hasUnsavedChanges, false);
        } else {
            write(StudioProperty::hasUnsavedChanges, m_hasUnsavedChanges, false);
            write(StudioProperty::lastSavedDocument, m_lastSavedDocument, std::optional(makeEditDocument()));
        }
        m_session->markProjectOpened(m_services.clock.now());
    }
    if (m_services.registry) m_services.registry->registerModel(this);
    write(StudioProperty::isLoading, m_isLoading, false);
}

// The screen movie and its video track: each tells its views only when it is another one.
void RecordingStudioModel::setScreenAsset(std::optional<platform::MovieAssetFacts> facts) {
    const auto videoTrack = [](const std::optional<platform::MovieAssetFacts>& asset) {
        const platform::MovieAssetTrack* track = asset ? asset->firstTrack(platform::MovieTrackKind::video) : nullptr;
        return track ? std::optional(*track) : std::nullopt;
    };
    const bool newTrack = videoTrack(m_screenAsset) != videoTrack(facts);
    write(StudioProperty::screenAsset, m_screenAsset, std::move(facts));
    if (newTrack) notify(StudioProperty::screenVideoTrack);
}

// --- Tear-down -------------------------------------------------------------------------------

void RecordingStudioModel::tearDown() {
    if (m_isTornDown) return;
    write(StudioProperty::isTornDown, m_isTornDown, true);
    if (m_isLoaded) {
        writeDraft();
        write(StudioProperty::isLoaded, m_isLoaded, false);
    }
    if (m_services.registry) m_services.registry->unregisterModel(this);
    m_loadToken.cancel();
    if (m_exportTask) m_exportTask->cancel();
    if (m_audioExportTask) m_audioExportTask->cancel();
    m_replacementAudioTask.cancel();
    m_musicTask.cancel();
    m_speechTask.cancel();
    m_soundEffectsTask.cancel();
    m_soundEffectsDelay.cancel();
    m_soundEffectsPending = false;
    for (auto& waiter : std::exchange(m_soundEffectsWaiters, {})) {
        if (waiter.dropped) waiter.dropped();
    }
    stopShare();
    m_transcriptionTask.cancel();
    cancelProjectSave();
    clearTask(StudioProperty::exportTask, m_exportTask);
    clearTask(StudioProperty::audioExportTask, m_audioExportTask);
    if (m_services.thumbnails) m_services.thumbnails->reset();
    if (m_services.waveform) m_services.waveform->reset();
    pause();
    if (m_observesTime) {
        m_screenPlayer->setTickHandler(0.02, {});
        notify(StudioProperty::timeObserver);
        m_screenPlayer->setEndHandler({});
        notify(StudioProperty::endObserver);
        m_observesTime = false;
    }
    m_screenPlayer->replaceItem(std::nullopt);
    m_cameraPlayer->replaceItem(std::nullopt);
    m_composition.reset();
    m_playbackAudioMix.reset();
    m_recordedSpeech.reset();
    setScreenAsset(std::nullopt);
    write(StudioProperty::replacementAudio, m_replacementAudio, std::optional<RecordingReplacementAudio>());
    write(StudioProperty::music, m_music, std::optional<RecordingBackgroundMusic>());
    m_soundEffectsFile.reset();
    m_renderedEffects.reset();
    m_undo.removeAllActions();
    notify(StudioProperty::undoRevision);
    if (m_zoomEditSnapshot) setZoomEditSnapshot(std::nullopt);
    if (m_annotationEditSnapshot) setAnnotationEditSnapshot(std::nullopt);
    if (m_audioExportResetTask.isValid()) {
        m_audioExportResetTask.cancel();
        m_audioExportResetTask = {};
        notify(StudioProperty::audioExportResetTask);
    }
    write(StudioProperty::lastSavedDocument, m_lastSavedDocument, std::optional<RecordingEditDocument>());
    m_pristineDocument.reset();
    write(StudioProperty::pointerCapture, m_pointerCapture, recorder::PointerCaptureFile{});
    write(StudioProperty::pointerTimeline, m_pointerTimeline, std::make_shared<const recorder::PointerTimeline>());
    write(StudioProperty::keystrokeTimeline, m_keystrokeTimeline, std::make_shared<const recorder::KeystrokeCaptionTimeline>());
    write(StudioProperty::viewportTimeline, m_viewportTimeline, std::make_shared<const zoom::ViewportTimeline>());
    write(StudioProperty::previewReframe, m_previewReframe, std::optional<PreviewReframe>());
    m_reframeFocusTimeline.reset();
    notify(StudioProperty::reframeFocusTimeline);
    write(StudioProperty::reframeFocusResolved, m_reframeFocusResolved, false);
    write(StudioProperty::recordedPressTimes, m_recordedPressTimes, std::vector<double>{});
    write(StudioProperty::zoomCues, m_zoomCues, std::vector<zoom::ZoomCue>{});
    write(StudioProperty::annotations, m_annotations, std::vector<StudioAnnotation>{});
    setSelectedAnnotationID(std::nullopt);
    write(StudioProperty::cameraScenes, m_cameraScenes, std::vector<RecordingCameraScene>{});
    setSelectedCameraSceneID(std::nullopt);
    write(StudioProperty::subtitleCues, m_subtitleCues, std::vector<RecordingSubtitleCue>{});
    write(StudioProperty::transcriptWords, m_transcriptWords, std::vector<RecordingTranscriptWord>{});
    write(StudioProperty::subtitleTimeline, m_subtitleTimeline, SubtitleTimeline::empty());
    write(StudioProperty::karaokeTimeline, m_karaokeTimeline, std::make_shared<const KaraokeTimeline>());
    write(StudioProperty::clipTimeline, m_clipTimeline, RecordingClipTimeline{});
    m_wallpaperCacheLease.reset();
    m_studioWallpaperLease.reset();
    notify(StudioProperty::wallpaperCacheLease);
    write(StudioProperty::isLoading, m_isLoading, false);
}

}  // namespace studio

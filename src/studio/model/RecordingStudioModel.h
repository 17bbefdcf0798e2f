#pragma once

#include <expected>
#include <set>

#include <QObject>

#include "studio/model/RecordingStudioModelState.h"

namespace studio {

// The editing model of one recording open in the Studio: the session's records, what was
// measured from the movie, the two players, the look, zooms, captions, clips, selection,
// playback, the sound, export and share progress, undo, and the bookkeeping that tells saved
// from unsaved edits. Main thread only; work it starts elsewhere comes back to the main
// thread and finds nothing to do once the model was torn down or destroyed.
//
// Every observed property notifies through propertyChanged() when a write changes it (every
// write for the few whose values have no equality), and then runs its reaction, on every
// write, as each setter's comment says.
class RecordingStudioModel final : public QObject,
                                   public recorder::StudioProjectModel,
                                   private RecordingStudioModelState {
    Q_OBJECT

public:
    using CameraCorner = studio::CameraCorner;
    using CameraCorners = studio::CameraCorners;

    // `screenPlayer` plays the edited composition, `cameraPlayer` the camera movie, muted.
    RecordingStudioModel(std::filesystem::path url, StudioModelServices services,
                         std::unique_ptr<platform::MoviePlayer> screenPlayer,
                         std::unique_ptr<platform::MoviePlayer> cameraPlayer, QObject* parent = nullptr);
    ~RecordingStudioModel() override;

    // --- Session, records and facts of the movie
    std::filesystem::path sessionURL() const override { return m_sessionURL; }
    const std::optional<recorder::RecordingSession>& session() const { return m_session; }
    std::filesystem::path screenMovieURL() const;
    std::string title() const;
    // The window's title: the title, whose default form gives the start to the second, so that
    // the windows of two recordings of one minute differ.
    std::string windowTitle() const;
    bool canRename() const { return m_session.has_value() && !m_isSessionFolderGone; }
    void rename(const std::string& name);
    const std::optional<recorder::CaptureManifest>& manifest() const { return m_manifest; }
    const recorder::PointerCaptureFile& pointerCapture() const { return m_pointerCapture; }
    const std::vector<double>& recordedPressTimes() const { return m_recordedPressTimes; }
    double sourceDuration() const { return m_sourceDuration; }
    double duration() const { return m_duration; }
    QSizeF videoSize() const { return m_videoSize; }
    bool hasCameraVideo() const { return m_hasCameraVideo; }
    bool hasRecordedAudio() const { return m_hasRecordedAudio; }
    bool hasRecordedVoice() const { return m_hasRecordedVoice; }
    bool hasRecordedSystemAudio() const { return m_hasRecordedSystemAudio; }
    double cameraOffset() const { return m_cameraOffset; }
    bool isLoaded() const override { return m_isLoaded; }
    bool isLoading() const { return m_isLoading; }
    bool isTornDown() const { return m_isTornDown; }
    const std::optional<std::string>& loadError() const { return m_loadError; }
    // The session folder was moved or deleted while open: nothing is written into it any more,
    // nothing is saved or exported, and the project list is reloaded without it. Found by
    // confirmSessionFolder(), which the model asks before the work that needs the folder and the
    // Studio window whenever the folder changes on disk.
    bool isSessionFolderGone() const { return m_isSessionFolderGone; }
    // Looks for the session folder now: false once it is gone (true for a movie opened directly).
    bool confirmSessionFolder();
    // What a save and an export that failed for a folder that went say.
    static constexpr const char* kSessionFolderGoneSaveDetail =
        "The recording's folder was moved or deleted, so there is nowhere left to save them.";
    static constexpr const char* kSessionFolderGoneExportMessage = "The recording's folder was moved or deleted.";
    const std::optional<platform::MovieAssetFacts>& screenAsset() const { return m_screenAsset; }
    // Finds the person in camera pictures; none without the service.
    platform::ImageAnalysis* imageAnalysis() const { return m_services.imageAnalysis; }
    // The user defaults the Studio keeps its choices in (the look for new zooms among them).
    platform::Defaults& defaults() const { return m_services.defaults; }
    // The filmstrip and waveform caches the model configures on loading; none without them.
    RecordingTimelineThumbnailStore* timelineThumbnails() const { return m_services.thumbnails; }
    RecordingTimelineWaveformStore* timelineWaveform() const { return m_services.waveform; }
    bool hasWallpaperCacheLease() const { return m_wallpaperCacheLease != nullptr; }
    // The players show the recording as it is: the preview grades their pictures with the look of
    // each moment in the same renderer the export uses, so colours are graded in one place.
    platform::MoviePlayer& screenPlayer() { return *m_screenPlayer; }
    platform::MoviePlayer& cameraPlayer() { return *m_cameraPlayer; }
    // A still of `movie` a third of the way in, upright and at most 480 × 480 pixels, read off
    // the main thread. `done` runs on the main thread with the picture, or with none when the
    // movie's length can't be read or isn't above 0 or no frame decodes; never once `token`
    // is cancelled or the model is gone.
    void loadPosterFrame(const std::filesystem::path& movie, foundation::CancellationToken token,
                         std::function<void(std::optional<QImage>)> done);
    // Where the side panel's own pictures are made off the main thread: the model's media
    // queue, results handed back on the main thread while the model lives and `token` holds.
    foundation::BackgroundTask mediaTask(foundation::CancellationToken token = {});

    // --- Loading and closing
    // Reads the session and the movie, restores the draft or saved edits (or prepares fresh
    // ones) and builds playback. Returns at once; the outcome shows in isLoaded, loadError and
    // isLoading. Does nothing on a loaded, loading or torn-down model.
    void load();
    // Writes a pending draft, stops every task, releases the media and empties the edited
    // state; once only.
    void tearDown();

    // --- Look
    const RecordingStudioStyle& style() const { return m_style; }
    // Reaction: remembered background and camera, pointer timeline, grouped "Change Look"
    // undo, screen grade, draft save.
    void setStyle(RecordingStudioStyle style);
    const PieceLookTable& pieceLooks() const { return m_pieceLooks; }
    // Reaction: grouped "Change Look" undo, draft save.
    void setPieceLooks(PieceLookTable looks);
    const std::optional<foundation::Uuid>& appliedStylePresetID() const { return m_appliedStylePresetID; }
    RecordingStudioStyle look(const foundation::Uuid& pieceID) const;
    void setLook(const std::function<void(RecordingStudioStyle&)>& change, const foundation::Uuid& pieceID);
    void setCustomLook(bool on, const foundation::Uuid& pieceID);
    void setCustomCamera(bool on, const foundation::Uuid& pieceID);
    std::optional<foundation::Uuid> lookTargetClipID() const;
    std::optional<StudioLookTrack> lookTrack() const;
    StudioLookMoment lookMoment(double editorTime) const;
    std::optional<std::vector<StoredPieceLook>> storedPieceLooks() const;
    bool makeCurrentLookDefault();
    bool isDefaultLook() const;
    bool canUseDefaultLook() const;
    void useDefaultLook();

    // --- Output settings (each write schedules the draft save)
    const VideoCompressionSettings& exportSettings() const { return m_exportSettings; }
    void setExportSettings(VideoCompressionSettings settings);
    bool showsClickEffects() const { return m_showsClickEffects; }
    void setShowsClickEffects(bool on);
    bool showsKeystrokes() const { return m_showsKeystrokes; }
    void setShowsKeystrokes(bool on);
    RecordingKeystrokePlacement keystrokePlacement() const { return m_keystrokePlacement; }
    void setKeystrokePlacement(RecordingKeystrokePlacement placement);
    bool showsSubtitles() const { return m_showsSubtitles; }
    void setShowsSubtitles(bool on);
    const SubtitleBarStyle& subtitleStyle() const { return m_subtitleStyle; }
    void setSubtitleStyle(SubtitleBarStyle style);
    const UnitRect& videoCropRect() const { return m_videoCropRect; }
    // A rectangle with a non-finite number is refused (and logged).
    void setVideoCropRect(UnitRect rect);
    const UnitRect& workingVideoCropRect() const { return m_workingVideoCropRect; }
    void setWorkingVideoCropRect(UnitRect rect);
    bool isSplitMode() const { return m_isSplitMode; }
    void setSplitMode(bool on);

    // --- Export aspect and camera corners
    ExportAspectPreset exportAspect() const { return m_exportAspect; }
    void setExportAspect(ExportAspectPreset aspect);
    ExportAspectContentMode exportAspectMode() const { return m_exportAspectMode; }
    void setExportAspectMode(ExportAspectContentMode mode);
    const std::optional<PreviewReframe>& previewReframe() const { return m_previewReframe; }
    void refreshPreviewReframe();
    // The reframing of the whole edit as the export makes it (resolving the reframe focus).
    std::optional<PreviewReframe> makePreviewReframe();
    bool reframeFocusResolved() const { return m_reframeFocusResolved; }
    // The centre, in unit canvas coordinates, at which a bubble of `camera` sits in `corner`
    // of the current output canvas.
    UnitPoint cameraCenter(CameraCorner corner, const RecordingCameraBubbleSettings& camera) const;
    // The same on a canvas of `canvas` points (one the edit does not have yet).
    UnitPoint cameraCenter(CameraCorner corner, const RecordingCameraBubbleSettings& camera, QSizeF canvas) const;
    std::optional<CameraCorner> cameraCorner(const RecordingCameraBubbleSettings& camera) const;
    std::map<foundation::Uuid, CameraCorner> pieceCameraCorners(const PieceLookTable& looks) const;

    // --- Zooms, timelines and captions
    bool zoomEnabled() const { return m_zoomEnabled; }
    // Reaction: draft save, preview reframing, sound-effect rebuild.
    void setZoomEnabled(bool on);
    const std::vector<zoom::ZoomCue>& zoomCues() const { return m_zoomCues; }
    // An edit command's write: rebuilds the viewport and schedules the draft save.
    void setZoomCues(std::vector<zoom::ZoomCue> cues);
    const zoom::ViewportTimeline& viewportTimeline() const { return *m_viewportTimeline; }
    const recorder::PointerTimeline& pointerTimeline() const { return *m_pointerTimeline; }
    const recorder::KeystrokeCaptionTimeline& keystrokeTimeline() const { return *m_keystrokeTimeline; }
    void rebuildViewportTimeline();
    void rebuildPointerTimeline();
    const std::vector<RecordingSubtitleCue>& subtitleCues() const { return m_subtitleCues; }
    const SubtitleTimeline& subtitleTimeline() const { return m_subtitleTimeline; }
    const std::vector<RecordingTranscriptWord>& transcriptWords() const { return m_transcriptWords; }
    const KaraokeTimeline& karaokeTimeline() const { return *m_karaokeTimeline; }
    std::optional<std::size_t> activeTranscriptWordIndex() const { return m_activeTranscriptWordIndex; }
    const RecordingTranscriptionState& transcriptionState() const { return m_transcriptionState; }
    static std::optional<std::size_t> transcriptWordIndex(const std::vector<RecordingTranscriptWord>& words, double x);

    // --- Cuts by text and crop (RecordingStudioModelTranscript.cpp, RecordingStudioModelCrop.cpp)
    // Transcribes the narration on the speech queue ("Listen Again"); refused while one runs or
    // before loading. A newer start cancels an older transcription still under way.
    void startTranscription();
    // Replaces the captions outright (no undo step) and shows the caption bar.
    void applyTranscription(std::vector<RecordingTranscriptWord> words, std::vector<RecordingSubtitleCue> cues);
    // "Remove": empties the captions, no undo step; a running transcription still delivers.
    void clearCaptions();
    // A caption line's new text; not undoable.
    void updateCueText(const foundation::Uuid& id, const std::string& text);
    // Pause and move the playhead to a line or a word; nothing when it was cut away.
    void seek(const RecordingSubtitleCue& cue);
    // Named apart: a seek(std::size_t) beside seek(double) would make seek(0) ambiguous.
    void seekToWordAt(std::size_t index);
    std::optional<RecordingSubtitleCue> currentCue() const;
    bool isTranscriptWordKept(std::size_t index) const;
    bool isFillerWord(std::size_t index) const;
    // "Cut Word" / "Cut Words": words first … last with a little of the pauses around them.
    void cutWords(std::size_t first, std::size_t last);
    void removeFillerWords();  // "Remove Filler Words"
    void trimSilences();       // "Trim Silences"
    // Cuts source ranges out of the clips and the caption texts they touch, as one undo step.
    void cutSourceRanges(std::span<const TimeRange> ranges, const std::string& actionName);
    void replaceSubtitleCues(std::vector<RecordingSubtitleCue> cues, const std::string& actionName);

    // The crop edit, in unit video space. Only applyVideoCrop() and setVideoCrop() make undo
    // steps; the rest edit the working frame while isCroppingVideo holds and do nothing else.
    void beginVideoCrop();
    void cancelVideoCrop();
    void resetVideoCrop();
    // The frame moved by a drag's whole translation from where it was when the drag began.
    void moveVideoCrop(const UnitRect& start, QSizeF translation);
    // Resizes about the centre while Alt, or Ctrl with Shift, is held; else from the opposite side.
    void dragVideoCropHandle(annotation::CropHandle handle, UnitPoint point);
    void applyVideoCrop();  // "Crop Video"
    // Stores the crop normalised (a frame thinner than 0.0001 is the whole one) as one step.
    void setVideoCrop(UnitRect rect, const std::string& actionName);
    QSizeF videoCropPixelSize() const;
    QSizeF cropEditingCanvasSize() const;
    double videoAspectRatio() const;

    // --- Clips, annotations, camera moments and selection
    const RecordingClipTimeline& clipTimeline() const { return m_clipTimeline; }
    // An edit command's write: the draft save, viewport and playback follow.
    void setClipTimeline(RecordingClipTimeline timeline);
    const std::vector<StudioAnnotation>& annotations() const { return m_annotations; }
    const std::vector<RecordingCameraScene>& cameraScenes() const { return m_cameraScenes; }
    const std::optional<foundation::Uuid>& selectedClipID() const { return m_selectedClipID; }
    void setSelectedClipID(std::optional<foundation::Uuid> id);
    const std::optional<foundation::Uuid>& selectedCueID() const { return m_selectedCueID; }
    void setSelectedCueID(std::optional<foundation::Uuid> id);
    const std::optional<foundation::Uuid>& selectedAnnotationID() const { return m_selectedAnnotationID; }
    void setSelectedAnnotationID(std::optional<foundation::Uuid> id);
    const std::optional<foundation::Uuid>& selectedCameraSceneID() const { return m_selectedCameraSceneID; }
    void setSelectedCameraSceneID(std::optional<foundation::Uuid> id);
    bool isMusicSelected() const { return m_isMusicSelected; }
    void selectClip(const foundation::Uuid& id);
    void selectZoom(const foundation::Uuid& id);
    void selectAnnotation(const std::optional<foundation::Uuid>& id);
    void selectCameraScene(const std::optional<foundation::Uuid>& id);
    void selectMusic();
    const std::optional<std::vector<zoom::ZoomCue>>& zoomEditSnapshot() const { return m_zoomEditSnapshot; }
    void setZoomEditSnapshot(std::optional<std::vector<zoom::ZoomCue>> snapshot);
    const std::optional<std::vector<StudioAnnotation>>& annotationEditSnapshot() const { return m_annotationEditSnapshot; }
    void setAnnotationEditSnapshot(std::optional<std::vector<StudioAnnotation>> snapshot);
    const std::optional<std::vector<RecordingCameraScene>>& cameraSceneEditSnapshot() const {
        return m_cameraSceneEditSnapshot;
    }
    void setCameraSceneEditSnapshot(std::optional<std::vector<RecordingCameraScene>> snapshot);
    // A camera-moment edit's write: the draft save follows.
    void setCameraScenes(std::vector<RecordingCameraScene> scenes);
    void commitZoomEdit(const std::string& actionName);
    void commitCameraSceneEdit(const std::string& actionName);
    void commitAnnotationEdit(const std::string& actionName);
    const RecordingClipSegment* selectedClip() const;
    bool canDeleteSelectedClip() const;

    // --- Playback
    bool isPlaying() const { return m_isPlaying; }
    double currentTime() const { return m_currentTime; }
    const std::optional<double>& hoverPreviewTime() const { return m_hoverPreviewTime; }
    // Reaction: hover scrubbing of the players.
    void setHoverPreviewTime(std::optional<double> time);
    const std::optional<double>& timelineHoverTime() const { return m_timelineHoverTime; }
    void setTimelineHoverTime(std::optional<double> time);
    double displayTime() const;
    void play();
    void pause();
    void seek(double editorTime);
    void seekPlayers(double editorTime);
    // Builds the screen player's item from the clip timeline and the sound; a running player
    // is paused around the swap and resumed where it was. The error's description on failure.
    [[nodiscard]] std::optional<std::string> rebuildPlayback() { return rebuildPlayback(m_currentTime); }
    double clipSpeed(double editorTime) const;
    // The speed of the clip under the playhead as stored, 1 where there is none.
    double currentClipSpeed() const { return clipSpeed(m_currentTime); }
    // Pauses and moves the playhead to the start of the next clip (`forward`) or the previous
    // one, more than 0.01 s away (the end of the recording or 0 when there is none), and selects
    // the clip there.
    void stepToClipBoundary(bool forward);
    double sourceTime(double editorTime) const;

    // --- Sound
    double audioVolume() const { return m_audioVolume; }
    // Each volume: NaN or infinity is refused (and logged); applied live, then the draft save.
    void setAudioVolume(double volume);
    double voiceVolume() const { return m_voiceVolume; }
    void setVoiceVolume(double volume);
    double systemVolume() const { return m_systemVolume; }
    void setSystemVolume(double volume);
    bool enhancesVoice() const { return m_enhancesVoice; }
    void setEnhancesVoice(bool on);
    const RecordingSoundEffectsSettings& soundEffects() const { return m_soundEffects; }
    void setSoundEffects(RecordingSoundEffectsSettings settings);
    const std::optional<RecordingReplacementAudio>& replacementAudio() const { return m_replacementAudio; }
    const std::optional<RecordingBackgroundMusic>& music() const { return m_music; }
    RecordingAudioMix audioMix() const;
    bool hasSeparateVoiceAndSystemAudio() const;
    void updatePlaybackAudioMix();
    void rebuildSoundEffects();
    const std::optional<RecordingSoundEffects::Events>& renderedEffects() const { return m_renderedEffects; }
    const std::optional<RecordingSoundEffectsFile>& soundEffectsFile() const { return m_soundEffectsFile; }
    // Off the main thread: a new "sound-effects-<UUID>.m4a" in `folder`, or why synthesis
    // failed.
    static std::expected<std::filesystem::path, std::string> renderSoundEffectsFile(
        SoundEffectsRenderer& renderer, const RecordingSoundEffects::Events& events,
        const std::filesystem::path& folder, double duration);

    // --- Soundtrack and music (RecordingStudioModelSound.cpp)
    // Imports return at once; the picked file is read, copied into the session folder (the
    // soundtrack byte for byte, the music converted to AAC) and read again off the main
    // thread. A newer import of the same kind cancels the running one; a failure leaves the
    // sound in use as it was and says why in replacementAudioError or musicError.
    void importReplacementAudio(const std::filesystem::path& file);
    void removeReplacementAudio();
    const std::optional<std::string>& replacementAudioError() const { return m_replacementAudioError; }
    void importMusic(const std::filesystem::path& file);
    const std::optional<std::string>& musicError() const { return m_musicError; }
    // Seconds the soundtrack is longer (positive) or shorter than the edit, when more than 0.25.
    std::optional<double> soundtrackLengthMismatch() const;
    // What a change of `music` asks of playback: new levels only (timing unchanged), a rebuild
    // after 0.15 s of quiet (timing changed, debounced: drags), or a rebuild at once. The draft
    // save follows each.
    void musicSettingsDidChange(bool timingChanged, bool debounce);
    // Edits of the music's settings from the timeline block and the sound panel. An edit that
    // changes nothing does nothing; one that moves the song or the block in time rebuilds
    // playback 0.15 s after the last of a run, any other only changes the levels.
    void setMusicVideoEnd(double editorTime);
    void playMusicOverWholeVideo();
    // `start` is already held within the timeline; `movesEnd` puts the end at start + length.
    void moveMusicBlock(double start, double length, bool movesEnd);
    // The leading edge: the song moves by `shift` with it, so what plays under the rest of the
    // block stays in place.
    void trimMusicStart(double start, double end, double songStart, double shift);
    void setMusicSetting(double RecordingMusicSettings::* field, double value);
    void setMusicSetting(bool RecordingMusicSettings::* field, bool value);
    bool hasPendingMusicRebuild() const { return m_musicRebuildTask.isValid() && !m_musicRebuildTask.isCancelled(); }
    // A sound-effects track is waiting for its quiet period or being rendered. An export or a
    // share that should carry the latest effects starts from whenSoundEffectsReady: `then` runs
    // at once when nothing is pending, else on the main thread once the newest track is in
    // playback (or dropped); never after tearDown(), which runs `dropped` instead, so work
    // that began something (a taskbar entry) can end it.
    bool hasPendingSoundEffects() const { return m_soundEffectsPending; }
    void whenSoundEffectsReady(std::function<void()> then, std::function<void()> dropped = {});

    // --- Document, draft and undo
    RecordingEditDocument makeEditDocument() const;
    // `document` as the recording's folder holds it, which stamps its stored render: none while
    // the recording was never changed from how it opened nor saved (no draft, no edit on disk),
    // as the renders made outside the Studio (a card's, the uploader's) read it.
    std::optional<RecordingEditDocument> storedForm(RecordingEditDocument document) const;
    void applyEditDocument(const RecordingEditDocument& document);
    void scheduleProjectSave();
    void cancelProjectSave() override;
    void writeDraft() override;
    bool hasPendingProjectSave() const { return m_projectSaveTask.isValid() && !m_projectSaveTask.isCancelled(); }
    bool hasUnsavedChanges() const { return m_hasUnsavedChanges; }
    const std::optional<RecordingEditDocument>& lastSavedDocument() const { return m_lastSavedDocument; }
    const std::optional<RecordingEditDocument>& pristineDocument() const { return m_pristineDocument; }
    bool isApplyingDocument() const { return m_isApplyingDocument; }
    EditUndoManager& editUndoManager() { return m_undo; }
    int undoRevision() const { return m_undoRevision; }
    void registerUndo(const std::string& actionName, std::function<void(RecordingStudioModel&)> handler);
    void undo();
    void redo();

    // --- Save, discard and delete, share (RecordingStudioModelSave.cpp)
    // The session folder holds no "edit.json" yet; false without a session.
    bool hasNoSavedEdit() const;
    // Writes "edit.json", drops the draft and the sound copies no edit names, marks the project
    // saved and flashes "Saved". A failed write shows "Couldn't save your changes" and changes
    // nothing. Nothing happens before loading or without a session.
    bool save();
    // Removes the "music-" (and "music.") copies in `folder` that neither the current music nor
    // the saved edit names; the same for "audio-replacement-" copies and the soundtrack.
    void removeOrphanedMusicFiles(const std::filesystem::path& folder);
    void removeOrphanedReplacementAudioFiles(const std::filesystem::path& folder);
    // saveFlash for 1.4 s on the model's scheduler.
    void flashSaveConfirmation();
    // Puts back the saved edit (or the edit the session opened with), reloads the soundtrack and
    // music it names and empties undo; `done` runs once it has finished (not when the model is
    // destroyed first).
    void discardChanges(std::function<void()> done = {});
    // Removes the recording: tears the model down, lets its cards go, removes its history rows
    // and deletes the session folder.
    void deleteRecording();
    // Renders the whole edit (or reuses the stored movie of an unchanged edit), uploads it and
    // puts the link on the clipboard and the recording's history row. Does nothing while busy,
    // during a movie export, before loading or without an upload endpoint.
    void share(const std::string& title, bool socialEnabled);
    // The history row that stands for the session's recording.
    std::optional<foundation::Uuid> historyItemID(const std::optional<recorder::RecordingSession>& session) const;

    // --- Export and share states
    const RecordingStudioExportState& exportState() const { return m_exportState; }
    void setExportState(RecordingStudioExportState state);
    const RecordingStudioExportState& audioExportState() const { return m_audioExportState; }
    void setAudioExportState(RecordingStudioExportState state);
    const RecordingStudioShareState& shareState() const { return m_shareState; }
    void setShareState(RecordingStudioShareState state);
    const std::optional<foundation::Uuid>& shareItemID() const { return m_shareItemID; }
    RecordingAudioFormat audioExportFormat() const { return m_audioExportFormat; }
    // Reaction: a finished audio export returns to idle when the format changes; draft save.
    void setAudioExportFormat(RecordingAudioFormat format);
    int exportGeneration() const { return m_exportGeneration; }
    bool canStartVideoExport() const;
    // The state moves of a movie, GIF or animated PNG export, as its job reports them. The start
    // returns the generation the job reports with, or none when it is refused; a report of
    // another generation changes nothing. The end lets go of the job's handle and applies the
    // outcome (applyExportState).
    std::optional<int> beginVideoExport(foundation::CancellationToken job);
    void updateExportProgress(int generation, double fraction);
    void finishExport(int generation, RecordingStudioExportState state);
    void cancelExport();
    bool canStartAudioExport() const;
    void cancelAudioExport();
    bool canStartShare() const;
    // Stops a running share and says so (the share pill's cancel).
    void cancelShare();
    bool saveFlash() const { return m_saveFlash; }
    int nameRevision() const { return m_nameRevision; }

    // --- Exports: the part, the file names, the render's configuration, the movie, animated
    // image and sound-only exports (RecordingStudioModelExport.cpp)
    // The part an export uses: none when a bound is not finite, the part is under 0.5 s or it
    // is the whole recording (within 0.01 s at each end).
    std::optional<TimeRange> normalizedExportRange(double start, double end) const;
    // A quarter of the recording (at least 3 s) from the playhead, held inside the recording.
    void selectDefaultExportPart();
    void startPartAtPlayhead();
    void endPartAtPlayhead();
    // The project's name made safe for a file, else the session folder's (or movie's) name.
    std::string exportTitle() const;
    std::string exportFileName() const;
    // The title with the part's labels, "<title> (<start>–<end>)", and that with the movie's
    // extension.
    std::string exportPartTitle(double partStart, double partEnd) const;
    std::string exportFileName(double partStart, double partEnd) const;
    // Everything one render of the edit needs; the model's own settings when none are given,
    // the whole edit when the range is none or not a usable part.
    RecordingStudioExporter::Configuration makeExportConfiguration(std::optional<VideoCompressionSettings> settings,
                                                                   std::optional<TimeRange> range);
    // The reframing of the whole edit; none for the original shape or a fitted one.
    std::optional<ReframeTrack> makeReframeTrack();
    // The zoom camera of the whole edit: the viewport timeline while zooms are on, else the
    // unzoomed one.
    std::shared_ptr<const zoom::ViewportTimeline> zoomViewport() const;
    static std::shared_ptr<const zoom::ViewportTimeline> neutralViewport();
    // The pointer that aims a part's reframing: `pointer` when given, else one built from the
    // capture over `clipTimeline`, else none.
    std::shared_ptr<const recorder::PointerTimeline> reframeFocusPointer(
        std::shared_ptr<const recorder::PointerTimeline> pointer, const RecordingClipTimeline& clipTimeline) const;
    // The music of an export that starts at editor second `partStart`.
    static RecordingStudioExporter::Configuration::Music exportMusic(const RecordingBackgroundMusic& music,
                                                                     double partStart);
    // The session's stored render of exactly this edit ("KESTRELCAPTURE_EXPORT_BYPASS_CACHE"
    // set to "1" turns reuse off).
    std::optional<std::filesystem::path> reusableExportURL() const;
    // Renders (or copies an up-to-date render of) the edit into the export folder. Returns at
    // once; progress and outcome show in exportState.
    void exportVideo(VideoCompressionSettings settings, std::optional<TimeRange> range, bool copiesToClipboard);
    void exportAnimatedImage(GIFExportOptions options, std::optional<TimeRange> range, bool copiesToClipboard);
    // Sets exportState for the export of `generation`; a stale one changes nothing.
    void applyExportState(RecordingStudioExportState state, int generation);
    // The sound of the whole edit as M4A or WAV; progress and outcome in audioExportState.
    void exportAudio();
    int audioExportGeneration() const { return m_audioExportGeneration; }
    void applyAudioExportState(RecordingStudioExportState state, int generation);
    // A finished sound export returns to idle 6 s later, unless a newer state replaced it.
    void scheduleAudioExportReset(const std::filesystem::path& url);

    // --- Edit commands: one named undo step each (none when nothing changes)
    // The undoable replacements every list edit goes through; the step's undo replaces the
    // list back under the same name. A selection naming no remaining item is cleared.
    void replaceAnnotations(std::vector<StudioAnnotation> annotations, const std::string& actionName);
    void replaceZoomCues(std::vector<zoom::ZoomCue> cues, const std::string& actionName);
    void replaceCameraScenes(std::vector<RecordingCameraScene> scenes, const std::string& actionName);

    // --- Clip commands (RecordingStudioModelClips.cpp)
    // Sanitises and stores a cut list as one step holding the cuts, clip selection, playhead,
    // clip looks and base look before it; pauses, rebuilds playback at `playhead`, and shows
    // `previewTime` on the canvas. A failed rebuild keeps the edit and says so in loadError.
    void applyClipTimeline(RecordingClipTimeline timeline, std::optional<foundation::Uuid> selecting,
                           const std::string& actionName, std::optional<double> previewTime, double playhead,
                           std::optional<PieceLookTable> looks = std::nullopt,
                           std::optional<RecordingStudioStyle> style = std::nullopt);
    void splitClip(double editorTime);
    bool canJoinSelectedClip() const;
    void joinSelectedClip();
    void deleteSelectedClip();
    // `segment` carries an existing id and its new source bounds.
    void trimClip(const RecordingClipSegment& segment);
    void setClipSpeed(double speed, const foundation::Uuid& segmentID);
    std::optional<RecordingClipTransition> transition(const foundation::Uuid& after) const;
    bool canTransition(const foundation::Uuid& after) const;
    std::optional<double> effectiveTransitionDuration(const foundation::Uuid& after) const;
    // No kind removes the transition.
    void setTransition(std::optional<RecordingClipTransition::Kind> kind, double duration, const foundation::Uuid& after);
    void resetClips();
    // Rebuilds the screen item and puts the playhead at `editorTime` (held to the timeline); a
    // running player is paused around it and resumes at the playhead only if still playing.
    [[nodiscard]] std::optional<std::string> rebuildPlayback(double editorTime);
    // The step inside it: builds the playback composition, puts it on the screen player with
    // its mix and stills, and seeks both players to `editorTime`. The error is the builder's;
    // the item in place then stays.
    [[nodiscard]] std::optional<std::string> rebuildScreenPlayerItem(double editorTime);
    // The pointer that aims new zooms and reframing; built once per invalidation.
    std::shared_ptr<const recorder::PointerTimeline> resolveReframeFocus();
    int reframeFocusBuilds() const { return m_reframeFocusBuilds; }
    // The crossfade stills, keyed by the outgoing clip's source end in milliseconds; rendered
    // off the main thread when a cut gains a crossfade, dropped with it.
    const std::map<int, QImage>& transitionStills() const { return m_transitionStills; }
    void refreshTransitionStills();
    struct TransitionStill {
        const QImage* still = nullptr;
        double weight = 0;  // of the outgoing picture
    };
    std::optional<TransitionStill> transitionStill(double editorTime) const;

    // --- Zoom commands (RecordingStudioModelZooms.cpp)
    void addZoom(double editorTime);
    void addZoom(double editorFrom, double editorTo);
    // A zoom over a range of recording time; a name of its own because addZoom(from, to)
    // above already takes two editor times.
    void addZoomInSource(double sourceStart, double sourceEnd);
    void duplicateZoom(const foundation::Uuid& id);
    void applySelectedZoomToAll();
    void turnSelectedZoomToRandomAngle();
    void useSelectedZoomAsDefault();
    // Live steps of a gesture (no undo step; commitZoomEdit ends the gesture).
    void updateZoomCue(zoom::ZoomCue cue);
    void moveZoomCue(zoom::ZoomCue cue);
    std::optional<zoom::ZoomCue> selectedZoomCue() const;
    bool canApplyZoomToAll() const;
    bool canDuplicateSelectedZoom() const;
    bool selectedZoomMatchesDefaultLook() const;
    std::vector<RecordingZoomTimelineBlock> zoomBlocks() const;
    std::vector<double> recordedPressEditorTimes() const;
    // Where the pointer is at a moment, in unit coordinates of the recording: the drawn pointer's
    // place when the Studio draws it, else the pointer that aims reframing; none without either.
    std::optional<zoom::Point> pointerLocation(double editorTime);
    int zoomLookRevision() const { return m_zoomLookRevision; }
    // Makes "Zoom Angle" repeatable in tests.
    void seedZoomAngles(std::uint64_t seed) { m_angleRandom.seed(seed); }

    // --- Canvas size and aspect (RecordingStudioModelCanvas.cpp)
    QSizeF canvasSize() const;
    // The canvas the video would have were the recording's shared camera `camera`.
    QSizeF canvasSize(const RecordingCameraBubbleSettings& camera) const;
    bool fitContentAspect() const;
    double contentMagnification() const;
    // The part of the recording in view at a moment: the reframing's window when another shape
    // is filled, else the zoom camera's, within the video crop.
    PreviewViewport previewViewport(double editorTime) const;
    // The camera the preview's frame renderer follows, the same the export of the whole edit
    // follows: the reframing's windows over the zoom camera, or the zoom camera; none while
    // zooms are off and nothing is reframed.
    std::shared_ptr<const render::StudioFrameViewport> previewFrameViewport() const;
    // The drawn pointer over `clipTimeline`: the look's smoothing and idle hiding, the arrow
    // where the capture names no artwork it holds.
    std::shared_ptr<const recorder::PointerTimeline> makeSynthesizedPointerTimeline(
        const RecordingClipTimeline& clipTimeline) const;
    // The pointer that aims a reframing over `clipTimeline` when none is drawn: smoothed, never
    // hidden; none without pointer data.
    std::shared_ptr<const recorder::PointerTimeline> makeFocusPointerTimeline(
        const RecordingClipTimeline& clipTimeline) const;
    // A drag of the bubble on the preview: the clip's own camera when the clip under the time
    // has one, else the base look's; `placing` keeps the centre where the caller wants it.
    void moveCamera(UnitPoint requested, double editorTime, const std::function<UnitPoint(UnitPoint)>& placing);

    // --- Annotation commands (RecordingStudioModelAnnotations.cpp)
    void addAnnotation(render::StudioAnnotationKind kind);
    // Brings a picture (SVG and PDF drawn to PNG) into the session folder and adds it; a
    // failure shows the notice and changes nothing else.
    void addImage(const std::filesystem::path& file);
    void applyAnnotationChange(const render::StudioAnnotation& annotation, const std::string& actionName);
    void updateAnnotation(const render::StudioAnnotation& annotation);
    void startSelectedAnnotation(double editorTime);
    void endSelectedAnnotation(double editorTime);
    std::optional<render::StudioAnnotation> selectedAnnotation() const;
    // Pauses at the moment the mark is fully shown, never later than the middle of its span;
    // nothing for a mark that was cut away.
    void revealAnnotation(const render::StudioAnnotation& annotation);
    std::vector<RecordingAnnotationTimelineBlock> annotationBlocks() const;
    void removeAnnotation(const foundation::Uuid& id);
    // The folder imported pictures go into: the session folder, else a private temporary one.
    std::filesystem::path assetsFolder() const;

    // --- Camera moments (RecordingStudioModelCamera.cpp)
    void addCameraSceneAtPlayhead();
    void updateCameraScene(const foundation::Uuid& id, RecordingCameraSceneLook look);
    void dragCameraScene(const RecordingCameraScene& proposed);
    std::vector<RecordingCameraSceneTimelineBlock> cameraSceneBlocks() const;
    void removeCameraScene(const foundation::Uuid& id);

    // --- Delete selection
    bool canDeleteSelection() const;
    void deleteSelection();
    void removeZoom(const foundation::Uuid& id);
    void removeMusic();

    // --- Preview queries (RecordingStudioModelPreview.cpp): one moment of the edit each
    double previewZoomAmount(double editorTime) const;
    zoom::CardAngle previewCardAngle(double editorTime) const;
    std::optional<recorder::PointerFrame> previewPointerFrame(double editorTime) const;
    bool canEditPressEffects() const;
    // Press ripples are drawn over the picture, in the preview and the export alike: click
    // effects on, and none in the movie itself.
    bool drawsPressEffects() const { return m_showsClickEffects && canEditPressEffects(); }
    double subtitleCueAge(double editorTime) const;
    double subtitleRemainingTime(double editorTime) const;
    std::optional<std::string> subtitleText(double editorTime) const;
    std::optional<KaraokeTimeline::Line> karaokeLine(double editorTime) const;
    std::optional<recorder::KeystrokeCaptionFrame> keystrokeCaption(double editorTime) const;
    bool isCameraVisible(double editorTime) const;
    double fullCameraAmount(double editorTime) const;
    RecordingCameraScene::Strength framedCameraScene(double editorTime) const;
    std::optional<RecordingCameraScene::Span> cameraSceneSourceSpan() const;

    // --- The window's editing state: the part marked for export and the video crop being
    // edited (RecordingStudioModelWindowState.cpp). Each write notifies only when it changed.
    const std::optional<TimeRange>& exportRange() const { return m_exportRange; }
    // A range with a non-finite bound is refused (and logged); the part is held inside the
    // recording and at least 0.5 s long, else the old part stays.
    void setExportRange(std::optional<TimeRange> range);
    bool isCroppingVideo() const { return m_isCroppingVideo; }
    void setCroppingVideo(bool on);
    annotation::CropAspectRatio videoCropAspect() const { return m_videoCropAspect; }
    // The crop shape; while the crop is edited, a shape with an aspect fits the frame to it.
    void setVideoCropAspect(annotation::CropAspectRatio aspect);

signals:
    void propertyChanged(studio::StudioProperty property);

private:
    // Stops a running share without a word (the session closing).
    void stopShare();
    std::string title(recorder::RecordingSession::TitleTime time) const;
    // Tells the views to read the title again when it differs from the one they show.
    void noteTitleChange();
    // The observation rule: notify when changed (or always, for the values without equality),
    // return whether it changed; the caller runs the reaction after.
    template <typename T>
    bool write(StudioProperty property, T& slot, T value) {
        const bool changed = !(slot == value);
        slot = std::move(value);
        if (changed || notifiesOnEveryWrite(property)) emit propertyChanged(property);
        return changed;
    }
    void notify(StudioProperty property) { emit propertyChanged(property); }
    void clearTask(StudioProperty property, std::optional<foundation::CancellationToken>& task);
    void setScreenAsset(std::optional<platform::MovieAssetFacts> facts);

    // Edit commands.
    void installUndoGrouping();
    std::optional<TimeRange> freeZoomRange(double start, double end) const;
    std::pair<double, double> zoomNeighbourBounds(std::size_t index, const std::vector<zoom::ZoomCue>& cues) const;
    zoom::ZoomCue sanitizedZoomCue(zoom::ZoomCue cue) const;
    void storeZoomCueAt(std::size_t index, zoom::ZoomCue cue);
    zoom::Point synthesizedPointerLocation(double editorTime);
    render::StudioAnnotation sanitizedAnnotation(render::StudioAnnotation annotation) const;
    std::optional<TimeRange> newAnnotationTimes();
    std::vector<render::StudioAnnotation> decodedAnnotations() const;
    void appendAnnotation(const render::StudioAnnotation& annotation, const std::string& actionName);
    void showImageImportFailure(const std::filesystem::path& file);

    // Look reactions.
    void styleDidChange(const RecordingStudioStyle& previous);
    void pieceLooksDidChange(const PieceLookTable& previous);
    void registerStyleUndo(const RecordingStudioStyle& previous);
    void registerPieceLooksUndo(const PieceLookTable& previous);
    void restoreStyle(const RecordingStudioStyle& look);
    void restorePieceLooks(const PieceLookTable& looks);
    void writeExportAspect(ExportAspectPreset aspect, ExportAspectContentMode mode);
    void reshapeCameraCorners();
    void setPieceLookEntry(const foundation::Uuid& pieceID, std::optional<RecordingPieceLook> entry);

    // The undo of a clip step: the cuts, clip selection, playhead and looks held before it,
    // under the same name and with no preview time.
    void restoreClipTimeline(RecordingClipTimeline timeline, std::optional<foundation::Uuid> selecting,
                             const std::string& actionName, double playhead, PieceLookTable looks,
                             RecordingStudioStyle style);

    // Playback.
    void installTimeObserver();
    void installEndObserver();
    void handleTimeTick(double seconds);
    void handlePlaybackEnd();
    void startCameraPlayback();
    void applyCameraRate(float rate);
    // Pauses for an export or a share, the players letting go of their movies while it reads
    // the same ones; the picture stays, and a seek or Space opens them again.
    void pauseForRender();
    void syncCameraPlayer();
    void updateActiveTranscriptWord();
    void updateHoverScrub();
    void startScrubSeek();
    void setPlaying(bool playing);
    void setCurrentTime(double time);
    RecordingAudioMix playbackMix() const;
    std::optional<RecordingMusicLevel> playbackMusicLevel() const;
    void startSpeechAnalysisIfNeeded();
    void installPlaybackAudioMix();
    void reapplyPlaybackMix();
    bool pauseForSwap();
    void resumeAfterSwap();
    void resumeAfterSeek(double seconds);
    int channelsOf(const platform::MovieAssetTrack& track) const;
    void renderSoundEffectsTrack(RecordingSoundEffects::Events events, std::filesystem::path folder);

    // Document.
    void writeDraftIfLoaded();
    void noteSessionFolderGone();
    void discardStaleExport(const std::optional<RecordingEditDocument>& stored);
    std::filesystem::path effectsDirectory() const;
    void configureTimelineCaches();
    void clearMusicSelectionFor(const std::optional<foundation::Uuid>& id);

    // Loading steps (RecordingStudioModelLoad.cpp).
    void continueLoad(std::expected<platform::MovieAssetFacts, platform::MovieError> facts);
    void continueLoadWithAudio(std::optional<RecordingEditDocument> document,
                               std::optional<RecordingReplacementAudio> replacement,
                               std::optional<RecordingBackgroundMusic> music);
    void stopLoadQuietly();
    void failLoad(const std::string& message);
    bool loadAbandoned() const;
    // "edit.json" is there but can't be read, or only in part (`dropped` names what it lost): a
    // copy is kept beside it before a save can replace it, and the user is told where, what
    // was lost and what the recording opened with.
    enum class OpenedEdits { saved, draft };
    void keepUnreadableEditAside(OpenedEdits opened, const std::vector<foundation::json::DroppedValue>& dropped);

    StudioModelServices m_services;
    std::unique_ptr<platform::MoviePlayer> m_screenPlayer;
    std::unique_ptr<platform::MoviePlayer> m_cameraPlayer;
    foundation::Lifetime m_lifetime;
    foundation::CancellationToken m_loadToken;

    // Exports.
    void saveIfDueAfterExport();
    RecordingStudioExportState explainedFailure(RecordingStudioExportState state);

    // Cuts by text and crop.
    QSizeF minimumVideoCrop() const;
    bool isSymmetricCropDrag() const;

    // Soundtrack and music.
    void replacementAudioDidChange();
    void clearReplacementAudio();
    void changeMusicSettings(const std::function<void(RecordingMusicSettings&)>& change);
    void restoreMusic(RecordingBackgroundMusic music);
    void applySoundEffectsFile(std::optional<RecordingSoundEffectsFile> file, const std::filesystem::path& folder);

    // Save, discard and delete, share.
    void restoreDocumentMedia(const RecordingEditDocument& document, std::function<void()> done);
    void finishDocumentMedia(std::optional<RecordingReplacementAudio> replacement, bool replacesSoundtrack,
                             std::optional<RecordingBackgroundMusic> music, bool loadedMusic);
    struct ShareJob;
    void renderShare(std::shared_ptr<ShareJob> job);
    void uploadShare(std::shared_ptr<ShareJob> job, std::filesystem::path file);
    void failShare(const StudioShareFailure& failure);
};

}  // namespace studio

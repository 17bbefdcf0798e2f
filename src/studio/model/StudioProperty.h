#pragma once

namespace studio {

// The observed properties of the Studio model, named as the model's members. A write notifies
// (RecordingStudioModel::propertyChanged) when the value changed, or on every write for the
// properties whose values have no equality (notifiesOnEveryWrite).
enum class StudioProperty {
    session, manifest, pointerCapture, recordedPressTimes,
    sourceDuration, duration, exportRange, videoSize, hasCameraVideo, hasRecordedAudio, hasRecordedVoice,
    hasRecordedSystemAudio, cameraOffset, isLoaded, loadError,
    style, pieceLooks, appliedStylePresetID, zoomEnabled, exportSettings, isSplitMode, showsClickEffects,
    showsKeystrokes, keystrokePlacement, showsSubtitles, subtitleStyle, exportAspect, exportAspectMode,
    videoCropRect, isCroppingVideo, workingVideoCropRect, videoCropAspect, previewReframe, reframeFocusTimeline,
    reframeFocusResolved,
    subtitleCues, subtitleTimeline, transcriptWords, karaokeTimeline, activeTranscriptWordIndex, transcriptionState,
    zoomCues, viewportTimeline, pointerTimeline, keystrokeTimeline,
    selectedCueID, isMusicSelected, annotations, selectedAnnotationID, cameraScenes, selectedCameraSceneID,
    cameraSceneEditSnapshot, clipTimeline, selectedClipID, timelineHoverTime,
    isPlaying, currentTime, hoverPreviewTime,
    exportState, audioExportState, shareState, shareItemID, audioExportFormat,
    audioVolume, voiceVolume, systemVolume, enhancesVoice,
    replacementAudio, replacementAudioError, music, musicError, soundEffects,
    timeObserver, endObserver, exportTask, exportGeneration, audioExportTask, replacementAudioTask,
    screenVideoTrack, shareTask, transcriptionTask, projectSaveTask, screenAsset, isTornDown, isLoading,
    wallpaperCacheLease,
    undoRevision, zoomEditSnapshot, annotationEditSnapshot, nameRevision, audioExportResetTask,
    lastSavedDocument, isApplyingDocument, hasUnsavedChanges, saveFlash, zoomLookRevision,
    transitionStills, isSessionFolderGone,
};

// Values without equality (timelines, tokens, leases, loaded media): every write notifies.
constexpr bool notifiesOnEveryWrite(StudioProperty property) {
    switch (property) {
    case StudioProperty::previewReframe:
    case StudioProperty::reframeFocusTimeline:
    case StudioProperty::viewportTimeline:
    case StudioProperty::pointerTimeline:
    case StudioProperty::karaokeTimeline:
    case StudioProperty::keystrokeTimeline:
    case StudioProperty::timeObserver:
    case StudioProperty::endObserver:
    case StudioProperty::wallpaperCacheLease:
    case StudioProperty::replacementAudio:
    case StudioProperty::music:
    case StudioProperty::transitionStills:
        return true;
    default:
        return false;
    }
}

}  // namespace studio

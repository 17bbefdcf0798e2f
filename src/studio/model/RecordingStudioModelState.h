#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <vector>
#include <QImage>
#include <QSizeF>
#include "annotation/engine/BoundedImageCache.h"
#include "annotation/engine/CropGeometry.h"
#include "foundation/BackgroundTask.h"
#include "foundation/Clock.h"
#include "foundation/Uuid.h"
#include "platform/MovieAssetProbe.h"
#include "platform/MoviePlayer.h"
#include "recorder/CaptureManifest.h"
#include "recorder/KeystrokeCaptionTimeline.h"
#include "recorder/PointerCaptureFile.h"
#include "recorder/PointerTimeline.h"
#include "recorder/RecordingSession.h"
#include "recorder/StudioProjectRegistry.h"
#include "studio/audio/RecordingAudioGain.h"
#include "studio/captions/KaraokeTimeline.h"
#include "studio/captions/SubtitleTimeline.h"
#include "studio/document/RecordingClipTimeline.h"
#include "studio/document/RecordingEditDocument.h"
#include "studio/document/RecordingPieceLook.h"
#include "studio/document/RecordingStudioStyle.h"
#include "studio/model/EditUndoManager.h"
#include "studio/model/RecordingStudioStates.h"
#include "studio/model/StudioAudio.h"
#include "studio/model/StudioExportServices.h"
#include "studio/model/StudioModelServices.h"
#include "studio/model/StudioProperty.h"
#include "studio/render/ExportFraming.h"
#include "studio/render/StudioWallpaperCache.h"
#include "studio/model/StudioTimelineBlocks.h"
#include "studio/zoom/CardAngle.h"
#include "studio/zoom/ViewportTimeline.h"
#include "studio/zoom/ZoomCue.h"

namespace studio {

// Where the preview's reframing aims when the export's shape differs from the recording's and
// the recording fills it: the shape, the recording's own aspect, the timeline's length and the
// crop windows the preview shows (none before the recording's size is known).
struct PreviewReframe {
    ExportAspectPreset preset = ExportAspectPreset::original;
    double sourceAspect = 16.0 / 9.0;
    double duration = 0;
    std::optional<ReframeTrack> track;
    bool operator==(const PreviewReframe&) const = default;
};

// The corner the camera sits in for the export's shape: the whole recording's, and each
// piece's own where it differs.
enum class CameraCorner { topLeft, topRight, bottomLeft, bottomRight };
struct CameraCorners {
    std::optional<CameraCorner> base;
    std::map<foundation::Uuid, CameraCorner> pieces;
};

// What the Studio's editing model stores of one recording: the session's records, the facts
// measured from the movie, the look, captions, zooms, selection, playback, export and share
// progress, sound, undo and the window's editing state. The model holds it privately and keeps
// its rules; nothing else reads it.
struct RecordingStudioModelState {
    // Session and records.
    std::filesystem::path m_sessionURL;
    std::optional<recorder::RecordingSession> m_session;
    std::optional<recorder::CaptureManifest> m_manifest;
    recorder::PointerCaptureFile m_pointerCapture;
    std::vector<double> m_recordedPressTimes;
    // Facts.
    double m_sourceDuration = 0;
    double m_duration = 0;
    QSizeF m_videoSize{1920, 1080};
    bool m_hasCameraVideo = false;
    bool m_hasRecordedAudio = false;
    bool m_hasRecordedVoice = false;
    bool m_hasRecordedSystemAudio = false;
    double m_cameraOffset = 0;
    bool m_isLoaded = false;
    bool m_isLoading = false;
    bool m_isTornDown = false;
    std::optional<std::string> m_loadError;
    // The session folder was moved or deleted while the model had it open.
    bool m_isSessionFolderGone = false;
    std::optional<platform::MovieAssetFacts> m_screenAsset;
    std::unique_ptr<annotation::BoundedImageCache::Lease> m_wallpaperCacheLease;
    // The Studio's decoded wallpapers, kept while the Studio is open.
    std::unique_ptr<render::StudioWallpaperCache::Lease> m_studioWallpaperLease;
    // Look.
    RecordingStudioStyle m_style;
    PieceLookTable m_pieceLooks;
    bool m_isRestoringStyle = false;  // not observed
    // Ends of the "Change Look" grouping windows, uptime seconds; one per property.
    double m_styleUndoGroupEnds = -1e300;
    double m_pieceLooksUndoGroupEnds = -1e300;
    std::optional<foundation::Uuid> m_appliedStylePresetID;
    bool m_zoomEnabled = true;
    VideoCompressionSettings m_exportSettings;
    bool m_isSplitMode = false;
    bool m_showsClickEffects = true;
    bool m_showsKeystrokes = false;
    RecordingKeystrokePlacement m_keystrokePlacement = RecordingKeystrokePlacement::bottomCenter;
    bool m_showsSubtitles = true;
    SubtitleBarStyle m_subtitleStyle;
    ExportAspectPreset m_exportAspect = ExportAspectPreset::original;
    ExportAspectContentMode m_exportAspectMode = ExportAspectContentMode::fill;
    CameraCorners m_cameraCornersBeforeReshape;  // not observed
    UnitRect m_videoCropRect{0, 0, 1, 1};
    UnitRect m_workingVideoCropRect{0, 0, 1, 1};
    std::optional<PreviewReframe> m_previewReframe;
    bool m_reframeFocusResolved = false;
    // Captions.
    std::vector<RecordingSubtitleCue> m_subtitleCues;
    SubtitleTimeline m_subtitleTimeline = SubtitleTimeline::empty();
    std::vector<RecordingTranscriptWord> m_transcriptWords;
    std::shared_ptr<const KaraokeTimeline> m_karaokeTimeline = std::make_shared<const KaraokeTimeline>();
    std::optional<std::size_t> m_activeTranscriptWordIndex;
    RecordingTranscriptionState m_transcriptionState;
    // Counts the captions made or removed as a whole (not observed): an undo step holds the
    // captions of the count it was made in only.
    int m_captionsGeneration = 0;
    // Zooms and timelines.
    std::vector<zoom::ZoomCue> m_zoomCues;
    std::shared_ptr<const zoom::ViewportTimeline> m_viewportTimeline = std::make_shared<const zoom::ViewportTimeline>();
    std::shared_ptr<const recorder::PointerTimeline> m_pointerTimeline = std::make_shared<const recorder::PointerTimeline>();
    std::shared_ptr<const recorder::KeystrokeCaptionTimeline> m_keystrokeTimeline = std::make_shared<const recorder::KeystrokeCaptionTimeline>();
    // Selection and editing.
    std::optional<foundation::Uuid> m_selectedCueID;
    bool m_isMusicSelected = false;
    std::vector<StudioAnnotation> m_annotations;
    std::optional<foundation::Uuid> m_selectedAnnotationID;
    std::vector<RecordingCameraScene> m_cameraScenes;
    std::optional<foundation::Uuid> m_selectedCameraSceneID;
    RecordingClipTimeline m_clipTimeline;
    std::optional<foundation::Uuid> m_selectedClipID;
    std::optional<double> m_timelineHoverTime;
    std::optional<std::vector<zoom::ZoomCue>> m_zoomEditSnapshot;
    std::optional<std::vector<StudioAnnotation>> m_annotationEditSnapshot;
    std::optional<std::vector<RecordingCameraScene>> m_cameraSceneEditSnapshot;
    // Playback.
    bool m_isPlaying = false;
    double m_currentTime = 0;
    std::optional<double> m_hoverPreviewTime;
    std::optional<double> m_pendingScrubTime;  // not observed
    bool m_isScrubSeeking = false;             // not observed
    int m_itemGeneration = 0;  // a new screen item each time
    std::optional<platform::MovieComposition> m_composition;  // the screen item, when a composition
    // Export and share.
    RecordingStudioExportState m_exportState;
    RecordingStudioExportState m_audioExportState;
    RecordingStudioShareState m_shareState;
    std::optional<foundation::Uuid> m_shareItemID;
    RecordingAudioFormat m_audioExportFormat = RecordingAudioFormat::m4a;
    std::optional<foundation::CancellationToken> m_exportTask;  // the last export's, kept after it ends
    int m_exportGeneration = 0;
    std::optional<foundation::CancellationToken> m_audioExportTask;
    std::optional<foundation::CancellationToken> m_shareTask;
    foundation::ScheduledTask m_audioExportResetTask;
    // Sound.
    double m_audioVolume = 1;
    double m_voiceVolume = 1;
    double m_systemVolume = 1;
    bool m_enhancesVoice = true;
    std::optional<RecordingReplacementAudio> m_replacementAudio;
    std::optional<RecordingBackgroundMusic> m_music;
    RecordingSoundEffectsSettings m_soundEffects{.clicks = true};
    std::optional<RecordingSoundEffectsFile> m_soundEffectsFile;      // not observed
    std::optional<RecordingSoundEffects::Events> m_renderedEffects;     // not observed
    foundation::CancellationSeries m_soundEffectsTask;
    foundation::ScheduledTask m_soundEffectsDelay;
    // A movie opened directly: the private folders of its sound effects and imported pictures,
    // removed with the model; empty when no private temporary folder could be made.
    std::filesystem::path m_bareEffectsDirectory;
    std::filesystem::path m_bareImagesDirectory;
    // The mix installed on the screen item: its levels, what it was built with, which item.
    struct InstalledMix {
        RecordingPlaybackAudioMix mix;
        std::optional<RecordingMusicLevel> music;
        double effectsVolume = 0;
        int itemGeneration = -1;
    };
    std::optional<InstalledMix> m_playbackAudioMix;  // not observed
    // The screen player's tick and end handlers are installed (timeObserver and endObserver).
    bool m_observesTime = false;
    std::optional<std::vector<TimeRange>> m_recordedSpeech;  // recording time; not observed
    foundation::CancellationSeries m_speechTask;
    bool m_isDetectingSpeech = false;  // a detection runs: another is not started; not observed
    bool m_audioTapNeedsRebuild = false;             // not observed
    // Undo and documents.
    EditUndoManager m_undo;
    int m_undoRevision = 0;
    int m_nameRevision = 0;
    // The title as the last nameRevision showed it (not observed).
    std::string m_shownTitle;
    foundation::ScheduledTask m_projectSaveTask;
    std::optional<RecordingEditDocument> m_lastSavedDocument;
    std::optional<RecordingEditDocument> m_pristineDocument;  // not observed
    bool m_isApplyingDocument = false;
    bool m_hasUnsavedChanges = false;
    bool m_saveFlash = false;
    bool m_hasWrittenDraft = false;  // "edit.draft.json" now holds a document of this model
    // The window's editing state.
    std::optional<TimeRange> m_exportRange;
    bool m_isCroppingVideo = false;
    annotation::CropAspectRatio m_videoCropAspect = annotation::CropAspectRatio::freeform;
    // Edit commands (not observed).
    std::mt19937_64 m_angleRandom{std::random_device{}()};
    int m_zoomLookRevision = 0;
    std::shared_ptr<const recorder::PointerTimeline> m_reframeFocusTimeline;
    int m_reframeFocusBuilds = 0;  // not observed
    std::map<int, QImage> m_transitionStills;
    foundation::CancellationSeries m_transitionStillTask;
    // Exports and cuts by text.
    int m_audioExportGeneration = 0;
    foundation::CancellationSeries m_transcriptionTask;
    // Soundtrack, music and sound effects.
    std::optional<std::string> m_replacementAudioError;
    std::optional<std::string> m_musicError;
    foundation::CancellationSeries m_replacementAudioTask;
    foundation::CancellationSeries m_musicTask;
    // The file names of removed music, each held by the undo step that can bring it back: a
    // clean-up spares a copy only while that step is still on the undo stack.
    std::vector<std::weak_ptr<const std::string>> m_musicKeptForUndo;
    foundation::ScheduledTask m_musicRebuildTask;
    bool m_soundEffectsPending = false;
    struct SoundEffectsWaiter {
        std::function<void()> then;
        std::function<void()> dropped;
    };
    std::vector<SoundEffectsWaiter> m_soundEffectsWaiters;
};

}  // namespace studio

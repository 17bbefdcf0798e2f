// The model and its stored edits: building the edit document, applying one, and the debounced
// draft "edit.draft.json".

#include <algorithm>
#include <cmath>

#include <QPointer>

#include "foundation/AtomicFile.h"
#include "foundation/Log.h"
#include "platform/Defaults.h"
#include "studio/document/RecordingStudioLayout.h"
#include "studio/model/RecordingStudioModel.h"
#include "studio/model/StudioDefaults.h"
#include "studio/timeline/RecordingTimelineThumbnailStore.h"
#include "studio/timeline/RecordingTimelineWaveformStore.h"

namespace studio {

namespace json = foundation::json;

namespace {

constexpr std::string_view kDraftFile = "edit.draft.json";
constexpr double kDraftDelay = 0.25;

template <typename E>
std::string caseName(E value) {
    return std::string(json::enumName(value));
}

// 0 … 2, 1 for a number that is not finite.
double documentVolume(std::optional<double> volume) {
    if (!volume || !std::isfinite(*volume)) return 1.0;
    return std::clamp(*volume, 0.0, 2.0);
}

UnitRect appliedCrop(const std::optional<UnitRect>& stored) {
    if (!stored) return UnitRect{0, 0, 1, 1};
    const QRectF crop = normalizedVideoCrop(QRectF(stored->x, stored->y, stored->width, stored->height));
    return UnitRect{crop.x(), crop.y(), crop.width(), crop.height()};
}

}  // namespace

RecordingEditDocument RecordingStudioModel::makeEditDocument() const {
    RecordingEditDocument document;
    document.formatVersion = RecordingEditDocument::currentFormatVersion;
    document.style = StoredRecordingStudioStyle::fromStyle(m_style);
    document.zoomEnabled = m_zoomEnabled;
    for (const auto& cue : m_zoomCues) {
        if (!cue.isImplicit) document.zoomCues.push_back(cue.kept());
    }
    document.clips = m_clipTimeline.segments;
    if (m_clipTimeline.segments.size() == 1) {
        document.trimStart = m_clipTimeline.segments.front().sourceStart;
        document.trimEnd = m_clipTimeline.segments.front().sourceEnd;
    }
    document.exportSettings = m_exportSettings;
    document.showsClickEffects = m_showsClickEffects;
    document.showsKeystrokes = m_showsKeystrokes;
    document.keystrokePlacement = caseName(m_keystrokePlacement);
    document.showsSubtitles = m_showsSubtitles;
    if (!m_subtitleCues.empty()) document.subtitleCues = m_subtitleCues;
    if (!m_transcriptWords.empty()) document.subtitleWords = m_transcriptWords;
    document.subtitleVerticalPosition = m_subtitleStyle.verticalPosition;
    document.subtitleFontScale = m_subtitleStyle.fontScale;
    document.subtitleWordHighlight = m_subtitleStyle.highlightsSpokenWord;
    document.subtitleLook = caseName(m_subtitleStyle.look);
    document.subtitleFont = caseName(m_subtitleStyle.font);
    if (m_subtitleStyle.preset != SubtitlePreset::classic) document.subtitlePreset = caseName(m_subtitleStyle.preset);
    if (m_subtitleStyle.textColor != SubtitleColor::automatic) document.subtitleTextColor = caseName(m_subtitleStyle.textColor);
    if (m_subtitleStyle.highlightColor != SubtitleColor::automatic) {
        document.subtitleHighlightColor = caseName(m_subtitleStyle.highlightColor);
    }
    document.exportAspect = caseName(m_exportAspect);
    document.exportAspectMode = m_exportAspectMode == ExportAspectContentMode::fit ? "fit" : "fill";
    const QRectF crop(m_videoCropRect.x, m_videoCropRect.y, m_videoCropRect.width, m_videoCropRect.height);
    if (isActiveVideoCrop(crop)) document.videoCropRect = m_videoCropRect;
    if (m_replacementAudio) {
        document.replacementAudioFileName = m_replacementAudio->url.filename().string();
        document.replacementAudioDisplayName = m_replacementAudio->displayName;
    }
    document.audioExportFormat = m_audioExportFormat == RecordingAudioFormat::wav ? "wav" : "m4a";
    document.audioVolume = m_audioVolume;
    if (m_voiceVolume != 1) document.voiceVolume = m_voiceVolume;
    if (m_systemVolume != 1) document.systemVolume = m_systemVolume;
    if (!m_enhancesVoice) document.enhancesVoice = false;
    if (!m_annotations.empty()) document.annotations = m_annotations;
    if (!m_cameraScenes.empty()) document.cameraScenes = m_cameraScenes;
    document.pieceLooks = storedPieceLooks();
    if (m_music) document.backgroundMusic = m_music->settings;
    if (m_soundEffects != RecordingSoundEffectsSettings{}) document.soundEffects = m_soundEffects;
    return document;
}

void RecordingStudioModel::applyEditDocument(const RecordingEditDocument& document) {
    write(StudioProperty::isApplyingDocument, m_isApplyingDocument, true);
    setStyle(styleFromStored(document.style, m_services.wallpapers));
    setZoomEnabled(document.zoomEnabled);
    std::vector<zoom::ZoomCue> cues;
    for (const auto& kept : document.zoomCues) {
        if (auto cue = zoom::ZoomCue::fromKept(kept)) cues.push_back(*cue);
    }
    write(StudioProperty::zoomCues, m_zoomCues, std::move(cues));
    setSoundEffects(document.soundEffects.value_or(RecordingSoundEffectsSettings{}));
    if (document.exportSettings) {
        setExportSettings(*document.exportSettings);
    } else {
        setExportSettings(StudioExportSheetRules::storedDefaultSettings(m_services.defaults));
        VideoCompressionSettings settings = m_exportSettings;
        settings.frameRate.reset();
        setExportSettings(settings);
        settings.motionBlurEnabled.reset();
        setExportSettings(settings);
    }
    setShowsClickEffects(document.showsClickEffects.value_or(m_showsClickEffects));
    setShowsKeystrokes(document.showsKeystrokes.value_or(false));
    setKeystrokePlacement(document.keystrokeCaptionPlacement());
    setShowsSubtitles(document.showsSubtitles.value_or(true));
    write(StudioProperty::subtitleCues, m_subtitleCues, document.subtitleCues.value_or(std::vector<RecordingSubtitleCue>{}));
    write(StudioProperty::subtitleTimeline, m_subtitleTimeline, SubtitleTimeline(m_subtitleCues));
    write(StudioProperty::transcriptWords, m_transcriptWords,
          document.subtitleWords.value_or(std::vector<RecordingTranscriptWord>{}));
    write(StudioProperty::karaokeTimeline, m_karaokeTimeline,
          std::make_shared<const KaraokeTimeline>(m_subtitleCues, m_transcriptWords));
    SubtitleBarStyle subtitles = document.subtitleBarStyle();
    if (!std::isfinite(subtitles.verticalPosition)) subtitles.verticalPosition = 0.92;
    if (!std::isfinite(subtitles.fontScale)) subtitles.fontScale = 1;
    setSubtitleStyle(subtitles);
    const ExportAspectPreset aspect = document.exportAspectPreset().value_or(ExportAspectPreset::original);
    setExportAspect(aspect);
    setExportAspectMode(document.exportAspectMode == "fit" ? ExportAspectContentMode::fit : ExportAspectContentMode::fill);
    setVideoCropRect(appliedCrop(document.videoCropRect));
    setAudioExportFormat(document.audioExportFormat == "wav" ? RecordingAudioFormat::wav : RecordingAudioFormat::m4a);
    setAudioVolume(documentVolume(document.audioVolume));
    setVoiceVolume(documentVolume(document.voiceVolume));
    setSystemVolume(documentVolume(document.systemVolume));
    setEnhancesVoice(document.enhancesVoice.value_or(true));
    if (m_annotationEditSnapshot) setAnnotationEditSnapshot(std::nullopt);
    write(StudioProperty::annotations, m_annotations, document.annotations.value_or(std::vector<StudioAnnotation>{}));
    if (m_selectedAnnotationID &&
        std::ranges::none_of(m_annotations, [&](const StudioAnnotation& a) {
            const auto found = a.fields.find("id");
            return found != a.fields.end() && found->is_string() &&
                   foundation::Uuid::fromString(found->get<std::string>()) == m_selectedAnnotationID;
        })) {
        setSelectedAnnotationID(std::nullopt);
    }
    write(StudioProperty::cameraScenes, m_cameraScenes, document.cameraScenes.value_or(std::vector<RecordingCameraScene>{}));
    PieceLookTable looks;
    for (const auto& stored : document.pieceLooks.value_or(std::vector<StoredPieceLook>{})) {
        looks.try_emplace(stored.pieceID, pieceLookFromStored(stored, m_services.wallpapers));
    }
    setPieceLooks(std::move(looks));
    if (m_selectedCameraSceneID &&
        std::ranges::none_of(m_cameraScenes, [&](const auto& scene) { return scene.id == *m_selectedCameraSceneID; })) {
        setSelectedCameraSceneID(std::nullopt);
    }
    write(StudioProperty::isApplyingDocument, m_isApplyingDocument, false);
}

std::filesystem::path RecordingStudioModel::effectsDirectory() const {
    return m_session ? m_session->directoryURL() : m_bareEffectsDirectory;
}

void RecordingStudioModel::configureTimelineCaches() {
    if (m_services.thumbnails) m_services.thumbnails->configure(screenMovieURL(), m_sourceDuration);
    if (m_services.waveform) m_services.waveform->load(screenMovieURL());
}

void RecordingStudioModel::rebuildViewportTimeline() {
    if (m_sourceDuration > 0) {
        // Built on the path it replaces: an edit recomputes only the frames it reaches.
        write(StudioProperty::viewportTimeline, m_viewportTimeline,
              std::make_shared<const zoom::ViewportTimeline>(m_zoomCues, m_pointerCapture, m_clipTimeline,
                                                             *m_viewportTimeline));
        if (m_isLoaded) write(StudioProperty::previewReframe, m_previewReframe, makePreviewReframe());
        rebuildSoundEffects();
    } else {
        write(StudioProperty::viewportTimeline, m_viewportTimeline, std::make_shared<const zoom::ViewportTimeline>());
    }
}

// --- Draft autosave --------------------------------------------------------------------------

void RecordingStudioModel::scheduleProjectSave() {
    if (!m_isLoaded || m_isApplyingDocument || !m_session) return;
    write(StudioProperty::hasUnsavedChanges, m_hasUnsavedChanges, true);
    m_projectSaveTask.cancel();
    QPointer<RecordingStudioModel> self(this);
    m_projectSaveTask = m_services.scheduler.schedule(kDraftDelay, [self] {
        if (!self) return;
        self->m_projectSaveTask = {};
        self->notify(StudioProperty::projectSaveTask);
        self->writeDraft();
    });
    notify(StudioProperty::projectSaveTask);
}

void RecordingStudioModel::cancelProjectSave() {
    if (!m_projectSaveTask.isValid()) return;
    m_projectSaveTask.cancel();
    m_projectSaveTask = {};
    notify(StudioProperty::projectSaveTask);
}

void RecordingStudioModel::writeDraft() {
    if (!m_isLoaded || !m_session || m_isSessionFolderGone) return;
    const RecordingEditDocument document = makeEditDocument();
    const auto& baseline = m_lastSavedDocument ? m_lastSavedDocument : m_pristineDocument;
    const std::filesystem::path draft = m_session->fileURL(kDraftFile);
    if (baseline && *baseline == document) {
        m_session->removeDraft();
        write(StudioProperty::hasUnsavedChanges, m_hasUnsavedChanges, false);
    } else {
        // A draft this build can't read may be a newer build's: keep a copy before replacing it.
        // Checked before the model's first write only; after it the file is the model's own.
        std::error_code error;
        if (!m_hasWrittenDraft && std::filesystem::exists(draft, error) &&
            !m_session->readRecord<RecordingEditDocument>(kDraftFile)) {
            const auto aside = m_session->fileURL("edit.draft-unreadable.json");
            if (auto copied = foundation::copyAside(draft, aside); !copied) {
                foundation::log::notice("Studio: could not keep the unreadable draft aside: " + copied.error().description);
            }
        }
        const auto bytes = encodeEditDocument(document);
        if (!bytes) {
            foundation::log::notice("Studio: the draft could not be encoded: " + bytes.error().description);
        } else if (auto written = foundation::writeFileAtomically(draft, *bytes); !written) {
            foundation::log::notice("Studio: the draft could not be written: " + written.error().description);
        } else {
            m_hasWrittenDraft = true;
        }
        write(StudioProperty::hasUnsavedChanges, m_hasUnsavedChanges, true);
    }
    discardStaleExport(storedForm(document));
}

std::optional<RecordingEditDocument> RecordingStudioModel::storedForm(RecordingEditDocument document) const {
    if (!m_lastSavedDocument && m_pristineDocument && *m_pristineDocument == document) return std::nullopt;
    return document;
}

void RecordingStudioModel::discardStaleExport(const std::optional<RecordingEditDocument>& stored) {
    if (!m_session || !m_session->exportedMovieURL()) return;
    if (!m_session->upToDateExportURL(stored)) m_session->removeExports();
}

}  // namespace studio

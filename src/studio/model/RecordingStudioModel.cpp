#include "studio/model/RecordingStudioModel.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <QPointer>

#include "foundation/Log.h"
#include "foundation/TempFolder.h"
#include "recorder/RecordingProjectMetadata.h"
#include "recorder/RecordingProjectStore.h"
#include "studio/captions/SubtitleCueBuilder.h"
#include "studio/document/StoredRecordingStudioStyle.h"

namespace studio {

namespace {

bool isFinite(const UnitRect& rect) {
    return std::isfinite(rect.x) && std::isfinite(rect.y) && std::isfinite(rect.width) && std::isfinite(rect.height);
}

}  // namespace

RecordingStudioModel::RecordingStudioModel(std::filesystem::path url, StudioModelServices services,
                                           std::unique_ptr<platform::MoviePlayer> screenPlayer,
                                           std::unique_ptr<platform::MoviePlayer> cameraPlayer, QObject* parent)
    : QObject(parent),
      m_services(std::move(services)),
      m_screenPlayer(std::move(screenPlayer)),
      m_cameraPlayer(std::move(cameraPlayer)) {
    m_sessionURL = std::move(url);
    const RememberedStudioLooks remembered(m_services.defaults, m_services.wallpapers);
    m_style = RecordingStudioStyle::make(remembered.lastUsedBackground(), remembered.lastUsedCamera());
    // The process's private temporary folder unless the services name one: what a movie opened
    // directly gets made for it (its sounds, its pictures) is the user's alone. None when that
    // folder can't be made: nothing is made then.
    std::filesystem::path temporary = m_services.temporaryFolder;
    if (temporary.empty()) temporary = foundation::privateTempFolder().value_or(std::filesystem::path());
    std::string id = foundation::Uuid::make().toString();
    std::ranges::transform(id, id.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (!temporary.empty()) {
        m_bareEffectsDirectory = temporary / ("kestrelcapture-effects-" + id);
        m_bareImagesDirectory = temporary / ("kestrelcapture-images-" + id);
    }
    m_cameraPlayer->setMuted(true);
    installUndoGrouping();
    std::optional<recorder::RecordingSession> session;
    if (recorder::RecordingSession::isRecordingFolder(m_sessionURL)) session = recorder::RecordingSession(m_sessionURL);
    write(StudioProperty::session, m_session, std::move(session));
    // A rename made elsewhere (the Library's) reloads the project list: the name shown in this
    // window follows it.
    if (m_services.projects) {
        m_shownTitle = title();
        connect(m_services.projects, &recorder::RecordingProjectStore::projectsChanged, this,
                [this] { noteTitleChange(); });
    }
}

void RecordingStudioModel::noteTitleChange() {
    std::string now = title();
    if (now == m_shownTitle) return;
    m_shownTitle = std::move(now);
    write(StudioProperty::nameRevision, m_nameRevision, m_nameRevision + 1);
}

RecordingStudioModel::~RecordingStudioModel() {
    m_lifetime.end();
    m_loadToken.cancel();
    m_projectSaveTask.cancel();
    m_soundEffectsDelay.cancel();
    m_audioExportResetTask.cancel();
    if (m_services.registry) m_services.registry->unregisterModel(this);
    m_screenPlayer->setTickHandler(0.02, {});
    m_screenPlayer->setEndHandler({});
    // What was made for a movie opened directly is no one's once its Studio is gone.
    if (!m_session) {
        std::error_code ignored;
        if (!m_bareEffectsDirectory.empty()) std::filesystem::remove_all(m_bareEffectsDirectory, ignored);
        if (!m_bareImagesDirectory.empty()) std::filesystem::remove_all(m_bareImagesDirectory, ignored);
    }
}

// --- Session ---------------------------------------------------------------------------------

std::filesystem::path RecordingStudioModel::screenMovieURL() const {
    return m_session ? m_session->fileURL("screen.mov") : m_sessionURL;
}

std::string RecordingStudioModel::title() const { return title(recorder::RecordingSession::TitleTime::minute); }

std::string RecordingStudioModel::windowTitle() const { return title(recorder::RecordingSession::TitleTime::second); }

std::string RecordingStudioModel::title(recorder::RecordingSession::TitleTime time) const {
    if (!m_session) return m_sessionURL.stem().string();
    const auto metadata = m_session->readRecord<recorder::RecordingProjectMetadata>("project.json");
    if (metadata && metadata->displayName) {
        const std::string name = trimmed(*metadata->displayName, true);
        if (!name.empty()) return name;
    }
    return recorder::RecordingSession::displayTitle(m_session->baseName(), QLocale::system(), time);
}

void RecordingStudioModel::rename(const std::string& name) {
    if (!canRename()) return;
    m_session->setProjectDisplayName(trimmed(name, true));
    m_shownTitle = title();
    write(StudioProperty::nameRevision, m_nameRevision, m_nameRevision + 1);
    if (m_services.projects) m_services.projects->reload();
}

bool RecordingStudioModel::confirmSessionFolder() {
    if (!m_session) return true;
    if (m_isSessionFolderGone) return false;
    std::error_code error;
    const auto type = std::filesystem::status(m_session->directoryURL(), error).type();
    // A folder that can't be looked at just now (no permission on the way) is not taken for gone.
    if (type == std::filesystem::file_type::directory || (error && type != std::filesystem::file_type::not_found)) {
        return true;
    }
    noteSessionFolderGone();
    return false;
}

void RecordingStudioModel::noteSessionFolderGone() {
    foundation::log::notice("Studio: the recording's folder is gone: " + m_sessionURL.string());
    // Nothing is written into the folder's place any more (a draft, sound effects): it would make
    // a folder there again with no recording in it.
    cancelProjectSave();
    pause();
    write(StudioProperty::isSessionFolderGone, m_isSessionFolderGone, true);
    // The Library lists the recordings the project list holds.
    if (m_services.projects) m_services.projects->reload();
}

// --- Output settings -------------------------------------------------------------------------

void RecordingStudioModel::setExportSettings(VideoCompressionSettings settings) {
    write(StudioProperty::exportSettings, m_exportSettings, std::move(settings));
    scheduleProjectSave();
}

void RecordingStudioModel::setShowsClickEffects(bool on) {
    write(StudioProperty::showsClickEffects, m_showsClickEffects, on);
    scheduleProjectSave();
}

void RecordingStudioModel::setShowsKeystrokes(bool on) {
    write(StudioProperty::showsKeystrokes, m_showsKeystrokes, on);
    scheduleProjectSave();
}

void RecordingStudioModel::setKeystrokePlacement(RecordingKeystrokePlacement placement) {
    write(StudioProperty::keystrokePlacement, m_keystrokePlacement, placement);
    scheduleProjectSave();
}

void RecordingStudioModel::setShowsSubtitles(bool on) {
    write(StudioProperty::showsSubtitles, m_showsSubtitles, on);
    scheduleProjectSave();
}

void RecordingStudioModel::setSubtitleStyle(SubtitleBarStyle style) {
    if (!std::isfinite(style.verticalPosition) || !std::isfinite(style.fontScale)) {
        foundation::log::notice("Studio: a caption style with a number that is not finite was refused");
        return;
    }
    write(StudioProperty::subtitleStyle, m_subtitleStyle, std::move(style));
    scheduleProjectSave();
}

void RecordingStudioModel::setVideoCropRect(UnitRect rect) {
    if (!isFinite(rect)) {
        foundation::log::notice("Studio: a crop rectangle with a number that is not finite was refused");
        return;
    }
    write(StudioProperty::videoCropRect, m_videoCropRect, rect);
    scheduleProjectSave();
}

void RecordingStudioModel::setWorkingVideoCropRect(UnitRect rect) {
    if (!isFinite(rect)) return;
    write(StudioProperty::workingVideoCropRect, m_workingVideoCropRect, rect);
}

void RecordingStudioModel::setSplitMode(bool on) { write(StudioProperty::isSplitMode, m_isSplitMode, on); }

// --- Selection -------------------------------------------------------------------------------

void RecordingStudioModel::clearMusicSelectionFor(const std::optional<foundation::Uuid>& id) {
    if (id) write(StudioProperty::isMusicSelected, m_isMusicSelected, false);
}

void RecordingStudioModel::setSelectedClipID(std::optional<foundation::Uuid> id) {
    const bool changed = write(StudioProperty::selectedClipID, m_selectedClipID, id);
    if (changed) clearMusicSelectionFor(id);
}

void RecordingStudioModel::setSelectedCueID(std::optional<foundation::Uuid> id) {
    write(StudioProperty::selectedCueID, m_selectedCueID, id);
    clearMusicSelectionFor(id);
}

void RecordingStudioModel::setSelectedAnnotationID(std::optional<foundation::Uuid> id) {
    write(StudioProperty::selectedAnnotationID, m_selectedAnnotationID, id);
    clearMusicSelectionFor(id);
}

void RecordingStudioModel::setSelectedCameraSceneID(std::optional<foundation::Uuid> id) {
    write(StudioProperty::selectedCameraSceneID, m_selectedCameraSceneID, id);
    clearMusicSelectionFor(id);
}

namespace {

std::optional<foundation::Uuid> keptID(const StudioAnnotation& annotation) {
    const auto found = annotation.fields.find("id");
    if (found == annotation.fields.end() || !found->is_string()) return std::nullopt;
    return foundation::Uuid::fromString(found->get<std::string>());
}

}  // namespace

void RecordingStudioModel::selectClip(const foundation::Uuid& id) {
    const bool exists = std::ranges::any_of(m_clipTimeline.segments, [&](const auto& s) { return s.id == id; });
    if (!exists) return;
    commitAnnotationEdit("Edit Annotation");
    write(StudioProperty::isMusicSelected, m_isMusicSelected, false);
    setSelectedClipID(id);
    setSelectedCueID(std::nullopt);
    setSelectedAnnotationID(std::nullopt);
    setSelectedCameraSceneID(std::nullopt);
}

void RecordingStudioModel::selectZoom(const foundation::Uuid& id) {
    const bool exists = std::ranges::any_of(m_zoomCues, [&](const auto& cue) { return cue.id == id; });
    if (!exists) return;
    commitAnnotationEdit("Edit Annotation");
    setSelectedCueID(id);
    setSelectedClipID(std::nullopt);
    setSelectedAnnotationID(std::nullopt);
    setSelectedCameraSceneID(std::nullopt);
}

void RecordingStudioModel::selectAnnotation(const std::optional<foundation::Uuid>& id) {
    commitAnnotationEdit("Edit Annotation");
    if (!id) {
        setSelectedAnnotationID(std::nullopt);
        return;
    }
    if (!std::ranges::any_of(m_annotations, [&](const auto& a) { return keptID(a) == id; })) return;
    setSelectedAnnotationID(id);
    setSelectedCueID(std::nullopt);
    setSelectedClipID(std::nullopt);
    setSelectedCameraSceneID(std::nullopt);
}

void RecordingStudioModel::selectCameraScene(const std::optional<foundation::Uuid>& id) {
    commitAnnotationEdit("Edit Annotation");
    if (!id) {
        setSelectedCameraSceneID(std::nullopt);
        return;
    }
    if (!std::ranges::any_of(m_cameraScenes, [&](const auto& scene) { return scene.id == *id; })) return;
    setSelectedCameraSceneID(id);
    setSelectedCueID(std::nullopt);
    setSelectedClipID(std::nullopt);
    setSelectedAnnotationID(std::nullopt);
}

void RecordingStudioModel::selectMusic() {
    if (!m_music) return;
    commitAnnotationEdit("Edit Annotation");
    setSelectedCueID(std::nullopt);
    setSelectedAnnotationID(std::nullopt);
    setSelectedCameraSceneID(std::nullopt);
    write(StudioProperty::isMusicSelected, m_isMusicSelected, true);
}

void RecordingStudioModel::setZoomEditSnapshot(std::optional<std::vector<zoom::ZoomCue>> snapshot) {
    write(StudioProperty::zoomEditSnapshot, m_zoomEditSnapshot, std::move(snapshot));
}

void RecordingStudioModel::setAnnotationEditSnapshot(std::optional<std::vector<StudioAnnotation>> snapshot) {
    write(StudioProperty::annotationEditSnapshot, m_annotationEditSnapshot, std::move(snapshot));
}

void RecordingStudioModel::setCameraSceneEditSnapshot(std::optional<std::vector<RecordingCameraScene>> snapshot) {
    write(StudioProperty::cameraSceneEditSnapshot, m_cameraSceneEditSnapshot, std::move(snapshot));
}

void RecordingStudioModel::setCameraScenes(std::vector<RecordingCameraScene> scenes) {
    write(StudioProperty::cameraScenes, m_cameraScenes, std::move(scenes));
    scheduleProjectSave();
}

// A gesture ends as one step back to the list it began with, or as none when it changed nothing.
void RecordingStudioModel::commitCameraSceneEdit(const std::string& actionName) {
    if (!m_cameraSceneEditSnapshot) return;
    std::vector<RecordingCameraScene> before = std::move(*m_cameraSceneEditSnapshot);
    setCameraSceneEditSnapshot(std::nullopt);
    if (before == m_cameraScenes) return;
    registerUndo(actionName, [before = std::move(before), actionName](RecordingStudioModel& model) {
        model.replaceCameraScenes(before, actionName);
    });
    scheduleProjectSave();
}

void RecordingStudioModel::commitZoomEdit(const std::string& actionName) {
    if (!m_zoomEditSnapshot) return;
    std::vector<zoom::ZoomCue> before = std::move(*m_zoomEditSnapshot);
    setZoomEditSnapshot(std::nullopt);
    if (before == m_zoomCues) return;
    registerUndo(actionName, [before = std::move(before), actionName](RecordingStudioModel& model) {
        model.replaceZoomCues(before, actionName);
    });
}

void RecordingStudioModel::commitAnnotationEdit(const std::string& actionName) {
    if (!m_annotationEditSnapshot) return;
    std::vector<StudioAnnotation> before = std::move(*m_annotationEditSnapshot);
    setAnnotationEditSnapshot(std::nullopt);
    if (before == m_annotations) return;
    registerUndo(actionName, [before = std::move(before), actionName](RecordingStudioModel& model) {
        model.replaceAnnotations(before, actionName);
    });
}

const RecordingClipSegment* RecordingStudioModel::selectedClip() const {
    if (!m_selectedClipID) return nullptr;
    for (const auto& segment : m_clipTimeline.segments) {
        if (segment.id == *m_selectedClipID) return &segment;
    }
    return nullptr;
}

bool RecordingStudioModel::canDeleteSelectedClip() const {
    return m_selectedClipID && m_clipTimeline.segments.size() > 1;
}

// --- Undo ------------------------------------------------------------------------------------

// A group of registrations closes when control returns to the event loop.
void RecordingStudioModel::installUndoGrouping() {
    QPointer<RecordingStudioModel> self(this);
    m_undo.setGroupOpenedHook([self, &poster = m_services.poster] {
        poster.post([self] {
            if (self) self->m_undo.closeGroup();
        });
    });
}

void RecordingStudioModel::registerUndo(const std::string& actionName,
                                        std::function<void(RecordingStudioModel&)> handler) {
    m_undo.registerUndo(actionName, [this, handler = std::move(handler)] { handler(*this); });
    write(StudioProperty::undoRevision, m_undoRevision, m_undoRevision + 1);
}

void RecordingStudioModel::undo() {
    commitAnnotationEdit("Edit Annotation");
    m_undo.closeGroup();
    if (!m_undo.canUndo()) return;
    pause();
    m_undo.undo();
    write(StudioProperty::undoRevision, m_undoRevision, m_undoRevision + 1);
}

void RecordingStudioModel::redo() {
    commitAnnotationEdit("Edit Annotation");
    m_undo.closeGroup();
    if (!m_undo.canRedo()) return;
    pause();
    m_undo.redo();
    write(StudioProperty::undoRevision, m_undoRevision, m_undoRevision + 1);
}

// --- Export and share states -----------------------------------------------------------------

void RecordingStudioModel::setExportState(RecordingStudioExportState state) {
    write(StudioProperty::exportState, m_exportState, std::move(state));
}

void RecordingStudioModel::setAudioExportState(RecordingStudioExportState state) {
    write(StudioProperty::audioExportState, m_audioExportState, std::move(state));
}

void RecordingStudioModel::setShareState(RecordingStudioShareState state) {
    write(StudioProperty::shareState, m_shareState, std::move(state));
}

void RecordingStudioModel::setAudioExportFormat(RecordingAudioFormat format) {
    const RecordingAudioFormat old = m_audioExportFormat;
    write(StudioProperty::audioExportFormat, m_audioExportFormat, format);
    if (old != format && m_audioExportState.kind == RecordingStudioExportState::Kind::finished) {
        setAudioExportState(RecordingStudioExportState::idle());
    }
    scheduleProjectSave();
}

namespace {

bool shareRunning(const RecordingStudioShareState& state) {
    return state.kind == RecordingStudioShareState::Kind::rendering ||
           state.kind == RecordingStudioShareState::Kind::uploading;
}

}  // namespace

bool RecordingStudioModel::canStartVideoExport() const {
    return m_isLoaded && !m_isSessionFolderGone &&
           m_exportState.kind != RecordingStudioExportState::Kind::exporting && !shareRunning(m_shareState);
}

std::optional<int> RecordingStudioModel::beginVideoExport(foundation::CancellationToken job) {
    if (!canStartVideoExport()) return std::nullopt;
    pauseForRender();
    write(StudioProperty::exportGeneration, m_exportGeneration, m_exportGeneration + 1);
    setExportState(RecordingStudioExportState::exporting(0));
    m_exportTask = std::move(job);
    notify(StudioProperty::exportTask);
    return m_exportGeneration;
}

void RecordingStudioModel::updateExportProgress(int generation, double fraction) {
    if (generation != m_exportGeneration) return;
    if (m_exportState.kind == RecordingStudioExportState::Kind::exporting) {
        setExportState(RecordingStudioExportState::exporting(fraction));
    }
}

// A job's handle compares by identity: clearing one that is held notifies, clearing none doesn't.
void RecordingStudioModel::clearTask(StudioProperty property, std::optional<foundation::CancellationToken>& task) {
    if (!task) return;
    task.reset();
    notify(property);
}

void RecordingStudioModel::finishExport(int generation, RecordingStudioExportState state) {
    if (generation != m_exportGeneration) return;
    applyExportState(std::move(state), generation);
}

void RecordingStudioModel::cancelExport() {
    if (m_exportTask) m_exportTask->cancel();
    clearTask(StudioProperty::exportTask, m_exportTask);
    write(StudioProperty::exportGeneration, m_exportGeneration, m_exportGeneration + 1);
    if (m_exportState.kind == RecordingStudioExportState::Kind::exporting) setExportState(RecordingStudioExportState::idle());
}

bool RecordingStudioModel::canStartAudioExport() const {
    return m_isLoaded && !m_isSessionFolderGone &&
           m_audioExportState.kind != RecordingStudioExportState::Kind::exporting &&
           (m_hasRecordedAudio || m_replacementAudio);
}

void RecordingStudioModel::cancelAudioExport() {
    ++m_audioExportGeneration;
    if (m_audioExportTask) m_audioExportTask->cancel();
    clearTask(StudioProperty::audioExportTask, m_audioExportTask);
    if (m_audioExportState.kind == RecordingStudioExportState::Kind::exporting) {
        setAudioExportState(RecordingStudioExportState::idle());
    }
}

bool RecordingStudioModel::canStartShare() const {
    return m_isLoaded && !m_isSessionFolderGone && !shareRunning(m_shareState) &&
           m_exportState.kind != RecordingStudioExportState::Kind::exporting && m_services.isCloudConfigured &&
           m_services.isCloudConfigured();
}

void RecordingStudioModel::cancelShare() {
    const bool running = shareRunning(m_shareState);
    stopShare();
    // Not idle: users asked to be told that a cancel took, so the header says "Upload cancelled".
    if (running) setShareState(RecordingStudioShareState::cancelled());
}

void RecordingStudioModel::stopShare() {
    if (m_shareTask) m_shareTask->cancel();
    clearTask(StudioProperty::shareTask, m_shareTask);
    if (m_shareItemID && m_services.share.cancelUpload) m_services.share.cancelUpload(*m_shareItemID);
    if (shareRunning(m_shareState)) setShareState(RecordingStudioShareState::idle());
}

}  // namespace studio

// The look of the recording: the base look and per-clip looks with their reactions and grouped
// undo, the default look, the export aspect with the camera corners, and the zoom switch with
// the sound effects that follow the zooms.

#include <algorithm>
#include <cmath>

#include <QPointer>

#include "foundation/Log.h"
#include "studio/document/RecordingStudioLayout.h"
#include "studio/document/RecordingStudioStylePresetStore.h"
#include "studio/document/StoredRecordingStudioStyle.h"
#include "studio/model/RecordingStudioModel.h"

namespace studio {

namespace {

constexpr double kLookUndoWindow = 0.6;
constexpr std::string_view kChangeLook = "Change Look";

bool isFinite(const StudioColorGrade& grade) {
    return std::isfinite(grade.brightness) && std::isfinite(grade.contrast) && std::isfinite(grade.saturation) &&
           std::isfinite(grade.warmth);
}

// Numbers a look edit may carry into the document; a non-finite one would make it unsavable.
bool isFinite(const RecordingStudioStyle& style) {
    const auto& c = style.camera;
    return std::isfinite(style.padding) && std::isfinite(style.cornerRadius) && std::isfinite(style.shadow) &&
           std::isfinite(style.cursorScale) && std::isfinite(style.backgroundBlur) &&
           std::isfinite(style.shadowDistance) && std::isfinite(style.shadowAngle) && std::isfinite(style.shadowBlur) &&
           std::isfinite(style.clickRippleSize) && isFinite(style.screenGrade) && std::isfinite(c.center.x) &&
           std::isfinite(c.center.y) && std::isfinite(c.size) && std::isfinite(c.roundness) &&
           std::isfinite(c.splitShare.value_or(0)) && std::isfinite(c.splitSpacing.value_or(0)) && isFinite(c.grade);
}

bool isFinite(const RecordingPieceLook& look) {
    const auto finite = [](const std::optional<double>& value) { return !value || std::isfinite(*value); };
    if (!finite(look.padding) || !finite(look.cornerRadius) || !finite(look.shadow) || !finite(look.backgroundBlur)) {
        return false;
    }
    if (!look.camera) return true;
    RecordingStudioStyle probe;
    probe.camera = *look.camera;
    return isFinite(probe);
}

}  // namespace

// --- Base look and per-clip looks ------------------------------------------------------------

void RecordingStudioModel::setStyle(RecordingStudioStyle style) {
    if (!isFinite(style)) {
        foundation::log::notice("Studio: a look with a number that is not finite was refused");
        return;
    }
    RecordingStudioStyle previous = m_style;
    write(StudioProperty::style, m_style, std::move(style));
    styleDidChange(previous);
}

void RecordingStudioModel::styleDidChange(const RecordingStudioStyle& previous) {
    RememberedStudioLooks remembered(m_services.defaults, m_services.wallpapers);
    if (m_isLoaded && !(previous.background == m_style.background)) remembered.rememberBackground(m_style.background);
    if (m_isLoaded && m_hasCameraVideo && m_style.camera.isVisible && !m_isRestoringStyle && !m_isApplyingDocument) {
        RecordingCameraBubbleSettings before = previous.camera;
        before.isVisible = true;
        if (!(before == m_style.camera)) remembered.rememberCamera(m_style.camera);
    }
    if (m_isLoaded && (previous.hidesIdleCursor != m_style.hidesIdleCursor ||
                       previous.cursorSmoothing != m_style.cursorSmoothing)) {
        rebuildPointerTimeline();
        refreshPreviewReframe();  // the reframing aims with the pointer just rebuilt
    }
    if (m_isLoaded && !m_isRestoringStyle && !(previous == m_style)) registerStyleUndo(previous);
    scheduleProjectSave();
}

void RecordingStudioModel::setPieceLooks(PieceLookTable looks) {
    if (!std::ranges::all_of(looks, [](const auto& entry) { return isFinite(entry.second); })) {
        foundation::log::notice("Studio: a clip look with a number that is not finite was refused");
        return;
    }
    PieceLookTable previous = m_pieceLooks;
    write(StudioProperty::pieceLooks, m_pieceLooks, std::move(looks));
    pieceLooksDidChange(previous);
}

void RecordingStudioModel::pieceLooksDidChange(const PieceLookTable& previous) {
    if (m_isLoaded && !m_isRestoringStyle && previous != m_pieceLooks) registerPieceLooksUndo(previous);
    scheduleProjectSave();
}

// Each property groups its own run of edits on the monotonic clock: a run of edits each within
// 0.6 s of the one before is one step, and an edit of the other property inside the run makes
// a step of its own, so it can be undone too.
void RecordingStudioModel::registerStyleUndo(const RecordingStudioStyle& previous) {
    const double now = m_services.clock.uptime();
    if (now >= m_styleUndoGroupEnds) {
        registerUndo(std::string(kChangeLook), [previous](RecordingStudioModel& model) { model.restoreStyle(previous); });
    }
    m_styleUndoGroupEnds = now + kLookUndoWindow;
}

void RecordingStudioModel::registerPieceLooksUndo(const PieceLookTable& previous) {
    const double now = m_services.clock.uptime();
    if (now >= m_pieceLooksUndoGroupEnds) {
        registerUndo(std::string(kChangeLook), [previous](RecordingStudioModel& model) { model.restorePieceLooks(previous); });
    }
    m_pieceLooksUndoGroupEnds = now + kLookUndoWindow;
}

void RecordingStudioModel::restoreStyle(const RecordingStudioStyle& look) {
    RecordingStudioStyle current = m_style;
    m_isRestoringStyle = true;
    setStyle(look);
    m_isRestoringStyle = false;
    m_styleUndoGroupEnds = -1e300;
    registerUndo(std::string(kChangeLook), [current](RecordingStudioModel& model) { model.restoreStyle(current); });
}

void RecordingStudioModel::restorePieceLooks(const PieceLookTable& looks) {
    PieceLookTable current = m_pieceLooks;
    m_isRestoringStyle = true;
    setPieceLooks(looks);
    m_isRestoringStyle = false;
    m_pieceLooksUndoGroupEnds = -1e300;
    registerUndo(std::string(kChangeLook), [current](RecordingStudioModel& model) { model.restorePieceLooks(current); });
}

void RecordingStudioModel::rebuildPointerTimeline() {
    notify(StudioProperty::reframeFocusTimeline);
    write(StudioProperty::reframeFocusResolved, m_reframeFocusResolved, false);
    const bool synthesized = m_manifest && m_manifest->pointerSynthesized.value_or(false);
    if (synthesized && m_sourceDuration > 0) {
        write(StudioProperty::pointerTimeline, m_pointerTimeline, makeSynthesizedPointerTimeline(m_clipTimeline));
    } else {
        write(StudioProperty::pointerTimeline, m_pointerTimeline, std::make_shared<const recorder::PointerTimeline>());
    }
}

RecordingStudioStyle RecordingStudioModel::look(const foundation::Uuid& pieceID) const {
    const auto found = m_pieceLooks.find(pieceID);
    return found == m_pieceLooks.end() ? m_style : found->second.applying(m_style);
}

void RecordingStudioModel::setPieceLookEntry(const foundation::Uuid& pieceID, std::optional<RecordingPieceLook> entry) {
    PieceLookTable looks = m_pieceLooks;
    if (entry) {
        looks.insert_or_assign(pieceID, *entry);
    } else {
        looks.erase(pieceID);
    }
    setPieceLooks(std::move(looks));
}

void RecordingStudioModel::setLook(const std::function<void(RecordingStudioStyle&)>& change,
                                   const foundation::Uuid& pieceID) {
    RecordingStudioStyle changed = look(pieceID);
    change(changed);
    const auto current = m_pieceLooks.find(pieceID);
    RecordingPieceLook entry;
    entry.background = changed.background;
    entry.padding = changed.padding;
    entry.cornerRadius = changed.cornerRadius;
    entry.shadow = changed.shadow;
    entry.backgroundBlur = changed.backgroundBlur;
    if (current != m_pieceLooks.end() && current->second.camera) entry.camera = changed.camera;
    setPieceLookEntry(pieceID, entry);
}

void RecordingStudioModel::setCustomLook(bool on, const foundation::Uuid& pieceID) {
    const auto current = m_pieceLooks.find(pieceID);
    const std::optional<RecordingCameraBubbleSettings> camera =
        current == m_pieceLooks.end() ? std::nullopt : current->second.camera;
    if (on) {
        if (current != m_pieceLooks.end() && current->second.hasOverrides()) return;
        RecordingPieceLook entry;
        entry.background = m_style.background;
        entry.padding = m_style.padding;
        entry.cornerRadius = m_style.cornerRadius;
        entry.shadow = m_style.shadow;
        entry.backgroundBlur = m_style.backgroundBlur;
        entry.camera = camera;
        setPieceLookEntry(pieceID, entry);
        return;
    }
    setPieceLookEntry(pieceID, camera ? std::optional(RecordingPieceLook{.camera = camera}) : std::nullopt);
}

void RecordingStudioModel::setCustomCamera(bool on, const foundation::Uuid& pieceID) {
    const auto current = m_pieceLooks.find(pieceID);
    RecordingPieceLook entry = current == m_pieceLooks.end() ? RecordingPieceLook{} : current->second;
    if (on) {
        if (entry.camera) return;
        entry.camera = m_style.camera;
    } else {
        entry.camera.reset();
    }
    setPieceLookEntry(pieceID, entry.isEmpty() ? std::nullopt : std::optional(entry));
}

std::optional<foundation::Uuid> RecordingStudioModel::lookTargetClipID() const {
    if (m_clipTimeline.segments.size() < 2) return std::nullopt;
    if (m_selectedClipID) return m_selectedClipID;
    const auto location = m_clipTimeline.location(m_currentTime);
    if (!location) return std::nullopt;
    return location->segmentID;
}

std::optional<StudioLookTrack> RecordingStudioModel::lookTrack() const {
    return StudioLookTrack::make(m_style, m_pieceLooks, m_clipTimeline);
}

StudioLookMoment RecordingStudioModel::lookMoment(double editorTime) const {
    if (const auto track = lookTrack()) return track->moment(editorTime);
    return StudioLookMoment::still(m_style);
}

std::optional<std::vector<StoredPieceLook>> RecordingStudioModel::storedPieceLooks() const {
    std::vector<StoredPieceLook> stored;
    for (const auto& segment : m_clipTimeline.segments) {
        const auto found = m_pieceLooks.find(segment.id);
        if (found != m_pieceLooks.end() && !found->second.isEmpty()) {
            stored.push_back(StoredPieceLook::make(segment.id, found->second));
        }
    }
    if (stored.empty()) return std::nullopt;
    return stored;
}

// --- Default look ----------------------------------------------------------------------------

bool RecordingStudioModel::makeCurrentLookDefault() {
    if (!m_services.presets) return false;
    RecordingStudioStyle look = m_style;
    if (!m_hasCameraVideo) look.camera.isVisible = true;
    const auto preset = m_services.presets->saveCurrentLook(look);
    if (!preset) return false;
    write(StudioProperty::appliedStylePresetID, m_appliedStylePresetID, std::optional(preset->id));
    return true;
}

bool RecordingStudioModel::isDefaultLook() const {
    if (!m_services.presets) return false;
    const auto preset = m_services.presets->styleForNewRecording();
    if (!preset) return false;
    const auto stored = StoredRecordingStudioStyle::fromStyle(styleFromStored(preset->style, m_services.wallpapers));
    RecordingStudioStyle current = m_style;
    if (!m_hasCameraVideo) current.camera.isVisible = true;
    return stored == StoredRecordingStudioStyle::fromStyle(current);
}

bool RecordingStudioModel::canUseDefaultLook() const {
    if (!m_services.presets || !m_services.presets->styleForNewRecording()) return false;
    return !isDefaultLook();
}

void RecordingStudioModel::useDefaultLook() {
    if (!m_services.presets) return;
    const auto preset = m_services.presets->styleForNewRecording();
    if (!preset) return;
    RecordingStudioStyle look = styleFromStored(preset->style, m_services.wallpapers).replacingCameraOnlyLayout();
    if (!m_hasCameraVideo) look.camera.isVisible = false;
    setStyle(std::move(look));
    write(StudioProperty::appliedStylePresetID, m_appliedStylePresetID, std::optional(preset->id));
}

// --- Export aspect, camera corners and the preview's reframing -------------------------------

void RecordingStudioModel::setExportAspect(ExportAspectPreset aspect) { writeExportAspect(aspect, m_exportAspectMode); }

void RecordingStudioModel::setExportAspectMode(ExportAspectContentMode mode) { writeExportAspect(m_exportAspect, mode); }

void RecordingStudioModel::writeExportAspect(ExportAspectPreset aspect, ExportAspectContentMode mode) {
    // Before: the corners measured on the canvas as it is now.
    if (m_isLoaded) {
        m_cameraCornersBeforeReshape = {cameraCorner(m_style.camera), pieceCameraCorners(m_pieceLooks)};
    } else {
        m_cameraCornersBeforeReshape = {};
    }
    const bool changed = aspect != m_exportAspect ? write(StudioProperty::exportAspect, m_exportAspect, aspect)
                                                  : write(StudioProperty::exportAspectMode, m_exportAspectMode, mode);
    scheduleProjectSave();
    if (m_isLoaded) write(StudioProperty::previewReframe, m_previewReframe, makePreviewReframe());
    if (changed) reshapeCameraCorners();
}

void RecordingStudioModel::reshapeCameraCorners() {
    const CameraCorners corners = std::exchange(m_cameraCornersBeforeReshape, {});
    if (!m_isLoaded) return;
    if (corners.base) {
        RecordingStudioStyle style = m_style;
        const UnitPoint center = cameraCenter(*corners.base, style.camera);
        style.camera.center = center;
        setStyle(std::move(style));
    }
    for (const auto& [pieceID, corner] : corners.pieces) {
        const auto found = m_pieceLooks.find(pieceID);
        if (found == m_pieceLooks.end() || !found->second.camera) continue;
        RecordingPieceLook entry = found->second;
        entry.camera->center = cameraCenter(corner, *entry.camera);
        setPieceLookEntry(pieceID, entry);
    }
}

std::map<foundation::Uuid, RecordingStudioModel::CameraCorner> RecordingStudioModel::pieceCameraCorners(
    const PieceLookTable& looks) const {
    std::map<foundation::Uuid, CameraCorner> corners;
    for (const auto& [pieceID, entry] : looks) {
        if (!entry.camera) continue;
        if (const auto corner = cameraCorner(*entry.camera)) corners.emplace(pieceID, *corner);
    }
    return corners;
}

std::optional<PreviewReframe> RecordingStudioModel::makePreviewReframe() {
    if (m_exportAspect == ExportAspectPreset::original || m_exportAspectMode != ExportAspectContentMode::fill) {
        return std::nullopt;
    }
    const double aspect = m_videoSize.height() > 0 ? m_videoSize.width() / m_videoSize.height() : 16.0 / 9.0;
    return PreviewReframe{m_exportAspect, aspect, m_duration, makeReframeTrack()};
}

void RecordingStudioModel::refreshPreviewReframe() {
    if (m_isLoaded) write(StudioProperty::previewReframe, m_previewReframe, makePreviewReframe());
}

// --- Zoom switch and sound effects -----------------------------------------------------------

void RecordingStudioModel::setZoomEnabled(bool on) {
    write(StudioProperty::zoomEnabled, m_zoomEnabled, on);
    scheduleProjectSave();
    if (m_isLoaded) write(StudioProperty::previewReframe, m_previewReframe, makePreviewReframe());
    rebuildSoundEffects();
}

void RecordingStudioModel::setZoomCues(std::vector<zoom::ZoomCue> cues) {
    const auto finite = [](const zoom::ZoomCue& cue) {
        return std::isfinite(cue.start) && std::isfinite(cue.end) && std::isfinite(cue.zoom) &&
               std::isfinite(cue.pinnedPoint.x) && std::isfinite(cue.pinnedPoint.y) && std::isfinite(cue.boundsBias);
    };
    if (!std::ranges::all_of(cues, finite)) {
        foundation::log::notice("Studio: zooms with a number that is not finite were refused");
        return;
    }
    write(StudioProperty::zoomCues, m_zoomCues, std::move(cues));
    rebuildViewportTimeline();
    scheduleProjectSave();
}

}  // namespace studio

// Camera moments: adding one at the playhead, changing its look, dragging its block between its
// neighbours, and the camera lane's blocks; and deleting whatever the timeline has selected.

#include <algorithm>
#include <cmath>
#include <limits>

#include "studio/model/RecordingStudioModel.h"

namespace studio {

namespace {

constexpr double kNewMomentLength = 4;  // editor seconds
constexpr double kShortestMoment = 0.5;  // source seconds
constexpr double kNeighbourTolerance = 0.0001;

}  // namespace

void RecordingStudioModel::replaceCameraScenes(std::vector<RecordingCameraScene> scenes, const std::string& actionName) {
    std::ranges::stable_sort(scenes, {}, &RecordingCameraScene::start);
    if (scenes == m_cameraScenes) return;
    registerUndo(actionName, [previous = m_cameraScenes, actionName](RecordingStudioModel& model) {
        model.replaceCameraScenes(previous, actionName);
    });
    write(StudioProperty::cameraScenes, m_cameraScenes, std::move(scenes));
    if (m_selectedCameraSceneID &&
        std::ranges::find(m_cameraScenes, *m_selectedCameraSceneID, &RecordingCameraScene::id) == m_cameraScenes.end()) {
        setSelectedCameraSceneID(std::nullopt);
    }
    scheduleProjectSave();
}

void RecordingStudioModel::addCameraSceneAtPlayhead() {
    if (!m_hasCameraVideo) return;
    const double t0 = std::min(m_currentTime, std::max(0.0, m_duration - 1));
    const double t1 = std::min(t0 + kNewMomentLength, m_duration);
    const double s = sourceTime(t0);
    double e = sourceTime(t1);
    for (const auto& scene : m_cameraScenes) {
        if (scene.start > s) e = std::min(e, scene.start);
    }
    if (e - s < kShortestMoment) return;
    if (std::ranges::any_of(m_cameraScenes, [&](const auto& scene) { return scene.start <= s && s < scene.end; })) {
        return;
    }
    RecordingCameraScene scene;
    scene.start = s;
    scene.end = e;
    scene.look = RecordingCameraSceneLook::full;
    const foundation::Uuid id = scene.id;
    std::vector<RecordingCameraScene> scenes{scene};
    scenes.insert(scenes.end(), m_cameraScenes.begin(), m_cameraScenes.end());
    replaceCameraScenes(std::move(scenes), "Add Camera Moment");
    selectCameraScene(id);
}

void RecordingStudioModel::updateCameraScene(const foundation::Uuid& id, RecordingCameraSceneLook look) {
    std::vector<RecordingCameraScene> scenes = m_cameraScenes;
    const auto found = std::ranges::find(scenes, id, &RecordingCameraScene::id);
    if (found == scenes.end() || found->look == look) return;
    found->look = look;
    replaceCameraScenes(std::move(scenes), "Change Camera Moment");
}

// Held between the neighbours of where the moment is stored. A moved moment that hits one slides
// along it with its length kept; a trimmed edge stops at the neighbour and the other edge stays.
void RecordingStudioModel::dragCameraScene(const RecordingCameraScene& proposed) {
    const auto found = std::ranges::find(m_cameraScenes, proposed.id, &RecordingCameraScene::id);
    if (found == m_cameraScenes.end()) return;
    const RecordingCameraScene& current = *found;
    double lower = 0;
    double upper = std::numeric_limits<double>::infinity();
    for (const auto& other : m_cameraScenes) {
        if (other.id == current.id) continue;
        if (other.end <= current.start + kNeighbourTolerance) lower = std::max(lower, other.end);
        if (other.start >= current.end - kNeighbourTolerance) upper = std::min(upper, other.start);
    }
    if (!std::isfinite(upper)) upper = m_sourceDuration;
    const double length = std::min(upper - lower, proposed.end - proposed.start);
    double start = proposed.start;
    double end = proposed.end;
    const bool startTrim = proposed.end == current.end && proposed.start != current.start;
    const bool endTrim = proposed.start == current.start && proposed.end != current.end;
    if (startTrim) {
        start = std::max(start, lower);
    } else if (endTrim) {
        end = std::min(end, upper);
    } else if (start < lower) {
        start = lower;
        end = std::max(proposed.end, lower + length);
    }
    if (!startTrim && !endTrim && end > upper) {
        end = upper;
        start = std::min(start, upper - length);
    }
    start = std::max(start, 0.0);
    end = std::min(end, m_sourceDuration);
    if (!(end - start >= kShortestMoment)) return;
    RecordingCameraScene moved = current;
    moved.start = start;
    moved.end = end;
    moved.look = proposed.look;
    if (moved == current) return;
    std::vector<RecordingCameraScene> scenes = m_cameraScenes;
    scenes[static_cast<std::size_t>(found - m_cameraScenes.begin())] = moved;
    write(StudioProperty::cameraScenes, m_cameraScenes, std::move(scenes));
}

std::vector<RecordingCameraSceneTimelineBlock> RecordingStudioModel::cameraSceneBlocks() const {
    std::vector<RecordingCameraSceneTimelineBlock> blocks;
    for (const auto& scene : m_cameraScenes) {
        const auto slices = m_clipTimeline.slices(scene.start, scene.end);
        if (slices.empty()) continue;
        blocks.push_back({scene, slices.front().editorStart, slices.back().editorEnd});
    }
    return blocks;
}

void RecordingStudioModel::removeCameraScene(const foundation::Uuid& sceneID) {
    // A copy: the caller's id may lie in the list this replaces.
    const foundation::Uuid id = sceneID;
    std::vector<RecordingCameraScene> scenes = m_cameraScenes;
    std::erase_if(scenes, [&](const RecordingCameraScene& scene) { return scene.id == id; });
    replaceCameraScenes(std::move(scenes), "Remove Camera Moment");
}

// --- Delete selection ------------------------------------------------------------------------

bool RecordingStudioModel::canDeleteSelection() const {
    return m_isMusicSelected || m_selectedAnnotationID || m_selectedCueID || m_selectedCameraSceneID ||
           canDeleteSelectedClip();
}

// The music first, then a camera moment, an annotation, a zoom, and a clip last.
void RecordingStudioModel::deleteSelection() {
    if (m_isMusicSelected) {
        removeMusic();
    } else if (m_selectedCameraSceneID) {
        removeCameraScene(*m_selectedCameraSceneID);
    } else if (m_selectedAnnotationID) {
        removeAnnotation(*m_selectedAnnotationID);
    } else if (m_selectedCueID) {
        removeZoom(*m_selectedCueID);
    } else if (m_selectedClipID) {
        deleteSelectedClip();
    }
}

// One undo step: removing the music keeps its file and settings for the undo, since losing them
// was a fault.
void RecordingStudioModel::removeMusic() {
    if (!m_music) return;
    auto kept = std::make_shared<const std::string>(m_music->url.filename().string());
    m_musicKeptForUndo.push_back(kept);
    registerUndo("Remove Music", [removed = *m_music, kept](RecordingStudioModel& model) {
        model.restoreMusic(removed);
    });
    pause();
    m_musicTask.cancel();
    write(StudioProperty::musicError, m_musicError, std::optional<std::string>());
    write(StudioProperty::music, m_music, std::optional<RecordingBackgroundMusic>());
    write(StudioProperty::isMusicSelected, m_isMusicSelected, false);
    musicSettingsDidChange(true, false);
}

void RecordingStudioModel::restoreMusic(RecordingBackgroundMusic music) {
    registerUndo("Remove Music", [](RecordingStudioModel& model) { model.removeMusic(); });
    pause();
    // An import still running would replace what comes back.
    m_musicTask.cancel();
    write(StudioProperty::musicError, m_musicError, std::optional<std::string>());
    write(StudioProperty::music, m_music, std::optional(std::move(music)));
    startSpeechAnalysisIfNeeded();
    musicSettingsDidChange(true, false);
}

}  // namespace studio

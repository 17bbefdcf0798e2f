// What the live preview shows at one moment of the edit: the zoom amount and angle of the card,
// the drawn pointer, the caption line and its karaoke words, the keystroke caption and the
// camera's place. Read-only; each does one clip-timeline lookup and at most one look lookup.

#include <algorithm>
#include <cmath>
#include <limits>

#include "studio/model/RecordingStudioModel.h"

namespace studio {

namespace {

constexpr double kFlatAngle = 0.02;
constexpr double kInfinity = std::numeric_limits<double>::infinity();

zoom::CardAngle neutralAngle() {
    zoom::CardAngle angle;
    angle.rotationX = 0;
    angle.rotationY = 0;
    angle.roll = 0;
    angle.fieldOfView = 24;
    angle.fillsCanvas = true;
    return angle;
}

bool isFlat(const zoom::CardAngle& angle) {
    return std::abs(angle.rotationX) < kFlatAngle && std::abs(angle.rotationY) < kFlatAngle &&
           std::abs(angle.roll) < kFlatAngle;
}

bool showsFullCamera(const RecordingStudioStyle& style) {
    return style.camera.isVisible && style.camera.layout == RecordingCameraLayout::camera;
}

}  // namespace

double RecordingStudioModel::previewZoomAmount(double editorTime) const {
    if (!m_zoomEnabled || !m_style.zoomFillsFrame) return 0;
    return m_viewportTimeline->zoomAmount(editorTime);
}

zoom::CardAngle RecordingStudioModel::previewCardAngle(double editorTime) const {
    const zoom::CardAngle angle = m_zoomEnabled ? m_viewportTimeline->angle(editorTime) : neutralAngle();
    if (!isFlat(angle)) return angle;
    const auto tilt = zoom::CardAngle::besideTilt(lookMoment(editorTime).style.camera);
    return tilt ? *tilt : angle;
}

std::optional<recorder::PointerFrame> RecordingStudioModel::previewPointerFrame(double editorTime) const {
    if (m_style.hidesCursor) return std::nullopt;
    if (!m_manifest || !m_manifest->pointerSynthesized.value_or(false)) return std::nullopt;
    return m_pointerTimeline->frame(editorTime);
}

bool RecordingStudioModel::canEditPressEffects() const {
    return m_manifest && m_manifest->pointerSynthesized == true && m_manifest->pressEffectsBaked == false;
}

double RecordingStudioModel::subtitleCueAge(double editorTime) const {
    const double s = sourceTime(editorTime);
    const auto index = m_subtitleTimeline.cueIndex(s);
    return index ? s - m_subtitleTimeline.cues()[*index].start : kInfinity;
}

double RecordingStudioModel::subtitleRemainingTime(double editorTime) const {
    return m_subtitleTimeline.remainingTime(sourceTime(editorTime)).value_or(kInfinity);
}

std::optional<std::string> RecordingStudioModel::subtitleText(double editorTime) const {
    if (!m_showsSubtitles || m_subtitleTimeline.cues().empty()) return std::nullopt;
    const auto index = m_subtitleTimeline.cueIndex(sourceTime(editorTime));
    if (!index) return std::nullopt;
    return m_subtitleTimeline.cues()[*index].text;
}

std::optional<KaraokeTimeline::Line> RecordingStudioModel::karaokeLine(double editorTime) const {
    if (!m_showsSubtitles) return std::nullopt;
    const SubtitlePreset preset = m_subtitleStyle.preset;
    const bool wordTimed = preset == SubtitlePreset::karaoke || preset == SubtitlePreset::highlight ||
                           preset == SubtitlePreset::pop ||
                           (preset == SubtitlePreset::classic && m_subtitleStyle.highlightsSpokenWord);
    if (!wordTimed || m_karaokeTimeline->isEmpty()) return std::nullopt;
    return m_karaokeTimeline->line(sourceTime(editorTime));
}

std::optional<recorder::KeystrokeCaptionFrame> RecordingStudioModel::keystrokeCaption(double editorTime) const {
    if (!m_showsKeystrokes || m_keystrokeTimeline->events().empty()) return std::nullopt;
    return m_keystrokeTimeline->frame(sourceTime(editorTime));
}

std::optional<RecordingCameraScene::Span> RecordingStudioModel::cameraSceneSourceSpan() const {
    if (m_clipTimeline.segments.empty()) return std::nullopt;
    const double start = m_clipTimeline.segments.front().sourceStart;
    const double end = m_clipTimeline.segments.back().sourceEnd;
    if (start > end) return std::nullopt;
    return RecordingCameraScene::Span{start, end};
}

double RecordingStudioModel::fullCameraAmount(double editorTime) const {
    if (!m_hasCameraVideo) return 0;
    const StudioLookMoment look = lookMoment(editorTime);
    if (showsFullCamera(look.style)) {
        return !look.cameraFrom || showsFullCamera(*look.cameraFrom) ? 1.0 : look.cameraMix;
    }
    if (m_cameraScenes.empty()) return 0;
    return RecordingCameraScene::fullCameraAmount(m_cameraScenes, sourceTime(editorTime), cameraSceneSourceSpan());
}

RecordingCameraScene::Strength RecordingStudioModel::framedCameraScene(double editorTime) const {
    if (!m_hasCameraVideo || m_cameraScenes.empty() || showsFullCamera(lookMoment(editorTime).style)) {
        return RecordingCameraScene::Strength{RecordingCameraSceneLook::full, 0};
    }
    return RecordingCameraScene::framedScene(m_cameraScenes, sourceTime(editorTime), cameraSceneSourceSpan());
}

bool RecordingStudioModel::isCameraVisible(double editorTime) const {
    if (!m_hasCameraVideo) return false;
    const StudioLookMoment look = lookMoment(editorTime);
    if (look.style.camera.isVisible) return true;
    if (fullCameraAmount(editorTime) > 0) return true;
    if (framedCameraScene(editorTime).amount > 0) return true;
    return look.cameraFrom && look.cameraFrom->camera.isVisible;
}

}  // namespace studio

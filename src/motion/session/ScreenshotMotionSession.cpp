#include "motion/session/ScreenshotMotionSession.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "annotation/editor/AnnotationEditorModel.h"
#include "motion/MotionCameraPath.h"
#include "motion/MotionOverlayFrame.h"
#include "motion/MotionSoundtrackMixer.h"

namespace motion {

ScreenshotMotionSession::ScreenshotMotionSession(ScreenshotMotionServices services, QObject* parent)
    : QObject(parent),
      m_services(std::move(services)),
      m_soundtrackLevel(std::make_shared<platform::AudioLevel>(0.0f)),
      m_planningQueue(std::make_unique<foundation::SerialQueue>("Motion planning")),
      m_musicQueue(std::make_unique<foundation::SerialQueue>("Motion music")),
      m_exportQueue(std::make_unique<foundation::SerialQueue>("Motion export")) {}

ScreenshotMotionSession::~ScreenshotMotionSession() {
    m_lifetime.end();
    m_saveTask.cancel();
    m_tickTask.cancel();
    m_soundtrackLoads.cancel();
    // The export queue finishes its job before it goes: don't make the window wait for a
    // whole film that nobody will hear of.
    if (m_exportJob) m_exportJob->cancel = true;
}

// --- state ---------------------------------------------------------------------------------

void ScreenshotMotionSession::setPlan(MotionPlan plan) {
    if (assign(m_plan, std::move(plan), MotionProperty::plan)) scheduleSave();
}

void ScreenshotMotionSession::setSelectedShotID(std::optional<QUuid> id) {
    assign(m_selectedShotID, id, MotionProperty::selectedShotID);
}

void ScreenshotMotionSession::setTime(double time) {
    if (!std::isfinite(time)) return;
    assign(m_time, time, MotionProperty::time);
}

void ScreenshotMotionSession::setIsPlaying(bool playing) {
    assign(m_isPlaying, playing, MotionProperty::isPlaying);
}

void ScreenshotMotionSession::setIsPlanning(bool planning) {
    assign(m_isPlanning, planning, MotionProperty::isPlanning);
}

void ScreenshotMotionSession::setIsExporting(bool exporting) {
    assign(m_isExporting, exporting, MotionProperty::isExporting);
}

void ScreenshotMotionSession::setExportProgress(double progress) {
    if (!std::isfinite(progress)) return;
    assign(m_exportProgress, std::clamp(progress, 0.0, 1.0), MotionProperty::exportProgress);
}

void ScreenshotMotionSession::setVideoSize(MotionVideoSize size) {
    assign(m_videoSize, size, MotionProperty::videoSize);
}

void ScreenshotMotionSession::setMotionBlur(bool motionBlur) {
    assign(m_motionBlur, motionBlur, MotionProperty::motionBlur);
}

void ScreenshotMotionSession::setSoundtrack(std::optional<MotionSoundtrack> soundtrack) {
    assign(m_soundtrack, std::move(soundtrack), MotionProperty::soundtrack);
}

void ScreenshotMotionSession::setSoundtrackError(std::optional<std::string> message) {
    assign(m_soundtrackError, std::move(message), MotionProperty::soundtrackError);
}

void ScreenshotMotionSession::setSoundtrackVolume(double volume) {
    if (!std::isfinite(volume)) return;
    assign(m_soundtrackVolume, std::clamp(volume, 0.0, 1.0), MotionProperty::soundtrackVolume);
    applySoundtrackLevel();
    scheduleSave();
}

void ScreenshotMotionSession::setFadesSoundtrack(bool fades) {
    assign(m_fadesSoundtrack, fades, MotionProperty::fadesSoundtrack);
    applySoundtrackLevel();
    scheduleSave();
}

void ScreenshotMotionSession::setSoundtrackStart(double start) {
    const double value = std::isfinite(start) && start > 0 ? start : 0.0;
    if (!assign(m_soundtrackStart, value, MotionProperty::soundtrackStart)) return;
    scheduleSave();
    if (m_isPlaying) startSoundtrack();
}

void ScreenshotMotionSession::setLastSaved(std::optional<foundation::Date> date) {
    assign(m_lastSaved, date, MotionProperty::lastSaved);
}

void ScreenshotMotionSession::setKeepsToBeat(bool keepsToBeat) {
    assign(m_keepsToBeat, keepsToBeat, MotionProperty::keepsToBeat);
    syncBeat();
    scheduleSave();
}

std::optional<std::size_t> ScreenshotMotionSession::selectedShotIndex() const {
    if (!m_selectedShotID) return std::nullopt;
    for (std::size_t i = 0; i < m_plan.shots.size(); ++i) {
        if (m_plan.shots[i].id == *m_selectedShotID) return i;
    }
    return std::nullopt;
}

annotation::AnnotationEditorModel* ScreenshotMotionSession::model() const { return m_model.data(); }

bool ScreenshotMotionSession::soundtrackHasBeat() const {
    return m_soundtrack && m_soundtrack->beatsPerMinute && *m_soundtrack->beatsPerMinute > 0;
}

// --- editor and playback -------------------------------------------------------------------

void ScreenshotMotionSession::attach(annotation::AnnotationEditorModel& model) {
    m_model = &model;
    m_attached = true;
    if (!m_selectedShotID && !m_plan.shots.empty()) setSelectedShotID(m_plan.shots.front().id);
    refreshCanvas();
    if (m_hasPlanned) return;
    m_hasPlanned = true;
    const bool applied = loadStored();
    m_canSave = true;
    if (!applied) planShots();
}

void ScreenshotMotionSession::detach() {
    pause();
    m_attached = false;
    if (!m_model) return;
    // The window may be closing, and its picture going with it.
    savePending();
    m_model->setMotionPreviewSettings(std::nullopt);
    m_model->setMotionOverlay(std::nullopt);
}

void ScreenshotMotionSession::seek(double time) {
    const double t = std::isfinite(time) && time > 0 ? time : 0.0;
    setTime(std::min(t, m_plan.totalDuration()));
    selectShotUnderPlayhead();
    refreshCanvas();
}

void ScreenshotMotionSession::pause() {
    m_playbackOrigin.reset();
    m_tickTask.cancel();
    setIsPlaying(false);
    if (m_soundtrackPlayer) m_soundtrackPlayer->pause();
}

void ScreenshotMotionSession::play() {
    const double total = m_plan.totalDuration();
    if (m_isPlaying || !(total > 0)) return;
    if (m_time >= total - 0.01) setTime(0);
    setIsPlaying(true);
    m_playbackOrigin.reset();
    startSoundtrack();
    scheduleTick();
}

void ScreenshotMotionSession::scheduleTick() {
    m_tickTask.cancel();
    m_tickTask = m_services.scheduler.schedule(kTickInterval, [this, receiver = m_lifetime.handle()] {
        if (!receiver.isAlive() || !m_isPlaying) return;
        advance(m_services.clock.uptime());
        if (m_isPlaying) scheduleTick();
    });
}

void ScreenshotMotionSession::advance(double now) {
    if (!m_isPlaying || !std::isfinite(now)) return;
    if (!m_playbackOrigin) m_playbackOrigin = now - m_time;
    const double elapsed = now - *m_playbackOrigin;
    const double total = m_plan.totalDuration();
    if (elapsed < total) {
        setTime(std::max(elapsed, 0.0));
        selectShotUnderPlayhead();
        refreshCanvas();
        applySoundtrackLevel();
    } else {
        setTime(total);
        refreshCanvas();
        pause();
    }
}

std::optional<MotionLayout> ScreenshotMotionSession::filmLayout() const {
    if (!m_model) return std::nullopt;
    const QSizeF size = m_model->imageSize();
    if (size.isEmpty()) return std::nullopt;  // no picture yet
    return MotionLayout::make(backgroundSettings(m_plan.shape, m_model->backgroundSettings(), size), size);
}

void ScreenshotMotionSession::refreshCanvas() {
    if (!m_attached) return;
    const auto layout = filmLayout();
    if (!layout) return;
    annotation::AnnotationBackgroundSettings look =
        backgroundSettings(m_plan.shape, m_model->backgroundSettings(), m_model->imageSize());
    if (const auto shotCamera = camera(m_plan, m_time, *layout)) look.camera = *shotCamera;
    m_model->setMotionPreviewSettings(look);
    MotionOverlayFrame frame = overlay(m_plan, m_time);
    m_model->setMotionOverlay(frame.isEmpty() ? std::nullopt : std::optional(std::move(frame)));
}

void ScreenshotMotionSession::duplicateShot(const QUuid& id) {
    const auto found = std::ranges::find(m_plan.shots, id, &MotionShot::id);
    if (found == m_plan.shots.end()) return;
    const auto index = static_cast<std::size_t>(found - m_plan.shots.begin());
    MotionShot copy = *found;
    copy.id = QUuid::createUuid();
    MotionPlan plan = m_plan;
    plan.shots.insert(plan.shots.begin() + static_cast<std::ptrdiff_t>(index) + 1, copy);
    setPlan(std::move(plan));
    setSelectedShotID(copy.id);
    showShot(index + 1);
}

void ScreenshotMotionSession::deleteShot(const QUuid& id) {
    if (m_plan.shots.size() < 2) return;
    const auto found = std::ranges::find(m_plan.shots, id, &MotionShot::id);
    if (found == m_plan.shots.end()) return;
    const auto index = static_cast<std::size_t>(found - m_plan.shots.begin());
    MotionPlan plan = m_plan;
    plan.shots.erase(plan.shots.begin() + static_cast<std::ptrdiff_t>(index));
    setPlan(std::move(plan));
    const std::size_t shown = std::min(index, m_plan.shots.size() - 1);
    setSelectedShotID(m_plan.shots[shown].id);
    showShot(shown);
}

void ScreenshotMotionSession::moveSelection(int offset) {
    const auto index = selectedShotIndex();
    if (!index) return;
    const auto last = static_cast<long long>(m_plan.shots.size()) - 1;
    const auto target = std::clamp(static_cast<long long>(*index) + offset, 0LL, last);
    if (target == static_cast<long long>(*index)) return;
    select(m_plan.shots[static_cast<std::size_t>(target)].id);
}

void ScreenshotMotionSession::turnSelectedShotToRandomAngle() {
    const auto index = selectedShotIndex();
    if (!index) return;
    MotionShot shot = m_plan.shots[*index];
    std::vector<annotation::TiltPreset> candidates;
    for (const auto preset : annotation::allTiltPresets()) {
        if (preset != shot.angle) candidates.push_back(preset);
    }
    if (candidates.empty()) return;
    static thread_local std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, candidates.size() - 1);
    shot.angle = candidates[pick(generator)];
    replaceShot(shot, true);
}

void ScreenshotMotionSession::showShot(std::size_t index) {
    pause();
    // Held to the film, so a shot past the end never puts the playhead beyond it.
    setTime(std::clamp(m_plan.startTime(index) + 0.05, 0.0, m_plan.totalDuration()));
    refreshCanvas();
}

void ScreenshotMotionSession::select(const QUuid& shotID) {
    const auto found = std::ranges::find(m_plan.shots, shotID, &MotionShot::id);
    if (found == m_plan.shots.end()) return;
    setSelectedShotID(shotID);
    showShot(static_cast<std::size_t>(found - m_plan.shots.begin()));
}

void ScreenshotMotionSession::selectShotUnderPlayhead() {
    for (std::size_t k = m_plan.shots.size(); k-- > 0;) {
        if (m_plan.startTime(k) <= m_time) {
            setSelectedShotID(m_plan.shots[k].id);
            return;
        }
    }
}

void ScreenshotMotionSession::syncBeat() {
    std::optional<double> beat;
    if (m_keepsToBeat && soundtrackHasBeat()) beat = 60.0 / *m_soundtrack->beatsPerMinute;
    if (m_plan.beat == beat) return;
    MotionPlan plan = m_plan;
    plan.beat = beat;
    setPlan(std::move(plan));
    setTime(std::min(m_time, m_plan.totalDuration()));
    refreshCanvas();
}

void ScreenshotMotionSession::applySoundtrackLevel() {
    if (!m_soundtrackPlayer) return;
    m_soundtrackLevel->setGain(motionMusicLevel(m_time, m_plan.totalDuration(), m_soundtrackVolume,
                                                m_fadesSoundtrack));
}

void ScreenshotMotionSession::startSoundtrack() {
    if (!m_soundtrackPlayer) return;
    const double duration = m_soundtrackPlayer->duration();
    if (!(duration > 0)) return;
    m_soundtrackPlayer->seek(std::fmod(m_soundtrackStart + m_time, duration), {});
    applySoundtrackLevel();
    m_soundtrackPlayer->play();
}

void ScreenshotMotionSession::savePending() {
    if (!m_savePending) return;
    m_saveTask.cancel();
    save();
}

void ScreenshotMotionSession::scheduleSave() {
    if (!m_canSave) return;
    m_saveTask.cancel();
    m_savePending = true;
    m_saveTask = m_services.scheduler.schedule(kSaveDelay, [this, receiver = m_lifetime.handle()] {
        if (receiver.isAlive()) save();
    });
}

}  // namespace motion

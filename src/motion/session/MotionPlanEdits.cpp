// The session's plan edits: each changes the plan, then puts the playhead where the change
// shows.
#include <algorithm>

#include "motion/session/ScreenshotMotionSession.h"

namespace motion {

namespace {

// The shot added when none is selected: the middle of the picture, before the add rule
// raises its zoom and turns it.
MotionShot defaultNewShot() {
    MotionShot shot;
    shot.focus = {0.5, 0.5};
    shot.zoom = 1;
    shot.angle = annotation::TiltPreset::flat;
    shot.hold = 1.4;
    return shot;
}

}  // namespace

void ScreenshotMotionSession::replaceShot(const MotionShot& shot, bool showingStart) {
    const auto found = std::ranges::find(m_plan.shots, shot.id, &MotionShot::id);
    if (found == m_plan.shots.end()) return;
    const auto index = static_cast<std::size_t>(found - m_plan.shots.begin());
    MotionPlan plan = m_plan;
    plan.shots[index] = shot;
    setPlan(std::move(plan));
    if (showingStart) {
        showShot(index);
        return;
    }
    pause();
    // Held to the film: the playhead never stands past its end, even for a last shot shorter
    // than 0.8 s.
    setTime(std::clamp(m_plan.startTime(index) + 0.8, 0.0, m_plan.totalDuration()));
    refreshCanvas();
}

void ScreenshotMotionSession::addShot() {
    const auto selected = selectedShotIndex();
    std::size_t insertion = 0;
    if (selected) {
        insertion = *selected + 1;
    } else if (!m_plan.shots.empty()) {
        insertion = m_plan.shots.size();
    }
    const MotionShot base = selected ? m_plan.shots[*selected] : defaultNewShot();
    MotionShot shot = base;
    shot.id = QUuid::createUuid();
    shot.zoom = std::min(std::max(base.zoom + 0.3, 1.6), 2.5);
    shot.angle = base.angle == annotation::TiltPreset::left ? annotation::TiltPreset::right
                                                            : annotation::TiltPreset::left;
    MotionPlan plan = m_plan;
    const std::size_t at = std::min(insertion, plan.shots.size());
    plan.shots.insert(plan.shots.begin() + static_cast<std::ptrdiff_t>(at), shot);
    setPlan(std::move(plan));
    setSelectedShotID(shot.id);
    showShot(std::min(insertion, m_plan.shots.size() - 1));
}

void ScreenshotMotionSession::moveShot(const QUuid& id, int offset) {
    const auto found = std::ranges::find(m_plan.shots, id, &MotionShot::id);
    if (found == m_plan.shots.end()) return;
    const auto index = static_cast<long long>(found - m_plan.shots.begin());
    const long long target = index + offset;
    if (target < 0 || target >= static_cast<long long>(m_plan.shots.size())) return;
    if (target == index) return;
    MotionPlan plan = m_plan;
    std::swap(plan.shots[static_cast<std::size_t>(index)], plan.shots[static_cast<std::size_t>(target)]);
    setPlan(std::move(plan));
    showShot(static_cast<std::size_t>(target));
}

void ScreenshotMotionSession::setOpening(MotionOpening opening) {
    MotionPlan plan = m_plan;
    plan.opening = opening;
    setPlan(std::move(plan));
    seek(0);
    play();
}

void ScreenshotMotionSession::setEnding(MotionEnding ending) {
    MotionPlan plan = m_plan;
    plan.ending = ending;
    setPlan(std::move(plan));
    const double total = m_plan.totalDuration();
    const double outro = m_plan.outroDuration();
    seek(std::max(0.0, total - outro - m_plan.endingDuration() - 1.2));
    play();
}

void ScreenshotMotionSession::setIntro(const MotionCard& card) {
    MotionPlan plan = m_plan;
    plan.intro = card;
    setPlan(std::move(plan));
    pause();
    const double length = m_plan.introDuration();
    const double shown = card.isSkipped() ? 0.0 : std::min(0.6 * length, 1.4);
    setTime(std::min(shown, m_plan.totalDuration()));
    refreshCanvas();
}

void ScreenshotMotionSession::setOutro(const MotionCard& card) {
    MotionPlan plan = m_plan;
    plan.outro = card;
    setPlan(std::move(plan));
    pause();
    const double total = m_plan.totalDuration();
    const double length = m_plan.outroDuration();
    setTime(std::clamp(total - length + std::min(0.7 * length, 1.6), 0.0, total));
    refreshCanvas();
}

}  // namespace motion

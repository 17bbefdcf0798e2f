// The session's long-running actions: automatic planning, music and export.
#include "motion/session/ScreenshotMotionSession.h"

#include "annotation/editor/AnnotationEditorModel.h"

namespace motion {

struct ScreenshotMotionSession::ExportJob {
    std::atomic<bool> cancel{false};
};

void ScreenshotMotionSession::planShots() {
    if (!m_model || m_model->previewImage().isNull()) return;
    setIsPlanning(true);
    foundation::runOffMain(
        foundation::BackgroundTask{*m_planningQueue, m_services.poster, m_lifetime.handle()},
        [planner = m_services.planner, picture = m_model->previewImage()] {
            return planner ? planner(picture) : MotionPlan::standard();
        },
        [this](MotionPlan proposal) { finishPlanning(proposal); });
}

void ScreenshotMotionSession::finishPlanning(const MotionPlan& proposal) {
    // Only the shots are the planner's: everything else the user set stays.
    MotionPlan plan = m_plan;
    plan.shots = proposal.shots;
    setPlan(std::move(plan));
    setSelectedShotID(m_plan.shots.empty() ? std::nullopt : std::optional(m_plan.shots.front().id));
    setIsPlanning(false);
    seek(0);
    play();
}
void ScreenshotMotionSession::loadSoundtrack(const std::filesystem::path&, std::optional<std::string>,
                                             std::optional<double>) {}
void ScreenshotMotionSession::chooseBundledMusic(BundledMusic) {}
void ScreenshotMotionSession::removeSoundtrack() {}
void ScreenshotMotionSession::exportVideo() {}
void ScreenshotMotionSession::cancelExport() {
    if (m_exportJob) m_exportJob->cancel = true;
}
void ScreenshotMotionSession::finishExport() {}

}  // namespace motion

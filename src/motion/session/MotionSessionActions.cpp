// The session's long-running actions: automatic planning, music and export.
#include "motion/session/ScreenshotMotionSession.h"

namespace motion {

struct ScreenshotMotionSession::ExportJob {
    std::atomic<bool> cancel{false};
};

void ScreenshotMotionSession::planShots() {}
void ScreenshotMotionSession::finishPlanning(const MotionPlan&) {}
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

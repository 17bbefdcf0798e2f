// The session's stored copy: where it lives, loading it on the first attach and saving it.
#include "motion/session/ScreenshotMotionSession.h"

namespace motion {

std::optional<std::filesystem::path> ScreenshotMotionSession::storeURL() const { return std::nullopt; }
bool ScreenshotMotionSession::loadStored() { return false; }
void ScreenshotMotionSession::save() {}

}  // namespace motion

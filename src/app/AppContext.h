#pragma once

namespace foundation {
class Clock;
class Scheduler;
}  // namespace foundation
namespace platform {
class Defaults;
class ScreenLookup;
}  // namespace platform
namespace preview {
class PreviewWindowCaptureExclusion;
}

namespace app {

class NoticeBoard;

// What every module is handed besides the platform services: the program-wide services the
// Application makes before any module, and the notice board of the notch module (the first
// module). Each reference outlives every module that holds the context.
struct AppContext {
    foundation::Clock& clock;
    foundation::Scheduler& scheduler;
    platform::Defaults& defaults;
    const platform::ScreenLookup& screens;
    // Which of our windows a capture may show; the still grab hides the others.
    preview::PreviewWindowCaptureExclusion& windowExclusion;
    NoticeBoard& notices;
};

}  // namespace app

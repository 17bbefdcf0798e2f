#pragma once

#include "app/NoticeBoard.h"
#include "app/NotchScrollFeedback.h"
#include "notch/NotchPresenter.h"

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

struct PlatformServices;

// The notch: its presenter (notices, the Library and settings surfaces, the recording and
// scrolling pills) and the scrolling capture's feedback in it. The first module: it is the
// program's notice board, which every later module is handed in its AppContext. Main thread.
class NotchModule final : public NoticeBoard {
public:
    // The AppContext without the notices, which this module shows. Everything must outlive it.
    struct Services {
        foundation::Clock& clock;
        foundation::Scheduler& scheduler;
        platform::Defaults& defaults;
        const platform::ScreenLookup& screens;
        preview::PreviewWindowCaptureExclusion& windowExclusion;
    };

    NotchModule(PlatformServices& platform, Services services);
    ~NotchModule() override;
    NotchModule(const NotchModule&) = delete;
    NotchModule& operator=(const NotchModule&) = delete;

    void post(notch::NotchNotice notice) override;
    void dismiss(std::optional<foundation::Uuid> id) override;

    notch::NotchPresenter& presenter() { return m_presenter; }
    // The scrolling pill's link to the capture; the capture module attaches its session.
    NotchScrollFeedback& scrollFeedback() { return m_scrollFeedback; }

private:
    // The panel is made on the first showing, after this module is built; its actions then
    // reach the presenter and the scroll feedback below.
    notch::NotchPresenter m_presenter;
    NotchScrollFeedback m_scrollFeedback;
};

}  // namespace app

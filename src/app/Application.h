#pragma once

#include <filesystem>
#include <memory>

#include "app/IdleScreenRecorder.h"
#include "app/NotchScrollFeedback.h"
#include "app/PlatformServices.h"
#include "app/shell/HotkeyManager.h"
#include "app/shell/ScreenLookup.h"
#include "capture/CaptureCoordinator.h"
#include "capture/CaptureCountdownPresenter.h"
#include "capture/CaptureOverlayController.h"
#include "capture/CaptureSound.h"
#include "capture/CaptureTextFeedbackPresenter.h"
#include "capture/QtOwnWindowHider.h"
#include "capture/ScrollCaptureSession.h"
#include "capture/StillCapturer.h"
#include "capture/TextRecognition.h"
#include "foundation/Clock.h"
#include "library/ScreenshotHistoryStore.h"
#include "notch/NotchPresenter.h"
#include "platform/Defaults.h"
#include "platform/QtScheduler.h"

namespace app {

// The running program: owns the platform services and every long-lived service made from
// them, and wires the closures between them. Members are declared in construction order, so
// each is built after everything it is handed and destroyed before it. Make it once, after
// the QApplication and on the main thread; the program's shared services are these members.
class Application {
public:
    explicit Application(std::unique_ptr<PlatformServices> services);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Launch finished: installs the hot-key handler and registers the capture shortcut. A
    // shortcut the desktop refuses is told in the notch 1.5 s later.
    void start();

    capture::CaptureCoordinator& coordinator() { return m_coordinator; }
    notch::NotchPresenter& notch() { return m_notch; }

private:
    // The coordinator's presentation of a finished picture: into the history, with a notice.
    std::filesystem::path showPreview(const std::filesystem::path& file);
    void postNotice(notch::NotchNotice notice);

    std::unique_ptr<PlatformServices> m_platform;
    foundation::SystemClock m_clock;
    platform::Defaults m_defaults;
    platform::QtScheduler m_scheduler;
    ScreenLookup m_screens;
    notch::NotchPresenter m_notch;
    library::ScreenshotHistoryStore m_history;

    capture::QtOwnWindowHider m_ownWindows;
    capture::ScreenshotCapturer m_capturer;
    capture::CaptureOverlayController m_overlay;
    capture::CaptureCountdownPresenter m_countdown;
    NotchScrollFeedback m_scrollFeedback;
    capture::ScrollCaptureSession m_scroll;
    capture::TextRecognition m_textRecognition;
    capture::SystemCaptureSound m_sound;
    capture::CaptureTextFeedbackPresenter m_textFeedback;
    IdleScreenRecorder m_recorder;

    capture::OverlayControllerLink m_overlayLink;
    capture::CountdownPresenterLink m_countdownLink;
    capture::ScrollSessionLink m_scrollLink;
    capture::CaptureCoordinator m_coordinator;

    HotkeyManager m_hotkeys;
};

}  // namespace app

#pragma once

// The capture coordinator of the end-to-end capture tests, wired as the program wires it: the
// real capture overlay and countdown, the idle recorder, and the back ends each test hands in.
// Brings in no Xlib, so it may come before OverlayTestDesktop.h.

#include <functional>

#include "app/IdleScreenRecorder.h"
#include "capture/CaptureCoordinator.h"
#include "capture/view/CoordinatorLinks.h"
#include "capture/view/CaptureCountdownPresenter.h"
#include "capture/view/CaptureOverlayController.h"
#include "capture/CaptureSound.h"
#include "capture/CaptureTextFeedbackPresenter.h"

namespace capture::testing_desktop {

// Keeps the tests silent; counts what would have sounded.
class SilentSound final : public CaptureSound {
public:
    void play() override { ++plays; }
    void beep() override {}
    int plays = 0;
};

struct CoordinatorWiring {
    // Everything referred to must outlive the wiring.
    struct Parts {
        platform::ScreenSource& source;
        const platform::ScreenProvider& provider;
        const platform::ScreenLookup& screens;
        ScreenshotCapturer& capturer;
        ScrollCaptureLink& scroll;
        platform::Pasteboard& pasteboard;
        platform::Defaults& defaults;
        foundation::Scheduler& scheduler;
        CaptureSound& sound;
        CaptureCoordinator::RecognizeText recognizeText;
        std::function<void(notch::NotchNotice)> showNotice;
    };

    explicit CoordinatorWiring(const Parts& parts)
        : overlay(OverlayServices{parts.source, parts.defaults, parts.scheduler}),
          overlayLink(overlay),
          countdown(parts.scheduler, &parts.provider),
          countdownLink(countdown),
          textFeedback(parts.showNotice),
          recorder(parts.showNotice),
          coordinator(CaptureCoordinator::Services{
              .overlay = overlayLink,
              .countdown = countdownLink,
              .scroll = parts.scroll,
              .recorder = recorder,
              .capturer = parts.capturer,
              .screenSource = parts.source,
              .screens = parts.screens,
              .pasteboard = parts.pasteboard,
              .defaults = parts.defaults,
              .sound = parts.sound,
              .recognizeText = parts.recognizeText,
              .showNotice = parts.showNotice,
              .textFeedback = textFeedback,
              .closeQuickLook = [] {},
          }) {}

    CaptureOverlayController overlay;
    OverlayControllerLink overlayLink;
    CaptureCountdownPresenter countdown;
    CountdownPresenterLink countdownLink;
    CaptureTextFeedbackPresenter textFeedback;
    app::IdleScreenRecorder recorder;
    CaptureCoordinator coordinator;
};

}  // namespace capture::testing_desktop

#pragma once

#include "capture/CaptureCoordinator.h"

namespace capture {

class CaptureOverlayController;

// The overlay link of the program: the capture overlay controller itself.
class OverlayControllerLink final : public CaptureOverlayLink {
public:
    explicit OverlayControllerLink(CaptureOverlayController& controller)
        : m_controller(controller) {}
    [[nodiscard]] bool isActive() const override;
    void run(std::optional<CaptureAction> preset,
             std::function<void(std::optional<CaptureRequest>)> completion) override;

private:
    CaptureOverlayController& m_controller;
};

class CaptureCountdownPresenter;

// The countdown link of the program: the countdown presenter itself.
class CountdownPresenterLink final : public CaptureCountdownLink {
public:
    explicit CountdownPresenterLink(CaptureCountdownPresenter& presenter)
        : m_presenter(presenter) {}
    [[nodiscard]] bool isRunning() const override;
    void cancel() override;
    void run(std::int64_t seconds, std::uint32_t displayID,
             std::function<void(bool ranOut)> done) override;

private:
    CaptureCountdownPresenter& m_presenter;
};

}  // namespace capture

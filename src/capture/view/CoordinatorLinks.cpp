#include "capture/view/CoordinatorLinks.h"

#include "capture/view/CaptureCountdownPresenter.h"
#include "capture/view/CaptureOverlayController.h"

namespace capture {

bool OverlayControllerLink::isActive() const { return m_controller.isActive(); }

void OverlayControllerLink::run(std::optional<CaptureAction> preset,
                                std::function<void(std::optional<CaptureRequest>)> completion) {
    m_controller.run(preset, std::move(completion));
}

bool CountdownPresenterLink::isRunning() const { return m_presenter.isRunning(); }

void CountdownPresenterLink::cancel() { m_presenter.cancel(); }

void CountdownPresenterLink::run(std::int64_t seconds, std::uint32_t displayID,
                                 std::function<void(bool ranOut)> done) {
    m_presenter.run(seconds, displayID, std::move(done));
}

}  // namespace capture

#pragma once

#include "capture/ScrollCaptureSession.h"

namespace notch {
class NotchPresenter;
}

namespace app {

// What the scrolling capture shows, told through the notch: its indicator pill, its notices
// and its failures. The outline around the area belongs to the recorder's area highlight,
// which doesn't exist yet, so none is drawn. Main thread only.
class NotchScrollFeedback final : public capture::ScrollCaptureFeedback {
public:
    // `notch` must outlive this object.
    explicit NotchScrollFeedback(notch::NotchPresenter& notch);

    void showOutline(std::uint32_t displayID, const QRectF& frame) override;
    void hideOutline() override;
    void showScrollingIndicator(std::uint32_t displayID) override;
    void hideScrollingIndicator() override;
    [[nodiscard]] bool isScrollingIndicatorShown() const override;
    void showNotice(capture::ScrollCaptureNotice notice) override;
    void reportCaptureFailure(std::string_view description) override;

private:
    notch::NotchPresenter& m_notch;
    bool m_indicatorShown = false;
};

}  // namespace app

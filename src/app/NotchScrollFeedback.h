#pragma once

#include <QPointer>

#include "capture/ScrollCaptureSession.h"
#include "notch/NotchScrollingLink.h"

namespace notch {
class NotchPresenter;
}
namespace platform {
class ScreenLookup;
}
namespace recorder {
class RecordingAreaHighlightPresenter;
}

namespace app {

// The scrolling capture and the notch, both ways. What the capture shows goes to the notch:
// its scrolling pill, its notices and its failures. What the pill shows and asks comes from
// the capture's session: the height stitched so far, the saving state, Done and Cancel. The
// outline around the area is the recorder's area highlight, once it is given. Main thread only.
class NotchScrollFeedback final : public notch::NotchScrollingLink,
                                  public capture::ScrollCaptureFeedback {
    Q_OBJECT

public:
    // `notch` must outlive this object.
    explicit NotchScrollFeedback(notch::NotchPresenter& notch, QObject* parent = nullptr);

    // The session the pill follows and ends, once it exists (it is made with this feedback).
    // Before that the pill shows no progress and its buttons do nothing.
    void attach(capture::ScrollCaptureSession& session);
    // What draws the outline, and where the displays are; both must outlive this object.
    // Without them no outline shows.
    void setOutline(recorder::RecordingAreaHighlightPresenter& outline, const platform::ScreenLookup& screens);

    // What the capture shows.
    void showOutline(std::uint32_t displayID, const QRectF& frame) override;
    void hideOutline() override;
    void showScrollingIndicator(std::uint32_t displayID) override;
    void hideScrollingIndicator() override;
    [[nodiscard]] bool isScrollingIndicatorShown() const override;
    void showNotice(capture::ScrollCaptureNotice notice) override;
    void reportCaptureFailure(std::string_view description) override;

    // What the pill reads and asks.
    [[nodiscard]] int pixelHeight() const override;
    [[nodiscard]] bool isFinishing() const override;
    void finish() override;
    void cancel() override;

private:
    notch::NotchPresenter& m_notch;
    QPointer<capture::ScrollCaptureSession> m_session;
    recorder::RecordingAreaHighlightPresenter* m_outline = nullptr;
    const platform::ScreenLookup* m_screens = nullptr;
    bool m_indicatorShown = false;
};

}  // namespace app

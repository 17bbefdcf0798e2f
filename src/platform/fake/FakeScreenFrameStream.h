#pragma once

#include <optional>
#include <vector>

#include "platform/ScreenFrameStream.h"

namespace platform {

// A frame stream that delivers what the test hands it, on the test's thread. Knobs: a start
// that fails; frames and a failure pushed at will.
class FakeScreenFrameStream final : public ScreenFrameStream {
public:
    std::expected<void, CaptureError> start(const ScreenStreamRequest& request,
                                            FrameHandler onFrame, ErrorHandler onError) override;
    void stop() override;
    int droppedFrameCount() const override { return droppedFrames; }

    // Delivers a frame (nothing unless running).
    void deliver(ScreenFrame frame);
    // Ends the running stream with an error.
    void fail(CaptureError error);

    [[nodiscard]] bool isRunning() const { return m_running; }
    std::vector<ScreenStreamRequest> starts;
    int stopCount = 0;
    std::optional<CaptureError> failStartWith;
    int droppedFrames = 0;

private:
    bool m_running = false;
    FrameHandler m_onFrame;
    ErrorHandler m_onError;
};

}  // namespace platform

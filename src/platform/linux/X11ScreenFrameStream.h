#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/ScreenFrameStream.h"
#include "platform/linux/X11Desktop.h"

namespace platform {

class X11Connection;

// Recording frames from the root window: a thread with its own X connection reads the region
// as soon as XDamage reports a change on screen, at most `maximumFrameRate` times a second,
// into a pool of MIT-SHM segments made once per recording; each frame's picture is the
// segment itself, free for another grab once the consumer drops it. A window is looked up again at each grab (its frame, decorations
// included), so the stream follows it; its picture is fitted into the starting size.
class X11ScreenFrameStream final : public ScreenFrameStream {
public:
    // `connection` resolves displays and windows at start (main thread); grabbing opens a
    // connection of its own.
    explicit X11ScreenFrameStream(std::shared_ptr<X11Connection> connection);
    ~X11ScreenFrameStream() override;

    std::expected<void, CaptureError> start(const ScreenStreamRequest& request,
                                            FrameHandler onFrame, ErrorHandler onError) override;
    void stop() override;
    [[nodiscard]] int droppedFrameCount() const override;

private:
    struct Region;
    void run(std::unique_ptr<X11Connection> connection, std::unique_ptr<Region> region,
             FrameHandler onFrame, ErrorHandler onError);

    std::shared_ptr<X11Connection> m_connection;
    X11Desktop m_desktop;
    std::thread m_thread;
    std::mutex m_mutex;
    bool m_stopping = false;  // guarded by m_mutex
    int m_wakeFd = -1;        // an eventfd written by stop() to end the grab thread's wait
    std::atomic<int> m_droppedFrames = 0;
};

}  // namespace platform

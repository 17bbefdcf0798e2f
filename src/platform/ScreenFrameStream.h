#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>

#include <QImage>
#include <QRectF>
#include <QSize>

#include "platform/ScreenSource.h"

namespace platform {

// One grabbed picture of a recording. The pointer is never in it.
struct ScreenFrame {
    // BGRA in memory (QImage::Format_RGB32), at the stream's pixel size.
    QImage image;
    // foundation::Clock::uptime() when the pixels were read.
    double uptime = 0;
    // The grabbed region in the desktop's global logical coordinates.
    QRectF screenRect;
    // Where that region lies in the image, in pixels: the whole image, unless a window changed
    // size and was fitted into the size the stream started with, or the region is a column or
    // row short of the frames' size (its sides odd, the frames' even) and sits at the top left,
    // its last column or row repeated into the rest.
    QRectF contentRect;
    // Image pixels per logical point of the region.
    double scale = 1;
};

// What a stream grabs. A display or an area of it (`displayID` with `area` in global logical
// coordinates; the whole display when `area` is empty), or a window, followed as it moves.
struct ScreenStreamRequest {
    std::optional<std::uint32_t> displayID;
    std::uint64_t windowID = 0;
    QRectF area;
    // The frames' size in pixels; the region is scaled to it, except that a region at most one
    // column and one row smaller is kept as it is.
    QSize pixelSize;
    int maximumFrameRate = 60;
    // The first frame waits until nothing on screen has changed for a moment (at most a second
    // after the start), so windows taken away just before have gone and what lay under them
    // is drawn again.
    bool waitsForStillScreen = false;
};

// A stream of screen frames for a recording, grabbed on a thread of its own. Frames are only
// delivered when something on screen changed since the last one; none come faster than the
// maximum rate. A display or window that goes away ends the stream with an error; a window that
// is only hidden for now (minimised, on another desktop) gives no frames until it is back.
//
// A frame's picture may be memory of a small pool the stream made for the recording, not a
// copy: a consumer holds it only until it is encoded. While every picture of the pool is still
// held, the grab drops its frame rather than wait, and counts it.
class ScreenFrameStream {
public:
    // Both run on the stream's thread, and must not call stop().
    using FrameHandler = std::function<void(ScreenFrame frame)>;
    using ErrorHandler = std::function<void(CaptureError error)>;

    virtual ~ScreenFrameStream() = default;

    // Starts grabbing; an error when the display or window is not there. Main thread.
    [[nodiscard]] virtual std::expected<void, CaptureError> start(const ScreenStreamRequest& request,
                                                                  FrameHandler onFrame,
                                                                  ErrorHandler onError) = 0;
    // Stops grabbing; no handler runs once it returns. Nothing without a running stream.
    virtual void stop() = 0;
    // Frames the running or last stream dropped because the consumer still held every
    // picture of its pool.
    [[nodiscard]] virtual int droppedFrameCount() const = 0;
};

}  // namespace platform

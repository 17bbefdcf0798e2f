#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string_view>

#include <QByteArray>
#include <QImage>
#include <QRectF>

#include "foundation/Date.h"
#include "foundation/SafeReplacement.h"

class QObject;

namespace foundation {
class SerialQueue;
}

namespace platform {
class ScreenSource;
}

namespace capture {

class OwnWindowHider;

// Turns a capture target into pixels and pixels into a PNG file: one still picture of an area
// of a display, of one window or of a whole display, taken through the screen source with the
// program's own windows off the screen, and written as a PNG that records the capture's scale
// as its resolution (72 DPI × scale). Used by the capture coordinator for screenshots and text
// capture, and by the scrolling capture for its single frames and its stitched result.
// Keeps no capture state: only the queue that encodes PNG files away from the main thread.
class ScreenshotCapturer {
public:
    enum class CaptureError {
        displayUnavailable,
        windowUnavailable,
        couldNotWrite,
        // The display server failed to hand over the pixels; passed on from the screen source.
        grabFailed,
    };

    // What every still capture gives: the pixels (device pixels, ARGB32, opaque where the
    // screen is) and how many of them make one logical pixel, at least 1.
    struct Shot {
        QImage image;
        double scale = 1;
    };

    using WriteResult = std::expected<void, CaptureError>;

    // What a shot leaves besides its file, for the clipboard and the preview card: the
    // picture itself (sharing the grabbed pixels) and a rendition whose longer side is at most
    // the size asked for. Both equal what decoding the written file would give, so nothing
    // needs to decode it again.
    struct Renditions {
        QImage picture;
        QImage thumbnail;
    };
    using RenderedResult = std::expected<Renditions, CaptureError>;

    // Both must outlive the capturer.
    ScreenshotCapturer(platform::ScreenSource& source, OwnWindowHider& ownWindows);
    ~ScreenshotCapturer();
    ScreenshotCapturer(const ScreenshotCapturer&) = delete;
    ScreenshotCapturer& operator=(const ScreenshotCapturer&) = delete;

    // The captures run on the main thread and block for the grab only (tens of milliseconds).

    // `rect` is in logical pixels from the display's top-left corner; the picture is the
    // rect's size × the display's scale. Only the area's pixels are read.
    [[nodiscard]] std::expected<Shot, CaptureError> captureArea(std::uint32_t displayID,
                                                                const QRectF& rect);
    // Whether a window capture keeps a shadow around the window ("Window shadows").
    enum class WindowShadow { leftOut, kept };

    // What is on screen where the window is, at the scale of the display holding most of it;
    // with the shadow kept, framed by a drawn shadow on a transparent margin (WindowShadow.h).
    [[nodiscard]] std::expected<Shot, CaptureError> captureWindow(
        std::uint32_t windowID, WindowShadow shadow = WindowShadow::leftOut);
    // The whole display, its frame size × its scale.
    [[nodiscard]] std::expected<Shot, CaptureError> captureDisplay(std::uint32_t displayID);

    // A new, empty file for a capture in the process's private temporary folder, created
    // exclusively so nothing else can own or replace it: "Kestrel Capture <date at time>.png",
    // else that name with "-1" … "-10000" before the extension, else "Kestrelcapture_<UUID>.png".
    // Fails with couldNotWrite when the folder or the file can't be made.
    [[nodiscard]] static std::expected<std::filesystem::path, CaptureError> temporaryPNGURL(
        foundation::Date now = foundation::Date::now());

    // Encodes `image` as PNG at 72 × `scale` DPI (scale below 1 counts as 1) and writes it to
    // `url`, replacing a file there (a symbolic link in its place is refused, never followed;
    // a new file is readable by this user only). The encoding happens before the file is
    // touched; when anything fails, a file left empty or half-written at `url` is removed.
    // Blocks for the whole encode: call it from a worker thread, never from the main thread.
    // Thread-safe.
    [[nodiscard]] static WriteResult writePNG(const QImage& image, const std::filesystem::path& url,
                                              double scale);
    // The PNG bytes writePNG writes; empty when the encoder fails. Thread-safe.
    [[nodiscard]] static QByteArray encodePNG(const QImage& image, double scale);

    // Replaces and removes the files of one screenshot as one change, rolled back when any
    // part fails (see foundation::replaceFilesSafely). Blocks on disk I/O; any thread.
    [[nodiscard]] static std::expected<void, foundation::ReplacementError> replaceFilesSafely(
        std::span<const foundation::FileReplacement> replacements,
        std::span<const std::filesystem::path> removals);

    // writePNG on the capturer's encoding queue. `done` runs on the main thread with the
    // result, unless `context` was destroyed first. Call from the main thread.
    void writePNGInBackground(QImage image, std::filesystem::path url, double scale,
                              QObject* context, std::function<void(WriteResult)> done);

    // writePNG on the capturer's encoding queue, which then also makes the renditions (the
    // thumbnail no larger than `thumbnailMaxPixelSize`; none when it is 0). `done` runs on the
    // main thread unless `context` was destroyed first. Call from the main thread.
    void writeShotInBackground(QImage image, std::filesystem::path url, double scale,
                               int thumbnailMaxPixelSize, QObject* context,
                               std::function<void(RenderedResult)> done);

    // Gives the memory freed by finished captures (their pixels, their encoded bytes) back to
    // the system, on the encoding queue after the writes queued before. Call from the main
    // thread once a capture is presented.
    void returnFreedMemory();

private:
    // Grabs with the own windows over `grabbed` (global logical) off the screen; they come
    // back on every way out.
    template <typename Grab>
    auto grabWithoutOwnWindows(const QRectF& grabbed, Grab&& grab);

    platform::ScreenSource& m_source;
    OwnWindowHider& m_ownWindows;
    std::unique_ptr<foundation::SerialQueue> m_encodeQueue;
};

// The sentence for the user, e.g. "The screenshot couldn't be written to disk."
std::string_view describe(ScreenshotCapturer::CaptureError error);

}  // namespace capture

#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <QRectF>

#include "platform/ScreenProvider.h"

namespace recorder {

// Which audio track a buffer of the capture stream belongs to.
enum class ScreenRecordingAudioKind { system, microphone };

// What the screen capture stream grabs and how, and how its pixels line up with the screen.
// Every rectangle is in the desktop's global logical coordinates (origin top left, y down),
// except `sourceRect`, which is relative to the captured display's own top-left corner.
struct ScreenRecordingCaptureTarget {
    enum class Kind { fullscreen, window, area };

    Kind kind = Kind::fullscreen;
    // Video size in pixels, each at least 2 and even: the encoder's 4:2:0 picture has even
    // sides. A region an odd number of pixels across gets one more column or row, beyond its
    // right or bottom edge (the stream repeats the region's last there), so none of its own is
    // lost.
    int width = 2;
    int height = 2;
    // The captured display; none for a window.
    std::optional<std::uint32_t> displayID;
    // The captured window (window sources only).
    std::uint64_t windowID = 0;
    // The part of the display that is grabbed (area sources only).
    std::optional<QRectF> sourceRect;
    // Pixels per logical point used for the size, at least 1.
    double pointPixelScale = 1;
    // A window may move and resize while it is recorded; the stream follows it.
    bool tracksDynamicGeometry = false;
    // The captured region on screen, for mapping pointer positions to video pixels: what the
    // whole picture covers, the column or row added for an even side included.
    QRectF captureRect;
    // What the stream reads, in global logical coordinates: the display, the area's source
    // rectangle on it, or the window's frame at the start.
    QRectF grabRect;

    // Stream settings: at most one frame per 1/60 s, BGRA, a queue of 4 frames, no pointer.
    static constexpr int maximumFrameRate = 60;
    static constexpr int queueDepth = 4;
    bool capturesSystemAudio = false;
    // The microphone the stream records; none when it records none.
    std::optional<std::string> microphoneDeviceID;
    // No list of our own windows to leave out: X11 can't leave a mapped window out of a grab,
    // so those a recording must not show keep off the region it records instead.
    // No clean desktop here: X11 can't leave the taskbar's or the desktop's windows out of a
    // grab, so the settings don't offer it and a stored "recordingCleanDesktop" is not read.
};

// What a recording is started with. `display` belongs to fullscreen and area sources (none
// when the display has gone), `window` and `windowScale` (the scale of the display holding
// most of it) to window sources, `area` (global logical coordinates) to area sources.
struct CaptureTargetRequest {
    ScreenRecordingCaptureTarget::Kind kind = ScreenRecordingCaptureTarget::Kind::fullscreen;
    std::optional<platform::Screen> display;
    std::uint32_t displayID = 0;
    std::optional<platform::WindowInfo> window;
    double windowScale = 1;
    QRectF area;
    bool capturesSystemAudio = false;
    std::optional<std::string> microphoneDeviceID;
};

[[nodiscard]] ScreenRecordingCaptureTarget makeCaptureTarget(const CaptureTargetRequest& request);

// A length in points at `scale` as whole pixels: rounded half away from zero, and at least 2.
[[nodiscard]] int recordingPixelLength(double points, double scale);

// `pixels` made even by adding one when odd: the side of a 4:2:0 picture holding them all.
[[nodiscard]] int evenPixelLength(int pixels);

// The part of a display's content that an area covers. `area` and `screenFrame` are global;
// `contentRect` is the display's content (its own coordinates, which may be scaled). The area
// is cut at the screen's edges, scaled into the content and clamped into it; without a usable
// screen frame the area is clamped into the content as it is.
[[nodiscard]] QRectF areaSourceRect(const QRectF& area, const std::optional<QRectF>& screenFrame,
                                    const QRectF& contentRect);

// `rect` moved and cut to lie inside `bounds`, at least 1 × 1; the empty rectangle when
// `bounds` is empty.
[[nodiscard]] QRectF clampedRect(const QRectF& rect, const QRectF& bounds);

// The screen movie's video bit rate in bits per second: 8 per pixel, within 30 and 80 Mb/s.
[[nodiscard]] std::int64_t screenVideoBitRate(int width, int height);

// The encoder settings of one AAC track of the screen movie.
struct AudioTrackSettings {
    int sampleRate = 48000;
    int channelCount = 2;
    int bitRate = 192000;

    bool operator==(const AudioTrackSettings&) const = default;
};
[[nodiscard]] AudioTrackSettings audioOutputSettings(int channelCount);

}  // namespace recorder

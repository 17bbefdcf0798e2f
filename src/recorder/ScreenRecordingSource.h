#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <QRectF>

#include "platform/ScreenProvider.h"
#include "recorder/ScreenRecordingCaptureTarget.h"

namespace recorder {

// What a recording records, with what its label and its capture target need: a display (by id,
// with its geometry when it is still there), a window (with its owner's name), or an area of a
// display in global logical coordinates.
struct ScreenRecordingSource {
    using Kind = ScreenRecordingCaptureTarget::Kind;

    Kind kind = Kind::fullscreen;
    std::uint32_t displayID = 0;
    std::optional<platform::Screen> display;
    std::optional<platform::WindowInfo> window;
    // The name of the application owning the window; empty when unknown.
    std::string windowOwnerName;
    // The scale of the display holding most of the window.
    double windowScale = 1;
    QRectF area;
    // Our own windows (the capture overlay and its bar, the countdown) were on the screen until
    // the recording was asked for: its first frame waits until what they covered is drawn again.
    bool followsOwnWindows = false;

    bool operator==(const ScreenRecordingSource&) const = default;
};

// "Screen · 1920 × 1080", the window's owner and title, or "Area · 801 × 600" (sizes rounded
// half away from zero).
[[nodiscard]] std::string sourceLabel(const ScreenRecordingSource& source);
// "display", "macwindow" or "rectangle.dashed".
[[nodiscard]] std::string sourceSymbolName(const std::optional<ScreenRecordingSource>& source);

// The request that builds the source's capture target.
[[nodiscard]] CaptureTargetRequest captureTargetRequest(const ScreenRecordingSource& source,
                                                        bool capturesSystemAudio,
                                                        std::optional<std::string> microphone);

}  // namespace recorder

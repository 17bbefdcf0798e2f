#pragma once

#include <QRectF>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

#include "capture/StillCapturer.h"
#include "notch/NotchNotice.h"

namespace capture {

// The screen recorder's state. Only `idle` counts as free: the capture toggle stops a recorder
// in any other state.
enum class ScreenRecordingState { idle, starting, recording, paused, finishing };

// What a recording is for: a movie, or a GIF made from it.
enum class ScreenRecordingPurpose { video, gif };

// What the recorder records. `displayID` belongs to `fullscreen` and `area`, `windowID` to
// `window`, `rect` to `area`: the area in the desktop's global logical coordinates (origin at
// the top left of the virtual desktop, y down), as every rectangle of the platform layer is.
struct ScreenRecordingSource {
    enum class Kind { fullscreen, window, area };

    Kind kind = Kind::fullscreen;
    std::uint32_t displayID = 0;
    std::uint64_t windowID = 0;
    QRectF rect;
    // Picked in the capture overlay, which (with its bar, and the countdown after it) was on
    // the screen until now: the first frame waits until what it covered is drawn again.
    bool followsOwnWindows = false;

    static ScreenRecordingSource fullscreen(std::uint32_t displayID) {
        return {Kind::fullscreen, displayID, 0, {}};
    }
    static ScreenRecordingSource window(std::uint64_t windowID) {
        return {Kind::window, 0, windowID, {}};
    }
    static ScreenRecordingSource area(std::uint32_t displayID, const QRectF& rect) {
        return {Kind::area, displayID, 0, rect};
    }

    bool operator==(const ScreenRecordingSource&) const = default;
};

// What the capture coordinator needs of the screen recorder and its neighbours: the
// recorder's state, start and stop, the screen-capture permission, the recording indicator of
// the notch, the camera preview and the report of a failed capture. The app wires it to the
// recorder; tests hand in a fake. Main thread only.
class ScreenRecorderLink {
public:
    virtual ~ScreenRecorderLink() = default;

    [[nodiscard]] virtual ScreenRecordingState state() const = 0;
    // Ignored while idle or finishing; a recording still starting is discarded, any other is
    // finished and previewed. Returns at once.
    virtual void stop() = 0;
    // Begins a recording; returns at once (the start itself runs later).
    virtual void start(const ScreenRecordingSource& source, ScreenRecordingPurpose purpose) = 0;
    // Calls `done` on the main thread once no recording is starting: when the one starting
    // now takes its first picture, or when its start ends otherwise (it failed, or was
    // stopped); at once when none is starting.
    virtual void whenStarted(std::function<void()> done) = 0;
    // The program is quitting: finishes the running recording as the user's stop does, but
    // with nothing shown afterwards. `saved` runs once on the main thread when the writers are
    // done, with the session folder that was saved, or nothing (nothing ran, nothing saved).
    virtual void finishForQuit(
        std::function<void(std::optional<std::filesystem::path> session)> saved) = 0;

    // Calls `done` on the main thread with whether the program may capture the screen (maybe
    // at once). X11 has no such permission, so the desktop's answer is always yes; the
    // question stays so other backends and tests can refuse.
    virtual void ensureScreenCaptureAccess(std::function<void(bool granted)> done) = 0;
    // Tells the user that a capture failed; see captureFailureNotice().
    virtual void reportCaptureFailure(ScreenshotCapturer::CaptureError error) = 0;

    // The notch's recording indicator on a display, and its removal (nothing when not shown).
    virtual void showIndicator(std::optional<std::uint32_t> displayID) = 0;
    virtual void hideIndicator() = 0;
    // Stops the camera preview the record setup step may have started; fire and forget.
    virtual void stopCameraPreview() = 0;
};

// The notice a failed capture posts: "Couldn't capture" with the error's sentence for 4 s.
notch::NotchNotice captureFailureNotice(ScreenshotCapturer::CaptureError error);
// The same notice with any sentence (a scrolling capture's failure).
notch::NotchNotice captureFailureNotice(std::string_view description);

}  // namespace capture

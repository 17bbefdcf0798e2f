#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <QRectF>

namespace recorder {

// What a finished camera movie says: when its first frame came (uptime seconds) and its size.
struct CameraRecordingResult {
    double firstFrameUptime = 0;
    std::int64_t pixelWidth = 0;
    std::int64_t pixelHeight = 0;
};

// The camera side of a recording: the camera movie beside the screen movie and the preview
// bubble. Callbacks run later on the main thread. Main thread only.
class RecordingCamera {
public:
    virtual ~RecordingCamera() = default;
    // Starts writing `outputURL` from the camera; `done(false)` when it could not start.
    virtual void startRecording(const std::filesystem::path& outputURL, const std::string& deviceID,
                                std::optional<std::uint32_t> displayID,
                                std::function<void(bool started)> done) = 0;
    // Closes the camera movie; nothing when none was written.
    virtual void stopRecording(std::function<void(std::optional<CameraRecordingResult>)> done) = 0;
    // Stops writing and deletes the camera movie.
    virtual void cancelRecording() = 0;
    // Ends the preview bubble unless a camera movie is being written.
    virtual void stopPreview() = 0;
    [[nodiscard]] virtual bool isWriting() const = 0;
    // What the camera movie being written says so far: when its first picture came and its
    // size. None before that picture and while no movie is written.
    [[nodiscard]] virtual std::optional<CameraRecordingResult> recordingSoFar() const = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    // The part of the desktop the running recording captures (global logical coordinates),
    // none once it ended: the preview bubble keeps out of it.
    virtual void setRecordedRegion(std::optional<QRectF> region) { (void)region; }
};

// No camera yet: starting one fails (the recording goes on with the camera warning), and there
// is never a movie or a preview to stop.
class NoRecordingCamera final : public RecordingCamera {
public:
    void startRecording(const std::filesystem::path&, const std::string&,
                        std::optional<std::uint32_t>, std::function<void(bool)> done) override {
        done(false);
    }
    void stopRecording(std::function<void(std::optional<CameraRecordingResult>)> done) override {
        done(std::nullopt);
    }
    void cancelRecording() override {}
    void stopPreview() override {}
    [[nodiscard]] bool isWriting() const override { return false; }
    [[nodiscard]] std::optional<CameraRecordingResult> recordingSoFar() const override {
        return std::nullopt;
    }
    void pause() override {}
    void resume() override {}
};

// The recording pill of the notch and the dimming around a recorded area. Main thread only.
class RecordingControls {
public:
    virtual ~RecordingControls() = default;
    virtual void showIndicator(std::optional<std::uint32_t> displayID) = 0;
    // Nothing when not shown.
    virtual void hideIndicator() = 0;
    // Dims all but `area` (global logical coordinates) on the display's screen, else the main one.
    virtual void showAreaHighlight(std::uint32_t displayID, const QRectF& area) = 0;
    virtual void hideAreaHighlight() = 0;
};

// Keeps the display awake while a recording runs. begin() replaces an earlier hold.
class DisplaySleepBlocker {
public:
    virtual ~DisplaySleepBlocker() = default;
    virtual void begin(const std::string& reason) = 0;
    // Nothing when nothing is held.
    virtual void end() = 0;
};

// Whether the screen may be recorded: X11 always says yes; other desktops and tests may refuse
// (and explain the refusal themselves). Main thread only.
class RecordingScreenAccess {
public:
    virtual ~RecordingScreenAccess() = default;
    [[nodiscard]] virtual bool checkForRecording() = 0;
};

}  // namespace recorder

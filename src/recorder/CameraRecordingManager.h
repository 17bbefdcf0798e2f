#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QRectF>

#include "foundation/BackgroundTask.h"
#include "recorder/CameraCaptureEngine.h"
#include "recorder/RecordingCollaborators.h"

namespace platform {
class CaptureDeviceCatalog;
class ScreenLookup;
}  // namespace platform

namespace recorder {

// The round window that shows the live camera, as the manager drives it (recorder/view draws
// it; tests use a fake). Destroying it closes the window. Main thread only.
class CameraBubble {
public:
    virtual ~CameraBubble() = default;
    // Moves it; `frame` is a square in global logical coordinates.
    virtual void setFrame(const QRectF& frame) = 0;
    // Hides it for a while, or shows it again.
    virtual void setVisible(bool visible) = 0;
    // Where it is now: the user may have dragged it.
    [[nodiscard]] virtual QRectF frame() const = 0;
};

// Builds and shows a bubble at `frame`; `moved` runs after the user dragged it.
using CameraBubbleFactory =
    std::function<std::unique_ptr<CameraBubble>(const QRectF& frame, std::function<void()> moved)>;

// Where the user wants the bubble: a square in global logical coordinates on one display.
struct CameraBubblePlacement {
    std::uint32_t displayID = 0;
    QRectF frame;

    bool operator==(const CameraBubblePlacement&) const = default;
};

// Everything the user sees of the camera while capturing: the live bubble while a recording
// is set up, the camera's session and the camera movie beside the screen movie. The overlay
// starts and stops the preview and places the bubble; the screen recorder starts, pauses,
// stops and cancels the movie (as its RecordingCamera). Overlapping starts of one camera share
// one start; a start overtaken by a stop or by another camera gives up. While the movie is
// written the preview can't be stopped or moved to another camera, and the bubble hides
// whenever it lies over the recorded region (X11 can't leave it out of the screen movie, and
// the camera is in its own movie anyway). Main thread only; every callback runs later on it.
class CameraRecordingManager final : public RecordingCamera {
public:
    // The side of the bubble and its distance from the visible frame's right and bottom edges.
    static constexpr double kBubbleSide = 160;
    static constexpr double kBubbleInset = 24;

    struct Services {
        CameraEngine& engine;
        const platform::CaptureDeviceCatalog& devices;
        const platform::ScreenLookup& screens;
        CameraBubbleFactory makeBubble;
    };

    // Everything in `services` must outlive the manager.
    explicit CameraRecordingManager(Services services);
    ~CameraRecordingManager() override;
    CameraRecordingManager(const CameraRecordingManager&) = delete;
    CameraRecordingManager& operator=(const CameraRecordingManager&) = delete;

    // Makes the camera run and shows the bubble on the display (none: the main screen); true
    // when the bubble shows that camera. True at once while a movie is written.
    void startPreview(const std::string& deviceID, std::optional<std::uint32_t> displayID,
                      std::function<void(bool shown)> done = {});
    // Ends the preview unless a movie is written.
    void stopPreview(std::function<void()> done);
    // Where the bubble belongs; a shown bubble on that display moves there. None clears it.
    void updatePlacement(std::optional<std::uint32_t> displayID, std::optional<QRectF> frame);

    // RecordingCamera
    void startRecording(const std::filesystem::path& outputURL, const std::string& deviceID,
                        std::optional<std::uint32_t> displayID,
                        std::function<void(bool started)> done) override;
    void stopRecording(std::function<void(std::optional<CameraRecordingResult>)> done) override;
    void cancelRecording() override;
    void stopPreview() override { stopPreview({}); }
    [[nodiscard]] bool isWriting() const override { return m_isWriting; }
    [[nodiscard]] std::optional<CameraRecordingResult> recordingSoFar() const override;
    void pause() override;
    void resume() override;
    void setRecordedRegion(std::optional<QRectF> region) override;

    [[nodiscard]] bool isRunning() const { return m_isRunning; }
    [[nodiscard]] const std::optional<std::string>& activeDeviceID() const { return m_activeDeviceID; }
    [[nodiscard]] const std::optional<CameraBubblePlacement>& placement() const { return m_placement; }
    // The shown bubble; null when none is.
    [[nodiscard]] CameraBubble* previewPanel() const { return m_previewPanel.get(); }
    [[nodiscard]] std::optional<std::uint32_t> activePreviewDisplayID() const {
        return m_activePreviewDisplayID;
    }

private:
    struct StartTask;
    struct PendingStart {
        std::string deviceID;
        std::shared_ptr<StartTask> task;
    };
    using Done = std::function<void(bool)>;

    void startPreviewWhenIdle(const std::string& deviceID, std::optional<std::uint32_t> displayID,
                              Done done);
    void beginStart(const std::string& deviceID, std::optional<std::uint32_t> displayID, Done done);
    void runStartBody(const std::string& deviceID, const std::shared_ptr<StartTask>& task);
    void beginWriting(const std::filesystem::path& outputURL, Done done);
    // Back to idle at the end of a movie: the bubble closes and the camera stops.
    void endRecording();
    void markRunning(const std::string& deviceID);
    void showPreviewPanel(std::optional<std::uint32_t> displayID);
    void closePreviewPanel();
    [[nodiscard]] QRectF bubbleFrame(std::optional<std::uint32_t> displayID) const;
    void updateBubbleVisibility();
    // `job` wrapped so that it runs only while the manager lives.
    template <typename Job>
    auto guarded(Job job);

    Services m_services;
    std::unique_ptr<CameraBubble> m_previewPanel;
    std::optional<std::uint32_t> m_activePreviewDisplayID;
    bool m_isRunning = false;
    bool m_isWriting = false;
    std::optional<std::string> m_activeDeviceID;
    std::optional<PendingStart> m_pendingStart;
    int m_previewGeneration = 0;
    std::optional<CameraBubblePlacement> m_placement;
    std::optional<QRectF> m_recordedRegion;
    foundation::Lifetime m_lifetime;
};

}  // namespace recorder

#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include <QTimer>

#include "capture/ScreenRecorderLink.h"
#include "notch/NotchRecordingLink.h"
#include "platform/CaptureAccess.h"
#include "recorder/CameraCaptureEngine.h"
#include "recorder/CameraRecordingManager.h"
#include "recorder/CapturePermissions.h"
#include "recorder/MicrophonePreview.h"
#include "recorder/PointerActivityRecorder.h"
#include "recorder/RecordingAudioMeter.h"
#include "recorder/RecordingCollaborators.h"
#include "recorder/RecordingKeystrokeRecorder.h"
#include "recorder/RecordingPreflight.h"
#include "recorder/ScreenRecordingCapture.h"
#include "recorder/ScreenRecordingManager.h"
#include "recorder/ScreenRecordingWriter.h"
#include "recorder/view/RecordingAreaHighlightPresenter.h"

namespace notch {
class NotchPresenter;
}

namespace app {

struct AppContext;
struct PlatformServices;
class ScreenSaverInhibitor;

// The screen recorder of the running program: the recording manager over the desktop's frame
// stream, sound, movie writer, pointer and keys, with the notch's recording pill, the area
// highlight, the alerts and the display kept awake. The capture coordinator, the delegate and
// the commands reach it as their ScreenRecorderLink; the notch's pill through pillLink().
// Main thread only.
class ScreenRecorderModule final : public capture::ScreenRecorderLink {
public:
    // Where a finished recording goes: into the history, the project list and a card.
    using FinishHandler = std::function<void(const std::filesystem::path& session,
                                             std::optional<std::uint32_t> displayID)>;

    // Everything must outlive the module. The recording backends of `platform` must be set.
    // `meter` shows the running recording's microphone in the notch's pill.
    ScreenRecorderModule(PlatformServices& platform, const AppContext& context,
                         notch::NotchPresenter& notch, recorder::RecordingAudioMeter& meter);
    ~ScreenRecorderModule() override;
    ScreenRecorderModule(const ScreenRecorderModule&) = delete;
    ScreenRecorderModule& operator=(const ScreenRecorderModule&) = delete;

    void setOnFinishRecording(FinishHandler handler);
    // Where a finished GIF recording goes; none: it is finished as an ordinary recording.
    void setOnFinishGIFRecording(recorder::ScreenRecordingManager::FinishHandler handler) {
        m_manager->setOnFinishGIFRecording(std::move(handler));
    }
    // Told whether the retake shortcut should be registered (a recording runs or is paused).
    // The permission notice's "Relaunch" quits through this after starting the new instance.
    void setRequestQuit(std::function<void()> requestQuit) { m_requestQuit = std::move(requestQuit); }
    // How a recording asked for from the capture overlay waits for the screen to be drawn
    // again where the overlay's bars were.
    void setScreenRepaintWait(std::function<void(std::function<void()> done)> wait) {
        m_screenRepaintWait = std::move(wait);
    }
    void setOnRetakeHotkeyActive(std::function<void(bool active)> handler) {
        m_onRetakeHotkeyActive = std::move(handler);
    }

    recorder::ScreenRecordingManager& manager() { return *m_manager; }
    notch::NotchRecordingLink& pillLink();
    // The level the notch's microphone meter shows while a recording runs.
    recorder::RecordingAudioMeter& meter() { return m_meter; }
    // The microphone heard while the user sets a recording up, and its meter. Null when the
    // desktop has no second microphone capture.
    recorder::MicrophonePreview* microphonePreview() { return m_microphonePreview.get(); }
    recorder::RecordingAudioMeter& previewMeter() { return m_previewMeter; }
    // While a recording is set up the system sound is kept flowing (read and dropped), so the
    // recording hears it from its first moment; `false` lets it go a few seconds later, once
    // the recording's own reader has taken over.
    void warmSystemSound(bool warm);
    // X11 can't leave our own windows out of a recording's frames: those that must stay out
    // keep off the part of the desktop it captures. `keepOut` is told that part (none while
    // nothing is recorded) when a recording starts and ends, and again by
    // reapplyContentFilter(), which the capture exclusion runs when its rules change.
    void setKeepOutOfRecording(std::function<void(std::optional<QRectF> region)> keepOut);
    void reapplyContentFilter();

    // The dimming around a recorded area; a scrolling capture outlines its area with it too.
    recorder::RecordingAreaHighlightPresenter& areaHighlight() { return m_highlight; }
    // The camera bubble and movie; null when the desktop has no camera capture.
    recorder::CameraRecordingManager* cameraManager() { return m_cameraManager.get(); }
    // The running camera preview's newest picture; null while none came or none runs.
    QImage latestCameraFrame() const;

    // capture::ScreenRecorderLink
    [[nodiscard]] capture::ScreenRecordingState state() const override;
    void stop() override;
    void start(const capture::ScreenRecordingSource& source,
               capture::ScreenRecordingPurpose purpose) override;
    void whenStarted(std::function<void()> done) override;
    void finishForQuit(
        std::function<void(std::optional<std::filesystem::path> session)> saved) override;
    void ensureScreenCaptureAccess(std::function<void(bool granted)> done) override;
    void reportCaptureFailure(capture::ScreenshotCapturer::CaptureError error) override;
    void showIndicator(std::optional<std::uint32_t> displayID) override;
    void hideIndicator() override;
    void stopCameraPreview() override;

    // The coordinator's source as the manager records it: the display, window or area looked
    // up on the desktop now.
    [[nodiscard]] recorder::ScreenRecordingSource recordingSource(
        const capture::ScreenRecordingSource& source) const;

private:
    class Controls;
    class Alerts;
    class PillLink;

    void makeCamera();
    recorder::RecordingCamera& camera();

    PlatformServices& m_platform;
    const AppContext& m_context;
    notch::NotchPresenter& m_notch;
    std::function<void(bool)> m_onRetakeHotkeyActive;
    std::function<void(std::function<void()>)> m_screenRepaintWait;
    std::function<void()> m_requestQuit;
    std::function<void(std::optional<QRectF>)> m_keepOutOfRecording;
    // The part of the desktop the running recording captures; none while nothing is recorded.
    std::optional<QRectF> m_recordedRegion;

    recorder::RecordingAudioMeter& m_meter;
    recorder::RecordingAudioMeter m_previewMeter;
    recorder::ScreenRecordingCapture m_capture;
    recorder::ScreenRecordingWriter m_writer;
    recorder::PointerActivityRecorder m_pointer;
    recorder::RecordingKeystrokeRecorder m_keystrokes;
    recorder::NoRecordingCamera m_noCamera;
    std::unique_ptr<recorder::CameraCaptureEngine> m_cameraEngine;
    std::unique_ptr<recorder::CameraRecordingManager> m_cameraManager;
    recorder::RecordingAreaHighlightPresenter m_highlight;
    std::unique_ptr<Controls> m_controls;
    std::unique_ptr<Alerts> m_alerts;
    recorder::RecordingPreflightChecks m_preflight;
    platform::GrantedCaptureAccess m_captureAccess;
    recorder::ScreenCaptureAccess m_screenAccess;
    std::unique_ptr<ScreenSaverInhibitor> m_displaySleep;
    std::unique_ptr<recorder::ScreenRecordingManager> m_manager;
    std::unique_ptr<PillLink> m_pillLink;
    std::unique_ptr<recorder::MicrophonePreview> m_microphonePreview;
    bool m_systemSoundWarm = false;
    std::unique_ptr<QTimer> m_coolSystemSound;
};

}  // namespace app

#pragma once

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "notch/NotchCaptureExclusion.h"

namespace foundation {
class Scheduler;
}

namespace platform {
class Defaults;
}

namespace preview {

// How a capture treats one of our windows: left out (`none`) or captured (`readOnly`).
enum class WindowSharingType { none, readOnly };

// The registry of the program's own windows on screen while the user captures: the preview
// panel, the notch panel, the capture overlay, the countdown, the recording-area highlight and
// the camera bubble. It decides for each whether a screenshot or a recording may show it.
// X11 can't leave a mapped window out of a grab: a still capture unmaps the windows the
// registry leaves out (keepsShownForScreenshot() feeds the capture's window hider; the
// program's other windows stay and can be captured like any other), and the windows a
// recording must not show (leavesOutOfRecordings()) keep off the region it records.
//
// Windows are held weakly: a destroyed window drops out by itself. Main thread only.
class PreviewWindowCaptureExclusion final : public notch::NotchCaptureExclusion {
public:
    // The user setting that lets our own controls appear in recordings (false when absent).

    // `recorderReapply` asks the screen recorder to apply its content filter again (it may be
    // empty while no recorder exists). Both references must outlive the registry.
    PreviewWindowCaptureExclusion(const platform::Defaults& defaults,
                                  foundation::Scheduler& scheduler,
                                  std::function<void()> recorderReapply = {});
    ~PreviewWindowCaptureExclusion() override;

    // Who asks the recorder to re-apply its filter, once the recorder exists.
    void setRecorderReapply(std::function<void()> recorderReapply) {
        m_recorderReapply = std::move(recorderReapply);
    }

    // Adds a window (null is ignored). `alwaysHidden` keeps it out of recordings even when the
    // user lets our controls show. Once the window has its id, on the next turn of the main
    // loop, a window id not seen before makes the recorder re-apply its filter, so a running
    // recording leaves the new window out.
    void registerWindow(QWidget* window, bool alwaysHidden);
    // Asks the recorder to re-apply its filter; runs by itself whenever
    // "recordingShowsOwnControls" changes.
    void reapplySharingTypes();
    // The ids of the registered windows a capture must leave out: for a recording, all of them
    // unless the user lets our controls show (then only the always-hidden ones); for anything
    // else, every window that is not a screenshot window. Windows without an id are skipped.
    std::set<std::uint32_t> windowNumbersToExclude(bool forRecording) const;
    // Whether a recording must leave this window out, by the same rule; false for a window
    // never registered.
    bool leavesOutOfRecordings(const QWidget* window) const override;

    // A window that screenshots may show (the notch while it shows certain surfaces).
    void setScreenshotWindow(QWidget* window, bool isScreenshotWindow) override;
    // notch::NotchCaptureExclusion: registers the window as not always hidden.
    void registerWindow(QWidget* window) override { registerWindow(window, false); }

    // The window's sharing type under the current rules; `none` for a window never registered.
    WindowSharingType sharingType(const QWidget* window) const;
    bool isRegistered(const QWidget* window) const;
    // Whether a still capture may leave the window on screen: a window the registry doesn't
    // know (the Library, the editor, Settings: ordinary windows the user may capture), or a
    // registered screenshot window. Every other registered window goes for the grab.
    bool keepsShownForScreenshot(const QWidget& window) const;

private:
    static bool contains(const std::vector<QPointer<QWidget>>& table, const QWidget* window);
    static void insert(std::vector<QPointer<QWidget>>& table, QWidget* window);
    WindowSharingType ruleFor(const QWidget* window) const;
    bool showsOwnControls() const;
    void prune();
    void reportWindowNumber(QPointer<QWidget> window);
    void askRecorderToReapply();

    const platform::Defaults& m_defaults;
    foundation::Scheduler& m_scheduler;
    std::function<void()> m_recorderReapply;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);

    std::vector<QPointer<QWidget>> m_registeredWindows;
    std::vector<QPointer<QWidget>> m_alwaysHiddenWindows;
    std::vector<QPointer<QWidget>> m_screenshotWindows;
    std::set<std::uint32_t> m_knownWindowNumbers;  // only grows
    QMetaObject::Connection m_settingWatch;
};

}  // namespace preview

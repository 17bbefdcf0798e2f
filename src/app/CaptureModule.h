#pragma once

#include <chrono>
#include <cstdint>
#include <vector>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "app/AppContext.h"
#include "app/HotkeyManager.h"
#include "app/ScreenRecorderModule.h"
#include "capture/CaptureCoordinator.h"
#include "capture/CaptureTextFeedbackPresenter.h"
#include "capture/ScrollCaptureSession.h"
#include "capture/StillCapturer.h"
#include "capture/TextRecognition.h"
#include "capture/view/CaptureCountdownPresenter.h"
#include "capture/view/CaptureOverlayController.h"
#include "capture/view/CoordinatorLinks.h"
#include "capture/view/QtOwnWindowHider.h"
#include "capture/view/SystemCaptureSound.h"

namespace app {

class LibraryModule;
class NotchModule;
struct PlatformServices;

// What the capture module asks of the preview module, which is made after it and sets itself
// in with CaptureModule::setPresentation(). Main thread only.
class CapturePresentation {
public:
    virtual ~CapturePresentation() = default;
    // A finished picture: into the history, then what the after-capture setting asks. Returns
    // where the picture is now.
    // `renditions`: the picture's pixels and card thumbnail when the capture holds them.
    virtual std::filesystem::path showCapturePreview(
        const std::filesystem::path& file, std::optional<std::uint32_t> displayID,
        const capture::ScreenshotCapturer::Renditions& renditions) = 0;
    // A finished picture the history couldn't take, kept at `kept`: what the after-capture
    // setting asks, with the file where it is.
    virtual void showKeptCapture(const std::filesystem::path& kept,
                                 std::optional<std::uint32_t> displayID,
                                 const capture::ScreenshotCapturer::Renditions& renditions) = 0;
    // Closes Quick Look if it is open (a new capture starts).
    virtual void closeQuickLook() = 0;
};

// Taking captures: the capture coordinator and everything it drives (the overlay, the
// countdown, the still and scrolling captures, text recognition, the screen recorder), and
// the capture and retake shortcuts. Made after the notch (its notices and scrolling pill) and the Library
// (the history). Main thread only.
class CaptureModule {
public:
    // Everything must outlive the module.
    CaptureModule(PlatformServices& platform, const AppContext& context, NotchModule& notch,
                  LibraryModule& library);
    ~CaptureModule();
    CaptureModule(const CaptureModule&) = delete;
    CaptureModule& operator=(const CaptureModule&) = delete;

    // Where finished pictures go and who closes Quick Look; null takes it away. Until it is
    // set a capture has no presentation and Quick Look is left alone.
    void setPresentation(CapturePresentation* presentation);

    // A launch step: registers the capture shortcut; when that fails, the notice saying so
    // follows 1.5 s later, once the notch can show it.
    void installShortcut();
    // Closes the capture overlay, when open, as if the user pressed Escape.
    void cancelOverlay();

    capture::CaptureCoordinator& coordinator() { return m_coordinator; }
    ScreenRecorderModule& recorder() { return m_recorder; }
    capture::ScrollCaptureSession& scrollSession() { return m_scroll; }
    capture::TextRecognition& textRecognition() { return m_textRecognition; }
    const HotkeyManager& hotkeys() const { return m_hotkeys; }
    HotkeyManager& hotkeys() { return m_hotkeys; }
    bool isOverlayActive() const { return m_overlay.isActive(); }
    // The name of the present microphone with this id; empty when none has it.
    std::string microphoneName(std::string_view deviceID);

private:
    // The cameras or microphones present, read again when the last list is a second old.
    std::vector<capture::CaptureDevice> devices(capture::MediaKind kind);

    struct DeviceList {
        std::vector<capture::CaptureDevice> devices;
        std::optional<std::chrono::steady_clock::time_point> readAt;
    };
    DeviceList m_cameras;
    DeviceList m_microphones;

    PlatformServices& m_platform;
    AppContext m_context;
    capture::QtOwnWindowHider m_ownWindows;
    capture::ScreenshotCapturer m_capturer;
    capture::CaptureOverlayController m_overlay;
    capture::CaptureCountdownPresenter m_countdown;
    capture::ScrollCaptureSession m_scroll;
    capture::TextRecognition m_textRecognition;
    capture::SystemCaptureSound m_sound;
    capture::CaptureTextFeedbackPresenter m_textFeedback;
    ScreenRecorderModule m_recorder;
    capture::OverlayControllerLink m_overlayLink;
    capture::CountdownPresenterLink m_countdownLink;
    capture::ScrollSessionLink m_scrollLink;
    CapturePresentation* m_presentation = nullptr;
    capture::CaptureCoordinator m_coordinator;
    HotkeyManager m_hotkeys;
};

}  // namespace app

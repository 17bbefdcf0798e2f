#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "capture/CaptureCoordinator.h"
#include "platform/ScreenProvider.h"

namespace foundation {
class Scheduler;
}

namespace app {

// How an automation action fails; describe() is the sentence the caller shows.
enum class KestrelcaptureIntentError {
    captureCancelled,
    noTextRecognized,
    recordingAlreadyActive,
    noActiveRecording,
    noDisplayAvailable,
    // The screenshot was taken but couldn't go into the history; it is kept aside.
    diskFull,
    historyNotWritable,
    captureNotSaved,
};

std::string_view describe(KestrelcaptureIntentError error);
// The case's name, "captureCancelled"; the last element of the D-Bus error name.
std::string_view caseName(KestrelcaptureIntentError error);

// The seven automation actions: three screenshots, text capture, and start, stop and toggle
// of a screen recording. They only call the capture coordinator or the recorder and turn the
// outcome into a result or a typed error; the D-Bus service publishes them. Main thread only.
class ShortcutsActions {
public:
    using FileResult = std::expected<std::filesystem::path, KestrelcaptureIntentError>;
    using TextResult = std::expected<std::string, KestrelcaptureIntentError>;
    using EmptyResult = std::expected<void, KestrelcaptureIntentError>;
    using FileDone = std::function<void(capture::CaptureCoordinator::Outcome)>;

    // Everything must outlive the actions; every function must be set.
    struct Services {
        capture::ScreenRecorderLink& recorder;
        foundation::Scheduler& scheduler;
        // CaptureCoordinator::captureFullScreen: the outcome of a capture of the target display.
        std::function<void(FileDone)> captureFullScreen;
        // CaptureCoordinator::captureScreenshotWithOverlay.
        std::function<void(FileDone)> captureScreenshotWithOverlay;
        // CaptureCoordinator::performCapture with the text mode preset.
        std::function<void(std::function<void(capture::CaptureCoordinator::Outcome)>)>
            captureText;
        // Closes the capture overlay as cancelled when it is open; nothing otherwise.
        std::function<void()> cancelOverlay;
        // The display of platform::ScreenLookup::targetScreen(false), if any.
        std::function<std::optional<std::uint32_t>()> targetDisplayID;
        // The displays that can be recorded, the primary first.
        std::function<std::vector<platform::Screen>()> displays;
        // CaptureCoordinator::startRecording: permission check, then the recording; `started`
        // runs once it takes its first picture, or once it did not start.
        std::function<void(std::uint32_t displayID, std::function<void()> started)> startRecording;
    };

    explicit ShortcutsActions(Services services);

    // "Take Full Screen Screenshot": the history copy of the target display, no overlay.
    void takeFullScreenScreenshot(std::function<void(FileResult)> done);
    // Names one call that waits on the capture overlay (window, area, text) until it is
    // answered.
    using Call = std::uint64_t;
    // "Take Window Screenshot" and "Take Area Screenshot": the overlay in screenshot mode.
    Call takeWindowScreenshot(std::function<void(FileResult)> done);
    Call takeAreaScreenshot(std::function<void(FileResult)> done);
    // "Capture Text": the recognised text, which is also on the clipboard.
    Call captureText(std::function<void(TextResult)> done);
    // The caller of `call` gave up waiting (it left the bus): while that call is unanswered
    // its overlay is cancelled, so nobody is left with an overlay that no one waits for. The
    // call is then answered as cancelled. Nothing once the call was answered.
    void abandon(Call call);

    // "Start Screen Recording": chooses the display and starts the recording on the next turn
    // of the main loop. Fails at once when a recording runs or no display can be recorded;
    // otherwise `started` (if set) runs once the recording takes its first picture, so that
    // what the screen shows from then on is in the movie, or once its start ended otherwise
    // (a refused permission or a failure, which the recorder tells the user).
    EmptyResult startScreenRecording(std::function<void()> started = {});
    // "Stop Screen Recording": stops without waiting for the recording to be saved.
    EmptyResult stopScreenRecording();
    // "Toggle Screen Recording": stop when one runs, `done` then running at once; else start,
    // with `done` as startScreenRecording's `started`.
    EmptyResult toggleScreenRecording(std::function<void()> done = {});

private:
    bool recorderIsIdle() const;
    static void fileResult(const std::function<void(FileResult)>& done,
                           const capture::CaptureCoordinator::Outcome& outcome);

    // Names a new overlay call, unanswered until `answered` (kept by its completion) runs.
    struct OpenCall {
        Call call;
        std::function<void()> answered;
    };
    OpenCall openCall();

    Services m_services;
    Call m_nextCall = 1;
    // The overlay calls not answered yet. Shared, so a flow that ends after the actions are
    // gone still finds it.
    std::shared_ptr<std::set<Call>> m_unansweredCalls = std::make_shared<std::set<Call>>();
};

}  // namespace app

#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "notch/NotchNotice.h"
#include "recorder/RecordingCollaborators.h"

namespace platform {
class CaptureAccess;
}

namespace recorder {

// Whether a capture may read the screen, asking the desktop when it must and explaining a
// refusal: the desktop's own prompt the first time in a run, the "Allow Screen Recording"
// notice from the second time on. The two flags live as long as the process. Main thread only.
class ScreenCaptureAccess final : public RecordingScreenAccess {
public:
    struct Services {
        platform::CaptureAccess& access;
        std::function<void(notch::NotchNotice)> postNotice;
        // The notice's buttons.
        std::function<void()> relaunch;
        std::function<void()> openSettings;
    };

    explicit ScreenCaptureAccess(Services services);

    // Before any capture: the probe of what can be captured is tried once the desktop was
    // asked in this run.
    [[nodiscard]] bool ensureScreenCaptureAccess();
    // The recorder's own check: the same without the probe.
    [[nodiscard]] bool checkForRecording() override;
    // A capture failed: the permission notice when the user declined it or access is missing,
    // else "Couldn't capture" with `description` for 4 s.
    void reportCaptureFailure(std::string_view description, bool userDeclined);
    void showScreenRecordingPermissionNotice();

    [[nodiscard]] bool isConfirmed() const { return m_confirmed; }

private:
    bool request();

    Services m_services;
    bool m_confirmed = false;
    bool m_requested = false;
};

// The shell script that waits for process `pid` to end (polling every 0.2 s) and then starts
// the program given to the shell as $0. The program's path never enters the script.
[[nodiscard]] std::string relaunchScript(std::int64_t pid);
// Starts that script for `executable` and this process, detached; false when it could not
// start.
bool launchRelaunchScript(const std::filesystem::path& executable);

}  // namespace recorder

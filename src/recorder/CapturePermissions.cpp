#include "recorder/CapturePermissions.h"

#include <QCoreApplication>
#include <QProcess>
#include <chrono>

#include "platform/CaptureAccess.h"

namespace recorder {

ScreenCaptureAccess::ScreenCaptureAccess(Services services) : m_services(std::move(services)) {}

bool ScreenCaptureAccess::request() {
    if (m_confirmed || m_services.access.preflightScreenCapture()) return true;
    const bool askedBefore = m_requested;
    m_requested = true;
    const bool granted = m_services.access.requestScreenCapture();
    // The first refusal in a run is explained by the desktop's own prompt.
    if (!granted && askedBefore) showScreenRecordingPermissionNotice();
    return granted;
}

bool ScreenCaptureAccess::ensureScreenCaptureAccess() {
    if (m_confirmed) return true;
    if (m_services.access.preflightScreenCapture()) return true;
    if (m_requested && m_services.access.probeShareableContent()) {
        m_confirmed = true;
        return true;
    }
    return request();
}

bool ScreenCaptureAccess::checkForRecording() { return request(); }

void ScreenCaptureAccess::reportCaptureFailure(std::string_view description, bool userDeclined) {
    if (userDeclined) {
        m_confirmed = false;
        showScreenRecordingPermissionNotice();
        return;
    }
    if (!m_confirmed && !m_services.access.preflightScreenCapture()) {
        showScreenRecordingPermissionNotice();
        return;
    }
    if (!m_services.postNotice) return;
    m_services.postNotice({
        .symbol = "exclamationmark.triangle",
        .title = "Couldn't capture",
        .detail = std::string(description),
        .duration = std::chrono::duration<double>(4),
    });
}

void ScreenCaptureAccess::showScreenRecordingPermissionNotice() {
    if (!m_services.postNotice) return;
    m_services.postNotice({
        .symbol = "lock.shield",
        .title = "Allow Screen Recording",
        // "system settings" in lower case: the desktop's settings, not an app of that name.
        .detail = "Switch Kestrel Capture on in system settings, then relaunch. Already on? "
                  "Select it, remove it with \u2212, and capture again.",
        .actions = {{.title = "Relaunch", .isPrimary = false, .perform = m_services.relaunch},
                    {.title = "Open Settings", .isPrimary = true, .perform = m_services.openSettings}},
        .isPrompt = true,
    });
}

std::string relaunchScript(std::int64_t pid) {
    return "while /bin/kill -0 " + std::to_string(pid) +
           " 2>/dev/null; do /bin/sleep 0.2; done; exec \"$0\"";
}

bool launchRelaunchScript(const std::filesystem::path& executable) {
    const auto pid = static_cast<std::int64_t>(QCoreApplication::applicationPid());
    return QProcess::startDetached(
        QStringLiteral("/bin/sh"),
        {QStringLiteral("-c"), QString::fromStdString(relaunchScript(pid)),
         QString::fromStdString(executable.string())});
}

}  // namespace recorder

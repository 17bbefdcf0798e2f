#include "app/GIFRecordingFinish.h"

#include <algorithm>
#include <chrono>
#include <system_error>
#include <utility>

#include "library/KeptCaptures.h"

namespace app {

namespace fs = std::filesystem;

namespace {

constexpr auto kFailureNoticeDuration = std::chrono::milliseconds(2200);

notch::NotchNotice warning(std::string title, std::string detail) {
    notch::NotchNotice notice;
    notice.symbol = "exclamationmark.triangle";
    notice.title = std::move(title);
    notice.detail = std::move(detail);
    notice.duration = kFailureNoticeDuration;
    return notice;
}

void removeQuietly(const fs::path& file) {
    std::error_code ignored;
    fs::remove(file, ignored);
}

}  // namespace

GIFRecordingFinish::GIFRecordingFinish(Hooks hooks, studio::GIFRecording::Services services,
                                       foundation::MainThreadPoster& poster)
    : m_hooks(std::move(hooks)), m_services(std::move(services)), m_poster(poster) {}

GIFRecordingFinish::~GIFRecordingFinish() {
    giveUpForQuit();
    m_lifetime.end();
}

void GIFRecordingFinish::finishGIFRecording(const recorder::RecordingSession& session,
                                            std::optional<std::uint32_t> displayID, Fallback fallback) {
    notch::NotchNotice making;
    making.symbol = "photo.stack";
    making.title = "Making your GIF…";
    const foundation::Uuid notice = making.id;
    m_hooks.showNotice(std::move(making));
    const studio::GIFExportOptions options = m_hooks.loadOptions();
    auto cancel = std::make_shared<studio::RecordingStudioExporter::CancelFlag>();
    m_running.push_back({notice, session, cancel});
    foundation::runOffMain(
        foundation::BackgroundTask{m_queue, m_poster, m_lifetime.handle()},
        [session, options, &services = m_services, cancel] {
            return studio::GIFRecording::makeGIF(session, options, services, *cancel);
        },
        [this, session, displayID, notice, fallback = std::move(fallback)](
            std::expected<fs::path, studio::GIFRecordingError> gif) {
            if (!endRun(notice)) {
                // Given up, but done meanwhile: the recording is kept instead.
                if (gif) removeQuietly(*gif);
                return;
            }
            if (gif) {
                complete(session, displayID, *gif, notice);
            } else {
                fail(session, displayID, gif.error().description, notice, fallback);
            }
        });
}

void GIFRecordingFinish::giveUpForQuit() {
    for (const Run& run : std::exchange(m_running, {})) {
        run.cancel->cancel();
        if (m_hooks.keepRecording) m_hooks.keepRecording(run.session);
    }
}

bool GIFRecordingFinish::endRun(const foundation::Uuid& notice) {
    const auto found =
        std::find_if(m_running.begin(), m_running.end(), [&](const Run& run) { return run.notice == notice; });
    if (found == m_running.end()) return false;
    m_running.erase(found);
    return true;
}

void GIFRecordingFinish::complete(const recorder::RecordingSession& session, std::optional<std::uint32_t> displayID,
                                  const fs::path& gif, const foundation::Uuid& notice) {
    m_hooks.dismissNotice(notice);
    const auto stored = m_hooks.addToHistory(gif);
    // A GIF the History can't take leaves the temporary folder, which goes at exit.
    const fs::path file = stored ? *stored : library::keepCaptureSafe(gif);
    if (stored) removeQuietly(gif);
    m_hooks.closeQuickLook();
    const bool copied = m_hooks.copyToClipboard(file);
    const QImage thumbnail = m_hooks.thumbnail(file, 640);
    if (!thumbnail.isNull()) m_hooks.showCard(file, thumbnail, copied, displayID);
    m_hooks.reloadRecentCaptures();
    if (!stored) {
        m_hooks.showNotice(warning("The GIF couldn't go in the Library",
                                   "It's on its card, and the recording is kept. Check there's room on the disk."));
        return;
    }
    session.deleteFolder();
}

void GIFRecordingFinish::fail(const recorder::RecordingSession& session, std::optional<std::uint32_t> displayID,
                              const std::string& /*error*/, const foundation::Uuid& notice,
                              const Fallback& fallback) {
    // The notice says what happened; the error itself is neither shown nor logged.
    m_hooks.dismissNotice(notice);
    m_hooks.showNotice(
        warning("Couldn't make the GIF", "The recording is kept - open it to export a GIF from Studio."));
    if (fallback) fallback(session, displayID);
}

}  // namespace app

#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QImage>

#include "foundation/BackgroundTask.h"
#include "foundation/SerialQueue.h"
#include "notch/NotchNotice.h"
#include "recorder/RecordingSession.h"
#include "studio/export/GIFRecording.h"

namespace app {

// The end of a GIF recording: "Making your GIF…" in the notch, the GIF made off the main
// thread, then into the Library, onto the clipboard and a card on the recording's display, and
// the session folder deleted. When no GIF can be made the recording stays and is finished as an
// ordinary one. When the Library can't take the GIF it stays on its card
// and the recording is kept. At the program's end a GIF still being made is given up rather
// than waited for, and its recording is kept as an ordinary one. Main thread only.
class GIFRecordingFinish {
public:
    // What the finish does with the rest of the program.
    struct Hooks {
        std::function<void(notch::NotchNotice)> showNotice;
        std::function<void(std::optional<foundation::Uuid>)> dismissNotice;
        std::function<studio::GIFExportOptions()> loadOptions;
        // Copies the GIF into the history; the stored copy, or why it failed.
        std::function<std::expected<std::filesystem::path, std::string>(const std::filesystem::path&)> addToHistory;
        std::function<void()> closeQuickLook;
        // Whether the file went onto the clipboard.
        std::function<bool(const std::filesystem::path&)> copyToClipboard;
        // A picture of the file no larger than `maxPixelSize`; null when there is none.
        std::function<QImage(const std::filesystem::path&, int maxPixelSize)> thumbnail;
        std::function<void(const std::filesystem::path& file, QImage thumbnail, bool announcesCopy,
                           std::optional<std::uint32_t> displayID)>
            showCard;
        std::function<void()> reloadRecentCaptures;
        // A recording whose GIF was given up at the program's end: into the history, as an
        // ordinary recording.
        std::function<void(const recorder::RecordingSession&)> keepRecording;
    };
    using Fallback = std::function<void(const recorder::RecordingSession&, std::optional<std::uint32_t> displayID)>;

    // `services` and what it refers to, and `poster`, must outlive this.
    GIFRecordingFinish(Hooks hooks, studio::GIFRecording::Services services, foundation::MainThreadPoster& poster);
    ~GIFRecordingFinish();

    // Posts the first notice and returns; the rest follows on the main thread.
    void finishGIFRecording(const recorder::RecordingSession& session, std::optional<std::uint32_t> displayID,
                            Fallback fallback);

    // The program ends: every GIF still being made is given up (its render or encoding stops
    // soon and leaves no file) and its recording is kept through `keepRecording`. Those runs
    // reach no other hook. The destructor does it too, so that it never waits for a render.
    void giveUpForQuit();

private:
    // A GIF being made, from the start to its completion or failure.
    struct Run {
        foundation::Uuid notice;
        recorder::RecordingSession session;
        std::shared_ptr<studio::RecordingStudioExporter::CancelFlag> cancel;
    };
    // Takes the run out of m_running; false when it was given up.
    bool endRun(const foundation::Uuid& notice);

    void complete(const recorder::RecordingSession& session, std::optional<std::uint32_t> displayID,
                  const std::filesystem::path& gif, const foundation::Uuid& notice);
    void fail(const recorder::RecordingSession& session, std::optional<std::uint32_t> displayID,
              const std::string& error, const foundation::Uuid& notice, const Fallback& fallback);

    Hooks m_hooks;
    studio::GIFRecording::Services m_services;
    foundation::MainThreadPoster& m_poster;
    std::vector<Run> m_running;
    foundation::Lifetime m_lifetime;
    // Last: its work ends before the rest goes (given up first, so that is soon).
    foundation::SerialQueue m_queue{"kestrelcapture.gif-recording"};
};

}  // namespace app

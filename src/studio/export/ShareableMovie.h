#pragma once

#include <expected>
#include <filesystem>
#include <functional>

#include "foundation/BackgroundTask.h"
#include "foundation/SerialQueue.h"
#include "studio/export/ExportFeedback.h"
#include "studio/export/RecordingSessionRenderer.h"

namespace studio {

// The movie to hand out when a recording leaves the program from the Library or a card: the
// movie itself when it is not a recording's, else the recording rendered with its edits (the
// stored export while it is current), with taskbar progress while a render is due. Main
// thread only; renders run one after another on its own worker. Destroying it stops the
// render that runs and drops those still queued, so quitting never waits for them.
class ShareableMovie {
public:
    using Done = std::function<void(std::expected<std::filesystem::path, RecordingSessionRenderError>)>;

    // `services` is asked on the main thread at each call, so the look for new recordings is
    // the one of that moment. Everything it hands out and `dock` and `poster` must outlive this.
    ShareableMovie(std::function<RecordingSessionRenderer::Services()> services, DockExportProgressCoordinator& dock,
                   foundation::MainThreadPoster& poster);
    ~ShareableMovie();

    // `done` runs on the main thread; never when this object is gone by then.
    void exportableMovieURL(const std::filesystem::path& movie, Done done);

    // Whether the movie is a recording's whose edits are not in a current export. Only reads.
    static bool needsFreshRender(const std::filesystem::path& movie);

private:
    std::function<RecordingSessionRenderer::Services()> m_services;
    DockExportProgressCoordinator& m_dock;
    foundation::MainThreadPoster& m_poster;
    foundation::Lifetime m_lifetime;
    // Every render's: cancelled by the destructor before the queue is joined.
    foundation::CancellationToken m_stopping;
    foundation::SerialQueue m_queue{"kestrelcapture.shareable-movie"};  // last: finishes its work first
};

}  // namespace studio

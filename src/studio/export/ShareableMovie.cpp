#include "studio/export/ShareableMovie.h"

namespace studio {

namespace fs = std::filesystem;
using recorder::RecordingSession;

ShareableMovie::ShareableMovie(std::function<RecordingSessionRenderer::Services()> services,
                               DockExportProgressCoordinator& dock, foundation::MainThreadPoster& poster)
    : m_services(std::move(services)), m_dock(dock), m_poster(poster) {}

ShareableMovie::~ShareableMovie() {
    m_lifetime.end();
    m_stopping.cancel();
}

bool ShareableMovie::needsFreshRender(const fs::path& movie) {
    const fs::path folder = movie.parent_path();
    if (!RecordingSession::isRecordingFolder(folder)) return false;
    const RecordingSession session(folder);
    return !session.upToDateExportURL(RecordingSessionRenderer::readEditDocument(session));
}

void ShareableMovie::exportableMovieURL(const fs::path& movie, Done done) {
    const fs::path folder = movie.parent_path();
    if (!RecordingSession::isRecordingFolder(folder)) {
        done(movie);
        return;
    }
    std::optional<foundation::Uuid> task;
    RecordingSessionRenderer::Progress progress;
    if (needsFreshRender(movie)) {
        task = m_dock.begin();
        progress = m_dock.reporter(*task, m_poster);
    }
    foundation::runOffMain(
        foundation::BackgroundTask{m_queue, m_poster, m_lifetime.handle(), m_stopping},
        [session = RecordingSession(folder), progress = std::move(progress),
         services = m_services()](const foundation::CancellationToken& stopping) {
            return RecordingSessionRenderer::render(session, progress, services, stopping);
        },
        [this, task, done = std::move(done)](std::expected<fs::path, RecordingSessionRenderError> result) {
            if (task) m_dock.end(*task);
            done(std::move(result));
        });
}

}  // namespace studio

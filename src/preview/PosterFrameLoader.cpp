#include "preview/PosterFrameLoader.h"

#include "foundation/SerialQueue.h"
#include "platform/MovieReader.h"
#include "platform/QtMainThreadPoster.h"

namespace preview {

PosterFrameLoader::PosterFrameLoader(const platform::MovieReader& movies, QObject* parent)
    : QObject(parent), m_movies(movies), m_queue(std::make_unique<foundation::SerialQueue>("PosterFrameLoader")) {}

PosterFrameLoader::~PosterFrameLoader() {
    m_stopping.cancel();
    m_queue.reset();  // finishes (or cancels) the queued reads while the reader still exists
}

void PosterFrameLoader::load(const std::filesystem::path& movie, int maxPixelSize,
                             std::function<void(QImage)> done) {
    foundation::runOffMain(
        {.queue = *m_queue,
         .poster = platform::mainThreadPoster(),
         .receiver = m_lifetime.handle(),
         .token = m_stopping},
        [this, movie, maxPixelSize](const foundation::CancellationToken& stopping) {
            auto frame = m_movies.firstFrame(movie, maxPixelSize,
                                             [stopping] { return stopping.isCancelled(); });
            return frame ? std::move(*frame) : QImage();
        },
        std::move(done));
}

}  // namespace preview

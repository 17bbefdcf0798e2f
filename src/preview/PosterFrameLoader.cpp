#include "preview/PosterFrameLoader.h"

#include <QMetaObject>

#include "foundation/SerialQueue.h"
#include "platform/MovieReader.h"

namespace preview {

PosterFrameLoader::PosterFrameLoader(const platform::MovieReader& movies, QObject* parent)
    : QObject(parent), m_movies(movies), m_queue(std::make_unique<foundation::SerialQueue>("PosterFrameLoader")) {}

PosterFrameLoader::~PosterFrameLoader() {
    m_stopping->store(true);
    m_queue.reset();  // finishes (or cancels) the queued reads while the reader still exists
}

void PosterFrameLoader::load(const std::filesystem::path& movie, int maxPixelSize,
                             std::function<void(QImage)> done) {
    m_queue->async([this, stopping = m_stopping, movie, maxPixelSize, done = std::move(done)]() mutable {
        if (stopping->load()) return;
        auto frame = m_movies.firstFrame(movie, maxPixelSize, [stopping] { return stopping->load(); });
        QImage image = frame ? std::move(*frame) : QImage();
        // With the loader gone, the queued answer is dropped with its context.
        QMetaObject::invokeMethod(
            this, [done = std::move(done), image = std::move(image)] { done(image); }, Qt::QueuedConnection);
    });
}

}  // namespace preview

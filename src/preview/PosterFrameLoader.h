#pragma once

#include <filesystem>
#include <functional>
#include <memory>

#include <QImage>
#include <QObject>

#include "foundation/BackgroundTask.h"

namespace foundation {
class SerialQueue;
}
namespace platform {
class MovieReader;
}

namespace preview {

// Reads the poster frames of movie cards off the main thread: the movie's first picture,
// upright and scaled down, handed back on the main thread. What PreviewServices::loadPosterFrame
// calls in the program. Work still queued when the loader goes is cancelled and never answers.
class PosterFrameLoader : public QObject {
    Q_OBJECT

public:
    // `movies` must outlive the loader.
    explicit PosterFrameLoader(const platform::MovieReader& movies, QObject* parent = nullptr);
    ~PosterFrameLoader() override;

    // `done` runs once on the main thread with the frame, or a null image when none can be read.
    void load(const std::filesystem::path& movie, int maxPixelSize, std::function<void(QImage)> done);

private:
    const platform::MovieReader& m_movies;
    // Cancelled before the queue is drained at destruction, so decoding stops early.
    foundation::CancellationToken m_stopping;
    foundation::Lifetime m_lifetime;
    std::unique_ptr<foundation::SerialQueue> m_queue;
};

}  // namespace preview

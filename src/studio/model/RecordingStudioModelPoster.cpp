// The still of a recording movie that the Studio's side panel shows.

#include <algorithm>
#include <cmath>

#include "foundation/BackgroundTask.h"
#include "platform/MovieReader.h"
#include "studio/model/RecordingStudioModel.h"

namespace studio {

namespace {

constexpr int kPosterPixels = 480;

std::optional<QImage> readPosterFrame(const platform::MovieReader& reader, const std::filesystem::path& movie,
                                      const foundation::CancellationToken& token) {
    const auto info = reader.probe(movie);
    if (!info || !info->duration || !std::isfinite(*info->duration) || *info->duration <= 0) return std::nullopt;
    const double at = *info->duration / 3;
    platform::FrameDecoderOptions options;
    options.startTime = at;
    options.maxPixelSize = kPosterPixels;
    auto decoder = reader.openFrameDecoder(movie, options, [token] { return token.isCancelled(); });
    if (!decoder) return std::nullopt;
    // The frame on screen at that moment: the last one at or before it (the first one the
    // decoder gives may already be it).
    std::optional<QImage> shown;
    for (;;) {
        auto frame = (*decoder)->nextFrame();
        if (!frame || !*frame) break;
        if (shown && (*frame)->presentationTime > at + 1e-6) break;
        shown = std::move((*frame)->image);
        if ((*frame)->presentationTime >= at - 1e-6) break;
    }
    if (shown && shown->isNull()) return std::nullopt;
    return shown;
}

}  // namespace

void RecordingStudioModel::loadPosterFrame(const std::filesystem::path& movie, foundation::CancellationToken token,
                                           std::function<void(std::optional<QImage>)> done) {
    if (!m_services.reader) {
        m_services.poster.post([token, done = std::move(done), receiver = m_lifetime.handle()] {
            if (!token.isCancelled() && receiver.isAlive()) done(std::nullopt);
        });
        return;
    }
    const platform::MovieReader& reader = *m_services.reader;
    const foundation::BackgroundTask task{m_services.mediaQueue, m_services.poster, m_lifetime.handle(), token};
    foundation::runOffMain(
        task, [&reader, movie](const foundation::CancellationToken& running) { return readPosterFrame(reader, movie, running); },
        std::move(done));
}

foundation::BackgroundTask RecordingStudioModel::mediaTask(foundation::CancellationToken token) {
    return {m_services.mediaQueue, m_services.poster, m_lifetime.handle(), std::move(token)};
}

}  // namespace studio

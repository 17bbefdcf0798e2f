#include "ui/widgets/MoviePicturePlayer.h"

#include <QMetaObject>
#include <QPointer>

#include "platform/MovieFrameStream.h"

namespace ui {

MoviePicturePlayer::MoviePicturePlayer(MoviePlayback playback, QObject* parent)
    : QObject(parent), m_playback(playback) {}

MoviePicturePlayer::~MoviePicturePlayer() { stop(); }

void MoviePicturePlayer::play(const std::filesystem::path& file, int maxPixelSize, bool looping) {
    stop();
    m_file = file;
    m_maxPixelSize = maxPixelSize;
    m_looping = looping;
    m_failure.reset();
    start();
}

void MoviePicturePlayer::start() {
    m_movieStart.reset();
    QPointer<MoviePicturePlayer> self(this);
    m_stream = std::make_unique<platform::MovieFrameStream>(
        m_playback.movies, m_file, platform::FrameDecoderOptions{.maxPixelSize = m_maxPixelSize},
        [self] {
            // Decoder thread. A call that arrives after this movie stopped finds no stream,
            // or the next one's, which it merely looks at early.
            QMetaObject::invokeMethod(
                self.data(), [self] { if (self) self->showDueFrame(); }, Qt::QueuedConnection);
        });
}

void MoviePicturePlayer::showDueFrame() {
    m_nextFrame.cancel();
    if (!m_stream) return;
    const double now = m_playback.clock.uptime();
    if (!m_movieStart) {
        if (const auto first = m_stream->nextFrameTime()) m_movieStart = now - *first;
    }
    if (m_movieStart) {
        const double movieTime = now - *m_movieStart;
        if (auto frame = m_stream->takeFrame(movieTime)) {
            m_picture = std::move(frame->image);
            emit pictureChanged();
        }
        if (const auto next = m_stream->nextFrameTime()) {
            m_nextFrame = m_playback.scheduler.schedule(*next - movieTime, [this] { showDueFrame(); });
            return;
        }
    }
    if (!m_stream->atEnd()) return;  // the decoder calls back with the next picture
    m_failure = m_stream->failure();
    // A movie that gave pictures starts over; one that gave none would only spin.
    if (m_looping && !m_failure && !m_picture.isNull()) {
        start();
        return;
    }
    m_stream.reset();
    emit finished();
}

void MoviePicturePlayer::stop() {
    m_nextFrame.cancel();
    m_stream.reset();  // cancels the decoder and waits for its thread
    m_movieStart.reset();
}

void MoviePicturePlayer::clear() {
    stop();
    m_picture = QImage();
    m_failure.reset();
}

}  // namespace ui

#include "platform/MovieFrameStream.h"

#include <utility>

#include "foundation/SerialQueue.h"

namespace platform {

MovieFrameStream::MovieFrameStream(const MovieReader& movies, std::filesystem::path file,
                                   FrameDecoderOptions options, std::function<void()> changed)
    : m_changed(std::move(changed)),
      m_worker(std::make_unique<foundation::SerialQueue>("MovieFrameStream"))
{
    m_worker->async(
        [this, &movies, file = std::move(file), options] { decode(movies, file, options); });
}

MovieFrameStream::~MovieFrameStream()
{
    cancel();
    m_worker.reset();  // waits for the decoding job, which ends at its next cancel check
}

void MovieFrameStream::decode(const MovieReader& movies, const std::filesystem::path& file,
                              FrameDecoderOptions options)
{
    auto decoder = movies.openFrameDecoder(file, options, [this] { return m_cancelled.load(); });
    if (!decoder) {
        finish(decoder.error());
        return;
    }
    while (waitForRoom()) {
        auto frame = (*decoder)->nextFrame();
        if (!frame) {
            finish(frame.error());
            return;
        }
        if (!*frame) {
            finish(std::nullopt);
            return;
        }
        {
            std::lock_guard lock(m_mutex);
            if (m_cancelled)
                break;
            m_frames.push_back(std::move(**frame));
        }
        if (m_changed)
            m_changed();
    }
    finish(MovieError::Cancelled);
}

bool MovieFrameStream::waitForRoom()
{
    std::unique_lock lock(m_mutex);
    m_room.wait(lock, [this] { return m_cancelled || m_frames.size() < kBufferedFrames; });
    return !m_cancelled;
}

void MovieFrameStream::finish(std::optional<MovieError> failure)
{
    {
        std::lock_guard lock(m_mutex);
        m_finished = true;
        m_failure = m_cancelled ? std::optional(MovieError::Cancelled) : failure;
    }
    if (m_changed)
        m_changed();
}

std::optional<MovieFrame> MovieFrameStream::takeFrame(double time)
{
    std::optional<MovieFrame> due;
    {
        std::lock_guard lock(m_mutex);
        while (!m_frames.empty() && m_frames.front().presentationTime <= time) {
            due = std::move(m_frames.front());
            m_frames.pop_front();
        }
    }
    if (due)
        m_room.notify_one();
    return due;
}

std::optional<double> MovieFrameStream::nextFrameTime() const
{
    std::lock_guard lock(m_mutex);
    if (m_frames.empty())
        return std::nullopt;
    return m_frames.front().presentationTime;
}

bool MovieFrameStream::atEnd() const
{
    std::lock_guard lock(m_mutex);
    return m_finished && m_frames.empty();
}

std::optional<MovieError> MovieFrameStream::failure() const
{
    std::lock_guard lock(m_mutex);
    return m_failure;
}

void MovieFrameStream::cancel()
{
    {
        std::lock_guard lock(m_mutex);
        m_cancelled = true;
        m_frames.clear();
    }
    m_room.notify_all();
}

}  // namespace platform

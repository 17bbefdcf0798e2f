#include "platform/fake/FakeMovieReader.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace platform {

void FakeMovieReader::setMovie(const std::filesystem::path& file, MovieInfo info)
{
    std::lock_guard lock(m_mutex);
    m_answers.insert_or_assign(file, std::move(info));
}

void FakeMovieReader::setError(const std::filesystem::path& file, MovieError error)
{
    std::lock_guard lock(m_mutex);
    m_answers.insert_or_assign(file, std::unexpected(error));
}

void FakeMovieReader::setFallback(MovieInfo info)
{
    std::lock_guard lock(m_mutex);
    m_fallback = std::move(info);
}

void FakeMovieReader::remove(const std::filesystem::path& file)
{
    std::lock_guard lock(m_mutex);
    m_answers.erase(file);
}

std::vector<std::filesystem::path> FakeMovieReader::probedPaths() const
{
    std::lock_guard lock(m_mutex);
    return m_probed;
}

std::expected<MovieInfo, MovieError> FakeMovieReader::probe(
    const std::filesystem::path& file) const
{
    std::lock_guard lock(m_mutex);
    m_probed.push_back(file);
    const auto found = m_answers.find(file);
    if (found == m_answers.end()) {
        if (m_fallback)
            return *m_fallback;
        return std::unexpected(MovieError::NotFound);
    }
    return found->second;
}

void FakeMovieReader::setFrame(const std::filesystem::path& file, QImage frame)
{
    std::lock_guard lock(m_mutex);
    m_frames.insert_or_assign(file, std::move(frame));
}

namespace {

// At the size the real reader hands out (its rounding, at least 1 x 1 however thin).
QImage scaledFrame(QImage frame, int maxPixelSize)
{
    const QSize size = fittedFrameSize(frame.size(), maxPixelSize);
    if (size == frame.size())
        return frame;
    return frame.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

}  // namespace

// Hands out its copy of the scripted frames, counting them on the reader.
class FakeMovieReader::Decoder final : public MovieFrameDecoder {
public:
    Decoder(const FakeMovieReader& reader, std::vector<MovieFrame> frames, int maxPixelSize,
            FramePixelLayout layout, CancelCheck isCancelled)
        : m_reader(reader), m_frames(std::move(frames)), m_maxPixelSize(maxPixelSize),
          m_layout(layout), m_isCancelled(std::move(isCancelled))
    {
        ++m_reader.m_openDecoders;
    }
    ~Decoder() override { --m_reader.m_openDecoders; }

    std::expected<std::optional<MovieFrame>, MovieError> nextFrame() override
    {
        if (m_isCancelled && m_isCancelled())
            return std::unexpected(MovieError::Cancelled);
        if (m_next >= m_frames.size())
            return std::nullopt;
        MovieFrame frame = m_frames[m_next++];
        frame.image = scaledFrame(std::move(frame.image), m_maxPixelSize);
        // Scripted pictures keep their format unless the caller asked for blue-first bytes.
        if (!frame.image.isNull() && m_layout == FramePixelLayout::bgra)
            frame.image = frame.image.convertToFormat(QImage::Format_RGB32);
        ++m_reader.m_decodedFrames;
        return frame;
    }

private:
    const FakeMovieReader& m_reader;
    std::vector<MovieFrame> m_frames;
    std::size_t m_next = 0;
    int m_maxPixelSize;
    FramePixelLayout m_layout;
    CancelCheck m_isCancelled;
};

void FakeMovieReader::setFrames(const std::filesystem::path& file, std::vector<MovieFrame> frames)
{
    std::lock_guard lock(m_mutex);
    m_sequences.insert_or_assign(file, std::move(frames));
}

MovieError FakeMovieReader::missingFrameError(const std::filesystem::path& file) const
{
    const auto answer = m_answers.find(file);
    if (answer != m_answers.end() && answer->second && !answer->second->hasVideo)
        return MovieError::NoVideoTrack;
    if (answer != m_answers.end() && !answer->second)
        return answer->second.error();
    return MovieError::Unreadable;
}

std::expected<std::unique_ptr<MovieFrameDecoder>, MovieError> FakeMovieReader::openFrameDecoder(
    const std::filesystem::path& file, FrameDecoderOptions options, CancelCheck isCancelled) const
{
    std::lock_guard lock(m_mutex);
    if (isCancelled && isCancelled())
        return std::unexpected(MovieError::Cancelled);
    std::vector<MovieFrame> frames;
    if (const auto sequence = m_sequences.find(file); sequence != m_sequences.end())
        frames = sequence->second;
    else if (const auto first = m_frames.find(file); first != m_frames.end())
        frames.push_back({.image = first->second, .presentationTime = 0.0});
    else
        return std::unexpected(missingFrameError(file));
    // From the frame on screen at the start time: the last one at or before it. A start
    // time that isn't a time, or lies before the movie, is its beginning.
    if (!std::isfinite(options.startTime) || options.startTime < 0.0)
        options.startTime = 0.0;
    const auto after = std::find_if(frames.begin(), frames.end(), [&](const MovieFrame& frame) {
        return frame.presentationTime > options.startTime;
    });
    if (after != frames.begin())
        frames.erase(frames.begin(), std::prev(after));
    return std::make_unique<Decoder>(*this, std::move(frames), options.maxPixelSize, options.pixelLayout,
                                     std::move(isCancelled));
}

std::expected<QImage, MovieError> FakeMovieReader::firstFrame(
    const std::filesystem::path& file, int maxPixelSize, const CancelCheck& isCancelled) const
{
    const auto cancelled = [&isCancelled] { return isCancelled && isCancelled(); };
    std::lock_guard lock(m_mutex);
    if (cancelled())
        return std::unexpected(MovieError::Cancelled);
    if (const auto found = m_frames.find(file); found != m_frames.end())
        return scaledFrame(found->second, maxPixelSize);
    if (const auto sequence = m_sequences.find(file);
        sequence != m_sequences.end() && !sequence->second.empty())
        return scaledFrame(sequence->second.front().image, maxPixelSize);
    return std::unexpected(missingFrameError(file));
}

}  // namespace platform

#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/MovieReader.h"

namespace platform {

// A MovieReader over a table of scripted answers. A path that was never scripted answers the
// fallback when one is set (for files whose name the code under test picks), else NotFound,
// as a missing file does. Safe to probe from a worker queue while the test scripts
// or inspects it from the main thread.
class FakeMovieReader final : public MovieReader {
public:
    void setMovie(const std::filesystem::path& file, MovieInfo info);
    void setError(const std::filesystem::path& file, MovieError error);
    void setFallback(MovieInfo info);
    // What firstFrame() answers for the path (scaled to the asked size as the real reader
    // does), else the first of its setFrames(); a path without a frame answers NoVideoTrack
    // for a scripted movie without video, else its probe error, else Unreadable.
    void setFrame(const std::filesystem::path& file, QImage frame);
    // The pictures openFrameDecoder() hands out for the path, in this order (times as given,
    // in their own format unless the blue-first layout is asked for,
    // scaled as asked). A path with only a first frame plays that one picture at time 0; one
    // with neither fails as firstFrame() does.
    void setFrames(const std::filesystem::path& file, std::vector<MovieFrame> frames);
    // Forgets the path's answer, as if the file had been deleted.
    void remove(const std::filesystem::path& file);

    // Every path probed so far, in call order, repeats included.
    [[nodiscard]] std::vector<std::filesystem::path> probedPaths() const;
    // Frames handed out by every frame decoder so far.
    [[nodiscard]] int decodedFrameCount() const { return m_decodedFrames; }
    // Frame decoders opened and not yet destroyed.
    [[nodiscard]] int openFrameDecoderCount() const { return m_openDecoders; }

    [[nodiscard]] std::expected<MovieInfo, MovieError> probe(
        const std::filesystem::path& file) const override;
    [[nodiscard]] std::expected<QImage, MovieError> firstFrame(
        const std::filesystem::path& file, int maxPixelSize,
        const CancelCheck& isCancelled = {}) const override;
    [[nodiscard]] std::expected<std::unique_ptr<MovieFrameDecoder>, MovieError> openFrameDecoder(
        const std::filesystem::path& file, FrameDecoderOptions options,
        CancelCheck isCancelled = {}) const override;

private:
    class Decoder;
    // Why a path without frames has none.
    MovieError missingFrameError(const std::filesystem::path& file) const;

    mutable std::mutex m_mutex;
    // Guarded by m_mutex.
    std::map<std::filesystem::path, std::expected<MovieInfo, MovieError>> m_answers;
    // Guarded by m_mutex.
    std::optional<MovieInfo> m_fallback;
    // Guarded by m_mutex.
    mutable std::vector<std::filesystem::path> m_probed;
    // Guarded by m_mutex.
    std::map<std::filesystem::path, QImage> m_frames;
    // Guarded by m_mutex.
    std::map<std::filesystem::path, std::vector<MovieFrame>> m_sequences;
    mutable std::atomic<int> m_decodedFrames = 0;
    mutable std::atomic<int> m_openDecoders = 0;
};

}  // namespace platform

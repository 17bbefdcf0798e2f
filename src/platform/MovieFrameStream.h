#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/MovieReader.h"

namespace foundation {
class SerialQueue;
}

namespace platform {

// A movie's frames decoded ahead of playback on a worker thread of its own: the worker opens
// the movie, then keeps a few frames buffered, waiting while the buffer is full. A player
// takes each frame when its time comes. Cancelling, or destroying the stream, stops the
// worker; the destructor waits for it, so the reader is no longer used once it returns.
class MovieFrameStream {
public:
    // Frames held decoded ahead of the player.
    static constexpr std::size_t kBufferedFrames = 4;

    // Starts the worker at once. `changed` runs on the worker thread after each frame is
    // buffered and once when decoding ends (at the end of the movie, on a failure or when
    // cancelled); it may call back into the stream. `movies` must outlive the stream.
    MovieFrameStream(const MovieReader& movies, std::filesystem::path file,
                     FrameDecoderOptions options, std::function<void()> changed);
    ~MovieFrameStream();
    MovieFrameStream(const MovieFrameStream&) = delete;
    MovieFrameStream& operator=(const MovieFrameStream&) = delete;

    // Takes every buffered frame due by `time` (seconds of movie time) and returns the latest
    // of them: the ones before it were late and are passed over. None when no frame is due.
    std::optional<MovieFrame> takeFrame(double time);
    // The movie time of the next buffered frame; none while the buffer is empty.
    std::optional<double> nextFrameTime() const;
    // True once no frame will come any more: decoding ended and the buffer is empty.
    bool atEnd() const;
    // Why decoding ended early (Cancelled after cancel()); none while decoding and after a
    // movie that was read to its end.
    std::optional<MovieError> failure() const;

    // Stops decoding and drops the buffered frames. Callable from any thread.
    void cancel();

private:
    void decode(const MovieReader& movies, const std::filesystem::path& file,
                FrameDecoderOptions options);
    // Worker thread: waits for room in the buffer; false once cancelled.
    bool waitForRoom();
    void finish(std::optional<MovieError> failure);

    std::function<void()> m_changed;
    std::atomic<bool> m_cancelled = false;
    mutable std::mutex m_mutex;
    std::condition_variable m_room;
    std::deque<MovieFrame> m_frames;          // guarded by m_mutex
    bool m_finished = false;                  // guarded by m_mutex
    std::optional<MovieError> m_failure;      // guarded by m_mutex
    std::unique_ptr<foundation::SerialQueue> m_worker;  // last: it goes first
};

}  // namespace platform

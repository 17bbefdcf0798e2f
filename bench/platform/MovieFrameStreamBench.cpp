// Playing a screen recording in Quick Look: how many frames a second the frame stream hands a
// player from a 2560 x 1440 recording at 60 frames a second, at the size the window draws it
// on a screen of the same size (80 % of its width) and at the stored size.
#include <sys/wait.h>

#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>

#include <benchmark/benchmark.h>

#include "platform/MovieFrameStream.h"
#include "platform/linux/FfmpegMovieReader.h"
#include "support/TemporaryStorageRoot.h"

namespace {

namespace fs = std::filesystem;

// Three seconds of moving test picture, encoded as the recorder does (H.264, fast preset).
const fs::path& recording()
{
    static bench_support::TemporaryStorageRoot folder;
    static const fs::path movie = [] {
        const fs::path file = folder.path() / "screen.mp4";
        const std::string command = "ffmpeg -nostdin -y -v error -f lavfi -i "
                                    "testsrc2=s=2560x1440:d=3:r=60 -c:v libx264 -preset veryfast '"
                                    + file.string() + "'";
        const int status = std::system(command.c_str());
        if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            std::abort();
        return file;
    }();
    return movie;
}

// Takes every frame as soon as it is decoded, as a player that is never ahead would.
void BM_FrameStreamPlayback(benchmark::State& state)
{
    const fs::path& movie = recording();
    const platform::FfmpegMovieReader reader;
    std::int64_t frames = 0;
    for (auto _ : state) {
        std::mutex mutex;
        std::condition_variable changed;
        platform::MovieFrameStream stream(reader, movie,
                                          {.maxPixelSize = static_cast<int>(state.range(0))}, [&] {
                                              std::lock_guard lock(mutex);
                                              changed.notify_all();
                                          });
        while (true) {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return stream.nextFrameTime() || stream.atEnd(); });
            const auto next = stream.nextFrameTime();
            if (!next)
                break;
            if (stream.takeFrame(*next))
                ++frames;
        }
    }
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(frames),
                                                    benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FrameStreamPlayback)->Arg(2048)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

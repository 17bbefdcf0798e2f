// Playing or exporting an edited recording decodes the screen movie through its composition:
// a 1080p60 recording cut to three clips, the middle one at 2x. The counter "realtime" is
// output seconds decoded per second of wall time; 1 or more keeps up with playback. Run it
// pinned to one core (taskset -c 0) for the one-core figure.
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "platform/linux/FfmpegMovieReader.h"
#include "studio/document/RecordingCompositionBuilder.h"
#include "support/TemporaryStorageRoot.h"

namespace {

namespace fs = std::filesystem;
using studio::RecordingClipSegment;
using studio::RecordingClipTimeline;

// Six seconds of moving test picture at 1920 x 1080, 60 frames a second, as the recorder
// encodes it (H.264, fast preset).
const fs::path& recording() {
    static bench_support::TemporaryStorageRoot folder;
    static const fs::path movie = [] {
        const fs::path file = folder.path() / "screen.mp4";
        const std::string command = "ffmpeg -nostdin -y -v error -f lavfi -i testsrc2=s=1920x1080:d=6:r=60 "
                                    "-c:v libx264 -preset veryfast -pix_fmt yuv420p '" + file.string() + "'";
        const int status = std::system(command.c_str());
        if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) std::abort();
        return file;
    }();
    return movie;
}

void BM_DecodeThroughComposition(benchmark::State& state) {
    const fs::path& movie = recording();
    const platform::MovieAsset asset{movie, {platform::MovieAssetTrack{movie, 0, 1, platform::MovieTrackKind::video, 0,
                                                                        platform::compositionTicks(6), 0}}};
    const RecordingClipTimeline edit{{RecordingClipSegment::make(0, 2), RecordingClipSegment::make(2.5, 4.5, 2),
                                      RecordingClipSegment::make(5, 6)}};
    const auto composition =
        std::get<platform::MovieComposition>(studio::RecordingCompositionBuilder::build(asset, edit, {}, {}, 6));
    const auto& track = composition.tracks.front();
    const platform::FfmpegMovieReader reader;

    std::int64_t shown = 0;
    for (auto _ : state) {
        // Every output frame at 60 a second takes the source frame on screen at its source time.
        for (const auto& cut : track.edits) {
            const double sourceEnd = platform::compositionSeconds(cut.sourceStart + cut.sourceDuration);
            auto decoder = reader.openFrameDecoder(movie, {.startTime = platform::compositionSeconds(cut.sourceStart)});
            if (!decoder) std::abort();
            const std::int64_t first = (cut.outputStart * 60 + 599) / 600;
            const std::int64_t end = (cut.outputStart + cut.outputDuration) * 60 / 600;
            auto frame = (*decoder)->nextFrame();
            for (std::int64_t k = first; k < end && frame && *frame; ++k) {
                const double source = *track.sourceSeconds(static_cast<double>(k) / 60.0);
                // Decode up to the frame on screen at `source`.
                while (true) {
                    auto next = (*decoder)->nextFrame();
                    if (!next || !*next || (*next)->presentationTime > source + 1e-6 ||
                        (*next)->presentationTime >= sourceEnd) {
                        benchmark::DoNotOptimize((*frame)->image.constBits());
                        ++shown;
                        if (next && *next) frame = std::move(next);
                        break;
                    }
                    frame = std::move(next);
                }
            }
        }
    }
    state.counters["realtime"] = benchmark::Counter(static_cast<double>(shown) / 60.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DecodeThroughComposition)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

// The storyboard sent beside an uploaded recording, made from a 10-minute 1080p60 movie with a
// key frame every two seconds, as the recorder writes them. Run on one core (`taskset -c 0`).
// The movie is made once with FFmpeg and kept in the temporary folder for later runs.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "cloud/CloudSidecarImages.h"
#include "platform/linux/FfmpegMovieReader.h"

namespace {

namespace fs = std::filesystem;

fs::path longRecording() {
    const fs::path movie = fs::temp_directory_path() / "kc-storyboard-bench-600s-1080p60.mp4";
    if (fs::exists(movie)) return movie;
    const fs::path partial = fs::path(movie).concat(".part.mp4");
    const std::string command =
        "ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=1920x1080:rate=60:duration=600 "
        "-c:v libx264 -preset ultrafast -g 120 -pix_fmt yuv420p '" + partial.string() + "'";
    if (std::system(command.c_str()) != 0) return {};
    fs::rename(partial, movie);
    return movie;
}

void BM_StoryboardOfTenMinutes(benchmark::State& state) {
    static int argc = 1;
    static char name[] = "kc_storyboard_bench";
    static char* argv[] = {name, nullptr};
    if (!QGuiApplication::instance()) new QGuiApplication(argc, argv);
    const fs::path movie = longRecording();
    if (movie.empty()) {
        state.SkipWithError("FFmpeg could not make the movie");
        return;
    }
    const platform::FfmpegMovieReader reader;
    for (auto _ : state) {
        const auto board = cloud::storyboard(reader, movie);
        if (!board) state.SkipWithError("no storyboard");
        else benchmark::DoNotOptimize(board->jpeg.size());
    }
}
BENCHMARK(BM_StoryboardOfTenMinutes)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

}  // namespace

// A part of a long recording exports in about the time of a short recording of the part's
// length: the renderer seeks to the part instead of decoding everything before it.
//  - BM_TenSecondRecording: a 10 s 1080p30 recording exported whole.
//  - BM_PartAtMinuteNine: the 10 s from 9:00 of a 10-minute 1080p30 recording, cut the way the
//    Studio cuts an export part.
// Both at 1080p30 with the default x264 preset of the Studio's exports. Compare the two times:
//   build/bench/kc_studio_export_part_bench

#include <QGuiApplication>
#include <cstdlib>
#include <filesystem>

#include <benchmark/benchmark.h>

#include "platform/linux/FfmpegCompositionReading.h"
#include "platform/linux/FfmpegMovieWriter.h"
#include "studio/document/RecordingClipTimeline.h"
#include "studio/export/RecordingStudioExporter.h"

namespace {

namespace fs = std::filesystem;
using namespace studio;

const fs::path& folder()
{
    static const fs::path made = [] {
        std::string pattern = (fs::temp_directory_path() / "kc-exportpartbench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        const fs::path root(pattern);
        const auto movie = [&root](int seconds, const char* name) {
            const std::string command =
                "ffmpeg -nostdin -y -v error -f lavfi -i testsrc2=size=1920x1080:rate=30:duration=" +
                std::to_string(seconds) + " -f lavfi -i sine=frequency=330:sample_rate=48000:duration=" +
                std::to_string(seconds) + " -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac '" +
                (root / name).string() + "'";
            if (std::system(command.c_str()) != 0) std::abort();
        };
        movie(10, "short.mov");
        movie(600, "long.mov");
        return root;
    }();
    return made;
}

void exportMovie(benchmark::State& state, const fs::path& movie, const RecordingClipTimeline& clips)
{
    platform::FfmpegCompositionReading reading;
    platform::FfmpegMovieWriterFactory writers;
    RecordingStudioExporter::Configuration config;
    config.screenURL = movie;
    config.canvasSize = {1920, 1080};
    config.style.padding = 0;
    config.style.camera.isVisible = false;
    config.clipTimeline = clips;
    config.exportSettings.frameRate = VideoExportFrameRate::fps30;
    config.audioMix = {1, 1, 1, false};
    config.usesUniformPadding = true;
    config.fitContentAspect = 1920.0 / 1080.0;
    const RecordingStudioExporter::Services services{reading, writers, folder() / "StudioExports"};
    for (auto _ : state) {
        const auto rendered = RecordingStudioExporter::run(config, {}, {}, services);
        if (!rendered) {
            state.SkipWithError(describe(rendered.error()).c_str());
            break;
        }
        std::error_code ignored;
        fs::remove(*rendered, ignored);
    }
}

void BM_TenSecondRecording(benchmark::State& state)
{
    exportMovie(state, folder() / "short.mov", RecordingClipTimeline::wholeSource(10));
}

void BM_PartAtMinuteNine(benchmark::State& state)
{
    const RecordingClipTimeline whole = RecordingClipTimeline::wholeSource(600);
    RecordingClipTimeline part;
    part.segments = whole.exportPart(540, 550).value();
    exportMovie(state, folder() / "long.mov", part);
}

BENCHMARK(BM_TenSecondRecording)->Unit(benchmark::kSecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_PartAtMinuteNine)->Unit(benchmark::kSecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ignored;
    fs::remove_all(folder(), ignored);
    return 0;
}

// The Studio's movie export and its mix, end to end on real files made by the ffmpeg command:
//  - BM_Export1080p60/<preset>: a 10 s 1080p60 recording exported at 1080p60 (blurred
//    wallpaper, card shadow, a panning 1.5× zoom, the pointer), with its sound; the x264
//    preset chosen by these figures. Counter "realtime": seconds of movie per second.
//  - BM_ExportCutoutCamera: the same with a 720p30 camera shown as a cut-out person, its
//    person found in every frame by the program's segmentation. Counter "realtime" as above.
//  - BM_Mix: 10 s of the mix with an enhanced mono voice, stereo system sound and ducked
//    music, pulled offline. Counter "realtime" as above.
// Run as the export runs on a small machine:
//   QT_THREAD_POOL_MAX_THREADS=1 taskset -c 0,1 build/bench/kc_studio_export_bench
// and the mix on one core: taskset -c 0 build/bench/kc_studio_export_bench --benchmark_filter=Mix
// With KC_EXPORT_BENCH_FOLDER set, the recording, music and wallpaper are made in that folder
// when missing and kept there, so another tool can do the same work on the same files
// (tools/export-vs-ffmpeg.sh).

#include <QGuiApplication>
#include <QImage>
#include <QThreadPool>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include <benchmark/benchmark.h>

#include "foundation/Memory.h"
#include "platform/ImageAnalysis.h"
#include "platform/linux/FfmpegCompositionReading.h"
#include "platform/linux/FfmpegMovieWriter.h"
#include "platform/linux/LoadedBackends.h"
#include "recorder/PointerCaptureFile.h"
#include "recorder/PointerTimeline.h"
#include "studio/audio/RecordingAudioGain.h"
#include "studio/document/RecordingClipSegment.h"
#include "studio/document/RecordingCompositionBuilder.h"
#include "studio/export/RecordingStudioExporter.h"
#include "studio/render/SegmentedCameraCutout.h"
#include "support/GradientPicture.h"

namespace {

namespace fs = std::filesystem;
using namespace studio;

class PanningZoom final : public render::StudioFrameViewport {
public:
    zoom::ViewportFrame frame(double t) const override
    {
        const double phase = std::fmod(t * 0.05, 0.8);
        const double a = 0.3 + (phase < 0.4 ? phase : 0.8 - phase);
        return {1.5, {a, a}};
    }
    double zoomAmount(double) const override { return 0; }
    zoom::CardAngle angle(double) const override { return zoom::CardAngle::flat(); }
    bool hasAngles() const override { return false; }
};

const char* keptFolder()
{
    const char* kept = std::getenv("KC_EXPORT_BENCH_FOLDER");
    return kept && *kept ? kept : nullptr;
}

const fs::path& folder()
{
    static const fs::path made = [] {
        fs::path root;
        if (const char* kept = keptFolder()) {
            root = kept;
            std::error_code ignored;
            fs::create_directories(root, ignored);
            if (fs::exists(root / "screen.mov") && fs::exists(root / "music.m4a") && fs::exists(root / "wallpaper.png"))
                return root;
        } else {
            std::string pattern = (fs::temp_directory_path() / "kc-exportbench-XXXXXX").string();
            if (!::mkdtemp(pattern.data())) std::abort();
            root = pattern;
        }
        const auto run = [](const std::string& command) {
            if (std::system(command.c_str()) != 0) std::abort();
        };
        run("ffmpeg -nostdin -y -v error -f lavfi -i testsrc2=size=1920x1080:rate=60:duration=10 "
            "-f lavfi -i \"flite=voice=slt:text='Kestrel capture exports this recording at full speed. "
            "One two three four five six seven eight nine ten.',aresample=48000,apad,atrim=0:10\" "
            "-f lavfi -i sine=frequency=220:sample_rate=48000:duration=10 "
            "-filter_complex \"[2:a]pan=stereo|c0=0.3*c0|c1=0.2*c0[sys]\" -map 0:v -map 1:a -map [sys] "
            "-c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac '" + (root / "screen.mov").string() + "'");
        run("ffmpeg -nostdin -y -v error -f lavfi -i \"sine=frequency=330:sample_rate=44100:duration=20\" "
            "-ac 2 -c:a aac '" + (root / "music.m4a").string() + "'");
        bench_support::writeGradientPicture(root / "wallpaper.png", 2400, 1600, QColor(40, 90, 200),
                                            QColor(220, 90, 140));
        return root;
    }();
    return made;
}

// The benchmark's export: the 10 s recording with its look, zoom and pointer.
RecordingStudioExporter::Configuration exportConfiguration()
{
    RecordingStudioExporter::Configuration config;
    config.screenURL = folder() / "screen.mov";
    config.canvasSize = {1920, 1080};
    config.style.background = AnnotationCustomWallpaper{(folder() / "wallpaper.png").string()};
    config.style.backgroundBlur = 0.5;
    config.style.padding = 0.1;
    config.style.shadow = 0.6;
    config.style.camera.isVisible = false;
    config.style.cursorStyle = CursorStyle::arrowLight;
    config.viewport = std::make_shared<PanningZoom>();
    recorder::PointerCaptureFile capture;
    capture.travel = {{0, 0.2, 0.2}, {10, 0.8, 0.8}};
    config.pointerTimeline = std::make_shared<recorder::PointerTimeline>(recorder::PointerTimeline::make(
        capture, 10, QSizeF(1920, 1080), CursorSmoothing::smooth, std::nullopt, std::nullopt));
    config.exportSettings.quality = VideoCompressionQuality::high;
    config.audioMix = {1, 1, 1, true};
    return config;
}

void runExport(benchmark::State& state, const RecordingStudioExporter::Configuration& config, const char* preset)
{
    platform::FfmpegCompositionReading reading;
    platform::FfmpegMovieWriterFactory writers;
    const RecordingStudioExporter::Services services{reading, writers, folder() / "StudioExports", preset};
    for (auto _ : state) {
        const auto movie = RecordingStudioExporter::run(config, {}, {}, services);
        if (!movie) {
            state.SkipWithError(describe(movie.error()).c_str());
            break;
        }
        std::error_code ignored;
        fs::remove(*movie, ignored);
    }
    state.counters["realtime"] = benchmark::Counter(10.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_Export1080p60(benchmark::State& state, const char* preset) { runExport(state, exportConfiguration(), preset); }

void BM_ExportCutoutCamera(benchmark::State& state)
{
    const fs::path camera = folder() / "camera.mov";
    if (!fs::exists(camera) &&
        std::system(("ffmpeg -nostdin -y -v error -f lavfi -i testsrc=size=1280x720:rate=30:duration=10 "
                     "-c:v libx264 -preset ultrafast -pix_fmt yuv420p '" + camera.string() + "'").c_str()) != 0) {
        state.SkipWithError("the camera movie could not be made");
        return;
    }
    const auto analysis = platform::makeLoadedImageAnalysis();
    if (!analysis) {
        state.SkipWithError("no person segmentation");
        return;
    }
    RecordingStudioExporter::Configuration config = exportConfiguration();
    config.cameraURL = camera;
    config.style.camera.isVisible = true;
    config.style.camera.layout = RecordingCameraLayout::cutout;
    config.style.camera.size = 0.4;
    config.cameraCutout = std::make_shared<render::SegmentedCameraCutout>(
        *analysis, render::SegmentedCameraCutout::PersonQuality::accurate);
    runExport(state, config, "ultrafast");
}

void BM_Mix(benchmark::State& state)
{
    platform::FfmpegCompositionReading reading;
    const auto asset = *reading.loadAsset(folder() / "screen.mov");
    const auto music = *reading.loadAsset(folder() / "music.m4a");
    RecordingClipTimeline timeline;
    timeline.segments = {RecordingClipSegment::make(0, 10)};
    const auto playable = RecordingCompositionBuilder::build(
        asset, timeline, RecordingCompositionBuilder::Music{music.tracks.front(), 0, 20, 0, std::nullopt},
        std::nullopt, 10);
    const auto& composition = std::get<platform::MovieComposition>(playable);
    std::vector<RecordingAudioTrack> tracks;
    for (const auto& track : composition.tracks)
        if (track.source.kind == platform::MovieTrackKind::audio) tracks.push_back({track.trackID, track.source.channelCount});
    RecordingMusicSettings settings;
    settings.volume = 0.5;
    settings.ducksUnderVoice = true;
    settings.fades = true;
    const RecordingMusicLevel level{settings, {{1, 3}, {5, 7}}, 10};
    std::vector<float> samples(48000 * 2);
    for (auto _ : state) {
        auto reader = reading.openSound(composition);
        reader->setMix(*RecordingAudioGain::audioMix(tracks, {1, 2, 1, true}, level, {}, 1));
        for (int second = 0; second < 10; ++second) reader->render(samples.data(), 48000);
        benchmark::DoNotOptimize(samples.data());
    }
    state.counters["realtime"] = benchmark::Counter(10.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK_CAPTURE(BM_Export1080p60, veryfast, "veryfast")->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK_CAPTURE(BM_Export1080p60, superfast, "superfast")->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK_CAPTURE(BM_Export1080p60, ultrafast, "ultrafast")->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_ExportCutoutCamera)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_Mix)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    // The program's own allocator settings: frame buffers mapped apart, two arenas.
    foundation::tuneAllocatorForLargeBuffers();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ignored;
    if (!keptFolder()) fs::remove_all(folder(), ignored);
    return 0;
}

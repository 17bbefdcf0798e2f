// A saved recording rendered with its edits, as the Library's share and the uploads render it:
//  - BM_SessionRender1080p60: a 10 s 1920×1080 60 fps session (wallpaper backdrop, padding,
//    card shadow, one zoom, the drawn pointer, click sounds) rendered to a 1080p60 MP4, with
//    its sound. Counter "realtime": seconds of movie per second.
//  - BM_SessionRenderFolder: with KC_SESSION_RENDER_FOLDER naming a recording's session folder
//    (kept by tools/save-to-folder.sh), that recording rendered as "Save to folder" renders it,
//    after its earlier export is removed. Counter "realtime" as above.
// Run as the export runs on a small machine:
//   QT_THREAD_POOL_MAX_THREADS=1 taskset -c 0,1 build/bench/kc_session_render_bench

#include <QGuiApplication>
#include <QImage>
#include <cstdlib>
#include <filesystem>

#include <benchmark/benchmark.h>

#include "foundation/AtomicFile.h"
#include "foundation/Memory.h"
#include "platform/linux/FfmpegAudioFileWriter.h"
#include "platform/linux/FfmpegCompositionReading.h"
#include "platform/linux/FfmpegMovieAssetProbe.h"
#include "platform/linux/FfmpegMovieWriter.h"
#include "studio/export/RecordingSessionRenderer.h"
#include "support/GradientPicture.h"

namespace {

namespace fs = std::filesystem;
using namespace studio;
using recorder::RecordingSession;

template <typename Record>
void write(const fs::path& file, const Record& record) {
    if (!foundation::writeFileAtomically(file, *RecordingSession::encode(record))) std::abort();
}

bool rootMade = false;

const fs::path& root() {
    static const fs::path made = [] {
        rootMade = true;
        std::string pattern = (fs::temp_directory_path() / "kc-sessionbench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        const fs::path base(pattern);
        const fs::path folder = base / "Bench.zephyrsnaprec";
        fs::create_directories(folder);
        const std::string command =
            "ffmpeg -nostdin -y -v error -f lavfi -i testsrc2=size=1920x1080:rate=60:duration=10 "
            "-f lavfi -i sine=frequency=220:sample_rate=48000:duration=10 -c:v libx264 -preset ultrafast "
            "-pix_fmt yuv420p -c:a aac '" + (folder / "screen.mov").string() + "'";
        if (std::system(command.c_str()) != 0) std::abort();
        bench_support::writeGradientPicture(base / "wallpaper.png", 2400, 1600, QColor(40, 90, 200),
                                            QColor(220, 90, 140));

        recorder::CaptureManifest manifest;
        manifest.pixelWidth = 1920;
        manifest.pixelHeight = 1080;
        manifest.pointerSynthesized = true;
        manifest.pressEffectsBaked = false;
        write(folder / "capture.json", manifest);
        recorder::PointerCaptureFile capture;
        using Phase = recorder::PointerPressEvent::PressPhase;
        for (int i = 0; i <= 100; ++i) capture.travel.push_back({i * 0.1, 0.1 + 0.008 * i, 0.2 + 0.006 * i});
        for (double t : {1.0, 3.0, 5.0, 7.0, 9.0}) {
            capture.presses.push_back({t, 0.1 + 0.08 * t, 0.2 + 0.06 * t, 0, Phase::down});
            capture.presses.push_back({t + 0.1, 0.1 + 0.08 * t, 0.2 + 0.06 * t, 0, Phase::up});
        }
        write(folder / "input.json", capture);

        RecordingStudioStyle style;
        style.background = AnnotationCustomWallpaper{(base / "wallpaper.png").string()};
        style.padding = 0.1;
        style.shadow = 0.6;
        style.camera.isVisible = false;
        RecordingEditDocument document;
        document.style = StoredRecordingStudioStyle::fromStyle(style);
        document.zoomEnabled = true;
        zoom::ZoomCue cue;
        cue.start = 3;
        cue.end = 7;
        cue.zoom = 1.8;
        document.zoomCues = {cue.kept()};
        VideoCompressionSettings settings;
        settings.quality = VideoCompressionQuality::high;
        settings.resolution = VideoCompressionResolution::p1080;
        settings.container = VideoExportContainer::mp4;
        settings.frameRate = VideoExportFrameRate::fps60;
        settings.motionBlurEnabled = false;
        document.exportSettings = settings;
        document.soundEffects = RecordingSoundEffectsSettings{true, RecordingClickSound::crisp, false, false, 0.6};
        write(folder / "edit.json", document);
        return base;
    }();
    return made;
}

// Renders the session's movie afresh in each iteration; an error ends the benchmark with it.
void renderEachIteration(benchmark::State& state, const RecordingSession& session,
                         const RecordingSessionRenderer::Services& services) {
    for (auto _ : state) {
        session.removeExports();
        const auto movie = RecordingSessionRenderer::render(session, {}, services);
        if (!movie) {
            state.SkipWithError(movie.error().description.c_str());
            break;
        }
    }
}

void BM_SessionRender1080p60(benchmark::State& state) {
    platform::FfmpegMovieAssetProbe probe;
    platform::FfmpegCompositionReading reading;
    platform::FfmpegMovieWriterFactory writers;
    platform::FfmpegAudioFileWriterFactory soundWriters;
    const RecordingSession session(root() / "Bench.zephyrsnaprec");
    const RecordingSessionRenderer::Services services{
        probe, reading, writers, soundWriters, {}, {}, std::nullopt, root() / "out", root() / "tmp"};
    renderEachIteration(state, session, services);
    state.counters["realtime"] = benchmark::Counter(10.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_SessionRender1080p60)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

void BM_SessionRenderFolder(benchmark::State& state) {
    const char* folder = std::getenv("KC_SESSION_RENDER_FOLDER");
    if (!folder) {
        state.SkipWithError("KC_SESSION_RENDER_FOLDER names no session folder");
        return;
    }
    platform::FfmpegMovieAssetProbe probe;
    platform::FfmpegCompositionReading reading;
    platform::FfmpegMovieWriterFactory writers;
    platform::FfmpegAudioFileWriterFactory soundWriters;
    const RecordingSession session{fs::path(folder)};
    const auto duration = reading.duration(session.fileURL(RecordingSession::kScreenMovie));
    const fs::path out = fs::temp_directory_path() / ("kc-sessionbench-out-" + std::to_string(::getpid()));
    const RecordingSessionRenderer::Services services{probe, reading, writers, soundWriters, {}, {}, std::nullopt, out, out};
    renderEachIteration(state, session, services);
    session.removeExports();
    std::error_code ignored;
    fs::remove_all(out, ignored);
    state.counters["realtime"] =
        benchmark::Counter(duration.value_or(0) * double(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_SessionRenderFolder)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // The program's own allocator settings: frame buffers mapped apart, two arenas.
    foundation::tuneAllocatorForLargeBuffers();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ignored;
    if (rootMade) fs::remove_all(root(), ignored);
    return 0;
}

// A film's export apart: one frame's render, the encoding of a film's frames, and the whole
// export (render and encode together) against the film's own length; and the whole export with
// music under it, its peak memory for a 10 s song beside an hour-long one. For the two-core
// figure run under `taskset -c 0,1`.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QPainter>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "annotation/editor/look/LayerCache.h"
#include "motion/MotionCameraPath.h"
#include "motion/MotionExporter.h"
#include "motion/MotionFrameRenderer.h"
#include "motion/MotionSoundtrackMixer.h"
#include "platform/linux/FfmpegAudioFileWriter.h"
#include "platform/linux/FfmpegMovieReader.h"
#include "platform/linux/FfmpegMovieSoundReader.h"
#include "platform/linux/FfmpegMovieWriter.h"

namespace {

using motion::MotionPlan;

// A 2560 × 1600 interface-like picture.
QImage benchPicture() {
    QImage image(2560, 1600, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(246, 246, 248));
    QPainter p(&image);
    p.fillRect(QRectF(0, 0, 2560, 160), QColor(40, 60, 120));
    p.fillRect(QRectF(0, 160, 460, 1440), QColor(225, 228, 236));
    for (int i = 0; i < 3; ++i)
        p.fillRect(QRectF(620 + 640 * i, 320, 512, 400), QColor::fromHsv(120 * i, 160, 220));
    p.setPen(QColor(170, 170, 185));
    for (int y = 880; y < 1580; y += 16) p.drawLine(620, y, 2360, y);
    return image;
}

// The editor's default look filmed: the Motion backdrop (a wallpaper) with the card's shadow.
annotation::AnnotationBackgroundSettings benchLook() { return {}; }

void ensureApplication() {
    static int argc = 1;
    static char name[] = "kc_motion_export_bench";
    static char* argv[] = {name, nullptr};
    if (!QGuiApplication::instance()) new QGuiApplication(argc, argv);
}

// One moving frame with motion blur (four renders), drawn into a 1920 × 1080 frame.
void BM_MovingFrameRender(benchmark::State& state) {
    ensureApplication();
    const MotionPlan& plan = MotionPlan::standard();
    const QImage picture = benchPicture();
    const auto look = benchLook();
    const auto adapted = motion::backgroundSettings(plan.shape, look);
    const QSizeF canvas = motion::MotionLayout::make(adapted, QSizeF(picture.size())).canvasSize;
    const auto levels = motion::makeMotionImageLevels(
        picture, motion::motionOutputScale(canvas, motion::MotionVideoSize::hd));
    const auto base = motion::MotionLayout::make(adapted, QSizeF(levels[0].image.size()));
    const QSize output = motion::motionOutputSize(canvas, motion::MotionVideoSize::hd);
    annotation::AnnotationBackgroundRenderer::LayerCache cache;
    const auto job = motion::makeMotionFrameJob(plan, look, levels, base, true, int(2.6 * 60));
    for (auto _ : state) benchmark::DoNotOptimize(motion::renderMotionFrame(job, output, &cache));
}
// CPU time counts every thread of the process: the warp's row bands run on helper threads.
BENCHMARK(BM_MovingFrameRender)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

// The encoding alone: the standard film's 546 frames of 1920 × 1080 H.264, one picture.
void BM_HdEncode(benchmark::State& state) {
    QImage frame = benchPicture().scaled(1920, 1080);
    platform::FfmpegMovieWriterFactory writers;
    const auto file = std::filesystem::temp_directory_path() / "kc-motion-bench-encode.mp4";
    for (auto _ : state) {
        platform::MovieWriterSettings settings;
        settings.file = file;
        settings.width = 1920;
        settings.height = 1080;
        settings.videoBitRate = motion::motionVideoBitRate(motion::MotionVideoSize::hd, {1920, 1080});
        settings.exportEncoding = platform::MovieExportEncoding{
            .container = platform::MovieExportEncoding::Container::mpeg4,
            .optimizeForNetworkUse = true};
        auto writer = writers.create(settings);
        if (!writer) state.SkipWithError("no writer");
        for (int k = 0; k < 546 && writer; ++k) {
            while (!(*writer)->isReadyForVideo()) std::this_thread::yield();
            (void)(*writer)->appendVideo(frame, k / 60.0);
        }
        if (writer) (void)(*writer)->finish(546 / 60.0);
    }
    std::filesystem::remove(file);
    state.counters["x_real_time"] = benchmark::Counter(
        double(state.iterations()) * 9.1, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_HdEncode)->Unit(benchmark::kSecond)->UseRealTime()->MeasureProcessCPUTime()->Iterations(1);

// The whole hd export of the standard film; x_real_time is seconds of work per film second.
void BM_HdExport(benchmark::State& state) {
    ensureApplication();
    const QImage picture = benchPicture();
    platform::FfmpegMovieWriterFactory writers;
    std::atomic<bool> cancel = false;
    for (auto _ : state) {
        auto film = motion::exportMotionFilm(MotionPlan::standard(), picture, benchLook(),
                                             motion::MotionVideoSize::hd, true, {writers}, cancel, {});
        if (!film) state.SkipWithError("export failed");
        else std::filesystem::remove(*film);
    }
    state.counters["x_real_time"] = benchmark::Counter(
        double(state.iterations()) * 9.1, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_HdExport)->Unit(benchmark::kSecond)->UseRealTime()->MeasureProcessCPUTime()->Iterations(1);

// A song of `seconds` (a slow sweep, AAC) in the temporary folder, made once and kept for
// later runs: an hour of it takes a while to encode.
std::filesystem::path benchSong(int seconds) {
    const auto file = std::filesystem::temp_directory_path() /
                      ("kc-motion-bench-song-" + std::to_string(seconds) + "s.m4a");
    std::error_code error;
    if (std::filesystem::exists(file, error)) return file;
    const auto partial = std::filesystem::path(file).concat(".part.m4a");
    platform::FfmpegAudioFileWriterFactory files;
    platform::AudioFileSettings settings;
    settings.file = partial;
    settings.sampleRate = motion::kMotionMusicRate;
    settings.channelCount = 2;
    auto writer = files.create(settings);
    if (!writer) return {};
    std::vector<float> run(2 * motion::kMotionMusicRate);
    for (int second = 0; second < seconds; ++second) {
        for (int i = 0; i < motion::kMotionMusicRate; ++i) {
            const double t = second + double(i) / motion::kMotionMusicRate;
            run[2 * i] = run[2 * i + 1] = float(0.3 * std::sin(2 * M_PI * (220 + second % 60 * 5) * t));
        }
        if (!(*writer)->append(run)) return {};
    }
    if (!(*writer)->finish()) return {};
    std::filesystem::rename(partial, file, error);
    return error ? std::filesystem::path() : file;
}

// A line of the process's status ("VmRSS", "VmHWM") in MB.
double statusMegabytes(const std::string& key) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with(key + ":")) return std::stod(line.substr(key.size() + 1)) / 1024;
    return 0;
}

// The most memory the process has held since the last call, in MB; each call starts a new
// watch (the kernel's high-water mark is set back to what is held now).
double peakMegabytesSinceLastCall() {
    const double peak = statusMegabytes("VmHWM");
    std::ofstream("/proc/self/clear_refs") << "5";
    return peak;
}

// The whole hd export of the standard film with music under it, from the frames to the mixed
// movie; peak_MB is the process's most resident memory during it, mix_MB what the mix added to
// what was held when it began. Arg: the song's seconds.
void BM_HdExportWithMusic(benchmark::State& state) {
    ensureApplication();
    const QImage picture = benchPicture();
    const auto song = benchSong(int(state.range(0)));
    if (song.empty()) {
        state.SkipWithError("no song");
        return;
    }
    platform::FfmpegMovieWriterFactory writers;
    platform::FfmpegMovieReader movies;
    platform::FfmpegMovieSoundReader sound;
    platform::FfmpegAudioFileWriterFactory audioFiles;
    const motion::MotionSoundtrack soundtrack{song, "Song", double(state.range(0)), std::nullopt};
    std::atomic<bool> cancel = false;
    double peak = 0;
    double mix = 0;
    for (auto _ : state) {
        peakMegabytesSinceLastCall();
        auto film = motion::exportMotionFilm(MotionPlan::standard(), picture, benchLook(),
                                             motion::MotionVideoSize::hd, true, {writers}, cancel, {});
        if (!film) {
            state.SkipWithError("export failed");
            break;
        }
        const double filmPeak = peakMegabytesSinceLastCall();
        const double held = statusMegabytes("VmRSS");
        auto mixed = motion::mixMotionSoundtrack(*film, soundtrack, 0.8, true, 0, {movies, sound, audioFiles});
        std::filesystem::remove(*film);
        if (!mixed) {
            state.SkipWithError("mix failed");
            break;
        }
        std::filesystem::remove(*mixed);
        const double mixPeak = peakMegabytesSinceLastCall();
        peak = std::max({peak, filmPeak, mixPeak});
        mix = std::max(mix, mixPeak - held);
    }
    state.counters["peak_MB"] = peak;
    state.counters["mix_MB"] = mix;
}
BENCHMARK(BM_HdExportWithMusic)->Arg(10)->Arg(3600)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

}  // namespace

// Writing a screen recording: how many 1920 x 1080 frames a second the movie writer encodes
// and stores (H.264 and a stereo AAC track, fragmented) when the frames are ready at once.
// Run it on two cores (taskset -c 0,1) to see what a small machine keeps up with; live
// recording needs 60.
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include "platform/linux/FfmpegMovieWriter.h"
#include "support/TemporaryStorageRoot.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kFrames = 600;

// Sixty frames of desktop-like content: flat panels, a gradient and lines of text, with a window
// sliding across, so consecutive frames differ as a busy screen's do.
const std::vector<QImage>& frames()
{
    static const std::vector<QImage> pictures = [] {
        std::vector<QImage> list;
        for (int i = 0; i < 60; ++i) {
            QImage image(kWidth, kHeight, QImage::Format_RGB32);
            QPainter painter(&image);
            QLinearGradient gradient(0, 0, kWidth, kHeight);
            gradient.setColorAt(0, QColor(40, 70, 120));
            gradient.setColorAt(1, QColor(200, 120, 60));
            painter.fillRect(image.rect(), gradient);
            painter.fillRect(QRect(0, 0, kWidth, 32), QColor(30, 30, 30));
            const QRect window(200 + i * 12, 150 + i * 4, 900, 600);
            painter.fillRect(window, Qt::white);
            // Lines of "text": dark runs of varying length, moving with the window.
            for (int line = 0; line < 30; ++line)
                for (int word = 0; word < 8; ++word)
                    painter.fillRect(window.left() + 20 + word * 105, window.top() + 20 + line * 19,
                                     40 + ((line * 7 + word * 13 + i) % 55), 11,
                                     QColor(20, 20, 20));
            list.push_back(std::move(image));
        }
        return list;
    }();
    return pictures;
}

void BM_MovieWriter1080p(benchmark::State& state)
{
    bench_support::TemporaryStorageRoot folder;
    const auto& pictures = frames();
    std::vector<float> sound(800 * 2, 0.1f);  // 1/60 s of stereo
    platform::FfmpegMovieWriterFactory factory;
    for (auto _ : state) {
        platform::MovieWriterSettings settings;
        settings.file = folder.path() / "screen.mov";
        settings.width = kWidth;
        settings.height = kHeight;
        settings.videoBitRate = 30'000'000;
        settings.audioTracks = {{48000, 2, 192000}};
        auto writer = factory.create(settings);
        if (!writer) {
            state.SkipWithError("the writer could not be made");
            return;
        }
        for (int i = 0; i < kFrames; ++i) {
            // Polls gently, so the waiting takes no core from the encoder.
            while (!(*writer)->isReadyForVideo())
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            (void)(*writer)->appendVideo(pictures[std::size_t(i % 60)], i / 60.0);
            (void)(*writer)->appendAudio(0, sound, i / 60.0);
        }
        if (!(*writer)->finish(kFrames / 60.0)) state.SkipWithError("the movie failed");
    }
    state.counters["frames_per_second"] =
        benchmark::Counter(double(kFrames) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MovieWriter1080p)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace

// A screen recording with the camera: 1920 x 1080 screen frames at 60 a second into the screen
// writer while the camera (FFmpeg's test pattern through the real capture: decode, BGRA,
// mirror) writes 1280 x 720 at 30 a second into "camera.mov", both encoding at once for
// five seconds of real time. Reports the screen frames dropped and the share of camera
// pictures that did not reach the movie. Run it on two cores (taskset -c 0,1).
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include "foundation/Clock.h"
#include "platform/linux/FfmpegCameraCapture.h"
#include "platform/linux/FfmpegMovieReader.h"
#include "platform/linux/FfmpegMovieWriter.h"
#include "recorder/CameraMovieWriter.h"
#include "recorder/ScreenRecordingWriter.h"
#include "support/TemporaryStorageRoot.h"

namespace {

constexpr double kSeconds = 5;

// Thirty desktop-like screens with a window sliding across, so frames differ as a busy
// screen's do.
std::vector<QImage> screens() {
    std::vector<QImage> list;
    for (int i = 0; i < 30; ++i) {
        QImage image(1920, 1080, QImage::Format_RGB32);
        QPainter painter(&image);
        painter.fillRect(image.rect(), QColor(40, 70, 120));
        const QRect window(200 + i * 20, 150 + i * 6, 900, 600);
        painter.fillRect(window, Qt::white);
        for (int line = 0; line < 30; ++line)
            painter.fillRect(window.left() + 20, window.top() + 20 + line * 19,
                             300 + ((line * 37 + i * 11) % 500), 11, QColor(20, 20, 20));
        list.push_back(std::move(image));
    }
    return list;
}

int framesIn(const platform::MovieReader& reader, const std::filesystem::path& file) {
    auto decoder = reader.openFrameDecoder(file, {.maxPixelSize = 64});
    if (!decoder) return 0;
    int count = 0;
    while (true) {
        auto frame = (*decoder)->nextFrame();
        if (!frame || !*frame) return count;
        ++count;
    }
}

void BM_ScreenAndCameraTogether(benchmark::State& state) {
    bench_support::TemporaryStorageRoot folder;
    const auto pictures = screens();
    foundation::SystemClock clock;
    platform::FfmpegMovieWriterFactory factory;
    platform::FfmpegMovieReader reader;
    double screenDropped = 0, cameraShare = 0, cameraWritten = 0;
    for (auto _ : state) {
        recorder::ScreenRecordingWriter screen(factory);
        recorder::CameraMovieWriter camera(factory, reader, clock);
        const auto cameraFile = folder.path() / "camera.mov";
        if (!screen.prepare(folder.path() / "screen.mov", 1920, 1080, {}) ||
            !camera.begin(cameraFile, 1280, 720)) {
            state.SkipWithError("a writer could not be made");
            return;
        }
        platform::FfmpegCameraCapture capture(true);
        std::atomic<int> delivered = 0;
        auto started = capture.start(std::string(platform::kTestPatternCameraID),
                                     [&](const platform::CameraFrame& frame) {
                                         ++delivered;
                                         camera.append(frame.image, frame.uptime);
                                     });
        if (!started) {
            state.SkipWithError("the test pattern did not start");
            return;
        }
        const double start = clock.uptime();
        for (int i = 0;; ++i) {
            const double due = start + i / 60.0;
            if (due > start + kSeconds) break;
            while (clock.uptime() < due)
                std::this_thread::sleep_for(std::chrono::microseconds(500));
            screen.appendVideo(pictures[std::size_t(i % 30)], clock.uptime());
        }
        screen.markEnd(clock.uptime());
        capture.stop();
        screenDropped = screen.droppedFrameCount();
        (void)screen.finish();
        (void)camera.finish();
        const int written = framesIn(reader, cameraFile);
        const double expected = kSeconds * 30;
        cameraWritten = written;
        cameraShare = 100.0 * std::max(0.0, expected - written) / expected;
        state.counters["camera_delivered"] = delivered.load();
    }
    state.counters["screen_dropped"] = screenDropped;
    state.counters["camera_written"] = cameraWritten;
    state.counters["camera_dropped_percent"] = cameraShare;
}
BENCHMARK(BM_ScreenAndCameraTogether)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

// One redraw of the Studio's live preview at 1280 × 720 from a 1920 × 1080 screen picture, on a
// model loaded from a session with a wallpaper backdrop, padding, the card's shadow, the
// pointer and a caption: flat, and inside a tilted zoom. The players are fakes that hand over
// the same picture, or, as while playing, a new one for every redraw (NewPicture); what is
// measured is the canvas's composition of one frame.
// Playing/N: the shown canvas while the model plays a movie of N pictures a second, handed
// over on the wall clock for 3 s (0: the picture holds, only the redraw timer draws); counters: the canvas's redraws a second ("redraws_per_second")
// and the process's processor time over the wall time ("cpu_percent").
// Run pinned to one core with Qt's pool at one thread:
//   QT_THREAD_POOL_MAX_THREADS=1 taskset -c 0 build/bench/kc_studio_preview_bench

#include <time.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QPainter>
#include <QThreadPool>
#include <QTimer>
#include <cmath>
#include <fstream>
#include <memory>

#include <benchmark/benchmark.h>

#include "ForwardingFakePlayer.h"
#include "foundation/AtomicFile.h"
#include "foundation/Clock.h"
#include "foundation/SerialQueue.h"
#include "platform/Defaults.h"
#include "platform/fake/FakeMainThreadPoster.h"
#include "platform/fake/FakeMovieAssetProbe.h"
#include "studio/model/RecordingStudioModel.h"
#include "studio/view/StudioCanvas.h"
#include "support/StudioModelRig.h"
#include "support/GradientPicture.h"

namespace {

namespace fs = std::filesystem;
using namespace studio;

// The fake player, showing one full-size picture.
class PicturePlayer final : public bench_support::ForwardingFakePlayer {
public:
    PicturePlayer(const fs::path& movie, std::shared_ptr<const QImage> picture)
        : ForwardingFakePlayer(movie, 10), m_picture(std::move(picture)) {}
    std::shared_ptr<const QImage> currentFrame() const override { return m_picture; }
    void show(std::shared_ptr<const QImage> picture) { m_picture = std::move(picture); }
    void setFrameHandler(std::function<void()> onFrame) override { m_onFrame = std::move(onFrame); }
    // A new picture handed out, as the playing player does.
    void deliver(std::shared_ptr<const QImage> picture) {
        m_picture = std::move(picture);
        if (m_onFrame) m_onFrame();
    }

private:
    std::shared_ptr<const QImage> m_picture;
    std::function<void()> m_onFrame;
};

std::shared_ptr<const QImage> screenPicture() {
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    for (int x = 0; x < 1920; x += 120) painter.fillRect(x, 0, 120, 1080, QColor::fromHsv((x / 120) * 22 % 360, 160, 230));
    painter.end();
    return std::make_shared<const QImage>(std::move(image));
}

struct Bench : bench_support::StudioModelRig {
    explicit Bench(bool tilted) : StudioModelRig("studio-preview-bench") {
        bench_support::writeGradientPicture(root.path() / "wallpaper.jpg", 1920, 1080, QColor(43, 88, 118),
                                            QColor(78, 67, 118));
        (void)foundation::writeFileAtomically(
            session / "capture.json",
            R"({"version":1,"createdAt":"2025-03-05T13:07:09Z","duration":10,"pixelWidth":1920,"pixelHeight":1080,)"
            R"("pixelScale":1,"pointerSynthesized":true})");
        std::string travel;
        for (int i = 0; i <= 100; ++i) {
            if (i) travel += ",";
            travel += "{\"time\":" + std::to_string(i / 10.0) + ",\"x\":" + std::to_string(400 + i * 10) +
                      ",\"y\":" + std::to_string(300 + i * 5) + "}";
        }
        (void)foundation::writeFileAtomically(session / "input.json", R"({"formatVersion":1,"travel":[)" + travel + "]}");
        const std::string zoom =
            tilted ? R"([{"start":0,"end":10,"zoom":1.6,"anchorMode":"pinnedAnchor","pinnedPoint":[0.4,0.4],"angle":"left"}])"
                   : "[]";
        (void)foundation::writeFileAtomically(
            session / "edit.json",
            R"({"formatVersion":5,"style":{"background":{"customWallpaper":{"path":")" +
                (root.path() / "wallpaper.jpg").string() +
                R"("}},"padding":0.1,"cornerRadius":0.03,"shadow":0.6,"cursorScale":2,"cameraIsVisible":false,)"
                R"("cameraCenterX":0.88,"cameraCenterY":0.8,"cameraSize":0.22,"cameraRoundness":1,"cameraLayout":"bubble",)"
                R"("cameraShrinksDuringZoom":true,"cameraBackgroundBlur":"off","cameraPopOutBackdrop":"none",)"
                R"("cursorSmoothing":"smooth","shadowDistance":0.35,"shadowAngle":30,"shadowBlur":0.5,"cursorStyle":"mac",)"
                R"("zoomFillsFrame":false},"zoomEnabled":true,"zoomCues":)" +
                zoom + R"(,"showsSubtitles":true,"subtitleCues":[{"start":0,"end":10,"text":"Hello from the Studio"}]})");
        probe.setFacts(session / "screen.mov",
                       platform::FakeMovieAssetProbe::movie(session / "screen.mov", 10, 1920, 1080, {2}));
        const auto picture = screenPicture();
        auto player = std::make_unique<PicturePlayer>(session / "screen.mov", picture);
        screen = player.get();
        model = std::make_unique<RecordingStudioModel>(session, services(), std::move(player),
                                                       std::make_unique<PicturePlayer>(session / "camera.mov", picture));
        model->load();
        settle();
        model->seek(2);
        settle();
        canvas = std::make_unique<StudioCanvas>(*model);
    }

    PicturePlayer* screen = nullptr;
    std::unique_ptr<RecordingStudioModel> model;
    std::unique_ptr<StudioCanvas> canvas;
};

void redraw(benchmark::State& state, bool tilted, bool newPictures = false, QSize size = QSize(1280, 720)) {
    Bench bench(tilted);
    if (!bench.model->isLoaded()) {
        state.SkipWithError("the session did not load");
        return;
    }
    bench.canvas->compose(size);  // the renderer is made once, on the first frame
    // Playing: a new picture from the player for every redraw, as a recording at 60 fps gives.
    const std::shared_ptr<const QImage> pictures[2] = {screenPicture(), screenPicture()};
    int next = 0;
    for (auto _ : state) {
        if (newPictures) bench.screen->show(pictures[next++ % 2]);
        bench.canvas->compose(size);
        benchmark::DoNotOptimize(bench.canvas->lastFrame().constBits());
    }
}

void BM_StudioPreviewRedrawFlat(benchmark::State& state) { redraw(state, false); }
BENCHMARK(BM_StudioPreviewRedrawFlat)->Unit(benchmark::kMillisecond);
void BM_StudioPreviewRedrawTilted(benchmark::State& state) { redraw(state, true); }
BENCHMARK(BM_StudioPreviewRedrawTilted)->Unit(benchmark::kMillisecond);
void BM_StudioPreviewRedrawNewPicture(benchmark::State& state) { redraw(state, false, true); }
BENCHMARK(BM_StudioPreviewRedrawNewPicture)->Unit(benchmark::kMillisecond);
// At the size of the preview in a 1920 × 1080 Studio window, whose card is under half the
// screen picture's width: the picture is reduced for every frame.
void BM_StudioPreviewRedrawNewPictureReduced(benchmark::State& state) { redraw(state, false, true, QSize(960, 540)); }
BENCHMARK(BM_StudioPreviewRedrawNewPictureReduced)->Unit(benchmark::kMillisecond);

double processSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + now.tv_nsec / 1e9;
}

void BM_StudioPreviewPlaying(benchmark::State& state) {
    Bench bench(false);
    if (!bench.model->isLoaded()) {
        state.SkipWithError("the session did not load");
        return;
    }
    bench.canvas->resize(1280, 760);
    bench.canvas->show();
    QCoreApplication::processEvents();
    const std::shared_ptr<const QImage> pictures[2] = {screenPicture(), screenPicture()};
    const int rate = int(state.range(0));
    for (auto _ : state) {
        bench.model->play();
        QCoreApplication::processEvents();
        const int redrawsBefore = bench.canvas->redrawCount();
        const double cpuBefore = processSeconds();
        QElapsedTimer wall;
        wall.start();
        int delivered = 0;
        QEventLoop loop;
        QTimer pictureTimer;
        pictureTimer.setTimerType(Qt::PreciseTimer);
        pictureTimer.setSingleShot(true);
        QObject::connect(&pictureTimer, &QTimer::timeout, [&] {
            if (rate > 0) bench.screen->deliver(pictures[delivered++ % 2]);
            const double seconds = wall.nsecsElapsed() / 1e9;
            if (seconds >= 3) {
                loop.quit();
                return;
            }
            const double due = rate > 0 ? double(delivered) / rate : 3.0;
            pictureTimer.start(int(std::max(0.0, std::round((due - seconds) * 1000))));
        });
        pictureTimer.start(0);
        loop.exec();
        const double seconds = wall.nsecsElapsed() / 1e9;
        state.counters["redraws_per_second"] = (bench.canvas->redrawCount() - redrawsBefore) / seconds;
        state.counters["cpu_percent"] = 100 * (processSeconds() - cpuBefore) / seconds;
        bench.model->pause();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_StudioPreviewPlaying)->Arg(0)->Arg(24)->Arg(30)->Arg(60)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// 30 seconds of the Studio's live preview playing at 1920 × 1080 with a cut-out camera, on two
// cores: the canvas composes a frame every 1/60 s on the main thread while the camera pump cuts
// the person out of a 1280 × 720 camera picture that changes 30 times a second, on its worker,
// with the real segmentation. Reported: the share of frames finished later than their 1/60 s
// slot ("late_percent"), the camera pictures made per second ("pictures_per_second") and the
// longest composition ("longest_compose_ms"). Run as it is: it pins itself to two cores.

#include <sched.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QThreadPool>
#include <QTimer>
#include <chrono>
#include <memory>
#include <opencv2/core.hpp>

#include <benchmark/benchmark.h>

#include "ForwardingFakePlayer.h"
#include "foundation/AtomicFile.h"
#include "foundation/Clock.h"
#include "foundation/SerialQueue.h"
#include "platform/Defaults.h"
#include "platform/QtMainThreadPoster.h"
#include "platform/fake/FakeMovieAssetProbe.h"
#include "platform/linux/OpenCvImageAnalysis.h"
#include "studio/model/RecordingStudioModel.h"
#include "studio/view/StudioCanvas.h"
#include "support/TemporaryStorageRoot.h"
#include "support/GradientPicture.h"

namespace {

namespace fs = std::filesystem;
using namespace studio;
using Clock = std::chrono::steady_clock;

// A player that shows one of its pictures, chosen by the wall clock at `framesPerSecond`.
class ClockPlayer final : public bench_support::ForwardingFakePlayer {
public:
    ClockPlayer(const fs::path& movie, std::vector<std::shared_ptr<const QImage>> pictures, double framesPerSecond)
        : ForwardingFakePlayer(movie, 60), m_pictures(std::move(pictures)), m_rate(framesPerSecond) {}
    std::shared_ptr<const QImage> currentFrame() const override {
        const double seconds = std::chrono::duration<double>(Clock::now() - m_start).count();
        return m_pictures[std::size_t(seconds * m_rate) % m_pictures.size()];
    }

private:
    std::vector<std::shared_ptr<const QImage>> m_pictures;
    double m_rate;
    Clock::time_point m_start = Clock::now();
};

std::vector<std::shared_ptr<const QImage>> screenPictures() {
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    for (int x = 0; x < 1920; x += 120) painter.fillRect(x, 0, 120, 1080, QColor::fromHsv((x / 120) * 22 % 360, 160, 230));
    painter.end();
    return {std::make_shared<const QImage>(std::move(image))};
}

// The portrait moved sideways a little from picture to picture, so every one is new.
std::vector<std::shared_ptr<const QImage>> cameraPictures() {
    const QImage portrait = QImage(KC_CUTOUT_PORTRAIT)
                                .scaled(1280, 720, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    std::vector<std::shared_ptr<const QImage>> pictures;
    for (int i = 0; i < 30; ++i) {
        QImage picture(portrait.size(), QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::black);
        QPainter painter(&picture);
        painter.drawImage(QPoint((i % 10) - 5, 0), portrait);
        painter.end();
        pictures.push_back(std::make_shared<const QImage>(std::move(picture)));
    }
    return pictures;
}

struct Session {
    Session() {
        session = root.path() / "2025-03-05-14-07-09.zephyrsnaprec";
        fs::create_directories(session);
        (void)foundation::writeFileAtomically(session / "screen.mov", "movie");
        (void)foundation::writeFileAtomically(session / "camera.mov", "movie");
        bench_support::writeGradientPicture(root.path() / "wallpaper.jpg", 2560, 1440, QColor(43, 88, 118),
                                            QColor(78, 67, 118));
        (void)foundation::writeFileAtomically(
            session / "capture.json",
            R"({"version":1,"createdAt":"2025-03-05T13:07:09Z","duration":60,"pixelWidth":1920,"pixelHeight":1080,)"
            R"("pixelScale":1})");
        (void)foundation::writeFileAtomically(
            session / "edit.json",
            R"({"formatVersion":5,"style":{"background":{"customWallpaper":{"path":")" +
                (root.path() / "wallpaper.jpg").string() +
                R"("}},"padding":0.1,"cornerRadius":0.03,"shadow":0.6,)"
            R"("cameraIsVisible":true,"cameraCenterX":0.84,"cameraCenterY":0.74,"cameraSize":0.3,"cameraRoundness":1,)"
            R"("cameraLayout":"cutout","cameraShrinksDuringZoom":true,"cameraBackgroundBlur":"off",)"
            R"("cameraPopOutBackdrop":"none","cursorStyle":"mac","zoomFillsFrame":false},"zoomEnabled":true,)"
            R"("zoomCues":[]})");
        probe.setFacts(session / "screen.mov",
                       platform::FakeMovieAssetProbe::movie(session / "screen.mov", 60, 1920, 1080, {2}));
        probe.setFacts(session / "camera.mov",
                       platform::FakeMovieAssetProbe::movie(session / "camera.mov", 60, 1280, 720, {}));
        StudioModelServices services{clock, clock, platform::mainThreadPoster(), queue, probe, defaults};
        services.temporaryFolder = root.path();
        services.imageAnalysis = &analysis;
        model = std::make_unique<RecordingStudioModel>(
            session, services, std::make_unique<ClockPlayer>(session / "screen.mov", screenPictures(), 60),
            std::make_unique<ClockPlayer>(session / "camera.mov", cameraPictures(), 30));
        model->load();
        settle([&] { return model->isLoaded(); });
        model->seek(2);
        canvas = std::make_unique<StudioCanvas>(*model);
        canvas->resize(1920, 1080);
    }

    template <typename Done>
    void settle(Done done) {
        for (int round = 0; round < 200 && !done(); ++round) {
            queue.drain();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
    }

    bench_support::TemporaryStorageRoot root;
    fs::path session;
    foundation::FakeClock clock;
    platform::FakeMovieAssetProbe probe;
    platform::Defaults defaults{root.path() / "settings.json"};
    platform::OpenCvImageAnalysis analysis;
    foundation::SerialQueue queue{"studio-cutout-bench"};
    std::unique_ptr<RecordingStudioModel> model;
    std::unique_ptr<StudioCanvas> canvas;
};

void BM_StudioCutoutPlayback(benchmark::State& state) {
    Session bench;
    if (!bench.model->isLoaded() || !bench.canvas->cameraPump()) {
        state.SkipWithError("the session did not load with a camera");
        return;
    }
    const QSize pixels(1920, 1080);
    const auto slot = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / 60));
    const auto length = std::chrono::seconds(state.range(0));
    for (auto _ : state) {
        bench.canvas->compose(pixels);  // the renderer is made, and the pump started
        const int picturesBefore = bench.canvas->cameraPump()->pictureCount();
        int frames = 0;
        int late = 0;
        Clock::duration longest{};
        const Clock::time_point start = Clock::now();
        Clock::time_point due = start;
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            const Clock::time_point began = Clock::now();
            bench.canvas->compose(pixels);
            const Clock::time_point ended = Clock::now();
            longest = std::max(longest, ended - began);
            ++frames;
            if (ended > due + slot) ++late;
            due += slot;
            // A frame that ran past its successor's slot makes that one late too.
            while (due + slot < ended) {
                due += slot;
                ++frames;
                ++late;
            }
            if (ended - start >= length) {
                loop.quit();
                return;
            }
            timer.start(int(std::max<long long>(0, std::chrono::duration_cast<std::chrono::milliseconds>(
                                                        due - Clock::now()).count())));
        });
        timer.start(0);
        loop.exec();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        const int pictures = bench.canvas->cameraPump()->pictureCount() - picturesBefore;
        state.counters["late_percent"] = 100.0 * late / std::max(1, frames);
        state.counters["pictures_per_second"] = pictures / seconds;
        state.counters["longest_compose_ms"] = std::chrono::duration<double, std::milli>(longest).count();
        state.counters["frames"] = frames;
    }
}
BENCHMARK(BM_StudioCutoutPlayback)->Arg(30)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// This thread and the ones it makes on the first two processors it may use.
void pinToTwoCores() {
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return;
    cpu_set_t two;
    CPU_ZERO(&two);
    int taken = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE && taken < 2; ++cpu) {
        if (CPU_ISSET(cpu, &allowed)) {
            CPU_SET(cpu, &two);
            ++taken;
        }
    }
    sched_setaffinity(0, sizeof two, &two);
}

}  // namespace

int main(int argc, char** argv) {
    pinToTwoCores();
    cv::setNumThreads(0);  // OpenCV on the calling thread: the pump's worker
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

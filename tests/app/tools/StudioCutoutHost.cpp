// The Studio window on the real players and the real person segmentation, for the desktop test
// of the live camera cut-out: it opens a recording session folder, plays it once loaded, and
// watches the segmentation from the side: every person mask asked for is counted, with the ones
// asked on the main thread apart.
//
// Usage: kc_studio_cutout_host SESSION_FOLDER STATUS_FILE
// Every 100 ms it rewrites STATUS_FILE with one line of key=value pairs a script reads: loaded,
// playing, time, running (the camera pump), pictures (camera pictures made), masks (masks asked
// for), masks_on_main, longest_paint_ms (the preview's longest paint since playback began),
// no_person (the preview says "No person found").

#include <QApplication>
#include <QFile>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <filesystem>
#include <memory>

#include "foundation/Clock.h"
#include "foundation/SerialQueue.h"
#include "platform/Defaults.h"
#include "platform/ImageAnalysis.h"
#include "platform/QtMainThreadPoster.h"
#include "platform/QtScheduler.h"
#include "platform/linux/FfmpegMovieAssetProbe.h"
#include "platform/linux/FfmpegMoviePlayer.h"
#include "platform/linux/LoadedBackends.h"
#include "platform/linux/PulseAudioOutput.h"
#include "recorder/StudioProjectRegistry.h"
#include "studio/model/RecordingStudioModel.h"
#include "studio/view/RecordingStudioWindow.h"

namespace {

namespace fs = std::filesystem;

// The program's segmentation, counting who asks.
class WatchedImageAnalysis final : public platform::ImageAnalysis {
public:
    explicit WatchedImageAnalysis(std::unique_ptr<platform::ImageAnalysis> real) : m_real(std::move(real)) {}

    std::optional<QImage> personMask(const QImage& image, platform::PersonSegmentationQuality quality) override {
        ++masks;
        if (QThread::currentThread() == QCoreApplication::instance()->thread()) ++masksOnMain;
        return m_real->personMask(image, quality);
    }
    platform::PictureSaliency saliency(const QImage& image) override { return m_real->saliency(image); }

    std::atomic<int> masks{0};
    std::atomic<int> masksOnMain{0};

private:
    std::unique_ptr<platform::ImageAnalysis> m_real;
};

void writeStatus(const QString& path, const QString& line) {
    QFile file(path + ".part");
    if (!file.open(QIODevice::WriteOnly)) return;
    file.write(line.toUtf8());
    file.close();
    QFile::remove(path);
    file.rename(path);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc < 3) return 2;
    const fs::path session = argv[1];
    const QString statusFile = QString::fromLocal8Bit(argv[2]);
    platform::QtScheduler scheduler;
    foundation::SystemClock clock;
    platform::FfmpegMovieAssetProbe probe;
    recorder::StudioProjectRegistry registry;
    foundation::SerialQueue queue{"studio-cutout-host"};
    platform::Defaults defaults(session.parent_path() / "settings.json");
    WatchedImageAnalysis analysis(platform::makeLoadedImageAnalysis());

    studio::RecordingStudioEnvironment environment{
        .makeModel =
            [&](const fs::path& url) {
                studio::StudioModelServices services{clock, scheduler, platform::mainThreadPoster(), queue, probe, defaults};
                services.registry = &registry;
                services.temporaryFolder = session.parent_path();
                services.imageAnalysis = &analysis;
                const auto player = [&] {
                    return std::make_unique<platform::FfmpegMoviePlayer>(
                        platform::mainThreadPoster(), scheduler,
                        []() -> std::unique_ptr<platform::AudioOutput> {
                            return std::make_unique<platform::PulseAudioOutput>();
                        },
                        platform::FfmpegMoviePlayer::Options{});
                };
                return std::make_unique<studio::RecordingStudioModel>(url, std::move(services), player(), player());
            },
        .defaults = defaults,
    };
    auto window = std::make_unique<studio::RecordingStudioWindow>(environment, session);
    window->resize(1440, 900);
    window->move(0, 0);
    window->show();

    studio::RecordingStudioModel& model = window->model();
    studio::StudioCanvas* canvas = window->canvas();
    bool started = false;
    QTimer status;
    status.setInterval(100);
    QObject::connect(&status, &QTimer::timeout, [&] {
        if (!started && model.isLoaded()) {
            // The paints of the first layout (fonts, the wallpaper) are not playback's.
            canvas->resetLongestPaint();
            model.play();
            started = true;
        }
        const auto* pump = canvas->cameraPump();
        writeStatus(statusFile,
                    QString("loaded=%1 playing=%2 time=%3 running=%4 pictures=%5 masks=%6 masks_on_main=%7 "
                            "longest_paint_ms=%8 no_person=%9 error=%10\n")
                        .arg(model.isLoaded())
                        .arg(model.isPlaying())
                        .arg(model.currentTime(), 0, 'f', 3)
                        .arg(pump && pump->isRunning())
                        .arg(pump ? pump->pictureCount() : 0)
                        .arg(analysis.masks.load())
                        .arg(analysis.masksOnMain.load())
                        .arg(std::chrono::duration<double, std::milli>(canvas->longestPaint()).count(), 0, 'f', 2)
                        .arg(canvas->noPersonHint()->isVisible())
                        .arg(QString::fromStdString(model.loadError().value_or("")).replace(' ', '_')));
    });
    status.start();
    const int code = QApplication::exec();
    model.tearDown();
    return code;
}

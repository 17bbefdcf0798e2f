// The Studio's exports on the real FFmpeg renderer, encoder and sound exporter: a recording made
// by the ffmpeg command, exported into a temporary export folder.

#include <gtest/gtest.h>

#include <QImage>

#include "platform/fake/FakeImageAnalysis.h"
#include "studio/model/FfmpegStudioExports.h"
#include "studio/model/StudioModelHarness.h"

namespace studio::testing {
namespace {

using State = RecordingStudioExportState;

class StudioExportFfmpegTest : public StudioModelTest {
protected:
    StudioExportFfmpegTest() { useProbe(ffmpeg.probe); }
    void TearDown() override {
        model.reset();
        ffmpeg.drain();
        StudioModelTest::TearDown();
    }

    RecordingStudioModel& openDemo() {
        model = ffmpeg.makeDemo(86, services());
        model->load();
        settle();
        EXPECT_TRUE(model->isLoaded()) << model->loadError().value_or("");
        return *model;
    }

    // Runs the exports and what they post until the state leaves `exporting`.
    void waitFor(const std::function<const State&()>& state) {
        for (int round = 0; round < 200 && state().kind == State::Kind::exporting; ++round) {
            settle();
            ffmpeg.drain();
            poster.drain();
        }
    }

    double lengthOf(const fs::path& file) {
        const auto facts = ffmpeg.probe.probeAsset(file);
        return facts ? facts->duration : -1;
    }

    FfmpegStudioExports ffmpeg{[this] { return root(); }};
};

TEST_F(StudioExportFfmpegTest, APartAMovieOfItsLengthThenSoundAndAGIF) {
    RecordingStudioModel& studio = openDemo();
    VideoCompressionSettings settings = studio.exportSettings();
    settings.container = VideoExportContainer::mp4;
    settings.speed = VideoCompressionSpeed::ultrafast;
    settings.frameRate = VideoExportFrameRate::fps30;
    studio.exportVideo(settings, TimeRange{5.4, 83.5}, false);
    waitFor([&]() -> const State& { return studio.exportState(); });
    const fs::path movie = root() / "Exports" / "Demo (0.05\u20131.24).mp4";
    ASSERT_EQ(studio.exportState(), State::finished(movie)) << studio.exportState().message;
    EXPECT_NEAR(lengthOf(movie), 78.1, 0.1);

    for (const auto format : {RecordingAudioFormat::m4a, RecordingAudioFormat::wav}) {
        studio.setAudioExportFormat(format);
        studio.exportAudio();
        waitFor([&]() -> const State& { return studio.audioExportState(); });
        const fs::path sound = root() / "Exports" / ("Demo." + std::string(rawValue(format)));
        ASSERT_EQ(studio.audioExportState(), State::finished(sound)) << studio.audioExportState().message;
        EXPECT_NEAR(lengthOf(sound), 86, 0.1);
    }

    studio.exportAnimatedImage({VideoCompressionResolution::p480, GIFExportOptions::FrameRate::fps10,
                                GIFExportOptions::Kind::gif},
                               TimeRange{65, 67}, true);
    waitFor([&]() -> const State& { return studio.exportState(); });
    const fs::path gif = root() / "Exports" / "Demo (1.05\u20131.07).gif";
    ASSERT_EQ(studio.exportState(), State::finished(gif)) << studio.exportState().message;
    EXPECT_EQ(readFile(gif).substr(0, 6), "GIF89a");
    EXPECT_TRUE(fs::is_empty(root() / "renders"));
}

// The camera's person is found in the exported film as in the preview: a cut-out camera shows
// only the person where a plain bubble shows the whole picture, and a blurred background is
// blurred. The person here is the right half of the camera picture.
TEST_F(StudioExportFfmpegTest, TheCameraIsCutOutAndItsBackgroundBlurredInTheMovie) {
    platform::FakeImageAnalysis analysis;
    QImage person(256, 144, QImage::Format_Grayscale8);
    person.fill(0);
    for (int y = 0; y < person.height(); ++y)
        for (int x = person.width() / 2; x < person.width(); ++x) person.scanLine(y)[x] = 255;
    analysis.setMask(person);
    imageAnalysis = &analysis;

    struct Case {
        const char* name;
        std::string camera;  // the lavfi source of the camera movie
        RecordingCameraLayout layout;
        RecordingCameraBackgroundBlur blur;
        UnitPoint center;
        double size;
    };
    const Case cases[] = {
        {"cut out", "color=c=magenta:s=320x180:r=30", RecordingCameraLayout::cutout, RecordingCameraBackgroundBlur::off,
         {0.5, 0.6}, 0.6},
        {"background blurred",
         "nullsrc=s=320x180:r=30,format=rgb24,geq=r='255*mod(floor(X/8)+floor(Y/8),2)':g=0:b='255*mod(floor(X/8)+floor(Y/8),2)'",
         RecordingCameraLayout::bubble, RecordingCameraBackgroundBlur::strong, {0.5, 0.5}, 0.9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model.reset();
        std::error_code ignored;
        fs::remove_all(root() / "Exports", ignored);
        model = ffmpeg.makeDemo(3, services());
        ASSERT_TRUE(runFfmpeg("-f lavfi -i \"" + c.camera + "\" -t 3 -c:v libx264 -preset ultrafast "
                              "-pix_fmt yuv444p -qp 0 \"" + (model->sessionURL() / "camera.mov").string() + "\""));
        model->load();
        settle();
        ASSERT_TRUE(model->hasCameraVideo());
        RecordingStudioStyle style = model->style();
        style.padding = 0;
        style.cornerRadius = 0;
        style.shadow = 0;
        style.camera.isVisible = true;
        style.camera.layout = c.layout;
        style.camera.backgroundBlur = c.blur;
        style.camera.center = c.center;
        style.camera.size = c.size;
        style.camera.roundness = 0;
        style.camera.mirrored = false;
        style.camera.shrinksDuringZoom = false;
        model->setStyle(style);
        VideoCompressionSettings settings = model->exportSettings();
        settings.container = VideoExportContainer::mp4;
        settings.frameRate = VideoExportFrameRate::fps30;
        model->exportVideo(settings, std::nullopt, false);
        waitFor([&]() -> const State& { return model->exportState(); });
        const fs::path movie = root() / "Exports" / "Demo.mp4";
        ASSERT_EQ(model->exportState(), State::finished(movie)) << model->exportState().message;

        const fs::path still = root() / "still.png";
        ASSERT_TRUE(runFfmpeg("-ss 1.5 -i \"" + movie.string() + "\" -frames:v 1 \"" + still.string() + "\""));
        const QImage frame = QImage(QString::fromStdString(still.string())).convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(frame.size(), QSize(160, 90));
        // The mean colour and the spread of a patch of the bubble left and right of its middle.
        const auto patch = [&](int x0, int y0) {
            double sum[3] = {}, squares = 0;
            const int n = 8 * 8;
            for (int y = y0; y < y0 + 8; ++y)
                for (int x = x0; x < x0 + 8; ++x) {
                    const QColor p = frame.pixelColor(x, y);
                    sum[0] += p.red();
                    sum[1] += p.green();
                    sum[2] += p.blue();
                    squares += double(p.red()) * p.red();
                }
            const double meanRed = sum[0] / n;
            return std::tuple{QColor(int(sum[0] / n), int(sum[1] / n), int(sum[2] / n)),
                              std::sqrt(std::max(0.0, squares / n - meanRed * meanRed))};
        };
        const auto [left, leftSpread] = patch(58, 50);
        const auto [right, rightSpread] = patch(94, 50);
        const auto isMagenta = [](QColor p) { return p.red() > 190 && p.green() < 70 && p.blue() > 190; };
        if (c.layout == RecordingCameraLayout::cutout) {
            EXPECT_TRUE(isMagenta(right)) << right.name().toStdString();
            EXPECT_FALSE(isMagenta(left)) << "the background of the cut-out shows: " << left.name().toStdString();
        } else {
            EXPECT_GT(rightSpread, 60) << "the person stays sharp";
            EXPECT_LT(leftSpread, 30) << "the background is blurred";
        }
    }
}

}  // namespace
}  // namespace studio::testing

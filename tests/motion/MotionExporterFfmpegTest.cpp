// Films written through the FFmpeg movie writer and read back by ffprobe and ffmpeg.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include "MotionTestPictures.h"
#include "annotation/editor/look/LayerCache.h"
#include "foundation/TempFolder.h"
#include "motion/MotionCameraPath.h"
#include "motion/MotionExporter.h"
#include "motion/MotionFrameRenderer.h"
#include "platform/linux/FfmpegMovieWriter.h"
#include "support/GuiApplication.h"
#include "support/ScreenMovieChecker.h"

namespace motion {
namespace {

namespace fs = std::filesystem;
using testing_support::quotedPath;
using testing_support::runCommand;

// The first video stream's fields, as ffprobe names them.
std::map<std::string, std::string> probeVideo(const fs::path& file) {
    std::map<std::string, std::string> values;
    std::istringstream lines(runCommand(
        "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
        "stream=codec_name,codec_tag_string,width,height,r_frame_rate,nb_read_frames,"
        "color_primaries,color_transfer,color_space:format=duration -of default=nw=1 " +
        quotedPath(file)));
    for (std::string line; std::getline(lines, line);) {
        const auto equals = line.find('=');
        if (equals != std::string::npos) values[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return values;
}

// Frame `index` of the movie decoded to 8-bit RGB.
QImage decodedFrame(const fs::path& file, int index, QSize size) {
    const std::string raw = runCommand("ffmpeg -v error -i " + quotedPath(file) +
                                       " -vf \"select=eq(n\\," + std::to_string(index) +
                                       ")\" -frames:v 1 -f rawvideo -pix_fmt rgb24 -");
    QImage image(size, QImage::Format_RGB888);
    if (raw.size() != std::size_t(size.width()) * size.height() * 3) return {};
    for (int y = 0; y < size.height(); ++y)
        std::memcpy(image.scanLine(y), raw.data() + std::size_t(y) * size.width() * 3,
                    std::size_t(size.width()) * 3);
    return image;
}

double psnr(const QImage& a, const QImage& b) {
    const QImage x = a.convertToFormat(QImage::Format_RGB888);
    const QImage y = b.convertToFormat(QImage::Format_RGB888);
    double squares = 0;
    for (int row = 0; row < x.height(); ++row) {
        const uchar* p = x.constScanLine(row);
        const uchar* q = y.constScanLine(row);
        for (int i = 0; i < x.width() * 3; ++i) squares += (p[i] - q[i]) * (p[i] - q[i]);
    }
    const double mean = squares / (double(x.width()) * x.height() * 3);
    return mean == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mean);
}

class MotionExporterFfmpeg : public ::testing::Test {
protected:
    void SetUp() override { test_support::ensureGuiApplication(); }

    std::expected<fs::path, MotionExportError> film(const MotionPlan& plan, MotionVideoSize size,
                                                     const std::function<void(double)>& progress = {}) {
        return exportMotionFilm(plan, m_picture, m_look, size, false, {m_writers}, m_cancel,
                                progress);
    }

    QImage m_picture = test_pictures::interfacePicture(2400, 1350);
    annotation::AnnotationBackgroundSettings m_look = test_pictures::gradientFilmLook();
    platform::FfmpegMovieWriterFactory m_writers;
    std::atomic<bool> m_cancel = false;
};

TEST_F(MotionExporterFfmpeg, StandardFilmInHd) {
    MotionPlan plan = MotionPlan::standard();
    plan.shape = MotionShape::wide;
    const auto movie = film(plan, MotionVideoSize::hd);
    ASSERT_TRUE(movie) << describe(movie.error());
    auto video = probeVideo(*movie);
    EXPECT_EQ(video["codec_name"], "h264");
    EXPECT_EQ(video["width"], "1920");
    EXPECT_EQ(video["height"], "1080");
    EXPECT_EQ(video["r_frame_rate"], "60/1");
    EXPECT_EQ(video["nb_read_frames"], "546");
    EXPECT_EQ(video["color_primaries"], "bt709");
    EXPECT_EQ(video["color_transfer"], "bt709");
    EXPECT_EQ(video["color_space"], "bt709");
    EXPECT_NEAR(std::stod(video["duration"]), 9.1, 0.02);

    // What the movie shows is what the renderer drew: an opening frame, a move, a hold.
    const QSize output(1920, 1080);
    const auto adapted = backgroundSettings(plan.shape, m_look);
    const double scale = motionOutputScale(MotionLayout::make(adapted, QSizeF(m_picture.size())).canvasSize,
                                           MotionVideoSize::hd);
    const auto levels = makeMotionImageLevels(m_picture, scale);
    const MotionLayout base = MotionLayout::make(adapted, QSizeF(levels[0].image.size()));
    annotation::AnnotationBackgroundRenderer::LayerCache cache;
    for (const int k : {20, 190, 300}) {
        const auto rendered =
            renderMotionFrame(makeMotionFrameJob(plan, m_look, levels, base, false, k), output, &cache);
        ASSERT_TRUE(rendered);
        const QImage decoded = decodedFrame(*movie, k, output);
        ASSERT_FALSE(decoded.isNull()) << k;
        EXPECT_GE(psnr(*rendered, decoded), 35) << "frame " << k;
    }
    fs::remove(*movie);
}

TEST_F(MotionExporterFfmpeg, HalfSecondInUhdAndEmptyPlan) {
    MotionPlan plan = MotionPlan::standard();
    plan.opening = MotionOpening::none;
    plan.shots.resize(1);
    plan.shots[0].hold = 0.5;
    plan.shape = MotionShape::wide;
    // "4K" of a screenshot of half its size is still 4K.
    m_picture = test_pictures::interfacePicture(1920, 1080);
    const auto movie = film(plan, MotionVideoSize::uhd);
    ASSERT_TRUE(movie) << describe(movie.error());
    auto video = probeVideo(*movie);
    EXPECT_EQ(video["codec_name"], "hevc");
    EXPECT_EQ(video["codec_tag_string"], "hvc1");
    EXPECT_EQ(video["width"], "3840");
    EXPECT_EQ(video["height"], "2160");
    EXPECT_EQ(video["nb_read_frames"], "30");
    fs::remove(*movie);

    m_picture = test_pictures::interfacePicture(480, 270);
    const auto empty = film(MotionPlan{}, MotionVideoSize::hd);
    ASSERT_TRUE(empty) << describe(empty.error());
    EXPECT_EQ(probeVideo(*empty)["nb_read_frames"], "1");
    fs::remove(*empty);
}

TEST_F(MotionExporterFfmpeg, CancelLeavesNoFile) {
    m_picture = test_pictures::interfacePicture(480, 270);
    const auto movie = film(MotionPlan::standard(), MotionVideoSize::hd, [&](double) {
        m_cancel = true;
    });
    ASSERT_FALSE(movie);
    EXPECT_EQ(movie.error().kind, MotionExportError::Kind::cancelled);
    const auto folder = foundation::privateTempFolder();
    ASSERT_TRUE(folder);
    for (const auto& entry : fs::directory_iterator(*folder))
        EXPECT_FALSE(entry.path().filename().string().starts_with("Kestrel Capture Motion "))
            << entry.path();
}

// Any picture makes a film of the size chosen: one of a few pixels too, in both sizes; one too
// thin for a film in its own shape films in the tall video's shape, as it does when that shape
// is chosen.
TEST_F(MotionExporterFfmpeg, APictureOfAFewPixelsStillMakesAFilm) {
    MotionPlan plan = MotionPlan::standard();
    plan.shots.resize(1);
    plan.opening = MotionOpening::none;
    plan.shots[0].hold = 0.2;
    m_look = {};
    for (const QSize picture : {QSize(1, 1), QSize(2, 3), QSize(40, 20)}) {
        for (const MotionVideoSize size : {MotionVideoSize::hd, MotionVideoSize::uhd}) {
            SCOPED_TRACE(testing::Message() << picture.width() << "×" << picture.height() << (size == MotionVideoSize::hd ? " hd" : " uhd"));
            m_picture = test_pictures::interfacePicture(picture.width(), picture.height());
            const auto movie = film(plan, size);
            ASSERT_TRUE(movie) << describe(movie.error());
            auto video = probeVideo(*movie);
            EXPECT_EQ(std::min(std::stoi(video["width"]), std::stoi(video["height"])), videoFormat(size).shortSide);
            EXPECT_EQ(video["nb_read_frames"], "12");
            fs::remove(*movie);
        }
    }
    // A picture far thinner than any video: "Auto" gives it the tall video's shape.
    m_picture = test_pictures::interfacePicture(2, 4000);
    const auto thin = film(plan, MotionVideoSize::hd);
    ASSERT_TRUE(thin) << describe(thin.error());
    auto video = probeVideo(*thin);
    EXPECT_EQ(video["width"], "1080");
    EXPECT_EQ(video["height"], "1920");
    fs::remove(*thin);
    plan.shape = MotionShape::tall;
    const auto shaped = film(plan, MotionVideoSize::hd);
    ASSERT_TRUE(shaped) << describe(shaped.error());
    fs::remove(*shaped);
}

}  // namespace
}  // namespace motion

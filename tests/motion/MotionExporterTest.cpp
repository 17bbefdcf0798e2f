#include <gtest/gtest.h>

#include <QColor>
#include <atomic>
#include <filesystem>
#include <vector>

#include "MotionTestPictures.h"
#include "foundation/TempFolder.h"
#include "motion/MotionExporter.h"
#include "platform/fake/FakeMovieWriter.h"
#include "support/GuiApplication.h"

namespace motion {
namespace {

namespace fs = std::filesystem;
using platform::MovieWriteError;
using Kind = MotionExportError::Kind;

// The films the exporter left in the private temporary folder.
std::vector<fs::path> leftoverFilms() {
    std::vector<fs::path> films;
    const auto folder = foundation::privateTempFolder();
    if (!folder) return films;
    for (const auto& entry : fs::directory_iterator(*folder)) {
        if (entry.path().filename().string().starts_with("Kestrel Capture Motion "))
            films.push_back(entry.path());
    }
    return films;
}

// "1080p" and "4K" give 1080 and 2160 on the film's shorter side, whatever the canvas's size:
// a smaller canvas is enlarged to it. Only the codec's limits (H.264: 4096 a side, HEVC: 8192)
// take a very long canvas below it. Sides are even.
TEST(MotionExporter, OutputSizeAndRate) {
    struct Case {
        QSizeF canvas;
        MotionVideoSize size;
        QSize output;
    };
    const Case cases[] = {
        {{2400, 1350}, MotionVideoSize::hd, {1920, 1080}},
        {{7680, 4320}, MotionVideoSize::uhd, {3840, 2160}},
        {{2160, 2700}, MotionVideoSize::hd, {1080, 1350}},   // 4:5
        {{1440, 2560}, MotionVideoSize::hd, {1080, 1920}},   // 9:16
        {{1440, 2560}, MotionVideoSize::uhd, {2160, 3840}},
        {{2000, 2000}, MotionVideoSize::hd, {1080, 1080}},
        {{2092, 1252}, MotionVideoSize::hd, {1804, 1080}},   // a 1920 × 1080 screenshot with its look
        {{2092, 1252}, MotionVideoSize::uhd, {3608, 2160}},  // enlarged: 3609.2 is written 3608
        {{1920, 1080}, MotionVideoSize::uhd, {3840, 2160}},
        {{801, 601}, MotionVideoSize::hd, {1438, 1080}},
        {{1.2, 1.2}, MotionVideoSize::hd, {1080, 1080}},
        {{44, 22}, MotionVideoSize::uhd, {4320, 2160}},
        {{4000, 100}, MotionVideoSize::hd, {4096, 102}},     // H.264's longest side
        {{8000, 1000}, MotionVideoSize::uhd, {8192, 1024}},  // HEVC's
    };
    for (const Case& c : cases) {
        EXPECT_EQ(motionOutputSize(c.canvas, c.size), c.output)
            << c.canvas.width() << " × " << c.canvas.height() << (c.size == MotionVideoSize::hd ? " hd" : " uhd");
    }
    EXPECT_EQ(motionVideoBitRate(MotionVideoSize::hd, {1920, 1080}), 24'883'200);
    EXPECT_EQ(motionVideoBitRate(MotionVideoSize::uhd, {3840, 2160}), 59'719'680);
    EXPECT_EQ(videoFormat(MotionVideoSize::uhd).codec, platform::MovieExportEncoding::Codec::hevc);
}

TEST(MotionExporter, FrameCountAndBatches) {
    EXPECT_EQ(motionFrameCount(MotionPlan::standard().totalDuration()), 546);
    EXPECT_EQ(motionFrameCount(1.1 + 2.0 + 1.0 + 1.4 + 1.0 + 1.4 + 1.0 + 0.2), 546);  // 9.1 by sums
    EXPECT_EQ(motionFrameCount(0), 1);
    EXPECT_EQ(motionFrameCount(0.5), 30);
    EXPECT_EQ(motionFrameCount(0.51), 31);
    EXPECT_EQ(motionBatchSize(1), 2);
    EXPECT_EQ(motionBatchSize(2), 2);
    EXPECT_EQ(motionBatchSize(4), 3);
    EXPECT_EQ(motionBatchSize(16), 8);

    EXPECT_EQ(describe({Kind::couldNotStart, {}, {}}), "The movie couldn't be started.");
    EXPECT_EQ(describe({Kind::frameFailed, {}, {}}), "A frame couldn't be drawn.");
    EXPECT_EQ(describe({Kind::writerFailed, {}, {}}), "The movie couldn't be written.");
    EXPECT_EQ(describe({Kind::writerFailed, MovieWriteError::DiskFull, {}}),
              platform::describe(MovieWriteError::DiskFull));
}

class MotionExporterRun : public ::testing::Test {
protected:
    void SetUp() override { test_support::ensureGuiApplication(); }

    std::expected<fs::path, MotionExportError> run(const MotionPlan& plan) {
        const MotionExportServices services{m_writers, "ultrafast", 3};
        return exportMotionFilm(plan, m_picture, m_look, MotionVideoSize::hd, true, services,
                                m_cancel, [&](double fraction) {
                                    m_progress.push_back(fraction);
                                    if (m_onProgress) m_onProgress();
                                });
    }

    QImage m_picture = test_pictures::interfacePicture(240, 135);
    annotation::AnnotationBackgroundSettings m_look = test_pictures::gradientFilmLook();
    platform::FakeMovieWriterFactory m_writers;
    std::atomic<bool> m_cancel = false;
    std::vector<double> m_progress;
    std::function<void()> m_onProgress;
};

TEST_F(MotionExporterRun, AppendsEveryFrameInOrder) {
    MotionPlan plan = MotionPlan::standard();
    plan.shots.resize(2);
    const int frames = motionFrameCount(plan.totalDuration());
    const auto film = run(plan);
    ASSERT_TRUE(film) << describe(film.error());
    ASSERT_EQ(m_writers.logs.size(), 1u);
    const auto& log = *m_writers.logs[0];
    EXPECT_TRUE(log.finished);
    EXPECT_DOUBLE_EQ(*log.endTime, frames / 60.0);
    EXPECT_EQ(log.settings.exportEncoding->container,
              platform::MovieExportEncoding::Container::mpeg4);
    EXPECT_TRUE(log.settings.exportEncoding->optimizeForNetworkUse);
    EXPECT_EQ(QSize(log.settings.width, log.settings.height), log.video.front().frame.size());
    ASSERT_EQ(int(log.video.size()), frames);
    for (int k = 0; k < frames; ++k) EXPECT_DOUBLE_EQ(log.video[k].time, k / 60.0);
    EXPECT_EQ(m_progress.back(), 1.0);
    EXPECT_EQ(int(m_progress.size()), (frames + 2) / 3);
    EXPECT_TRUE(std::ranges::is_sorted(m_progress));
    EXPECT_EQ(film->parent_path(), *foundation::privateTempFolder());
    fs::remove(*film);
}

TEST_F(MotionExporterRun, PlanWithoutShotsGivesOneFrame) {
    const auto film = run(MotionPlan{});
    ASSERT_TRUE(film);
    EXPECT_EQ(m_writers.logs[0]->video.size(), 1u);
    fs::remove(*film);
}

TEST_F(MotionExporterRun, FailuresLeaveNoFile) {
    // Cancelled after the first batch; cancelled while the writer is busy; a refused append;
    // a writer that can't close the movie.
    m_onProgress = [&] { m_cancel = true; };
    auto film = run(MotionPlan::standard());
    ASSERT_FALSE(film);
    EXPECT_EQ(film.error().kind, Kind::cancelled);
    EXPECT_TRUE(m_writers.logs.back()->cancelled);
    EXPECT_EQ(m_writers.logs.back()->video.size(), 3u);

    m_cancel = false;
    MotionPlan short_ = MotionPlan::standard();
    short_.shots.resize(1);
    m_onProgress = [&] { m_writers.logs.back()->failNextAppendWith = MovieWriteError::DiskFull; };
    film = run(short_);
    ASSERT_FALSE(film);
    EXPECT_EQ(film.error(), (MotionExportError{Kind::writerFailed, MovieWriteError::DiskFull, {}}));
    EXPECT_TRUE(m_writers.logs.back()->cancelled);

    m_onProgress = [&] { m_writers.logs.back()->failFinishWith = MovieWriteError::WriteFailed; };
    film = run(short_);
    ASSERT_FALSE(film);
    EXPECT_EQ(film.error(), (MotionExportError{Kind::writerFailed, MovieWriteError::WriteFailed, {}}));
    EXPECT_TRUE(m_writers.logs.back()->finished);

    m_onProgress = nullptr;
    m_writers.failCreateWith = MovieWriteError::EncoderUnavailable;
    film = run(short_);
    ASSERT_FALSE(film);
    EXPECT_EQ(film.error(), (MotionExportError{Kind::writerFailed, MovieWriteError::EncoderUnavailable, {}}));
    m_writers.failCreateWith.reset();

    EXPECT_TRUE(leftoverFilms().empty());
}

}  // namespace
}  // namespace motion

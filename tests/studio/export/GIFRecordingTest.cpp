// A finished GIF recording made into a GIF, on session folders made by the ffmpeg command.
#include "studio/export/GIFRecording.h"

#include <fstream>
#include <set>

#include <gtest/gtest.h>

#include "foundation/AtomicFile.h"
#include "foundation/TempFolder.h"
#include "platform/linux/FfmpegCompositionReading.h"
#include "platform/linux/FfmpegMovieAssetProbe.h"
#include "platform/linux/FfmpegMovieReader.h"
#include "platform/linux/FfmpegMovieWriter.h"
#include "studio/export/MovieExportSettings.h"
#include "support/ScreenMovieChecker.h"

namespace studio {
namespace {

namespace fs = std::filesystem;
using recorder::RecordingSession;
using testing_support::quotedPath;
using testing_support::runCommand;

class GIFRecordingTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string pattern = (fs::temp_directory_path() / "kc-gifrecording-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        s_movies = new fs::path(pattern);
        runCommand("ffmpeg -nostdin -y -v error -f lavfi -i testsrc2=size=640x360:rate=30:duration=2 -c:v libx264 "
                   "-preset ultrafast -pix_fmt yuv420p " + quotedPath(*s_movies / "screen.mov"));
        ASSERT_TRUE(fs::exists(*s_movies / "screen.mov"));
    }
    static void TearDownTestSuite() {
        std::error_code ignored;
        fs::remove_all(*s_movies, ignored);
        delete s_movies;
    }

    void SetUp() override {
        m_root = *s_movies / testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::create_directories(folder());
        fs::copy_file(*s_movies / "screen.mov", folder() / "screen.mov");
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(m_root, ignored);
    }
    fs::path folder() const { return m_root / "Gif.zephyrsnaprec"; }
    RecordingSession session() const { return RecordingSession(folder()); }
    GIFRecording::Services services() {
        return {m_probe, m_reading, m_reader, m_writers, std::nullopt, m_root / "out"};
    }
    template <typename Record>
    void write(std::string_view name, const Record& record) const {
        ASSERT_TRUE(foundation::writeFileAtomically(folder() / name, *RecordingSession::encode(record)));
    }
    static std::set<fs::path> gifFolder() {
        std::set<fs::path> files;
        const fs::path gifs = *foundation::privateTempFolder() / "Kestrelcapture";
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(gifs, error)) files.insert(entry.path());
        return files;
    }

    fs::path m_root;
    platform::FfmpegMovieAssetProbe m_probe;
    platform::FfmpegCompositionReading m_reading;
    platform::FfmpegMovieReader m_reader;
    platform::FfmpegMovieWriterFactory m_writers;

private:
    static inline fs::path* s_movies = nullptr;
};

TEST_F(GIFRecordingTest, ARecordingBecomesAGifAtTheStoredRateAndSize) {
    recorder::CaptureManifest manifest;  // no pixel size: the movie's picture decides
    manifest.pointerSynthesized = true;
    write(RecordingSession::kManifest, manifest);
    recorder::PointerCaptureFile capture;
    capture.travel = {{0, 0.2, 0.2}, {1, 0.6, 0.5}, {2, 0.8, 0.3}};
    write(RecordingSession::kInput, capture);
    GIFExportOptions options;
    options.frameRate = GIFExportOptions::FrameRate::fps10;
    options.resolution = VideoCompressionResolution::p480;
    options.kind = GIFExportOptions::Kind::apng;  // a GIF recording always gives a GIF
    const auto gif = GIFRecording::makeGIF(session(), options, services());
    ASSERT_TRUE(gif) << gif.error().description;
    EXPECT_EQ(gif->extension(), ".gif");
    const QSize size = MovieExportSettings::encodedSize(GIFRecording::configuration(session(), manifest, 2, {640, 360}, options,
                                                               std::nullopt).exportSettings,
                                   {640, 360});
    EXPECT_EQ(runCommand("ffprobe -v error -count_frames -show_entries stream=codec_name,width,height,nb_read_frames "
                         "-of csv=p=0 " + quotedPath(*gif)),
              "gif," + std::to_string(size.width()) + "," + std::to_string(size.height()) + ",20\n");
    EXPECT_TRUE(fs::is_empty(m_root / "out"));  // the rendered movie is gone
    fs::remove(*gif);
}

TEST_F(GIFRecordingTest, ThePointerIsDrawnOnlyWhenRecordedBesideTheMovie) {
    recorder::PointerCaptureFile capture;
    capture.travel = {{0, 0.2, 0.2}, {1, 0.6, 0.5}};
    using Phase = recorder::PointerPressEvent::PressPhase;
    capture.presses = {{0.5, 0.4, 0.4, 0, Phase::down}, {0.6, 0.4, 0.4, 0, Phase::up}};
    write(RecordingSession::kInput, capture);
    struct Case {
        const char* name;
        std::optional<bool> synthesized;
        std::optional<bool> baked;
        bool pointer;
        bool pressEffects;
    };
    const Case cases[] = {
        {"in the movie", false, false, false, false},
        {"not said", std::nullopt, false, false, false},
        {"beside, effects to draw", true, false, true, true},
        {"beside, effects in the movie", true, true, true, false},
        {"beside, effects not said", true, std::nullopt, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recorder::CaptureManifest manifest;
        manifest.pointerSynthesized = c.synthesized;
        manifest.pressEffectsBaked = c.baked;
        const auto config = GIFRecording::configuration(session(), manifest, 2, {640, 360}, {}, std::nullopt);
        EXPECT_EQ(config.pointerTimeline != nullptr, c.pointer);
        EXPECT_EQ(config.showsPressEffects, c.pressEffects);
        EXPECT_EQ(config.style.padding, 0);
        EXPECT_FALSE(config.style.camera.isVisible);
        EXPECT_TRUE(config.exportSettings.removeAudio);
    }
    EXPECT_FALSE(GIFRecording::configuration(session(), std::nullopt, 2, {640, 360}, {}, std::nullopt).pointerTimeline);
}

// A recording made at two pixels a point measures its pointer in its video's pixels, so the
// cursor leans as far as in the Studio's preview.
TEST_F(GIFRecordingTest, ThePointerIsMeasuredInTheVideosPixels) {
    recorder::PointerCaptureFile capture;
    for (int i = 0; i <= 20; ++i) capture.travel.push_back({i * 0.1, 0.1 + 0.04 * i, 0.5});
    write(RecordingSession::kInput, capture);
    recorder::CaptureManifest manifest;
    manifest.pointerSynthesized = true;
    manifest.pixelScale = 2;
    const auto config = GIFRecording::configuration(session(), manifest, 2, {1280, 720}, {}, std::nullopt);
    ASSERT_TRUE(config.pointerTimeline);
    const auto sanitized = recorder::PointerStream::make(capture, 1280, 720).sanitizedCapture;
    const auto inPixels = recorder::PointerTimeline::make(sanitized, 2, {1280, 720}, CursorSmoothing::smooth, std::nullopt,
                                                          std::nullopt, &config.clipTimeline);
    const auto inPoints = recorder::PointerTimeline::make(sanitized, 2, {640, 360}, CursorSmoothing::smooth, std::nullopt,
                                                          std::nullopt, &config.clipTimeline);
    ASSERT_NE(inPixels.frame(1)->tiltDegrees, inPoints.frame(1)->tiltDegrees);
    EXPECT_DOUBLE_EQ(config.pointerTimeline->frame(1)->tiltDegrees, inPixels.frame(1)->tiltDegrees);
}

TEST_F(GIFRecordingTest, AnEmptyScreenMovieFailsAndLeavesNothing) {
    std::ofstream(folder() / "screen.mov", std::ios::trunc).flush();
    const auto before = gifFolder();
    const auto gif = GIFRecording::makeGIF(session(), {}, services());
    ASSERT_FALSE(gif);
    EXPECT_EQ(gif.error().description, "There was no picture to make a GIF from.");
    EXPECT_EQ(gifFolder(), before);
    EXPECT_FALSE(fs::exists(m_root / "out") && !fs::is_empty(m_root / "out"));
}

}  // namespace
}  // namespace studio

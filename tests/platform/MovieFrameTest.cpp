// The first frame of a movie as a picture: FFmpeg over small movies the ffmpeg command makes,
// and the fake's scripted frames.
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include "foundation/AtomicFile.h"
#include "platform/fake/FakeMovieReader.h"
#include "platform/linux/FfmpegMovieReader.h"
#include "platform/linux/FfmpegMovieRemuxer.h"

namespace {

namespace fs = std::filesystem;
using platform::MovieError;

class MovieFrameTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "kc-frames-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }

    static void ffmpeg(const std::string& arguments)
    {
        const std::string command = "ffmpeg -nostdin -y -v error " + arguments;
        const int status = std::system(command.c_str());
        ASSERT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    }
    static std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

    // 64 x 48: the left half red, the right half blue.
    fs::path makeRedBlue(const std::string& name, const std::string& extra = "")
    {
        const fs::path file = m_folder / name;
        ffmpeg("-filter_complex \"color=red:s=32x48:d=1:r=10[l];color=blue:s=32x48:d=1:r=10[r];"
               "[l][r]hstack\" -c:v mpeg4 -q:v 2 " + extra + " " + quoted(file));
        return file;
    }

    static bool isRed(QColor c) { return c.red() > 200 && c.blue() < 60; }
    static bool isBlue(QColor c) { return c.blue() > 200 && c.red() < 60; }

    fs::path m_folder;
    platform::FfmpegMovieReader m_reader;
};

TEST_F(MovieFrameTest, FirstFrameAtStoredSizeAndScaledDown)
{
    const fs::path movie = makeRedBlue("clip.mp4");
    const auto full = m_reader.firstFrame(movie, 0);
    ASSERT_TRUE(full.has_value()) << describe(full.error());
    EXPECT_EQ(full->size(), QSize(64, 48));
    EXPECT_TRUE(isRed(full->pixelColor(4, 24)));
    EXPECT_TRUE(isBlue(full->pixelColor(60, 24)));

    const auto small = m_reader.firstFrame(movie, 32);
    ASSERT_TRUE(small.has_value());
    EXPECT_EQ(small->size(), QSize(32, 24));
}

// A movie given a cover picture is shown by it, at any size asked, while its own track, its
// facts and its frames are as they were; a second cover takes the first one's place.
TEST_F(MovieFrameTest, AMovieWithACoverIsShownByItsCover)
{
    const fs::path movie = makeRedBlue("clip.mp4");
    QImage cover(128, 96, QImage::Format_RGB32);
    cover.fill(QColor(20, 200, 40));
    const fs::path covered = m_folder / "covered.mp4";
    ASSERT_TRUE(platform::ffmpegSetMovieCover(movie, cover, covered));

    const auto shown = m_reader.firstFrame(covered, 0);
    ASSERT_TRUE(shown.has_value()) << describe(shown.error());
    EXPECT_EQ(shown->size(), QSize(128, 96));
    EXPECT_GT(shown->pixelColor(64, 48).green(), 180);
    EXPECT_EQ(m_reader.firstFrame(covered, 64)->size(), QSize(64, 48));
    const auto facts = m_reader.probe(covered);
    ASSERT_TRUE(facts);
    EXPECT_EQ(*facts, *m_reader.probe(movie));
    auto frames = m_reader.openFrameDecoder(covered, {});
    ASSERT_TRUE(frames);
    const auto first = (*frames)->nextFrame();
    ASSERT_TRUE(first && *first);
    EXPECT_TRUE(isRed((*first)->image.pixelColor(4, 24)));

    cover.fill(QColor(240, 240, 20));
    const fs::path again = m_folder / "again.mp4";
    ASSERT_TRUE(platform::ffmpegSetMovieCover(covered, cover, again));
    EXPECT_LT(m_reader.firstFrame(again, 0)->pixelColor(64, 48).blue(), 80);
    EXPECT_FALSE(platform::ffmpegSetMovieCover(m_folder / "missing.mp4", cover, m_folder / "none.mp4"));
    EXPECT_FALSE(fs::exists(m_folder / "none.mp4"));
}

// The picture turns as the ffmpeg command's own auto-rotation turns it.
TEST_F(MovieFrameTest, RotatedTrackGivesAnUprightPicture)
{
    const fs::path upright = makeRedBlue("upright.mp4");
    const fs::path turned = m_folder / "turned.mov";
    ffmpeg("-i " + quoted(upright) + " -c copy -metadata:s:v:0 rotate=90 " + quoted(turned));
    const fs::path reference = m_folder / "reference.png";
    ffmpeg("-i " + quoted(turned) + " -frames:v 1 " + quoted(reference));
    const QImage expected(QString::fromStdString(reference.string()));
    ASSERT_EQ(expected.size(), QSize(48, 64));

    const auto frame = m_reader.firstFrame(turned, 0);
    ASSERT_TRUE(frame.has_value()) << describe(frame.error());
    ASSERT_EQ(frame->size(), QSize(48, 64));
    for (const QPoint probe : {QPoint(24, 4), QPoint(24, 60)}) {
        SCOPED_TRACE(probe.y());
        EXPECT_EQ(isRed(frame->pixelColor(probe)), isRed(expected.pixelColor(probe)));
        EXPECT_EQ(isBlue(frame->pixelColor(probe)), isBlue(expected.pixelColor(probe)));
    }
}

TEST_F(MovieFrameTest, CutOffFragmentedRecordingStillGivesItsFirstFrame)
{
    const fs::path movie = makeRedBlue("screen.mov", "-g 3 -movflags frag_keyframe+empty_moov");
    fs::resize_file(movie, fs::file_size(movie) * 6 / 10);
    const auto frame = m_reader.firstFrame(movie, 640);
    ASSERT_TRUE(frame.has_value()) << describe(frame.error());
    EXPECT_EQ(frame->size(), QSize(64, 48));
}

// A writer stopped in the middle of a fragment header leaves a box that runs past the end of
// the file; everything before it is still a movie.
TEST_F(MovieFrameTest, MovieCutInsideAFragmentHeaderReadsUpToItsLastWholeBox)
{
    const fs::path movie = makeRedBlue("screen.mov", "-g 2 -movflags frag_keyframe+empty_moov");
    const std::string bytes = foundation::readFile(movie).value();
    // The third "moof" box, cut at every byte of it: FFmpeg alone refuses some of these cuts.
    size_t found = 0;
    for (int i = 0; i < 3; ++i) {
        found = bytes.find("moof", found + 1);
        ASSERT_NE(found, std::string::npos);
    }
    const size_t boxStart = found - 4;
    const size_t boxSize = (std::uint8_t(bytes[boxStart]) << 24) | (std::uint8_t(bytes[boxStart + 1]) << 16)
                         | (std::uint8_t(bytes[boxStart + 2]) << 8) | std::uint8_t(bytes[boxStart + 3]);
    const fs::path cut = m_folder / "cut.mov";
    for (size_t offset = 1; offset < boxSize; ++offset) {
        SCOPED_TRACE(offset);
        foundation::writeFileDirectly(cut, std::string_view(bytes).substr(0, boxStart + offset)).value();
        const auto info = m_reader.probe(cut);
        ASSERT_TRUE(info.has_value()) << describe(info.error());
        EXPECT_EQ(info->pixelWidth, 64);
        ASSERT_TRUE(info->duration.has_value());
        EXPECT_GT(*info->duration, 0.1);
        EXPECT_LT(*info->duration, 1.0);
        if (offset == boxSize / 3) {
            const auto frame = m_reader.firstFrame(cut, 0);
            ASSERT_TRUE(frame.has_value()) << describe(frame.error());
            EXPECT_TRUE(isRed(frame->pixelColor(4, 24)));
        }
    }

    // Text that merely ends early is still no movie.
    const fs::path text = m_folder / "notes.mov";
    foundation::writeFileDirectly(text, "just some words").value();
    EXPECT_EQ(m_reader.probe(text).error(), MovieError::Unreadable);
}

TEST_F(MovieFrameTest, FailuresAndCancellation)
{
    const fs::path audio = m_folder / "voice.m4a";
    ffmpeg("-f lavfi -i sine=duration=1 -c:a aac " + quoted(audio));
    EXPECT_EQ(m_reader.firstFrame(audio, 0).error(), MovieError::NoVideoTrack);
    EXPECT_EQ(m_reader.firstFrame(m_folder / "gone.mov", 0).error(), MovieError::NotFound);

    const fs::path movie = makeRedBlue("clip.mp4");
    EXPECT_EQ(m_reader.firstFrame(movie, 0, [] { return true; }).error(), MovieError::Cancelled);
}

TEST(FakeMovieFrameTest, ScriptedFramesScaleAndMissingOnesFail)
{
    platform::FakeMovieReader fake;
    QImage frame(200, 100, QImage::Format_RGBA8888);
    frame.fill(Qt::green);
    fake.setFrame("/movies/a.mov", frame);
    fake.setMovie("/movies/voice.m4a", {.duration = 1.0, .hasAudio = true});

    const auto scaled = fake.firstFrame("/movies/a.mov", 50);
    ASSERT_TRUE(scaled.has_value());
    EXPECT_EQ(scaled->size(), QSize(50, 25));
    EXPECT_EQ(fake.firstFrame("/movies/voice.m4a", 0).error(), MovieError::NoVideoTrack);
    EXPECT_EQ(fake.firstFrame("/movies/other.mov", 0).error(), MovieError::Unreadable);
    EXPECT_EQ(fake.firstFrame("/movies/a.mov", 0, [] { return true; }).error(), MovieError::Cancelled);
}

}  // namespace

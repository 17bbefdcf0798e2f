// The same cases on the fake and on FFmpeg. For FFmpeg each case writes a small real movie
// with the ffmpeg command into a temp folder; the fake is scripted with what that movie holds,
// so a test that passes on the fake describes what the real reader does.
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>

#include <gtest/gtest.h>

#include "platform/MovieReader.h"
#include "platform/fake/FakeMovieReader.h"
#include "platform/linux/FfmpegMovieAssetProbe.h"
#include "platform/linux/FfmpegMovieReader.h"
#include "platform/MovieErrorPrinting.h"


namespace {

namespace fs = std::filesystem;
using platform::MovieError;
using platform::MovieInfo;

std::string shellQuoted(const fs::path& path) { return "'" + path.string() + "'"; }

// The ffmpeg command is part of every build machine's set-up (scripts/install-deps.sh), so
// a missing one fails the test rather than skipping it.
void runFfmpeg(const std::string& arguments)
{
    const std::string command = "ffmpeg -nostdin -y -v error " + arguments;
    const int status = std::system(command.c_str());
    ASSERT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "failed (install the ffmpeg package if it is missing): " << command;
}

constexpr const char* kVideo = "-f lavfi -i testsrc=size=64x48:rate=10:duration=1 ";
constexpr const char* kAudio = "-f lavfi -i sine=duration=1 ";

void makeVideo(const fs::path& file)
{
    runFfmpeg(std::string(kVideo) + "-c:v mpeg4 " + shellQuoted(file));
}

// The CLI drops the rotate tag when it encodes, but turns it into the track's display matrix
// when it only copies.
void makeRotated(const fs::path& file, int degrees)
{
    const fs::path upright = file.parent_path() / "upright.mp4";
    ASSERT_NO_FATAL_FAILURE(makeVideo(upright));
    runFfmpeg("-i " + shellQuoted(upright) + " -c copy -metadata:s:v:0 rotate=" + std::to_string(degrees)
           + " " + shellQuoted(file));
}

void makeAudio(const fs::path& file)
{
    runFfmpeg(std::string(kAudio) + "-c:a aac " + shellQuoted(file));
}

void makeVideoAndAudio(const fs::path& file)
{
    runFfmpeg(std::string(kVideo) + kAudio + "-c:v mpeg4 -c:a aac " + shellQuoted(file));
}

void makeAudioWithCoverArt(const fs::path& file)
{
    runFfmpeg(std::string(kAudio) + "-f lavfi -i color=red:size=32x32:duration=0.1 "
           + "-map 0:a -map 1:v -frames:v 1 -c:a aac -c:v png -disposition:v:0 attached_pic "
           + shellQuoted(file));
}

// What a recording killed mid-way leaves: fragments (a keyframe every 3 frames starts one)
// and an empty moov up front, the last fragment cut off.
void makeCutOffRecording(const fs::path& file)
{
    ASSERT_NO_FATAL_FAILURE(runFfmpeg(std::string(kVideo)
                                   + "-c:v mpeg4 -g 3 -movflags frag_keyframe+empty_moov "
                                   + shellQuoted(file)));
    fs::resize_file(file, fs::file_size(file) * 6 / 10);
}

void makeSubtitlesOnly(const fs::path& file)
{
    const fs::path subtitles = file.parent_path() / "captions.srt";
    std::ofstream(subtitles) << "1\n00:00:00,000 --> 00:00:01,000\nHello\n";
    runFfmpeg("-i " + shellQuoted(subtitles) + " -c:s mov_text " + shellQuoted(file));
}

void makeTextFile(const fs::path& file) { std::ofstream(file) << "Not a movie, just words.\n"; }

void makeFolder(const fs::path& file) { fs::create_directory(file); }

enum class Duration {
    Near,         // within kDurationTolerance of the expected one
    IfKnownValid  // may be absent; if present it is > 0
};
// AAC's priming samples and the last frame's length move the figure a little.
constexpr double kDurationTolerance = 0.1;

struct MovieCase {
    const char* name;
    const char* fileName;
    void (*make)(const fs::path& file);  // null: nothing is made at the path
    std::expected<MovieInfo, MovieError> expected;
    Duration duration = Duration::Near;
};

MovieInfo videoOnly(int width, int height)
{
    return {.pixelWidth = width, .pixelHeight = height, .duration = 1.0, .hasVideo = true};
}

const MovieCase kCases[] = {
    {"videoOnly", "clip.mp4", makeVideo, videoOnly(64, 48)},
    {"quarterTurnSwapsSize", "turned.mov",
     [](const fs::path& f) { makeRotated(f, 90); }, videoOnly(48, 64)},
    // The matrix is negative here; the size is not.
    {"halfTurnKeepsSize", "upsideDown.mov",
     [](const fs::path& f) { makeRotated(f, 180); }, videoOnly(64, 48)},
    {"threeQuarterTurnSwapsSize", "turnedBack.mov",
     [](const fs::path& f) { makeRotated(f, 270); }, videoOnly(48, 64)},
    {"videoAndAudio", "talk.mp4", makeVideoAndAudio,
     MovieInfo{.pixelWidth = 64, .pixelHeight = 48, .duration = 1.0, .hasVideo = true,
               .hasAudio = true}},
    {"audioOnlyHasNoSize", "voice.m4a", makeAudio,
     MovieInfo{.duration = 1.0, .hasAudio = true}},
    // Cover art is a picture attached to the audio, not a video track.
    {"coverArtIsNotVideo", "song.m4a", makeAudioWithCoverArt,
     MovieInfo{.duration = 1.0, .hasAudio = true}},
    {"cutOffFragmentedRecordingStillOpens", "interrupted.mp4", makeCutOffRecording,
     MovieInfo{.pixelWidth = 64, .pixelHeight = 48, .hasVideo = true}, Duration::IfKnownValid},
    {"missingFile", "gone.mov", nullptr, std::unexpected(MovieError::NotFound)},
    // FFmpeg opens it, but there is nothing to watch or hear.
    {"subtitlesOnly", "captions.mp4", makeSubtitlesOnly, std::unexpected(MovieError::Unreadable)},
    {"textFileNamedMov", "notes.mov", makeTextFile, std::unexpected(MovieError::Unreadable)},
    // It exists, so it isn't "not found".
    {"folderNamedMov", "folder.mov", makeFolder, std::unexpected(MovieError::Unreadable)},
};

enum class Backend { Fake, Ffmpeg };

// Keeps ctest's list readable: gtest would print the parameters as bytes.
void PrintTo(Backend backend, std::ostream* out)
{
    *out << (backend == Backend::Fake ? "Fake" : "Ffmpeg");
}
void PrintTo(const MovieCase& movie, std::ostream* out) { *out << movie.name; }

class MovieReaderContract : public testing::TestWithParam<std::tuple<Backend, MovieCase>> {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "kc-platform-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;

        const auto& [backend, movie] = GetParam();
        m_file = m_folder / movie.fileName;
        if (backend == Backend::Ffmpeg) {
            if (movie.make) {
                ASSERT_NO_FATAL_FAILURE(movie.make(m_file));
            }
            m_reader = std::make_unique<platform::FfmpegMovieReader>();
            return;
        }
        auto fake = std::make_unique<platform::FakeMovieReader>();
        if (movie.make && movie.expected)
            fake->setMovie(m_file, *movie.expected);
        else if (movie.make)
            fake->setError(m_file, movie.expected.error());
        m_reader = std::move(fake);
    }

    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }

    fs::path m_folder;
    fs::path m_file;
    std::unique_ptr<platform::MovieReader> m_reader;
};

TEST_P(MovieReaderContract, ProbeReportsWhatTheFileHolds)
{
    const MovieCase& movie = std::get<MovieCase>(GetParam());
    const auto info = m_reader->probe(m_file);

    if (!movie.expected) {
        ASSERT_FALSE(info.has_value());
        EXPECT_EQ(info.error(), movie.expected.error());
        return;
    }
    ASSERT_TRUE(info.has_value()) << describe(info.error());
    EXPECT_EQ(info->pixelWidth, movie.expected->pixelWidth);
    EXPECT_EQ(info->pixelHeight, movie.expected->pixelHeight);
    EXPECT_EQ(info->hasVideo, movie.expected->hasVideo);
    EXPECT_EQ(info->hasAudio, movie.expected->hasAudio);
    if (movie.duration == Duration::Near) {
        ASSERT_TRUE(info->duration.has_value());
        EXPECT_NEAR(*info->duration, *movie.expected->duration, kDurationTolerance);
    } else if (info->duration) {
        EXPECT_GT(*info->duration, 0.0);
    }
}

std::string caseName(const testing::TestParamInfo<MovieReaderContract::ParamType>& info)
{
    const Backend backend = std::get<Backend>(info.param);
    return std::string(backend == Backend::Fake ? "Fake_" : "Ffmpeg_")
         + std::get<MovieCase>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(Backends, MovieReaderContract,
                         testing::Combine(testing::Values(Backend::Fake, Backend::Ffmpeg),
                                          testing::ValuesIn(kCases)),
                         caseName);

// A recording cut off on the disk still lists, in its last fragment, pictures whose bytes are
// gone: it lasts as long as the pictures it holds, to the end of the last one that decodes,
// and none of its tracks runs on past that.
TEST(FfmpegMovieLengthTest, ACutOffRecordingLastsAsLongAsThePicturesItHolds)
{
    std::string pattern = (fs::temp_directory_path() / "kc-platform-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path folder = pattern;
    const fs::path file = folder / "screen.mov";
    // Three seconds at 10 frames a second in fragments of one second, with sound.
    ASSERT_NO_FATAL_FAILURE(runFfmpeg("-f lavfi -i testsrc=size=64x48:rate=10:duration=3 -f lavfi -i sine=duration=3 "
                                      "-c:v mpeg4 -g 10 -c:a aac -movflags frag_keyframe+empty_moov "
                                      + shellQuoted(file)));
    // Cut among the pictures of the second fragment, which lists them all.
    fs::resize_file(file, fs::file_size(file) * 42 / 100);

    const platform::FfmpegMovieReader reader;
    auto decoder = reader.openFrameDecoder(file, {});
    ASSERT_TRUE(decoder.has_value()) << describe(decoder.error());
    double last = -1;
    while (true) {
        auto frame = (*decoder)->nextFrame();
        ASSERT_TRUE(frame.has_value()) << describe(frame.error());
        if (!*frame) break;
        last = (**frame).presentationTime;
    }
    ASSERT_GT(last, 0.95);
    ASSERT_LT(last, 1.7) << "the cut fell among the pictures of the second fragment";
    const auto info = reader.probe(file);
    ASSERT_TRUE(info.has_value() && info->duration.has_value());
    EXPECT_NEAR(*info->duration, last + 0.1, 0.02) << "the end of the last picture held";

    const auto facts = platform::FfmpegMovieAssetProbe().probeAsset(file);
    ASSERT_TRUE(facts.has_value()) << describe(facts.error());
    EXPECT_DOUBLE_EQ(facts->duration, *info->duration);
    ASSERT_EQ(facts->asset.tracks.size(), 2u);
    for (const platform::MovieAssetTrack& track : facts->asset.tracks)
        EXPECT_LE(track.start + track.duration, platform::compositionTicks(facts->duration) + 1);
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

TEST(MovieErrorTest, EachErrorHasItsOwnSentence)
{
    EXPECT_EQ(describe(MovieError::Unreadable), "The movie couldn’t be read.");
    EXPECT_NE(describe(MovieError::NotFound), describe(MovieError::Unreadable));
    EXPECT_NE(describe(MovieError::NoVideoTrack), describe(MovieError::Unreadable));
    EXPECT_NE(describe(MovieError::NoVideoTrack), describe(MovieError::NotFound));
}

}  // namespace

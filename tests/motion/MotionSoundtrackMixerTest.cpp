#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/TempFolder.h"
#include "motion/MotionSoundtrack.h"
#include "motion/MotionSoundtrackMixer.h"
#include "platform/linux/FfmpegAudioFileWriter.h"
#include "platform/linux/FfmpegMovieReader.h"
#include "platform/MovieSoundReader.h"
#include "platform/linux/FfmpegMovieSoundReader.h"
#include "support/ScreenMovieChecker.h"

namespace motion {
namespace {

namespace fs = std::filesystem;
using testing_support::quotedPath;
using testing_support::runCommand;

TEST(MotionSoundtrackMixer, Level) {
    struct Case {
        double time, duration, volume;
        bool fades;
        float level;
    };
    const Case cases[] = {
        {0, 10, 1, true, 0},        {0.2, 10, 1, true, 0.5f}, {9.25, 10, 0.8, true, 0.4f},
        {10, 10, 1, true, 0},       {5, 10, 1.5, true, 1},    {5, 10, -1, true, 0},
        {0, 10, 0.7, false, 0.7f},  {0.125, 0.5, 1, true, 0.5f},  // 0.25 s fades meet mid-way
        {0.25, 0.5, 1, true, 1},    {0.375, 0.5, 1, true, 0.5f},  {3, 0, 0.6, true, 0.6f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(motionMusicLevel(c.time, c.duration, c.volume, c.fades), c.level, 1e-5)
            << c.time << " of " << c.duration;
    }
}

// A 4 s song whose samples read their own time in the song.
std::vector<float> clockSong() {
    std::vector<float> song;
    for (int frame = 0; frame < 4 * kMotionMusicRate; ++frame) {
        const float seconds = float(frame) / kMotionMusicRate;
        song.push_back(seconds / 10);
        song.push_back(seconds / 10);
    }
    return song;
}

TEST(MotionSoundtrackMixer, BedLoopsFromTheStart) {
    const std::vector<float> song = clockSong();
    const auto songTimeAt = [](const std::vector<float>& bed, double seconds) {
        return 10 * bed[std::size_t(std::llround(seconds * kMotionMusicRate)) * 2];
    };
    // Start 1: 1-4 s of the song at 0-3 s, then 0-4 s at 3-7 s, 0-3 s at 7-10 s.
    const auto bed = motionMusicBed(song, 10, 1, false, 1);
    ASSERT_EQ(bed.size(), std::size_t(10 * kMotionMusicRate * 2));
    EXPECT_NEAR(songTimeAt(bed, 0), 1, 1e-4);
    EXPECT_NEAR(songTimeAt(bed, 2.5), 3.5, 1e-4);
    EXPECT_NEAR(songTimeAt(bed, 3), 0, 1e-4);
    EXPECT_NEAR(songTimeAt(bed, 6.5), 3.5, 1e-4);
    EXPECT_NEAR(songTimeAt(bed, 7), 0, 1e-4);
    EXPECT_NEAR(songTimeAt(bed, 9.9), 2.9, 1e-4);
    // A start past the end keeps 0.1 s; a negative one starts at the beginning.
    EXPECT_NEAR(songTimeAt(motionMusicBed(song, 10, 1, false, 60), 0), 3.9, 1e-4);
    EXPECT_NEAR(songTimeAt(motionMusicBed(song, 10, 1, false, 60), 0.1), 0, 1e-4);
    EXPECT_NEAR(songTimeAt(motionMusicBed(song, 10, 1, false, -2), 0.5), 0.5, 1e-4);
    // The level follows the preview's curve.
    const auto faded = motionMusicBed(song, 10, 0.5, true, 1);
    EXPECT_EQ(faded[0], 0);
    EXPECT_NEAR(faded[std::size_t(0.2 * kMotionMusicRate) * 2], 0.25f * 1.2f / 10, 1e-4);
}

// The bed does not depend on how the song's frames arrive: in one run, frame by frame, or in runs
// that straddle the start and the song's end.
TEST(MotionSoundtrackMixer, BedIsTheSameWhateverRunsTheSongComesIn) {
    const std::vector<float> song = clockSong();
    for (const double start : {0.0, 1.0, 3.95, 60.0}) {
        for (const double duration : {10.0, 0.02}) {
            const auto whole = motionMusicBed(song, duration, 0.7, true, start);
            for (const int run : {1, 777, 48000}) {
                SCOPED_TRACE(testing::Message() << "start " << start << ", " << duration << " s, runs of " << run);
                MotionMusicBed bed(duration, start);
                bool wanted = true;
                for (std::size_t frame = 0; wanted && frame < song.size() / 2; frame += std::size_t(run)) {
                    const int frames = int(std::min<std::size_t>(std::size_t(run), song.size() / 2 - frame));
                    wanted = bed.append(&song[frame * 2], frames);
                }
                if (wanted) bed.endSong();
                EXPECT_EQ(bed.samples(0, bed.frameCount(), 0.7, true), whole);
            }
        }
    }
}

class MotionSoundtrackMixerFfmpeg : public ::testing::Test {
protected:
    void SetUp() override {
        const auto folder = foundation::privateTempFolder();
        ASSERT_TRUE(folder);
        // One folder per process: ctest runs the cases of this file side by side.
        m_folder = *folder / ("mixer-test-" + std::to_string(::getpid()));
        fs::create_directories(m_folder);
        m_movie = make("silent.mp4",
                       "-f lavfi -i testsrc=size=320x180:rate=60:duration=10 -c:v libx264 "
                       "-preset ultrafast -pix_fmt yuv420p");
    }
    void TearDown() override { fs::remove_all(m_folder); }

    fs::path make(const std::string& name, const std::string& arguments) {
        const fs::path file = m_folder / name;
        runCommand("ffmpeg -v error -y " + arguments + " " + quotedPath(file));
        return file;
    }
    std::expected<fs::path, MotionMixError> mix(const fs::path& song, double start) {
        const MotionSoundtrack soundtrack{song, "Song", 4, std::nullopt};
        return mixMotionSoundtrack(m_movie, soundtrack, 1, false, start,
                                   {m_movies, m_sound, m_audioFiles});
    }
    static std::vector<fs::path> bedsLeft() {
        std::vector<fs::path> beds;
        for (const auto& entry : fs::directory_iterator(*foundation::privateTempFolder())) {
            if (entry.path().filename().string().starts_with("Kestrel Capture Motion"))
                beds.push_back(entry.path());
        }
        return beds;
    }

    fs::path m_folder;
    fs::path m_movie;
    platform::FfmpegMovieReader m_movies;
    platform::FfmpegMovieSoundReader m_sound;
    platform::FfmpegAudioFileWriterFactory m_audioFiles;
};

// The video stream's packets, one checksum line each.
std::string videoPackets(const fs::path& movie) {
    std::string lines;
    std::istringstream all(runCommand("ffmpeg -v error -i " + quotedPath(movie) +
                                      " -map 0:v -c copy -f framemd5 -"));
    for (std::string line; std::getline(all, line);)
        if (!line.starts_with("#")) lines += line + "\n";
    return lines;
}

// The tone (Hz) of one second of mono sound, read from its zero crossings away from its edges.
double toneOfSecond(const std::vector<float>& sound, int second) {
    int crossings = 0;
    const std::size_t from = std::size_t(second * kMotionMusicRate + 4800);
    const std::size_t to = std::size_t((second + 1) * kMotionMusicRate - 4800);
    for (std::size_t i = from + 1; i < to && i < sound.size(); ++i)
        crossings += (sound[i - 1] < 0) != (sound[i] < 0);
    return crossings / 2.0 / (double(to - from) / kMotionMusicRate);
}

TEST_F(MotionSoundtrackMixerFfmpeg, TonesLoopUnderTheCopiedVideo) {
    // One second each of 300, 500, 700 and 900 Hz.
    const fs::path song = make(
        "tones.m4a",
        "-f lavfi -i \"aevalsrc=sin(2*PI*(300+200*floor(t))*t):s=48000:d=4\" -ac 2 -c:a aac");
    const auto mixed = mix(song, 1);
    ASSERT_TRUE(mixed) << describe(mixed.error());
    EXPECT_EQ(videoPackets(*mixed), videoPackets(m_movie));
    const std::vector<float> sound = testing_support::decodeAudioTrack(*mixed, 0);
    const double seconds = double(sound.size()) / kMotionMusicRate;  // mono
    EXPECT_NEAR(seconds, 10, 0.05);
    // Song seconds 1, 2, 3, 0, 1, 2, 3, 0, 1, 2: the tone read from zero crossings.
    const int expected[] = {500, 700, 900, 300, 500, 700, 900, 300, 500, 700};
    for (int second = 0; second < 10; ++second)
        EXPECT_NEAR(toneOfSecond(sound, second), expected[second], 15) << "second " << second;
    fs::remove(*mixed);
    EXPECT_TRUE(bedsLeft().empty());
}

// A song file with a second sound track (another language, a commentary): the music is the first.
TEST_F(MotionSoundtrackMixerFfmpeg, OnlyTheSongsFirstTrackIsTheMusic) {
    const fs::path song = make("two-tracks.m4a",
                               "-f lavfi -i \"sine=frequency=300:sample_rate=48000:duration=4\" "
                               "-f lavfi -i \"sine=frequency=900:sample_rate=48000:duration=4\" "
                               "-map 0:a -map 1:a -ac 2 -c:a aac");
    const auto mixed = mix(song, 0);
    ASSERT_TRUE(mixed) << describe(mixed.error());
    const std::vector<float> sound = testing_support::decodeAudioTrack(*mixed, 0);
    for (int second = 0; second < 3; ++second)
        EXPECT_NEAR(toneOfSecond(sound, second), 300, 15) << "second " << second;
    fs::remove(*mixed);
}

// An hour of sound whose tone says which second of the song it is (300, 500, 700 or 900 Hz for
// seconds 0, 1, 2 and 3 of every four), made as it is read; counts the frames handed out.
class HourLongSong final : public platform::MovieSoundReader {
public:
    std::expected<void, platform::MovieError> readMixedSound(const fs::path&, int rate, int channels,
                                                             const Consumer& consume, Tracks) const override {
        std::vector<float> run(std::size_t(4096 * channels));
        for (std::int64_t frame = 0; frame < std::int64_t(3600) * rate; frame += 4096) {
            for (int i = 0; i < 4096; ++i) {
                const double t = double(frame + i) / rate;
                const double hertz = 300 + 200 * (std::int64_t(t) % 4);
                for (int c = 0; c < channels; ++c) run[std::size_t(i * channels + c)] = float(0.5 * std::sin(2 * M_PI * hertz * t));
            }
            handedOut += 4096;
            if (!consume(run.data(), 4096)) return std::unexpected(platform::MovieError::Cancelled);
        }
        return {};
    }
    mutable std::int64_t handedOut = 0;
};

TEST_F(MotionSoundtrackMixerFfmpeg, AnHourLongSongIsReadOnlyAsFarAsTheFilmUses) {
    const fs::path probed = make("probed.m4a", "-f lavfi -i \"sine=frequency=440:sample_rate=48000:duration=1\" -c:a aac");
    const HourLongSong song;
    const MotionSoundtrack soundtrack{probed, "Hour", 3600, std::nullopt};
    const auto mixed = mixMotionSoundtrack(m_movie, soundtrack, 1, false, 1801,
                                           {m_movies, song, m_audioFiles});
    ASSERT_TRUE(mixed) << describe(mixed.error());
    EXPECT_LE(song.handedOut, std::int64_t(1801 + 10 + 1) * kMotionMusicRate);
    // Film seconds 0…9 are song seconds 1801…1810.
    const std::vector<float> sound = testing_support::decodeAudioTrack(*mixed, 0);
    const int expected[] = {500, 700, 900, 300, 500, 700, 900, 300, 500, 700};
    for (int second = 0; second < 10; ++second)
        EXPECT_NEAR(toneOfSecond(sound, second), expected[second], 15) << "second " << second;
    fs::remove(*mixed);
    EXPECT_TRUE(bedsLeft().empty());
}

TEST_F(MotionSoundtrackMixerFfmpeg, SongsWithoutSound) {
    const fs::path blip =
        make("blip.wav", "-f lavfi -i \"sine=frequency=440:sample_rate=48000:duration=0.05\"");
    const fs::path pictures =
        make("pictures.mp4", "-f lavfi -i testsrc=size=64x64:rate=10:duration=2 -c:v libx264 -preset ultrafast");
    for (const fs::path& song : {blip, pictures, m_folder / "missing.m4a"}) {
        const auto mixed = mix(song, 0);
        ASSERT_FALSE(mixed) << song;
        EXPECT_EQ(mixed.error().kind, MotionMixError::Kind::noSound) << song;
        EXPECT_EQ(describe(mixed.error()), "The music file has no sound in it.");
    }
    EXPECT_TRUE(bedsLeft().empty());
}

// The songs the program ships: each decodes to its 16 bars, has sound in it, and comes round
// without a click: the step from its last sample to its first is no larger than its own largest.
TEST(MotionBuiltInMusic, EverySongLoopsOnItsBarLines) {
    const platform::FfmpegMovieSoundReader reader;
    for (const BundledMusic music : kAllBundledMusic) {
        const auto file = url(music);
        ASSERT_TRUE(file) << rawValue(music) << " is not built";
        std::vector<float> song;
        ASSERT_TRUE(reader.readMixedSound(*file, kMotionMusicRate, 2, [&](const float* samples, int frames) {
            song.insert(song.end(), samples, samples + std::size_t(frames) * 2);
            return true;
        })) << rawValue(music);
        const std::size_t frames = song.size() / 2;
        EXPECT_NEAR(double(frames) / kMotionMusicRate, 16 * 4 * 60 / beatsPerMinute(music), 0.002) << rawValue(music);
        ASSERT_GT(frames, 1u);
        float largestStep = 0;
        double energy = 0;
        for (std::size_t i = 2; i < song.size(); ++i) {
            largestStep = std::max(largestStep, std::abs(song[i] - song[i - 2]));
            energy += double(song[i]) * song[i];
        }
        EXPECT_GT(std::sqrt(energy / double(song.size())), 0.02) << rawValue(music) << " is nearly silent";
        for (std::size_t channel = 0; channel < 2; ++channel) {
            EXPECT_LE(std::abs(song[channel] - song[song.size() - 2 + channel]), largestStep)
                << rawValue(music) << " clicks at its seam";
        }
    }
}

}  // namespace
}  // namespace motion

// Converting a file's first sound track to AAC in an .m4a with FFmpeg: the sound comes through
// at its length and level, and a file without sound, a cancelled conversion or a folder that
// can't be written leave nothing behind.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "platform/linux/FfmpegAudioFileWriter.h"
#include "platform/linux/FfmpegAudioTranscoder.h"
#include "platform/linux/FfmpegMovieSoundReader.h"
#include "support/ScreenMovieChecker.h"
#include "support/TempStorage.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

class AudioTranscoderTest : public testing_support::TempStorage {
protected:
    // A 440 Hz tone at amplitude 0.5 of `seconds`, as 16-bit PCM in a WAVE file.
    fs::path writeTone(const std::string& name, double seconds, int sampleRate, int channels) {
        const fs::path file = root() / name;
        FfmpegAudioFileWriterFactory writers;
        auto writer = writers.create(
            {.file = file, .format = AudioFileSettings::Format::wav, .sampleRate = sampleRate, .channelCount = channels});
        EXPECT_TRUE(writer);
        std::vector<float> samples(std::size_t(seconds * sampleRate) * std::size_t(channels));
        for (std::size_t i = 0; i < samples.size(); ++i) {
            const double t = double(i / std::size_t(channels)) / sampleRate;
            samples[i] = float(0.5 * std::sin(2 * std::numbers::pi * 440 * t));
        }
        EXPECT_TRUE((*writer)->append(samples));
        EXPECT_TRUE((*writer)->finish());
        return file;
    }

    FfmpegAudioTranscoder transcoder;
};

TEST_F(AudioTranscoderTest, AToneComesThroughAtItsLengthAndLevel) {
    struct Case {
        std::string name;
        int sampleRate;
        int channels;
    };
    const Case cases[] = {{"stereo.wav", 44100, 2}, {"mono.wav", 22050, 1}, {"odd-rate.wav", 37000, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path source = writeTone(c.name, 1.5, c.sampleRate, c.channels);
        const fs::path converted = root() / (c.name + ".m4a");
        ASSERT_TRUE(transcoder.transcodeToM4a(source, converted, {}));
        const std::string bytes = readFile(converted);
        ASSERT_GT(bytes.size(), 12u);
        EXPECT_EQ(bytes.substr(4, 8), "ftypM4A ");

        std::int64_t frames = 0;
        double sumOfSquares = 0;
        const FfmpegMovieSoundReader reader;
        ASSERT_TRUE(reader.readMixedSound(converted, 48000, c.channels, [&](const float* samples, int count) {
            for (int i = 0; i < count * c.channels; ++i) sumOfSquares += double(samples[i]) * samples[i];
            frames += count;
            return true;
        }));
        EXPECT_NEAR(double(frames) / 48000, 1.5, 0.05);
        // A sine of amplitude 0.5 has an RMS of 0.354.
        EXPECT_NEAR(std::sqrt(sumOfSquares / double(frames * c.channels)), 0.354, 0.03);
    }
}

// AAC codes whole packets of 1024 frames; the padding in the last one is not sound, so a loop read
// back ends on its own last frame.
TEST_F(AudioTranscoderTest, TheEncodersPaddingIsNotReadBack) {
    const fs::path tone = writeTone("odd-length.wav", 1.23456, 48000, 2);
    const fs::path aac = root() / "odd-length.m4a";
    testing_support::runCommand("ffmpeg -v error -i " + testing_support::quotedPath(tone) +
                                " -c:a aac -movie_timescale 48000 " + testing_support::quotedPath(aac));
    std::int64_t frames = 0;
    ASSERT_TRUE(FfmpegMovieSoundReader().readMixedSound(aac, 48000, 2, [&](const float*, int count) {
        frames += count;
        return true;
    }));
    EXPECT_EQ(frames, std::int64_t(1.23456 * 48000));
}

// A file with two sound tracks (a song with a second language, say): all of them summed, or the
// first alone.
TEST_F(AudioTranscoderTest, TheFirstTrackAloneOrAllSummed) {
    const fs::path tone = writeTone("tone.wav", 1.0, 48000, 2);
    const fs::path twoTracks = root() / "two-tracks.mka";
    testing_support::runCommand("ffmpeg -v error -i " + testing_support::quotedPath(tone) + " -i " +
                                testing_support::quotedPath(tone) + " -map 0:a -map 1:a -c:a pcm_s16le " +
                                testing_support::quotedPath(twoTracks));
    const auto rms = [&](MovieSoundReader::Tracks tracks) {
        double sumOfSquares = 0;
        std::int64_t values = 0;
        EXPECT_TRUE(FfmpegMovieSoundReader().readMixedSound(twoTracks, 48000, 2, [&](const float* samples, int count) {
            for (int i = 0; i < count * 2; ++i) sumOfSquares += double(samples[i]) * samples[i];
            values += count * 2;
            return true;
        }, tracks));
        return values ? std::sqrt(sumOfSquares / double(values)) : 0.0;
    };
    EXPECT_NEAR(rms(MovieSoundReader::Tracks::first), 0.354, 0.03);
    EXPECT_NEAR(rms(MovieSoundReader::Tracks::all), 0.707, 0.05);
}

TEST_F(AudioTranscoderTest, FailuresLeaveNoFile) {
    const fs::path tone = writeTone("tone.wav", 0.5, 48000, 2);
    writeFile(root() / "notes.txt", "no sound in here");
    foundation::CancellationToken cancelled;
    cancelled.cancel();
    struct Case {
        std::string name;
        fs::path source;
        fs::path destination;
        foundation::CancellationToken token;
        AudioTranscodeError error;
    };
    const Case cases[] = {
        {"not a media file", root() / "notes.txt", root() / "a.m4a", {}, AudioTranscodeError::Unreadable},
        {"missing source", root() / "gone.wav", root() / "b.m4a", {}, AudioTranscodeError::Unreadable},
        {"cancelled", tone, root() / "c.m4a", cancelled, AudioTranscodeError::Cancelled},
        {"no such folder", tone, root() / "missing" / "d.m4a", {}, AudioTranscodeError::CannotCreate},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto converted = transcoder.transcodeToM4a(c.source, c.destination, c.token);
        ASSERT_FALSE(converted);
        EXPECT_EQ(converted.error(), c.error);
        EXPECT_FALSE(fs::exists(c.destination));
    }
}

}  // namespace
}  // namespace platform

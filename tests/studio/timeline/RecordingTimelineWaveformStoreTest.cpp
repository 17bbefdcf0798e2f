#include "studio/timeline/RecordingTimelineWaveformStore.h"

#include <sys/wait.h>

#include <chrono>
#include <cstdlib>

#include <gtest/gtest.h>

#include "platform/fake/FakeMainThreadPoster.h"
#include "platform/fake/FakeMovieSoundReader.h"
#include "platform/linux/FfmpegMovieSoundReader.h"

namespace studio {
namespace {

using WaveStore = RecordingTimelineWaveformStore;

TEST(WaveformPeakBuilderTest, BucketsOf133SamplesNormalisedWithASquareRoot)
{
    struct Case {
        const char* name;
        std::vector<float> samples;
        std::vector<float> peaks;
    };
    std::vector<float> twoBuckets(266, 0.25f);
    std::vector<float> shortLast(267, 0.25f);
    std::vector<float> loudAndQuiet(266, 0.0f);
    loudAndQuiet[10] = -0.5f;
    loudAndQuiet[140] = 0.125f;
    const Case cases[] = {
        {"two whole buckets", twoBuckets, {1, 1}},
        {"a last bucket of one sample", shortLast, {1, 1, 1}},
        {"0.5 and 0.125 give 1 and 0.5", loudAndQuiet, {1.0f, 0.5f}},
        {"silence at 0.002 gives nothing", std::vector<float>(1000, 0.002f), {}},
        {"no samples", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WaveStore::PeakBuilder builder;
        // Fed in uneven runs: buckets run across them.
        for (std::size_t at = 0; at < c.samples.size(); at += 100)
            builder.add(c.samples.data() + at, int(std::min<std::size_t>(100, c.samples.size() - at)));
        const auto peaks = builder.finish();
        ASSERT_EQ(peaks.size(), c.peaks.size());
        for (std::size_t i = 0; i < peaks.size(); ++i) EXPECT_NEAR(peaks[i], c.peaks[i], 1e-6);
    }
}

class WaveformStoreTest : public ::testing::Test {
protected:
    // Runs what the worker posts until no load is outstanding.
    void settle()
    {
        while (poster.waitForPending(1, std::chrono::milliseconds(200))) poster.drain();
    }

    platform::FakeMovieSoundReader reader;
    platform::FakeMainThreadPoster poster;
    WaveStore store{reader, poster};
    int changes = 0;
};

TEST_F(WaveformStoreTest, LoadsOnceAndReportsEvenASilentMovie)
{
    reader.setSound("a.mov", std::vector<float>(8000, 0.5f));
    reader.setError("quiet.mov", platform::MovieError::Unreadable);
    store.onChange = [&] { ++changes; };
    store.load("a.mov");
    store.load("a.mov");
    settle();
    EXPECT_EQ(reader.readCount(), 1);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(store.peaks().size(), 61u);  // 8000 / 133, rounded up
    // The strip reads at the store's own rate: second 1 is peak 60, not beyond.
    EXPECT_TRUE(store.peak(0.99).has_value());
    EXPECT_FALSE(store.peak(1.02).has_value());

    store.load("quiet.mov");
    settle();
    EXPECT_TRUE(store.peaks().empty());
    EXPECT_EQ(changes, 2);
}

TEST_F(WaveformStoreTest, ANewerLoadOrAResetDropsTheRunningOne)
{
    reader.setSound("a.mov", std::vector<float>(8000, 0.5f));
    reader.setSound("b.mov", std::vector<float>(4000, 0.5f));
    store.onChange = [&] { ++changes; };
    store.load("a.mov");
    store.load("b.mov");
    settle();
    EXPECT_EQ(store.peaks().size(), 31u);
    EXPECT_EQ(changes, 1);

    store.load("a.mov");
    ASSERT_TRUE(poster.waitForPending(1, std::chrono::seconds(5)));
    store.reset();
    poster.drain();
    EXPECT_TRUE(store.peaks().empty());
    EXPECT_FALSE(store.url());
    EXPECT_EQ(changes, 1);
}

TEST(WaveformStoreFfmpegTest, MixesEveryAudioTrackOfARealMovie)
{
    char folder[] = "/tmp/kc-waveform-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::filesystem::path movie = std::filesystem::path(folder) / "two-tracks.mov";
    // A silent first track and a loud second one: the peaks come from the second.
    const std::string command = "ffmpeg -nostdin -y -v error -f lavfi -i anullsrc=r=48000:cl=mono:d=3 "
                                "-f lavfi -i sine=frequency=300:duration=3 -map 0:a -map 1:a -c:a aac '" +
                                movie.string() + "'";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    platform::FfmpegMovieSoundReader reader;
    platform::FakeMainThreadPoster poster;
    WaveStore store(reader, poster);
    store.load(movie);
    ASSERT_TRUE(poster.waitForPending(1, std::chrono::seconds(20)));
    poster.drain();
    EXPECT_NEAR(double(store.peaks().size()), 3 * WaveStore::peaksPerSecond, 3);
    EXPECT_GT(*store.peak(1.5), 0.5f);  // a steady tone, near the loudest (the encoder overshoots at its start)
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace studio

// The same cases on the fake player and on FFmpeg. The FFmpeg player plays movies made with the
// ffmpeg command into a temp folder, its sound going to a FakeAudioOutput that keeps every
// buffer; the fake is given the same lengths and is moved on by hand.
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <atomic>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

extern "C" {
#include <libavformat/avformat.h>
}

#include "platform/QtMainThreadPoster.h"
#include "platform/QtScheduler.h"
#include "platform/fake/FakeAudioOutput.h"
#include "platform/fake/FakeMoviePlayer.h"
#include "platform/linux/FfmpegContainer.h"
#include "platform/linux/FfmpegMoviePlayer.h"
#include "platform/linux/PlaybackEngine.h"
#include "platform/linux/PulseAudioCapture.h"
#include "platform/linux/PulseAudioOutput.h"
#include "support/PrivateSoundServer.h"
#include "support/QtTestApplication.h"
#include "support/WaitUntil.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

void ffmpeg(const std::string& arguments)
{
    const std::string command = "ffmpeg -nostdin -y -v error " + arguments;
    const int status = std::system(command.c_str());
    ASSERT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
}

// 2 s of moving pictures with a 440 Hz tone.
void makeMovie(const fs::path& file)
{
    ffmpeg("-f lavfi -i testsrc=size=160x120:rate=30:duration=2 -f lavfi -i sine=frequency=440:duration=2 "
           "-c:v mpeg4 -c:a aac '" + file.string() + "'");
}

// A composition of the movie: 0...1 s at 1x, then 1...2 s at 2x (0.5 s): 1.5 s in all.
MovieComposition twoSpeeds(const fs::path& file)
{
    MovieComposition composition;
    const auto ticks = [](double s) { return compositionTicks(s); };
    MovieCompositionTrack video{1, {file, 0, 1, MovieTrackKind::video, 0, ticks(2)}, 0,
                                {{0, ticks(1), 0, ticks(1)}, {ticks(1), ticks(1), ticks(1), ticks(0.5)}}};
    MovieCompositionTrack audio = video;
    audio.trackID = 2;
    audio.source.stream = 1;
    audio.source.kind = MovieTrackKind::audio;
    composition.tracks = {video, audio};
    return composition;
}

// A folder of the test's own, removed after it.
class ScratchFolder {
public:
    ScratchFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "kc-player-XXXXXX").string();
        if (mkdtemp(pattern.data())) m_path = pattern;
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        if (!m_path.empty()) fs::remove_all(m_path, ignored);
    }
    [[nodiscard]] const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
};

// Drives one kind of player: puts items on and waits for conditions, moving time as it must.
class Driver {
public:
    virtual ~Driver() = default;
    virtual MoviePlayer& player() = 0;
    virtual void load(PlayerItem item, double seconds) = 0;
    [[nodiscard]] virtual bool waitFor(const std::function<bool()>& condition) = 0;
    virtual FakeAudioOutput* output() { return nullptr; }
};

class FakeDriver final : public Driver {
public:
    MoviePlayer& player() override { return m_player; }
    void load(PlayerItem item, double seconds) override
    {
        if (const auto* file = std::get_if<fs::path>(&item)) m_player.setFileDuration(*file, seconds);
        m_player.replaceItem(std::move(item));
    }
    bool waitFor(const std::function<bool()>& condition) override
    {
        for (int step = 0; step < 2000; ++step) {
            m_player.completeSeeks();
            if (condition()) return true;
            m_player.advance(0.01);
        }
        return condition();
    }

private:
    FakeMoviePlayer m_player;
};

class FfmpegDriver final : public Driver {
public:
    FfmpegDriver()
        : m_player(mainThreadPoster(), m_scheduler,
                   [this] {
                       auto output = std::make_unique<FakeAudioOutput>();
                       m_output = output.get();
                       return output;
                   },
                   {})
    {
    }
    MoviePlayer& player() override { return m_player; }
    void load(PlayerItem item, double) override { m_player.replaceItem(std::move(item)); }
    bool waitFor(const std::function<bool()>& condition) override
    {
        return testing_support::processEventsUntil(condition, std::chrono::seconds(20));
    }
    FakeAudioOutput* output() override { return m_output; }

private:
    QtScheduler m_scheduler;
    FakeAudioOutput* m_output = nullptr;  // owned by the player
    FfmpegMoviePlayer m_player;
};

class MoviePlayerContract : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        testing_support::ensureApplication();
        movie = storage.path() / "movie.mp4";
        ASSERT_NO_FATAL_FAILURE(makeMovie(movie));
        if (GetParam())
            driver = std::make_unique<FfmpegDriver>();
        else
            driver = std::make_unique<FakeDriver>();
    }
    MoviePlayer& player() { return driver->player(); }

    ScratchFolder storage;
    fs::path movie;
    std::unique_ptr<Driver> driver;
};

TEST_P(MoviePlayerContract, OnlyTheNewestSeekLandsAndTheOlderReportsInterrupted)
{
    driver->load(movie, 2.0);
    std::vector<SeekOutcome> first, second;
    player().seek(0.5, {}, [&](SeekOutcome o) { first.push_back(o); });
    player().seek(1.5, {}, [&](SeekOutcome o) { second.push_back(o); });
    ASSERT_TRUE(driver->waitFor([&] { return first.size() + second.size() == 2; }));
    EXPECT_EQ(first, std::vector{SeekOutcome::interrupted});
    EXPECT_EQ(second, std::vector{SeekOutcome::finished});
    EXPECT_NEAR(player().currentTime(), 1.5, 1e-6);
    ASSERT_TRUE(driver->waitFor([&] { return player().currentFrame() != nullptr; }));
}

TEST_P(MoviePlayerContract, PlaysToTheEndWithTicksAndFiresTheEndOnce)
{
    driver->load(movie, 2.0);
    EXPECT_NEAR(player().duration(), 2.0, 0.05);
    const double length = player().duration();
    std::vector<double> ticks;
    int ends = 0;
    player().setTickHandler(0.02, [&](double t) { ticks.push_back(t); });
    player().setEndHandler([&] { ++ends; });
    bool landed = false;
    player().seek(1.5, {}, [&](SeekOutcome) { landed = true; });
    ASSERT_TRUE(driver->waitFor([&] { return landed; }));
    player().play();
    ASSERT_TRUE(driver->waitFor([&] { return ends > 0; })) << "the end never came";
    EXPECT_EQ(player().rate(), 0.0f);
    EXPECT_NEAR(player().currentTime(), length, 1e-6);
    ASSERT_GE(ticks.size(), 5u);
    EXPECT_TRUE(std::is_sorted(ticks.begin(), ticks.end()));
    EXPECT_GE(ticks.front(), 1.5);
    EXPECT_LT(ticks.back(), length);
    // Another seek completes with no second end on the way.
    landed = false;
    player().seek(0, {}, [&](SeekOutcome) { landed = true; });
    ASSERT_TRUE(driver->waitFor([&] { return landed; }));
    EXPECT_EQ(ends, 1);
}

TEST_P(MoviePlayerContract, RateIsClampedAndACompositionLastsItsOutputLength)
{
    driver->load(twoSpeeds(movie), 0);
    EXPECT_NEAR(player().duration(), 1.5, 1e-9);
    player().setRate(20);
    EXPECT_EQ(player().rate(), 8.0f);
    player().setRate(0.1f);
    EXPECT_EQ(player().rate(), 0.25f);
    player().pause();
    EXPECT_EQ(player().rate(), 0.0f);
    player().replaceItem(std::nullopt);
    EXPECT_FALSE(player().hasItem());
    EXPECT_EQ(player().duration(), 0.0);
}

INSTANTIATE_TEST_SUITE_P(Players, MoviePlayerContract, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Ffmpeg" : "Fake"; });

// Sound, on the FFmpeg player alone.
class FfmpegMoviePlayerSound : public ::testing::Test {
protected:
    void SetUp() override
    {
        testing_support::ensureApplication();
        movie = storage.path() / "movie.mp4";
        ASSERT_NO_FATAL_FAILURE(makeMovie(movie));
    }
    static double pitch(const std::vector<float>& stereo)
    {
        int crossings = 0;
        for (std::size_t i = 2; i < stereo.size(); i += 2)
            if (stereo[i - 2] < 0 && stereo[i] >= 0) ++crossings;
        return crossings / (double(stereo.size() / 2) / AudioOutput::sampleRate);
    }
    static float peak(const std::vector<float>& samples)
    {
        float peak = 0;
        for (float s : samples) peak = std::max(peak, std::fabs(s));
        return peak;
    }

    ScratchFolder storage;
    fs::path movie;
    FfmpegDriver driver;
};

TEST_F(FfmpegMoviePlayerSound, ACompositionPlaysForItsOutputLengthWithItsToneAtPitch)
{
    driver.load(twoSpeeds(movie), 0);
    int ends = 0;
    driver.player().setEndHandler([&] { ++ends; });
    driver.player().play();
    ASSERT_TRUE(driver.waitFor([&] { return ends == 1; }));
    ASSERT_NE(driver.output(), nullptr);
    std::vector<float> heard;
    for (const auto& buffer : driver.output()->buffers()) heard.insert(heard.end(), buffer.begin(), buffer.end());
    // Sound for 1.5 s (the output length), at 440 Hz in both the 1x and the 2x part.
    const std::size_t frames = heard.size() / 2;
    ASSERT_GE(frames, std::size_t(1.45 * AudioOutput::sampleRate));
    const auto part = [&](double from, double to) {
        return std::vector<float>(heard.begin() + std::ptrdiff_t(from * AudioOutput::sampleRate) * 2,
                                  heard.begin() + std::ptrdiff_t(to * AudioOutput::sampleRate) * 2);
    };
    EXPECT_NEAR(pitch(part(0.2, 0.9)), 440, 10);
    EXPECT_NEAR(pitch(part(1.1, 1.4)), 440, 10);
    EXPECT_GT(peak(part(1.1, 1.4)), 0.05f);
}

TEST_F(FfmpegMoviePlayerSound, AGainChangeReachesTheOutputWithinOneBuffer)
{
    driver.load(movie, 0);
    auto level = std::make_shared<AudioLevel>(1.0f);
    PlayerAudioMix mix;
    for (int id : {1, 2}) mix.tracks.push_back({.trackID = id, .level = level});
    driver.player().setAudioMix(mix);
    driver.player().play();
    ASSERT_TRUE(driver.waitFor([&] {
        auto* output = driver.output();
        if (!output) return false;
        const auto buffers = output->buffers();
        return buffers.size() > 20 && peak(buffers.back()) > 0.05f;
    }));
    const std::size_t before = driver.output()->bufferCount();
    level->setGain(0);
    ASSERT_TRUE(driver.waitFor([&] { return driver.output()->bufferCount() >= before + 5; }));
    const auto buffers = driver.output()->buffers();
    // The buffer being rendered at the change may carry its ramp; the one after is silent.
    for (std::size_t i = before + 1; i < buffers.size(); ++i) EXPECT_EQ(peak(buffers[i]), 0.0f) << i;
}

TEST_F(FfmpegMoviePlayerSound, AVolumeRampDipsTheSoundAtACut)
{
    driver.load(twoSpeeds(movie), 0);
    PlayerAudioMix mix;
    mix.tracks.push_back({.trackID = 2, .ramps = {{0.8, 0.2, 1.0f, 0.0f}, {1.0, 0.2, 0.0f, 1.0f}}});
    driver.player().setAudioMix(mix);
    int ends = 0;
    driver.player().setEndHandler([&] { ++ends; });
    driver.player().play();
    ASSERT_TRUE(driver.waitFor([&] { return ends == 1; }));
    std::vector<float> heard;
    for (const auto& buffer : driver.output()->buffers()) heard.insert(heard.end(), buffer.begin(), buffer.end());
    const auto part = [&](double from, double to) {
        return std::vector<float>(heard.begin() + std::ptrdiff_t(from * AudioOutput::sampleRate) * 2,
                                  heard.begin() + std::ptrdiff_t(to * AudioOutput::sampleRate) * 2);
    };
    ASSERT_GE(heard.size(), std::size_t(1.4 * AudioOutput::sampleRate) * 2);
    const float steady = peak(part(0.4, 0.6));
    EXPECT_GT(steady, 0.05f);
    EXPECT_LT(peak(part(0.98, 1.02)), 0.2f * steady);
    EXPECT_NEAR(peak(part(0.88, 0.92)), 0.5f * steady, 0.15f * steady);
}

// Playing on from a paused picture starts with the picture after it, read on from where the
// pause left the reader, rather than seeking there and showing the same picture again; and a
// seek to where the player rests after a seek lands at once, without a picture of its own.
TEST_F(FfmpegMoviePlayerSound, PlayingOnFromAPausedPictureStartsWithTheNextOne)
{
    driver.load(movie, 0);
    MoviePlayer& player = driver.player();
    std::vector<QImage> handedOut;
    player.setFrameHandler([&] { handedOut.push_back(*player.currentFrame()); });
    bool landed = false;
    player.seek(1.0, {}, [&](SeekOutcome) { landed = true; });
    ASSERT_TRUE(driver.waitFor([&] { return landed && !handedOut.empty(); }));
    const QImage shown = handedOut.back();

    const std::size_t before = handedOut.size();
    landed = false;
    player.seek(1.0, {}, [&](SeekOutcome outcome) { landed = outcome == SeekOutcome::finished; });
    ASSERT_TRUE(driver.waitFor([&] { return landed; }));
    EXPECT_EQ(handedOut.size(), before) << "the picture at 1.0 was on screen already";

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const QImage paused = *player.currentFrame();
        const std::size_t from = handedOut.size();
        player.play();
        ASSERT_TRUE(driver.waitFor([&] { return handedOut.size() > from + 2; }));
        player.pause();
        EXPECT_NE(handedOut[from], paused) << "the picture on screen was handed out again";
        // Paused once more: the second round plays on from there.
        ASSERT_TRUE(driver.waitFor([&] { return player.rate() == 0.0f; }));
    }
    EXPECT_NE(handedOut.back(), shown);
}

// Playing on from the picture on screen shows the next one at once, without waiting a frame
// for the clock to reach it (a 30th here, 133 ms at a quarter speed); the clock itself starts
// where the player was paused, so the sound keeps its place.
TEST_F(FfmpegMoviePlayerSound, PlayingOnFromAPausedPictureShowsTheNextOneAtOnce)
{
    std::atomic<int> shown = 0;
    std::atomic<double> clockAtFirst = -1;
    std::unique_ptr<PlaybackEngine> engine;
    engine = std::make_unique<PlaybackEngine>([] { return std::make_unique<FakeAudioOutput>(); }, 0, [&] {
        if (shown++ == 1) clockAtFirst = engine->clock().now();
    });
    engine->open(PlayerItem(movie));
    engine->showFrameAt(1.0);  // the first picture shown
    engine->prepareToPlayAt(1.0);
    engine->start(1.0, 0.25f, true);
    EXPECT_LT(engine->clock().now(), 31.0 / 30) << "the clock starts where the player was paused";
    ASSERT_TRUE(testing_support::waitUntil([&] { return clockAtFirst >= 0; }, std::chrono::seconds(5)));
    EXPECT_LT(clockAtFirst.load(), 31.0 / 30 - 0.001) << "the next picture waited for its time";
    engine->stop();
}

// A paused player that let go of its movies keeps its picture, and opens them again to seek
// and to play on.
TEST_F(FfmpegMoviePlayerSound, APlayerThatClosedItsReadersKeepsItsPictureAndPlaysOn)
{
    driver.load(movie, 0);
    MoviePlayer& player = driver.player();
    int pictures = 0;
    player.setFrameHandler([&] { ++pictures; });
    bool landed = false;
    player.seek(1.0, {}, [&](SeekOutcome) { landed = true; });
    ASSERT_TRUE(driver.waitFor([&] { return landed && pictures > 0; }));
    const auto shown = player.currentFrame();
    player.closeReaders();
    landed = false;
    player.seek(0.5, {}, [&](SeekOutcome outcome) { landed = outcome == SeekOutcome::finished; });
    ASSERT_TRUE(driver.waitFor([&] { return landed; }));
    EXPECT_NE(player.currentFrame(), shown) << "the seek showed no picture of its own";
    player.closeReaders();
    EXPECT_NE(player.currentFrame(), nullptr);
    const int before = pictures;
    player.play();
    ASSERT_TRUE(driver.waitFor([&] { return pictures > before + 3; }));
    player.pause();
    EXPECT_GT(player.currentTime(), 0.5);
}

// A movie opened for its sound alone reads that stream alone, and the same packets of it from
// the first as a movie opened whole: its look at the streams decodes no pictures.
TEST_F(FfmpegMoviePlayerSound, AMovieOpenedForOneStreamReadsThatStreamAloneFromItsFirstPacket)
{
    const auto packets = [&](std::optional<int> only) {
        std::vector<std::tuple<int, std::int64_t, int>> read;
        auto opened = FfmpegContainer::open(movie, only);
        EXPECT_TRUE(opened.has_value());
        if (!opened) return read;
        AVFormatContext* format = opened->format();
        AVPacket* packet = av_packet_alloc();
        while (av_read_frame(format, packet) >= 0) {
            read.emplace_back(packet->stream_index, packet->pts, packet->size);
            av_packet_unref(packet);
        }
        av_packet_free(&packet);
        return read;
    };
    auto whole = packets(std::nullopt);
    ASSERT_FALSE(whole.empty());
    const int sound = [&] {
        auto opened = FfmpegContainer::open(movie);
        return av_find_best_stream(opened->format(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    }();
    ASSERT_GE(sound, 0);
    std::erase_if(whole, [&](const auto& p) { return std::get<0>(p) != sound; });
    EXPECT_EQ(packets(sound), whole);
}

// The real sound path: the player's PulseAudio output heard on a private server's null sink.
TEST(FfmpegMoviePlayerPulseAudio, TheToneReachesTheSinkAtPitch)
{
    testing_support::PrivateSoundServer server;
    if (!server.running()) GTEST_SKIP() << "pulseaudio could not start here";
    testing_support::ensureApplication();
    ScratchFolder storage;
    const fs::path movie = storage.path() / "movie.mp4";
    ASSERT_NO_FATAL_FAILURE(makeMovie(movie));

    std::mutex mutex;
    std::vector<float> heard;
    PulseAudioCapture capture;
    ASSERT_TRUE(capture.start({.kind = AudioCaptureRequest::Kind::systemSound},
                              [&](AudioBuffer buffer) {
                                  std::lock_guard lock(mutex);
                                  heard.insert(heard.end(), buffer.samples.begin(), buffer.samples.end());
                              },
                              {}));
    QtScheduler scheduler;
    FfmpegMoviePlayer player(mainThreadPoster(), scheduler,
                             [] { return std::make_unique<PulseAudioOutput>(); }, {});
    player.replaceItem(twoSpeeds(movie));  // 1 s at 1x, then 1 s at 2x
    int ends = 0;
    player.setEndHandler([&] { ++ends; });
    player.play();
    ASSERT_TRUE(testing_support::processEventsUntil([&] { return ends == 1; }));
    // The loud part of what the sink played: the tone, at its pitch.
    const auto loudFrames = [&] {
        std::lock_guard lock(mutex);
        std::size_t count = 0;
        for (std::size_t i = 0; i < heard.size(); i += 2) count += std::fabs(heard[i]) > 0.05f;
        return count;
    };
    ASSERT_TRUE(testing_support::processEventsUntil([&] { return loudFrames() > 40000; }));
    capture.stop();
    std::vector<float> tone;
    for (std::size_t i = 0; i + 1 < heard.size(); i += 2) {
        if (std::fabs(heard[i]) < 1e-4f && tone.empty()) continue;
        tone.push_back(heard[i]);
        tone.push_back(heard[i + 1]);
    }
    ASSERT_GT(tone.size(), std::size_t(2 * 68000));  // 1.5 s, less what a loaded server may drop
    // The 1x second and the 2x half second both at 440 Hz.
    const auto crossings = [&](double from, double to) {
        int count = 0;
        for (auto i = std::size_t(from * 48000) * 2 + 2; i < std::size_t(to * 48000) * 2; i += 2)
            if (tone[i - 2] < 0 && tone[i] >= 0) ++count;
        return count / (to - from);
    };
    EXPECT_NEAR(crossings(0.1, 0.9), 440, 10);
    EXPECT_NEAR(crossings(1.05, 1.35), 440, 12);
}

// The output on a private server's null sink, which takes sound two seconds at a time: a stop
// returns without waiting for the sink, the renderer it had is never called after it, and the
// output starts again with a new one, its heard frames counted afresh.
TEST(PulseAudioOutputTest, AStopEndsTheRendererAndAStartTakesANewOne)
{
    testing_support::PrivateSoundServer server;
    if (!server.running()) GTEST_SKIP() << "pulseaudio could not start here";
    PulseAudioOutput output;
    std::atomic<int> first = 0;
    std::atomic<int> second = 0;
    const auto silence = [](std::atomic<int>& count) {
        return [&count](float* samples, int frames) {
            std::fill_n(samples, std::size_t(frames) * AudioOutput::channelCount, 0.0f);
            ++count;
        };
    };
    ASSERT_TRUE(output.start(silence(first)));
    ASSERT_TRUE(testing_support::waitUntil([&] { return first > 10 && output.heardFrames() > 0; }, std::chrono::seconds(10)));
    output.stop();
    const int afterStop = first;
    ASSERT_TRUE(output.start(silence(second)));
    EXPECT_LT(output.heardFrames(), AudioOutput::sampleRate * 0.1);
    ASSERT_TRUE(testing_support::waitUntil([&] { return second > 10; }, std::chrono::seconds(10)));
    output.stop();
    EXPECT_EQ(first, afterStop);
}

// What the output counts as heard and taken has reached the sink: a sound stopped once its
// frames are both (and a little more) has been played, even where the null sink is still
// rendering the two seconds it took before the stream began (the time the client interpolates
// runs on from the start meanwhile). The null sink's monitor may miss the last few buffers
// taken before a stop, so at least half of the sound is looked for.
TEST(PulseAudioOutputTest, FramesHeardAndTakenHaveReachedTheSink)
{
    testing_support::PrivateSoundServer server;
    if (!server.running()) GTEST_SKIP() << "pulseaudio could not start here";
    std::mutex mutex;
    std::size_t loud = 0;
    PulseAudioCapture capture;
    ASSERT_TRUE(capture.start({.kind = AudioCaptureRequest::Kind::systemSound},
                              [&](AudioBuffer buffer) {
                                  std::lock_guard lock(mutex);
                                  for (std::size_t i = 0; i < buffer.samples.size(); i += 2)
                                      loud += std::fabs(buffer.samples[i]) > 0.05f;
                              },
                              {}));
    constexpr int soundFrames = AudioOutput::sampleRate / 10;  // 100 ms of a square wave, then silence
    PulseAudioOutput output;
    ASSERT_TRUE(output.start([position = 0](float* samples, int frames) mutable {
        for (int i = 0; i < frames; ++i, ++position) {
            const float value = position < soundFrames ? ((position / 24) % 2 ? 0.5f : -0.5f) : 0.0f;  // 1 kHz
            std::fill_n(samples + std::size_t(i) * AudioOutput::channelCount, AudioOutput::channelCount, value);
        }
    }));
    // Heard a little past its end, as the capture sound waits: the count guesses between the
    // server's stamps.
    constexpr int tailFrames = AudioOutput::sampleRate / 20;
    ASSERT_TRUE(testing_support::waitUntil(
        [&] { return std::min(output.heardFrames(), output.takenFrames()) >= soundFrames + tailFrames; },
        std::chrono::seconds(10)));
    output.stop();
    EXPECT_TRUE(testing_support::waitUntil(
        [&] {
            std::lock_guard lock(mutex);
            return loud >= std::size_t(soundFrames / 2);
        },
        std::chrono::seconds(5))) << loud << " loud frames reached the sink";
    capture.stop();
}

}  // namespace
}  // namespace platform

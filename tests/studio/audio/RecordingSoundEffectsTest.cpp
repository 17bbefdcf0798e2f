#include "studio/audio/RecordingSoundEffects.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/linux/FfmpegAudioFileWriter.h"
#include "support/FailingFolderReads.h"
#include "support/ScreenMovieChecker.h"

namespace studio {
namespace {

using namespace RecordingSoundEffects;

float peakOf(const std::vector<float>& samples)
{
    float peak = 0;
    for (float x : samples) peak = std::max(peak, std::abs(x));
    return peak;
}

TEST(RecordingSoundEffectsTest, GeneratorIsSplitMix64)
{
    // The published first outputs for seed 0.
    Generator generator(0);
    EXPECT_EQ(generator.next(), 0xE220A8397B1DCDAFull);
    EXPECT_EQ(generator.next(), 0x6E789E6AA1B965F4ull);
    Generator unit(seed);
    for (int i = 0; i < 1000; ++i) {
        const double u = unit.unit();
        ASSERT_GE(u, 0.0);
        ASSERT_LT(u, 1.0);
    }
}

TEST(RecordingSoundEffectsTest, SoundsHaveTheirLengthsPeaksAndDraws)
{
    for (const auto sound : {RecordingClickSound::soft, RecordingClickSound::crisp, RecordingClickSound::mechanical}) {
        Generator press(seed), release(seed);
        const auto down = click(sound, true, press);
        const auto up = click(sound, false, release);
        ASSERT_EQ(down.size(), 2205u);
        EXPECT_EQ(down[0], 0.0f);  // the attack starts from silence
        // Same draws: the peaks differ by 0.36 against 0.15 only.
        EXPECT_NEAR(peakOf(down) / peakOf(up), 0.36 / 0.15, 1e-4);
        const int draws = sound == RecordingClickSound::soft ? 2209 : sound == RecordingClickSound::crisp ? 2210 : 2211;
        Generator counted(seed);
        for (int i = 0; i < draws; ++i) counted.next();
        EXPECT_EQ(press.state(), counted.state());
    }
    Generator tap(seed);
    EXPECT_EQ(keyTap(tap).size(), 2646u);
    Generator taps(seed);
    for (int i = 0; i < 2650; ++i) taps.next();
    EXPECT_EQ(tap.state(), taps.state());

    Generator w(seed);
    const auto rising = whoosh(true, w);
    EXPECT_GE(rising.size(), std::size_t(0.41 * sampleRate));
    EXPECT_LE(rising.size(), std::size_t(0.49 * sampleRate));
    EXPECT_EQ(rising.front(), 0.0f);
    EXPECT_LT(std::abs(rising.back()), 0.01f);

    EXPECT_EQ(normalized(std::vector<float>(4, 0.0f), 0.5f), std::vector<float>(4, 0.0f));
}

TEST(RecordingSoundEffectsTest, RenderIsRepeatableAndPlacesSounds)
{
    Events events;
    events.clickDowns = {0.5, 1.0};
    events.clickUps = {0.6};
    events.keys = {1.5};
    events.zoomIns = {0.05};
    events.zoomOuts = {2.0};
    const auto first = renderSamples(events, 3);
    EXPECT_EQ(first.size(), std::size_t(3 * sampleRate));
    EXPECT_EQ(renderSamples(events, 3), first);  // bit for bit
    EXPECT_LE(peakOf(first), 1.0f);

    // One earlier press moves every later event's generator.
    Events more = events;
    more.clickDowns.insert(more.clickDowns.begin(), 0.2);
    const auto second = renderSamples(more, 3);
    const auto keyAt = std::size_t(1.5 * sampleRate);
    EXPECT_NE(std::vector<float>(first.begin() + std::ptrdiff_t(keyAt), first.begin() + std::ptrdiff_t(keyAt + 2000)),
              std::vector<float>(second.begin() + std::ptrdiff_t(keyAt), second.begin() + std::ptrdiff_t(keyAt + 2000)));

    // A zoom at 0.05 s: its whoosh starts 0.03 s before the track, so its first 1323 samples
    // are dropped. Event 1 is the zoom when it is the only event.
    Events zoom;
    zoom.zoomIns = {0.05};
    const auto zoomTrack = renderSamples(zoom, 1);
    Generator master(seed);
    master.advance();
    Generator own(master.state());
    const auto sound = whoosh(true, own);
    for (std::size_t j = 0; j < 100; ++j) ASSERT_FLOAT_EQ(zoomTrack[j], sound[1323 + j]);

    // A key 10 ms before the end: 441 samples fit.
    Events key;
    key.keys = {0.99};
    const auto keyTrack = renderSamples(key, 1);
    EXPECT_EQ(keyTrack.size(), 44100u);
    EXPECT_NE(keyTrack.back(), 0.0f);

    EXPECT_EQ(renderSamples(Events{}, 0).size(), 1u);
}

TEST(RecordingSoundEffectsTest, EventsFollowTheSwitches)
{
    recorder::PointerCaptureFile capture;
    capture.presses = {{1, 0, 0, 0, recorder::PointerPressEvent::PressPhase::down, {}},
                       {1.2, 0, 0, 1, recorder::PointerPressEvent::PressPhase::up, {}}};
    capture.keystrokes = {{2, {}, "a"}};
    zoom::ZoomCue on, off;
    on.start = 3;
    on.end = 4;
    off.isEnabled = false;
    const zoom::ZoomCue cues[] = {on, off};

    RecordingSoundEffectsSettings all{true, RecordingClickSound::mechanical, true, true, 0.6};
    const auto events = Events(capture, cues, all);
    EXPECT_EQ(events.clickDowns, std::vector<double>{1});
    EXPECT_EQ(events.clickUps, std::vector<double>{1.2});
    EXPECT_EQ(events.keys, std::vector<double>{2});
    EXPECT_EQ(events.zoomIns, std::vector<double>{3});
    EXPECT_EQ(events.zoomOuts, std::vector<double>{4});
    EXPECT_EQ(events.clickSound, RecordingClickSound::mechanical);

    capture.keyPresses = std::vector<double>{2.5, 2.6};
    const auto none = Events(capture, cues, {false, RecordingClickSound::mechanical, false, false, 0.6});
    EXPECT_TRUE(none.isEmpty());
    EXPECT_EQ(none.clickSound, RecordingClickSound::crisp);
    EXPECT_EQ(Events(capture, cues, all).keys, (std::vector<double>{2.5, 2.6}));
}

TEST(RecordingSoundEffectsTest, WritesAnM4aAndRemovesStaleFiles)
{
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "kc-effects-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path folder(pattern);
    Events events;
    events.clickDowns = {0.2};
    events.zoomIns = {0.5};
    platform::FfmpegAudioFileWriterFactory writers;
    const fs::path file = folder / "sound-effects-A.m4a";
    ASSERT_TRUE(render(events, file, 1.5, writers));
    const std::string facts = testing_support::runCommand(
        "ffprobe -v error -show_entries stream=codec_name,sample_rate,channels -of default=noprint_wrappers=1:nokey=1 " +
        testing_support::quotedPath(file));
    EXPECT_EQ(facts, "aac\n44100\n1\n");

    std::ofstream(folder / "sound-effects-B.m4a") << "old";
    std::ofstream(folder / "music.m4a") << "keep";
    removeStaleFiles(folder, file);
    EXPECT_TRUE(fs::exists(file));
    EXPECT_FALSE(fs::exists(folder / "sound-effects-B.m4a"));
    EXPECT_TRUE(fs::exists(folder / "music.m4a"));
    removeStaleFiles(folder, std::nullopt);
    EXPECT_FALSE(fs::exists(file));
    fs::remove_all(folder);
}

// The folder is cleared after every effects render on the main thread: a folder that fails to
// be read part-way is left as it is, and cleared at a later call that reads it whole.
TEST(RecordingSoundEffectsTest, AFolderThatFailsToBeReadPartWayKeepsItsStaleFilesUntilItReads)
{
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "kc-effects-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path folder(pattern);
    for (const char* name : {"sound-effects-A.m4a", "sound-effects-B.m4a", "sound-effects-C.m4a"})
        std::ofstream(folder / name) << "old";
    const auto left = [&] {
        return std::distance(fs::directory_iterator(folder), fs::directory_iterator());
    };
    {
        const testing_support::FailingFolderReads failing(folder, 1);
        EXPECT_NO_THROW(removeStaleFiles(folder, std::nullopt));
        EXPECT_EQ(failing.failures(), 1);
    }
    EXPECT_EQ(left(), 3);
    removeStaleFiles(folder, std::nullopt);
    EXPECT_EQ(left(), 0);
    fs::remove_all(folder);
}

}  // namespace
}  // namespace studio

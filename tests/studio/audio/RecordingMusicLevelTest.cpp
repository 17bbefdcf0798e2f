#include "studio/audio/RecordingMusicLevel.h"

#include <gtest/gtest.h>

namespace studio {
namespace {

RecordingMusicSettings music(double volume = 1, bool ducks = false, bool fades = false,
                             std::optional<double> start = std::nullopt, std::optional<double> end = std::nullopt)
{
    RecordingMusicSettings s;
    s.fileName = "music.m4a";
    s.volume = volume;
    s.ducksUnderVoice = ducks;
    s.fades = fades;
    s.videoStart = start;
    s.videoEnd = end;
    return s;
}

TEST(RecordingMusicLevelTest, PlayWindow)
{
    EXPECT_EQ(musicVideoRange(music(), 30, 10), (TimeRange{0, 10}));  // the song ends first
    EXPECT_EQ(musicVideoRange(music(1, false, false, -3, 20), 30, 60), (TimeRange{0, 20}));
    EXPECT_FALSE(musicVideoRange(music(1, false, false, 40), 30, 60));  // starts at the end
    EXPECT_FALSE(musicVideoRange(music(1, false, false, 5, 4), 30, 60));
    auto late = music();
    late.songStart = 12;
    EXPECT_FALSE(musicVideoRange(late, 30, 10));  // past the song's end
    EXPECT_FALSE(musicVideoRange(music(1, false, false, 0, 0.05), 30, 60));
    EXPECT_TRUE(musicVideoRange(music(1, false, false, 0, 0.0501), 30, 60));
}

TEST(RecordingMusicLevelTest, FadesAndVolume)
{
    RecordingMusicLevel level{music(1, false, true, 2, 6), {}, 10};
    EXPECT_EQ(level.breakpoints(), (std::vector<double>{0, 2, 3, 5, 6, 10}));  // 4 s window: 1 s fades
    EXPECT_EQ(level.level(1.9), 0.0f);
    EXPECT_FLOAT_EQ(level.level(2.5), 0.5f);
    EXPECT_FLOAT_EQ(level.level(4), 1.0f);
    EXPECT_EQ(level.level(6.1), 0.0f);

    RecordingMusicLevel longWindow{music(1.4, false, true), {}, 20};
    EXPECT_FLOAT_EQ(longWindow.level(0.75), 0.5f);  // 1.5 s fade; 1.4 plays as 1
    EXPECT_EQ((RecordingMusicLevel{music(-0.2), {}, 20}.level(5)), 0.0f);

    // L = 0: one held volume.
    const auto single = RecordingMusicLevel{music(0.5), {}, 0}.volumeRamps();
    ASSERT_EQ(single.size(), 1u);
    EXPECT_EQ(single[0], (platform::VolumeRamp{0, 0, 0.5f, 0.5f}));
}

TEST(RecordingMusicLevelTest, DucksUnderSpeech)
{
    const double h = 4;
    RecordingMusicLevel level{music(1, true), {{2, h}, {h + 0.4, 6}}, 10};
    EXPECT_FLOAT_EQ(level.level(h), 0.3f);
    EXPECT_NEAR(level.level(h + 0.1), 0.5333333, 1e-6);
    EXPECT_NEAR(level.level(h + 0.3), 0.5333333, 1e-6);
    EXPECT_FLOAT_EQ(level.level(h + 0.4), 0.3f);
    EXPECT_FLOAT_EQ(level.level(8), 1.0f);

    // A range starting at 0.1: its −0.3 breakpoint is dropped and 0 is already partly ducked.
    RecordingMusicLevel early{music(1, true), {{0.1, 1}}, 10};
    EXPECT_EQ(early.breakpoints().front(), 0);
    EXPECT_NEAR(early.level(0), 0.5333333, 1e-6);
    // Ducking off ignores the ranges.
    RecordingMusicLevel off{music(1, false), {{0.1, 1}}, 10};
    EXPECT_EQ(off.breakpoints(), (std::vector<double>{0, 10}));
    EXPECT_FLOAT_EQ(off.level(0.5), 1.0f);
}

TEST(RecordingMusicLevelTest, RampsJoinTheBreakpoints)
{
    RecordingMusicLevel level{music(1, true, true), {{3, 4}}, 8};
    const auto ramps = level.volumeRamps();
    const auto times = level.breakpoints();
    ASSERT_EQ(ramps.size(), times.size() - 1);
    for (std::size_t i = 0; i < ramps.size(); ++i) {
        EXPECT_DOUBLE_EQ(ramps[i].start, times[i]);
        EXPECT_FLOAT_EQ(ramps[i].startVolume, level.level(times[i]));
        EXPECT_FLOAT_EQ(ramps[i].endVolume, level.level(times[i + 1]));
        EXPECT_FLOAT_EQ(platform::rampVolume(ramps, times[i]), level.level(times[i]));
    }
}

}  // namespace
}  // namespace studio

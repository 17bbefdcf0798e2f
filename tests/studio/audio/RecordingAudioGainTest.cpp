#include "studio/audio/RecordingAudioGain.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace studio {
namespace {

using platform::MovieCompositionTrack;
const double nan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

TEST(RecordingAudioGainTest, TrackGain)
{
    struct Case {
        const char* name;
        RecordingAudioMix mix;
        RecordingAudioSource source;
        float gain;
    };
    const Case cases[] = {
        {"2 × 2 is the cap", {2, 2, 1, false}, RecordingAudioSource::voice, 4},
        {"master 3 acts as 2", {3, 2, 1, false}, RecordingAudioSource::voice, 4},
        {"1.5 × 2", {1.5, 2, 1, false}, RecordingAudioSource::voice, 3},
        {"1 × 0.5", {1, 0.5, 1, false}, RecordingAudioSource::voice, 0.5},
        {"voice 5 acts as 2", {1, 5, 1, false}, RecordingAudioSource::voice, 2},
        {"negative voice mutes", {1, -1, 1, false}, RecordingAudioSource::voice, 0},
        {"NaN voice keeps the master", {0.7, nan, 1, false}, RecordingAudioSource::voice, 0.7f},
        {"infinite system keeps the master", {1.5, 1, inf, false}, RecordingAudioSource::system, 1.5f},
        {"NaN master is 1", {nan, 0.5, 1, false}, RecordingAudioSource::voice, 0.5},
        {"negative master mutes", {-1, 1, 1, false}, RecordingAudioSource::system, 0},
        {"system takes its own", {1, 2, 0.25, false}, RecordingAudioSource::system, 0.25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FLOAT_EQ(RecordingAudioGain::trackGain(c.mix, c.source), c.gain);
    }
    EXPECT_EQ(audioSourceForChannelCount(1), RecordingAudioSource::voice);
    EXPECT_EQ(audioSourceForChannelCount(2), RecordingAudioSource::system);
    EXPECT_EQ(audioSourceForChannelCount(0), RecordingAudioSource::system);
}

TEST(RecordingAudioGainTest, NoMixWhenNothingChanges)
{
    const RecordingAudioTrack tracks[] = {{1, 1}, {2, 2}};
    EXPECT_FALSE(RecordingAudioGain::audioMix(tracks, {1, 1, 1, false}, std::nullopt, {}, 1));
    EXPECT_FALSE(RecordingAudioGain::audioMix({}, {2, 2, 2, true}, std::nullopt, {}, 1));
    // Any one of these needs a mix.
    EXPECT_TRUE(RecordingAudioGain::audioMix(tracks, {1, 1, 1, true}, std::nullopt, {}, 1));
    EXPECT_TRUE(RecordingAudioGain::audioMix(tracks, {1, 0.5, 1, false}, std::nullopt, {}, 1));
    const RecordingTransitionAudioRamp ramp{1, 2, 1, 0};
    EXPECT_TRUE(RecordingAudioGain::audioMix(tracks, {1, 1, 1, false}, std::nullopt, std::span(&ramp, 1), 1));
    const RecordingAudioTrack withEffects[] = {{1, 1}, {MovieCompositionTrack::effectsTrackID, 1}};
    EXPECT_TRUE(RecordingAudioGain::audioMix(withEffects, {1, 1, 1, false}, std::nullopt, {}, 1));
}

TEST(RecordingAudioGainTest, StageOnlyWhereEnhancedOrLouder)
{
    const RecordingAudioTrack tracks[] = {{1, 1}, {2, 2}, {MovieCompositionTrack::effectsTrackID, 1}};
    const auto mix = RecordingAudioGain::audioMix(tracks, {0.5, 1, 1, true}, std::nullopt, {}, nan);
    ASSERT_TRUE(mix);
    ASSERT_EQ(mix->tracks.size(), 3u);
    // The voice is enhanced at the master volume: the stage carries the gain.
    EXPECT_TRUE(mix->tracks[0].stage);
    EXPECT_FALSE(mix->tracks[0].level);
    // System sound at the same gain gets a plain level.
    EXPECT_FALSE(mix->tracks[1].stage);
    ASSERT_TRUE(mix->tracks[1].level);
    EXPECT_FLOAT_EQ(mix->tracks[1].level->gain(), 0.5f);
    // Effects: NaN volume is silent.
    ASSERT_TRUE(mix->tracks[2].level);
    EXPECT_EQ(mix->tracks[2].level->gain(), 0.0f);

    const auto louder = RecordingAudioGain::audioMix(tracks, {1, 1, 1.5, false}, std::nullopt, {}, 1);
    ASSERT_TRUE(louder);
    EXPECT_FALSE(louder->tracks[0].stage);
    EXPECT_FALSE(louder->tracks[0].level);
    EXPECT_TRUE(louder->tracks[1].stage);
}

TEST(RecordingAudioGainTest, PlainStageRampsAndHoldsFullScale)
{
    auto level = std::make_shared<platform::AudioLevel>(1.0f);
    RecordingAudioGain::State state(level, false);
    std::vector<float> samples(8, 0.6f);  // 4 stereo frames
    state.process(samples.data(), 4, 2);
    EXPECT_EQ(samples[0], 0.6f);  // gain 1 throughout: untouched
    level->setGain(2.0f);
    state.process(samples.data(), 4, 2);
    // From 1 to 2 over four frames: 1.25, 1.5, 1.75, 2; the product is held to 1.
    EXPECT_FLOAT_EQ(samples[0], 0.75f);
    EXPECT_FLOAT_EQ(samples[2], 0.9f);
    EXPECT_EQ(samples[4], 1.0f);
    EXPECT_EQ(samples[7], 1.0f);
}

TEST(RecordingAudioGainTest, TransitionRampsDropOverlapsAndStartAtZero)
{
    const RecordingTransitionAudioRamp ramps[] = {{3, 4, 1, 0}, {-1, 1, 0, 1}, {3.5, 5, 0, 1}, {4, 4, 1, 1}};
    const auto result = RecordingAudioGain::transitionRamps(ramps, 0.5f);
    ASSERT_EQ(result.size(), 2u);
    EXPECT_EQ(result[0], (platform::VolumeRamp{0, 1, 0, 0.5f}));
    EXPECT_EQ(result[1], (platform::VolumeRamp{3, 1, 0.5f, 0}));
}

TEST(RecordingAudioGainTest, PlaybackMixUpdatesItsLevelsInPlace)
{
    const RecordingAudioTrack tracks[] = {{1, 1}, {2, 2}, {MovieCompositionTrack::musicTrackID, 2},
                                          {MovieCompositionTrack::effectsTrackID, 1}};
    const auto playback = RecordingPlaybackAudioMix::make(tracks, {1, 1, 1, false}, std::nullopt, {}, 1.5);
    ASSERT_TRUE(playback);
    ASSERT_EQ(playback->levels.size(), 2u);
    EXPECT_TRUE(playback->audioMix.tracks[0].stage);  // every recording track, even at gain 1
    ASSERT_TRUE(playback->audioMix.tracks[3].level);
    EXPECT_FLOAT_EQ(playback->audioMix.tracks[3].level->gain(), 1.0f);  // effects held to 1
    playback->update(2, 1.5, 0.25);
    EXPECT_FLOAT_EQ(playback->levels[0].second->gain(), 3.0f);
    EXPECT_FLOAT_EQ(playback->levels[1].second->gain(), 0.5f);
    EXPECT_FALSE(RecordingPlaybackAudioMix::make({}, {}, std::nullopt, {}, 1));
}

}  // namespace
}  // namespace studio

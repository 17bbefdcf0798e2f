#include "recorder/RecordingAudioMeter.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

#include "foundation/Clock.h"

namespace recorder {
namespace {

using Health = RecordingAudioMeter::Health;

TEST(RecordingAudioMeterTest, LevelScaleSpansFiftyTwoDecibels) {
    struct Case {
        float peak;
        float level;
    };
    const std::array<Case, 7> cases{{
        {1.0f, 1.0f},
        {0.5f, 0.8842f},               // -6 dBFS
        {2.0f, 1.0f},                  // over full scale still reads 1
        {0.0f, 0.0f},                  // silence sits on the floor
        {std::pow(10.0f, -52.0f / 20.0f), 0.0f},
        {std::pow(10.0f, -26.0f / 20.0f), 0.5f},
        {std::numeric_limits<float>::quiet_NaN(), 0.0f},
    }};
    for (const Case& c : cases) {
        EXPECT_NEAR(RecordingAudioMeter::levelForPeak(c.peak), c.level, 1e-4) << c.peak;
    }
}

TEST(RecordingAudioMeterTest, HeldLevelDecaysByFiftyEachSecondAndTakesTheLouder) {
    foundation::FakeClock clock;
    RecordingAudioMeter meter(clock);
    meter.update(1.0f);
    EXPECT_FLOAT_EQ(meter.currentLevel(), 1.0f);
    clock.advance(1.0);
    EXPECT_NEAR(meter.currentLevel(), 0.02f, 1e-6);

    // A quiet buffer right after a loud one keeps the held level.
    meter.reset();
    meter.update(1.0f);
    clock.advance(0.1);
    meter.update(0.001f);
    EXPECT_NEAR(meter.reading().level, std::pow(0.02, 0.1), 1e-5);
    EXPECT_DOUBLE_EQ(meter.reading().levelTime, clock.uptime());
}

TEST(RecordingAudioMeterTest, ALevelTimeAheadOfNowCountsAsNoTimePassed) {
    // The reading stays the held level instead of growing past it (with a wall clock stepped
    // back, 0.02 raised to a negative power would pin the meter at the top).
    EXPECT_FLOAT_EQ(RecordingAudioMeter::decayedLevel(0.5f, 100.0, 90.0), 0.5f);
}

TEST(RecordingAudioMeterTest, HealthFollowsBuffersSoundAndCrackles) {
    foundation::FakeClock clock;
    RecordingAudioMeter meter(clock);
    EXPECT_EQ(meter.health(), Health::waiting);  // nothing arrived yet

    meter.update(0.01f);  // quiet buffers
    EXPECT_EQ(meter.health(), Health::waiting);
    for (int i = 0; i < 6; ++i) {
        clock.advance(0.5);
        meter.update(0.01f);
    }
    EXPECT_EQ(meter.health(), Health::silent);  // 3 s of buffers without sound

    meter.update(0.5f);
    EXPECT_EQ(meter.health(), Health::hearing);
    clock.advance(1.0);
    EXPECT_EQ(meter.health(), Health::waiting);  // the last buffer is a second old

    for (int i = 0; i < 4; ++i) {
        meter.update(0.1f);
        meter.update(0.99f);  // a jump from quiet to full scale
        clock.advance(0.1);
    }
    meter.update(0.1f);
    EXPECT_EQ(meter.health(), Health::crackling);
    clock.advance(4.0);
    meter.update(0.1f);
    EXPECT_EQ(meter.health(), Health::hearing);  // the crackles have aged out

    meter.reset();
    EXPECT_EQ(meter.health(), Health::waiting);
    EXPECT_FLOAT_EQ(meter.currentLevel(), 0.0f);
}

TEST(RecordingAudioMeterTest, PeakOfFloatAndSixteenBitSamples) {
    EXPECT_FALSE(RecordingAudioMeter::peak(std::span<const float>{}).has_value());
    const std::array<float, 3> floats{0.1f, -0.7f, 0.3f};
    EXPECT_FLOAT_EQ(*RecordingAudioMeter::peak(std::span<const float>(floats)), 0.7f);
    const std::array<std::int16_t, 3> shorts{100, -32768, 16384};
    EXPECT_FLOAT_EQ(*RecordingAudioMeter::peak(std::span<const std::int16_t>(shorts)), 1.0f);
}

}  // namespace
}  // namespace recorder

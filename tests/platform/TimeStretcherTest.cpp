#include "platform/TimeStretcher.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "platform/MoviePlayer.h"

namespace platform {
namespace {

constexpr int kRate = 48000;

// Upward zero crossings per second of the left channel: the pitch of a pure tone.
double pitch(const std::vector<float>& stereo, std::size_t fromFrame, std::size_t toFrame)
{
    int crossings = 0;
    for (std::size_t i = fromFrame + 1; i < toFrame; ++i)
        if (stereo[2 * (i - 1)] < 0 && stereo[2 * i] >= 0) ++crossings;
    return crossings / (double(toFrame - fromFrame) / kRate);
}

std::vector<float> tone(double seconds, double frequency)
{
    std::vector<float> samples(std::size_t(seconds * kRate) * 2);
    for (std::size_t i = 0; i < samples.size() / 2; ++i)
        samples[2 * i] = samples[2 * i + 1] = 0.5f * float(std::sin(2 * M_PI * frequency * double(i) / kRate));
    return samples;
}

TEST(TimeStretcherTest, ChangesLengthAndKeepsPitch)
{
    struct Case {
        const char* name;
        double speed;
    };
    for (const Case c : {Case{"twice as fast", 2.0}, Case{"half speed", 0.5}, Case{"unchanged", 1.0}}) {
        SCOPED_TRACE(c.name);
        const std::vector<float> input = tone(2.0, 440);
        std::size_t read = 0;
        TimeStretcher stretcher(c.speed, 2);
        const auto source = [&](float* out, int frames) {
            const std::size_t take = std::min<std::size_t>(std::size_t(frames), input.size() / 2 - read);
            std::copy_n(input.begin() + std::ptrdiff_t(read * 2), take * 2, out);
            read += take;
            return int(take);
        };
        std::vector<float> output;
        std::vector<float> buffer(480 * 2);
        int carried = 0;
        for (int i = 0; i < 1000; ++i) {
            const int got = stretcher.render(buffer.data(), 480, source);
            carried += got;
            if (got == 0) break;
            output.insert(output.end(), buffer.begin(), buffer.begin() + got * 2);
        }
        EXPECT_NEAR(carried / double(kRate), 2.0 / c.speed, 0.05);
        const std::size_t frames = output.size() / 2;
        EXPECT_NEAR(pitch(output, frames / 4, frames * 3 / 4), 440, 8);
    }
}

TEST(RampVolumeTest, HoldsBetweenRampsAndMovesLinearlyInThem)
{
    const std::vector<VolumeRamp> dip = {{1.0, 0.5, 1.0f, 0.0f}, {1.5, 0.5, 0.0f, 1.0f}};
    struct Case {
        double t;
        float volume;
    };
    for (const Case c : {Case{0, 1}, Case{1.25, 0.5f}, Case{1.5, 0}, Case{1.75, 0.5f}, Case{3, 1}}) {
        SCOPED_TRACE(c.t);
        EXPECT_NEAR(rampVolume(dip, c.t), c.volume, 1e-6);
    }
    EXPECT_EQ(rampVolume({}, 5), 1.0f);
}

}  // namespace
}  // namespace platform

#include "studio/audio/VoiceEnhancer.h"

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

namespace studio {
namespace {

// The magnitude of the two high-pass sections of channel 0 at `frequency`.
double highPassMagnitude(const VoiceEnhancer& enhancer, double rate, double frequency)
{
    const std::complex<double> z = std::polar(1.0, 2 * std::numbers::pi * frequency / rate);
    double magnitude = 1;
    for (int s = 0; s < 2; ++s) {
        const auto& b = enhancer.highPass()[std::size_t(s)];
        const auto h = (b.b0 + b.b1 / z + b.b2 / (z * z)) / (1.0 + b.a1 / z + b.a2 / (z * z));
        magnitude *= std::abs(h);
    }
    return magnitude;
}

TEST(VoiceEnhancerTest, HighPassIsAFourthOrderButterworthAt75HzOrBelowNyquist)
{
    const VoiceEnhancer normal(2, 48000);
    EXPECT_NEAR(highPassMagnitude(normal, 48000, 75), std::sqrt(0.5), 1e-3);
    EXPECT_LT(highPassMagnitude(normal, 48000, 20), 0.01);
    EXPECT_NEAR(highPassMagnitude(normal, 48000, 1000), 1.0, 1e-3);
    // At 100 Hz the cut-off is 0.45 × the rate.
    const VoiceEnhancer low(1, 100);
    EXPECT_NEAR(highPassMagnitude(low, 100, 45), std::sqrt(0.5), 1e-3);
    // A rate that is no rate works at 48 kHz but keeps what was passed.
    const VoiceEnhancer broken(1, std::nan(""));
    EXPECT_TRUE(std::isnan(broken.sampleRate()));
    EXPECT_NEAR(highPassMagnitude(broken, 48000, 75), std::sqrt(0.5), 1e-3);
}

TEST(VoiceEnhancerTest, CompressorCurveAndSoftClip)
{
    EXPECT_DOUBLE_EQ(VoiceEnhancer::compressorTarget(-31), 0);   // lower knee edge
    EXPECT_DOUBLE_EQ(VoiceEnhancer::compressorTarget(-40), 0);
    EXPECT_NEAR(VoiceEnhancer::compressorTarget(-21), -10.0 / 3, 1e-12);  // upper knee edge
    EXPECT_NEAR(VoiceEnhancer::compressorTarget(-6), -13.333333, 1e-6);
    EXPECT_NEAR(VoiceEnhancer::softClip(0.95), 0.9448, 1e-4);
    EXPECT_EQ(VoiceEnhancer::softClip(0.891), 0.891);
    EXPECT_NEAR(VoiceEnhancer::softClip(-0.95), -0.9448, 1e-4);
    EXPECT_LE(VoiceEnhancer::softClip(40), 1.0);
    EXPECT_GT(VoiceEnhancer::softClip(40), 0.999);
}

TEST(VoiceEnhancerTest, DigitalSilenceSettlesTheFloorAndClosesTheGate)
{
    VoiceEnhancer enhancer(1, 48000);
    std::vector<float> silence(48000 * 3, 0.0f);
    const AudioSampleBuffer buffer{silence.data(), 1, int(silence.size())};
    enhancer.process(std::span(&buffer, 1), int(silence.size()), 1, 1);
    EXPECT_DOUBLE_EQ(enhancer.noiseFloor(), -96);
    EXPECT_NEAR(enhancer.gateDecibels(), -15, 0.01);
    EXPECT_DOUBLE_EQ(enhancer.compressorDecibels(), 0);
    EXPECT_DOUBLE_EQ(enhancer.makeupDecibels(), 6);  // no speech: kept
    for (float x : silence) ASSERT_EQ(x, 0.0f);
}

TEST(VoiceEnhancerTest, GainRampRunsAcrossTheBuffer)
{
    // Two enhancers see the same quiet tone; one ramps 0 → 1, the other stays at 1.
    constexpr int kFrames = 512;
    std::vector<float> ramped(kFrames), steady(kFrames);
    for (int i = 0; i < kFrames; ++i) ramped[std::size_t(i)] = steady[std::size_t(i)] = 0.01f * float(std::sin(i * 0.05));
    VoiceEnhancer a(1, 48000), b(1, 48000);
    const AudioSampleBuffer first{ramped.data(), 1, kFrames};
    const AudioSampleBuffer second{steady.data(), 1, kFrames};
    a.process(std::span(&first, 1), kFrames, 0, 1);
    b.process(std::span(&second, 1), kFrames, 1, 1);
    EXPECT_NEAR(ramped[1] / steady[1], 2.0 / kFrames, 1e-4);
    EXPECT_NEAR(ramped[kFrames - 1] / steady[kFrames - 1], 1.0, 1e-4);
}

TEST(VoiceEnhancerTest, ShortOrEmptyBuffersAreLeftAlone)
{
    VoiceEnhancer enhancer(2, 48000);
    std::vector<float> samples{0.5f, 0.5f};
    const AudioSampleBuffer tooSmall{samples.data(), 2, 0};
    enhancer.process(std::span(&tooSmall, 1), 1, 1, 1);
    const AudioSampleBuffer noData{nullptr, 2, 16};
    enhancer.process(std::span(&noData, 1), 16, 1, 1);
    EXPECT_EQ(samples[0], 0.5f);
    EXPECT_DOUBLE_EQ(enhancer.gateDecibels(), 0);
}

}  // namespace
}  // namespace studio

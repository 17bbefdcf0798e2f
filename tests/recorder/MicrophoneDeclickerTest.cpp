#include "recorder/MicrophoneDeclicker.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/Log.h"

namespace recorder {
namespace {

constexpr double kRate = 48000;  // mono: W 1440, Q 48, T 480

// Silence with ten samples alternating ±0.95 from `at`.
std::vector<float> burstAt(int size, int at) {
    std::vector<float> x(static_cast<std::size_t>(size), 0.0f);
    for (int i = 0; i < 10; ++i) x[static_cast<std::size_t>(at + i)] = i % 2 ? -0.95f : 0.95f;
    return x;
}

// Collects what is logged while it lives.
class LogLines {
public:
    LogLines() {
        foundation::log::setSinkForTesting(
            [this](foundation::log::Channel, std::string_view line) { lines.emplace_back(line); });
    }
    ~LogLines() { foundation::log::setSinkForTesting({}); }
    int count(std::string_view text) const {
        int n = 0;
        for (const auto& line : lines) n += line.find(text) != std::string::npos;
        return n;
    }
    std::vector<std::string> lines;
};

TEST(MicrophoneDeclicker, WindowsScaleWithTheRateAndHaveFloors) {
    using W = MicrophoneDeclicker::Windows;
    EXPECT_EQ(MicrophoneDeclicker::windowsFor(48000), (W{1440, 48, 480}));
    EXPECT_EQ(MicrophoneDeclicker::windowsFor(8000), (W{240, 8, 80}));
    EXPECT_EQ(MicrophoneDeclicker::windowsFor(1000), (W{64, 8, 64}));
}

TEST(MicrophoneDeclicker, BurstInQuietIsReplacedFromGuardBeforeToGuardAfter) {
    // Gentle sound around the burst so the line between its neighbours is visible.
    std::vector<float> x = burstAt(4000, 2000);
    for (int i = 0; i < 4000; ++i)
        if (i < 2000 || i >= 2010) x[static_cast<std::size_t>(i)] = 0.1f * float(i % 3);
    const std::vector<float> before = x;
    MicrophoneDeclicker declicker;
    declicker.repairBursts(x.data(), 4000, kRate);

    EXPECT_EQ(declicker.repairedCount(), 1);
    EXPECT_FALSE(declicker.isInsideBurst());
    const int first = 2000 - 48, last = 2009 + 48;
    for (int i = 0; i < 4000; ++i) {
        if (i >= first && i <= last) continue;
        ASSERT_EQ(x[std::size_t(i)], before[std::size_t(i)]) << i;
    }
    const float from = before[first - 1], to = before[last + 1];
    const float steps = float(last - first + 2);
    for (int i = first; i <= last; ++i)
        ASSERT_FLOAT_EQ(x[std::size_t(i)], from + float(i - first + 1) / steps * (to - from)) << i;
}

TEST(MicrophoneDeclicker, LoudContextOrTooFewLoudSamplesAreLeftAlone) {
    struct Case {
        const char* name;
        std::vector<float> samples;
        float previousTailPeak;  // fed through a prior buffer
    };
    std::vector<float> single(2000, 0.0f);
    single[1000] = 1.0f;
    std::vector<float> loudContext = burstAt(4000, 2000);
    loudContext[2000 - 48 - 200] = 0.5f;  // inside the 480 samples before the repair start
    const Case cases[] = {
        {"one sample at full scale", single, 0.0f},
        {"context reaches 0.5", loudContext, 0.0f},
        {"previous buffer's tail peak counts as context", burstAt(1000, 20), 0.6f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MicrophoneDeclicker declicker;
        std::vector<float> previous(600, 0.0f);
        previous[500] = c.previousTailPeak;
        declicker.repairBursts(previous.data(), 600, kRate);
        std::vector<float> x = c.samples;
        declicker.repairBursts(x.data(), int(x.size()), kRate);
        EXPECT_EQ(x, c.samples);
        EXPECT_EQ(declicker.repairedCount(), 0);
    }
}

TEST(MicrophoneDeclicker, BurstAcrossBuffersIsRepairedInBoth) {
    MicrophoneDeclicker declicker;
    std::vector<float> first(1000, 0.0f);
    for (int i = 992; i < 1000; ++i) first[std::size_t(i)] = i % 2 ? -0.95f : 0.95f;
    declicker.repairBursts(first.data(), 1000, kRate);
    EXPECT_EQ(declicker.repairedCount(), 1);
    EXPECT_TRUE(declicker.isInsideBurst());
    for (int i = 992; i < 1000; ++i) EXPECT_LT(std::abs(first[std::size_t(i)]), 0.05f) << i;
    EXPECT_NEAR(first.back(), 0.0f, 1e-6f);  // toward 0 at the buffer's end

    // The burst goes on for 4 samples, then quiet sound at 0.2.
    std::vector<float> second(1000, 0.2f);
    for (int i = 0; i < 4; ++i) second[std::size_t(i)] = 0.95f;
    declicker.repairBursts(second.data(), 1000, kRate);
    EXPECT_FALSE(declicker.isInsideBurst());
    EXPECT_EQ(declicker.repairedCount(), 1);  // a continuation is not a new burst
    // Repaired from the last loud sample plus the guard, toward the first sample after it.
    for (int i = 0; i <= 3 + 48; ++i) EXPECT_LT(second[std::size_t(i)], 0.21f) << i;
    EXPECT_FLOAT_EQ(second[52], 0.2f);
    EXPECT_LT(second[0], second[51]);  // a rising line from about 0 to 0.2
}

TEST(MicrophoneDeclicker, ProcessRewritesIntegerBuffersOnlyAfterARepair) {
    LogLines log;
    // 16-bit mono without a burst: untouched, byte for byte.
    std::vector<std::int16_t> quiet(2000);
    for (std::size_t i = 0; i < quiet.size(); ++i) quiet[i] = std::int16_t((i * 37) % 9000 - 4500);
    quiet[500] = 32767;
    const auto quietBefore = quiet;
    MicrophoneDeclicker declicker;
    const AudioSampleFormat int16{.isFloat = false, .bitsPerChannel = 16, .sampleRate = kRate};
    declicker.process(std::as_writable_bytes(std::span(quiet)), int16);
    EXPECT_EQ(quiet, quietBefore);

    // 32-bit integer with a burst: rewritten, losing what lies below 24 bits, and a
    // full-scale positive sample becomes the largest float below 2^31.
    std::vector<std::int32_t> loud(4000, 0);
    for (int i = 0; i < 10; ++i) loud[std::size_t(2000 + i)] = i % 2 ? -2040109465 : 2040109465;
    loud[10] = 2147483647;
    loud[11] = 0x12345;  // below 24 bits of precision near zero survives; far from zero not
    loud[12] = 1000000001;
    const AudioSampleFormat int32{.isFloat = false, .bitsPerChannel = 32, .sampleRate = kRate};
    declicker.process(std::as_writable_bytes(std::span(loud)), int32);
    EXPECT_EQ(declicker.repairedCount(), 1);
    EXPECT_EQ(loud[2005], 0);
    EXPECT_EQ(loud[10], 2147483520);
    EXPECT_EQ(loud[11], 0x12345);
    EXPECT_EQ(loud[12], 1000000000);
    EXPECT_EQ(log.count("Microphone crackle found and repaired"), 1);
    EXPECT_EQ(log.count("Microphone samples: format"), 1);  // once, whatever the format
}

TEST(MicrophoneDeclicker, ProcessKeepsFloatsAboveFullScaleAndSkipsOtherFormats) {
    LogLines log;
    std::vector<float> x = burstAt(4000, 2000);
    x[3000] = 1.5f;  // outside the repair, loud but alone
    MicrophoneDeclicker declicker;
    declicker.process(std::as_writable_bytes(std::span(x)), AudioSampleFormat{});
    EXPECT_EQ(declicker.repairedCount(), 1);
    EXPECT_EQ(x[2005], 0.0f);
    EXPECT_EQ(x[3000], 1.5f);

    struct Case {
        const char* name;
        AudioSampleFormat format;
    };
    const Case others[] = {
        {"big endian", {.bigEndian = true}},
        {"64-bit float", {.bitsPerChannel = 64}},
        {"8-bit integer", {.isFloat = false, .bitsPerChannel = 8}},
        {"not linear PCM", {.linearPCM = false}},
    };
    for (const Case& c : others) {
        SCOPED_TRACE(c.name);
        std::vector<float> y = burstAt(4000, 2000);
        const auto before = y;
        MicrophoneDeclicker fresh;
        fresh.process(std::as_writable_bytes(std::span(y)), c.format);
        EXPECT_EQ(y, before);
    }
}

TEST(MicrophoneDeclicker, TwentyFourBitSamplesRoundTrip) {
    LogLines log;
    // Three bytes each, low byte first; a burst among small values of both signs.
    std::vector<std::int32_t> values(4000, 0);
    for (int i = 0; i < 10; ++i) values[std::size_t(2000 + i)] = i % 2 ? -8000000 : 8000000;
    values[100] = -3;
    values[101] = 8388607;
    std::vector<std::byte> bytes(values.size() * 3);
    for (std::size_t i = 0; i < values.size(); ++i)
        for (int b = 0; b < 3; ++b)
            bytes[i * 3 + std::size_t(b)] = std::byte((std::uint32_t(values[i]) >> (8 * b)) & 0xff);
    MicrophoneDeclicker declicker;
    declicker.process(bytes, {.isFloat = false, .bitsPerChannel = 24, .sampleRate = kRate});
    const auto read = [&](std::size_t i) {
        std::int32_t v = std::int32_t(std::to_integer<std::uint32_t>(bytes[i * 3]) |
                                      std::to_integer<std::uint32_t>(bytes[i * 3 + 1]) << 8 |
                                      std::to_integer<std::uint32_t>(bytes[i * 3 + 2]) << 16);
        return v & 0x800000 ? v - 0x1000000 : v;
    };
    EXPECT_EQ(declicker.repairedCount(), 1);
    EXPECT_EQ(read(100), -3);
    EXPECT_EQ(read(101), 8388607);
    EXPECT_EQ(read(2005), 0);
}

}  // namespace
}  // namespace recorder

#include "recorder/MicrophoneDeclicker.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <cstdio>
#include <vector>

#include "foundation/Log.h"

namespace recorder {

namespace {

constexpr float kVeryLoud = 0.9f;
constexpr float kLoud = 0.5f;
constexpr float kQuietContext = 0.45f;
constexpr int kMinimumVeryLoud = 6;

enum class SampleEncoding { float32, int16, int24, int32 };

std::optional<SampleEncoding> encodingOf(const AudioSampleFormat& format) {
    if (!format.linearPCM || format.bigEndian) return std::nullopt;
    if (format.isFloat) {
        if (format.bitsPerChannel == 32) return SampleEncoding::float32;
        return std::nullopt;
    }
    switch (format.bitsPerChannel) {
    case 16: return SampleEncoding::int16;
    case 24: return SampleEncoding::int24;
    case 32: return SampleEncoding::int32;
    default: return std::nullopt;
    }
}

std::uint32_t littleEndian(const std::byte* bytes, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) value = (value << 8) | std::to_integer<std::uint32_t>(bytes[i]);
    return value;
}

void storeLittleEndian(std::byte* bytes, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes[i] = std::byte((value >> (8 * i)) & 0xff);
}

float readSample(const std::byte* bytes, SampleEncoding encoding) {
    switch (encoding) {
    case SampleEncoding::float32: {
        float value;
        std::memcpy(&value, bytes, sizeof value);
        return value;
    }
    case SampleEncoding::int16:
        return static_cast<float>(static_cast<std::int16_t>(littleEndian(bytes, 2))) *
               0x1p-15f;
    case SampleEncoding::int24: {
        std::int32_t value = static_cast<std::int32_t>(littleEndian(bytes, 3));
        if (value & 0x800000) value -= 0x1000000;  // the sign is the high byte's top bit
        return static_cast<float>(value) * 0x1p-23f;
    }
    case SampleEncoding::int32:
        return static_cast<float>(static_cast<std::int32_t>(littleEndian(bytes, 4))) *
               0x1p-31f;
    }
    return 0;
}

void writeSample(std::byte* bytes, float sample, SampleEncoding encoding) {
    if (encoding == SampleEncoding::float32) {  // stored as it is, without clamping
        std::memcpy(bytes, &sample, sizeof sample);
        return;
    }
    const float clamped = std::clamp(sample, -1.0f, 1.0f);
    switch (encoding) {
    case SampleEncoding::int16: {
        const double value = std::clamp(std::round(double{clamped * 32768.0f}), -32768.0, 32767.0);
        storeLittleEndian(bytes, static_cast<std::uint32_t>(static_cast<std::int32_t>(value)), 2);
        break;
    }
    case SampleEncoding::int24: {
        const double value =
            std::clamp(std::round(double{clamped * 8388608.0f}), -8388608.0, 8388607.0);
        storeLittleEndian(bytes, static_cast<std::uint32_t>(static_cast<std::int32_t>(value)), 3);
        break;
    }
    case SampleEncoding::int32: {
        // 2147483520 is the largest single-precision value below 2^31.
        const double value =
            std::clamp(std::round(double{clamped} * 2147483648.0), -2147483648.0, 2147483520.0);
        storeLittleEndian(bytes, static_cast<std::uint32_t>(static_cast<std::int32_t>(value)), 4);
        break;
    }
    case SampleEncoding::float32: break;
    }
}

// Replaces x[first]...x[last] with a straight line from `from` (just before x[first]) to `to`
// (just after x[last]).
void drawLine(float* x, int first, int last, float from, float to) {
    const float steps = static_cast<float>(last - first + 2);
    for (int i = 0; first + i <= last; ++i)
        x[first + i] = from + static_cast<float>(i + 1) / steps * (to - from);
}

}  // namespace

void MicrophoneDeclicker::process(std::span<std::byte> data, const AudioSampleFormat& format) {
    const auto length = static_cast<long long>(data.size());
    if (!m_didLogFormat) {
        m_didLogFormat = true;
        // The sound server's sample spec has no numeric format id or flag word: the format is
        // named, and the one flag the repair reads, non-interleaved, is logged in their place.
        char line[200];
        std::snprintf(line, sizeof line,
                      "Microphone samples: format %s, %d bit, float %d, bigEndian %d, %d ch, "
                      "%.0f Hz, %lld bytes, nonInterleaved %d",
                      format.linearPCM ? "lpcm" : "other", format.bitsPerChannel,
                      format.isFloat ? 1 : 0, format.bigEndian ? 1 : 0, format.channelsPerFrame,
                      format.sampleRate, length, format.nonInterleaved ? 1 : 0);
        foundation::log::notice(line);
    }
    const std::optional<SampleEncoding> encoding = encodingOf(format);
    if (!encoding) return;
    const int bytesPerSample = format.bitsPerChannel / 8;
    if (length < bytesPerSample) return;

    const auto count = static_cast<int>(length / bytesPerSample);
    std::vector<float> samples(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        samples[static_cast<std::size_t>(i)] =
            readSample(data.data() + std::ptrdiff_t{i} * bytesPerSample, *encoding);

    const double rate = format.nonInterleaved
                            ? format.sampleRate
                            : format.sampleRate * std::max(1, format.channelsPerFrame);
    const int repairedBefore = m_repairedCount;
    const bool continuedBurst = m_isInsideBurst;
    repairBursts(samples.data(), count, rate);
    if (m_repairedCount == repairedBefore && !continuedBurst) return;

    if (repairedBefore == 0 && m_repairedCount > 0)
        foundation::log::notice("Microphone crackle found and repaired");
    for (int i = 0; i < count; ++i)
        writeSample(data.data() + std::ptrdiff_t{i} * bytesPerSample,
                    samples[static_cast<std::size_t>(i)], *encoding);
}

MicrophoneDeclicker::Windows MicrophoneDeclicker::windowsFor(double rate) {
    return {std::max(64, static_cast<int>(0.03 * rate)), std::max(8, static_cast<int>(0.001 * rate)),
            std::max(64, static_cast<int>(0.01 * rate))};
}

void MicrophoneDeclicker::repairBursts(float* x, int n, double rate) {
    if (n <= 0 || !(rate > 0)) return;
    const auto [W, Q, T] = windowsFor(rate);

    int detectFrom = 0;
    if (m_isInsideBurst) {
        int lastLoud = -1;
        int quiet = 0;
        int j = 0;
        bool stillInside = false;
        while (true) {
            if (j >= n) {
                stillInside = true;
                break;
            }
            if (j >= W) break;
            if (std::fabs(x[j]) >= kLoud) {
                lastLoud = j;
                quiet = 0;
            } else if (++quiet >= 2 * Q) {
                break;
            }
            ++j;
        }
        const int end = std::min(lastLoud + Q, n - 1);
        const float target = (stillInside || end + 1 >= n) ? 0.0f : x[end + 1];
        drawLine(x, 0, end, m_lastSample, target);
        m_isInsideBurst = stillInside;
        detectFrom = end + 1;
    }

    for (int d = detectFrom; d < n;) {
        if (std::fabs(x[d]) < kVeryLoud) {
            ++d;
            continue;
        }
        const int s = std::max(0, d - Q);
        float context = s < T ? m_tailPeak : 0.0f;
        for (int i = std::max(0, s - T); i < s; ++i) context = std::max(context, std::fabs(x[i]));

        int lastLoud = d;
        int quiet = 0;
        int veryLoud = 0;
        bool atEnd = false;
        for (int k = 0;; ++k) {
            if (d + k >= n) {
                atEnd = true;
                break;
            }
            if (k >= W) break;
            const float level = std::fabs(x[d + k]);
            if (level >= kVeryLoud) ++veryLoud;
            if (level >= kLoud) {
                lastLoud = d + k;
                quiet = 0;
            } else if (++quiet >= 2 * Q) {
                break;
            }
        }
        if (!(context < kQuietContext && veryLoud >= kMinimumVeryLoud)) {
            d = lastLoud + 1;
            continue;
        }
        const int end = std::min(lastLoud + Q, n - 1);
        const float from = s >= 1 ? x[s - 1] : m_lastSample;
        const float target = (atEnd || end + 1 >= n) ? 0.0f : x[end + 1];
        drawLine(x, s, end, from, target);
        ++m_repairedCount;
        m_isInsideBurst = atEnd;
        d = end + 1;
    }

    float tail = 0;
    for (int i = std::max(0, n - T); i < n; ++i) tail = std::max(tail, std::fabs(x[i]));
    m_tailPeak = tail;
    m_lastSample = x[n - 1];
}

}  // namespace recorder

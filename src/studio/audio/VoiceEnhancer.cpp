#include "studio/audio/VoiceEnhancer.h"

#include <algorithm>
#include <cmath>

namespace studio {

namespace {

constexpr double kCompressorThreshold = -26;
constexpr double kCompressorRatio = 3;
constexpr double kCompressorKnee = 10;
constexpr double kTargetLevel = -21;
constexpr double kClipStart = 0.891;
constexpr double kClipRange = 1 - kClipStart;  // 0.10899999999999999, as the double gives it

double decibels(double power) { return 10 * std::log10(power + 1e-12); }

}  // namespace

VoiceEnhancer::VoiceEnhancer(int channelCount, double sampleRate)
    : m_sampleRate(sampleRate), m_channelCount(std::max(1, channelCount))
{
    // NaN fails the test too; an infinite rate would give no whole slot or hold length.
    const double r = sampleRate > 0 && std::isfinite(sampleRate) ? sampleRate : 48000.0;
    const auto coefficient = [r](double seconds) { return 1 - std::exp(-1 / (seconds * r)); };
    m_fastCoefficient = coefficient(0.010);
    m_slowCoefficient = coefficient(0.050);
    m_levelCoefficient = coefficient(0.020);
    m_openCoefficient = coefficient(0.003);
    m_closeCoefficient = coefficient(0.090);
    m_attackCoefficient = coefficient(0.010);
    m_releaseCoefficient = coefficient(0.250);
    m_speechCoefficient = coefficient(1.5);
    m_makeupCoefficient = coefficient(0.4);
    m_slots.fill(-50);
    m_slotLength = int(0.25 * r);
    if (m_slotLength < 2) m_slotLength = 1;
    m_holdLength = int(0.06 * r);

    const double cutoff = std::min(0.45 * r, 75.0);
    const double omega = cutoff * 6.283185307179586 / r;
    const double sinOmega = std::sin(omega);
    const double cosOmega = std::cos(omega);
    const auto section = [&](double twoQ) {
        const double alpha = sinOmega / twoQ;
        const double a0 = 1 + alpha;
        Biquad b;
        b.b0 = (1 + cosOmega) / 2 / a0;
        b.b1 = -(1 + cosOmega) / a0;
        b.b2 = b.b0;
        b.a1 = -2 * cosOmega / a0;
        b.a2 = (1 - alpha) / a0;
        return b;
    };
    for (int c = 0; c < m_channelCount; ++c) {
        m_highPass.push_back(section(1.0823922));
        m_highPass.push_back(section(2.613126));
    }
}

double VoiceEnhancer::compressorTarget(double level)
{
    const double over = level - kCompressorThreshold;
    if (2 * over < -kCompressorKnee) return 0;
    if (std::abs(2 * over) <= kCompressorKnee)
        return (1 / kCompressorRatio - 1) * (over + kCompressorKnee / 2) * (over + kCompressorKnee / 2) /
               (2 * kCompressorKnee);
    return over / kCompressorRatio - over;
}

double VoiceEnhancer::softClip(double y)
{
    const double magnitude = std::abs(y);
    if (magnitude <= kClipStart) return y;
    return std::copysign(kClipStart + kClipRange * std::tanh((magnitude - kClipStart) / kClipRange), y);
}

double VoiceEnhancer::gain(double power)
{
    m_fastPower += (power - m_fastPower) * m_fastCoefficient;
    m_slowPower += (power - m_slowPower) * m_slowCoefficient;
    m_levelPower += (power - m_levelPower) * m_levelCoefficient;
    const double fast = decibels(m_fastPower);
    const double slow = decibels(m_slowPower);
    const double level = decibels(m_levelPower);

    // Noise floor: the quietest 250 ms slot minimum of the last 2 seconds.
    m_slotMinimum = m_slotCount == 0 ? slow : std::min(slow, m_slotMinimum);
    if (++m_slotCount >= m_slotLength) {
        m_slots[std::size_t(m_slotIndex)] = m_slotMinimum;
        m_slotIndex = (m_slotIndex + 1) % int(m_slots.size());
        m_slotCount = 0;
        const double quietest = *std::min_element(m_slots.begin(), m_slots.end());
        m_noiseFloor = std::min(std::max(quietest, -96.0), -30.0);
    }
    const double floor = m_noiseFloor;

    const double open = floor + 9;
    double gateTarget = 0;
    if (fast >= open) {
        m_holdRemaining = m_holdLength;
    } else if (m_holdRemaining > 0) {
        --m_holdRemaining;
    } else {
        gateTarget = -std::min(2 * (open - fast), 15.0);
    }
    m_gateDecibels += (gateTarget - m_gateDecibels) *
                      (gateTarget > m_gateDecibels ? m_openCoefficient : m_closeCoefficient);

    const double compressor = compressorTarget(level);
    m_compressorDecibels += (compressor - m_compressorDecibels) *
                            (compressor < m_compressorDecibels ? m_attackCoefficient : m_releaseCoefficient);

    if (fast >= open && level > floor + 15) {
        m_speechLevel += (level + m_compressorDecibels - m_speechLevel) * m_speechCoefficient;
        double wanted = kTargetLevel - m_speechLevel;
        wanted = std::isnan(wanted) ? -6.0 : std::clamp(wanted, -6.0, 10.0);
        m_makeupDecibels += (wanted - m_makeupDecibels) * m_makeupCoefficient;
    }
    return std::pow(10.0, (m_gateDecibels + m_compressorDecibels + m_makeupDecibels) / 20);
}

void VoiceEnhancer::process(std::span<const AudioSampleBuffer> buffers, int frames, double fromGain, double toGain)
{
    int count = frames;
    for (const auto& buffer : buffers) count = std::min(count, std::max(0, buffer.capacityFrames));
    if (count < 1) return;

    int offset = 0;
    for (const auto& buffer : buffers) {
        const int width = std::max(1, buffer.channels);
        if (buffer.data) {
            for (int c = 0; c < width; ++c) {
                const int channel = std::min(m_channelCount - 1, offset + c);
                Biquad& first = m_highPass[std::size_t(channel) * 2];
                Biquad& second = m_highPass[std::size_t(channel) * 2 + 1];
                float* sample = buffer.data + c;
                for (int i = 0; i < count; ++i, sample += width) {
                    const double x = *sample;
                    const double y1 = first.b0 * x + first.z1;
                    first.z1 = first.b1 * x - first.a1 * y1 + first.z2;
                    first.z2 = first.b2 * x - first.a2 * y1;
                    const double y2 = second.b0 * y1 + second.z1;
                    second.z1 = second.b1 * y1 - second.a1 * y2 + second.z2;
                    second.z2 = second.b2 * y1 - second.a2 * y2;
                    *sample = float(y2);
                }
                for (double* state : {&first.z1, &first.z2, &second.z1, &second.z2})
                    if (std::abs(*state) < 1e-25) *state = 0;
            }
        }
        offset += width;
    }

    const double step = (toGain - fromGain) / count;
    double ramp = fromGain;
    for (int i = 0; i < count; ++i) {
        ramp += step;
        double sum = 0;
        int channels = 0;
        for (const auto& buffer : buffers) {
            if (!buffer.data) continue;
            const int width = std::max(1, buffer.channels);
            const float* frame = buffer.data + std::size_t(i) * std::size_t(width);
            for (int c = 0; c < width; ++c) sum += double(frame[c]) * double(frame[c]);
            channels += width;
        }
        if (channels == 0) return;
        const double g = gain(sum / channels) * ramp;
        for (const auto& buffer : buffers) {
            if (!buffer.data) continue;
            const int width = std::max(1, buffer.channels);
            float* frame = buffer.data + std::size_t(i) * std::size_t(width);
            for (int c = 0; c < width; ++c) frame[c] = float(softClip(double(frame[c]) * g));
        }
    }
}

}  // namespace studio

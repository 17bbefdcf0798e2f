#pragma once

#include <array>
#include <span>
#include <vector>

namespace studio {

// One block of 32-bit float samples handed to a sound stage: `channels` interleaved channels
// (1 for one buffer per channel), room for `capacityFrames` frames; `data` null for a buffer
// without data.
struct AudioSampleBuffer {
    float* data = nullptr;
    int channels = 1;
    int capacityFrames = 0;
};

// Cleans up speech on a voice track, in place, one render buffer at a time: a fourth-order
// high-pass at 75 Hz per channel, then one gain per frame, linked across channels, from a noise
// gate that follows the noise floor, a soft-knee compressor, a slow make-up gain steering speech
// to −21 dB and the track's volume ramp, and a soft clipper at 0.891. Double precision inside.
// Used on the audio thread of one track only: no locks, no allocation per buffer.
class VoiceEnhancer {
public:
    struct Biquad {
        double b0 = 0, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
        double z1 = 0, z2 = 0;
    };

    VoiceEnhancer(int channelCount, double sampleRate);

    // `frames` as reported; fewer when a buffer holds fewer. The gain moves from `fromGain` to
    // `toGain` across the buffer.
    void process(std::span<const AudioSampleBuffer> buffers, int frames, double fromGain, double toGain);
    // Advances every detector by one frame of mean power `power`; the linear gain of the frame.
    double gain(double power);

    [[nodiscard]] double sampleRate() const { return m_sampleRate; }
    [[nodiscard]] int channelCount() const { return m_channelCount; }
    [[nodiscard]] double noiseFloor() const { return m_noiseFloor; }
    [[nodiscard]] double gateDecibels() const { return m_gateDecibels; }
    [[nodiscard]] double compressorDecibels() const { return m_compressorDecibels; }
    [[nodiscard]] double makeupDecibels() const { return m_makeupDecibels; }
    [[nodiscard]] const std::vector<Biquad>& highPass() const { return m_highPass; }

    // The compressor's static curve: the gain (dB, ≤ 0) it aims for at level `level` dB.
    static double compressorTarget(double level);
    // The soft clip above 0.891.
    static double softClip(double y);

private:
    double m_sampleRate;
    int m_channelCount;
    std::vector<Biquad> m_highPass;  // two per channel
    double m_fastCoefficient, m_slowCoefficient, m_levelCoefficient;
    double m_fastPower = 0, m_slowPower = 0, m_levelPower = 0;
    std::array<double, 8> m_slots;
    int m_slotIndex = 0;
    int m_slotCount = 0;
    double m_slotMinimum = 0;
    int m_slotLength;
    double m_noiseFloor = -50;
    int m_holdLength;
    int m_holdRemaining = 0;
    double m_openCoefficient, m_closeCoefficient;
    double m_gateDecibels = 0;
    double m_attackCoefficient, m_releaseCoefficient;
    double m_compressorDecibels = 0;
    double m_speechCoefficient, m_makeupCoefficient;
    double m_speechLevel = -27;
    double m_makeupDecibels = 6;
};

}  // namespace studio

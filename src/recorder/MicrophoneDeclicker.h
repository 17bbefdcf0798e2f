#pragma once

#include <cstddef>
#include <optional>
#include <span>

namespace recorder {

// How the samples of one microphone buffer are stored.
struct AudioSampleFormat {
    bool linearPCM = true;
    bool isFloat = true;
    bool bigEndian = false;
    bool nonInterleaved = false;
    int bitsPerChannel = 32;
    int channelsPerFrame = 1;
    double sampleRate = 48000;
};

// Repairs short bursts of crackle in microphone sound: runs of near-full-scale samples that
// rise out of a quiet context are replaced by a straight line between their neighbours. Keeps
// a little state between buffers, so a burst that runs across two buffers is repaired in both.
// One per recording; used from the movie writer's queue only, so it has no lock.
class MicrophoneDeclicker {
public:
    // Stretches in stored samples: the longest burst examined (30 ms), the guard (1 ms; a
    // burst ends after two guards of quiet) and the context window (10 ms).
    struct Windows {
        int longest = 0;
        int guard = 0;
        int context = 0;
        bool operator==(const Windows&) const = default;
    };
    [[nodiscard]] static Windows windowsFor(double rate);

    // Repairs one buffer in place. Little-endian linear PCM as 32-bit float or 16-, 24- or
    // 32-bit integer; other formats pass untouched. Bytes are only rewritten when a burst
    // was repaired or continued into this buffer.
    void process(std::span<std::byte> data, const AudioSampleFormat& format);

    // The detector and repair over `count` samples (all channels as stored), with `rate`
    // stored samples per second.
    void repairBursts(float* samples, int count, double rate);

    // Bursts repaired since this declicker was made.
    [[nodiscard]] int repairedCount() const { return m_repairedCount; }
    [[nodiscard]] bool isInsideBurst() const { return m_isInsideBurst; }

private:
    // Largest |x| among the last T samples of the previous buffer, after repair.
    float m_tailPeak = 0;
    // The previous buffer's last sample, after repair.
    float m_lastSample = 0;
    // A repaired burst ran into the end of the previous buffer.
    bool m_isInsideBurst = false;
    int m_repairedCount = 0;
    bool m_didLogFormat = false;
};

}  // namespace recorder

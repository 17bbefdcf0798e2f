#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <span>

namespace foundation {
class Clock;
}

namespace recorder {

// Turns a stream of microphone buffers into a level for a small meter and a verdict on the
// microphone: is it delivering buffers, does it hear anything, does it crackle. Producers call
// update() from their capture threads; views read level and health from the main thread. All
// times are the clock's monotonic uptime, so a wall-clock step cannot pin or freeze the meter.
// Every member is guarded by one mutex. The app makes two: one fed by the recording, one by the
// microphone preview.
class RecordingAudioMeter {
public:
    enum class Health { waiting, silent, hearing, crackling };

    // What a reader takes under the lock: the held level and when it was set.
    struct Reading {
        float level = 0;
        double levelTime = 0;
    };

    // `clock` must outlive the meter.
    explicit RecordingAudioMeter(const foundation::Clock& clock);

    // Back to the state of a new meter, with the level time now.
    void reset();
    // Notes one buffer's peak (linear, 0 to 1): the held level, buffer and sound times, and
    // crackles (a jump to 0.95 or more right after a buffer below 0.3).
    void update(float peak);

    [[nodiscard]] Reading reading() const;
    // The level to draw now: the held level decaying to 2 % a second since it was set.
    [[nodiscard]] float currentLevel() const;
    [[nodiscard]] Health health() const;

    // A 52 dB scale: −52 dBFS and below read 0, full scale reads 1.
    static float levelForPeak(float peak);
    // `level` held since `levelTime`, seen at `now`; a `now` before `levelTime` counts as no
    // time passed.
    static float decayedLevel(float level, double levelTime, double now);
    // The largest absolute sample; none for an empty buffer. 16-bit samples scale by 1/32768.
    static std::optional<float> peak(std::span<const float> samples);
    static std::optional<float> peak(std::span<const std::int16_t> samples);

private:
    const foundation::Clock& m_clock;
    mutable std::mutex m_mutex;
    float m_level = 0;
    double m_levelTime = 0;
    std::optional<double> m_firstBufferTime;
    double m_lastBufferTime = 0;
    std::optional<double> m_lastSoundTime;
    float m_previousPeak = 0;
    std::deque<double> m_crackleTimes;
};

}  // namespace recorder

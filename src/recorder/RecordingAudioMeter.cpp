#include "recorder/RecordingAudioMeter.h"

#include <algorithm>
#include <cmath>

#include "foundation/Clock.h"

namespace recorder {

namespace {

constexpr float kFloorPeak = 0.00001f;
constexpr float kRangeDecibels = 52.0f;
constexpr double kDecayPerSecond = 0.02;
constexpr float kSoundPeak = 0.02f;
constexpr float kCracklePeak = 0.95f;
constexpr float kQuietPeak = 0.3f;
constexpr double kCrackleWindow = 4.0;
constexpr int kCracklesForVerdict = 3;
constexpr double kBufferFreshness = 1.0;
constexpr double kSoundFreshness = 2.0;
constexpr double kSilenceAfter = 2.5;

}  // namespace

RecordingAudioMeter::RecordingAudioMeter(const foundation::Clock& clock)
    : m_clock(clock), m_levelTime(clock.uptime()) {}

void RecordingAudioMeter::reset() {
    const double now = m_clock.uptime();
    const std::lock_guard lock(m_mutex);
    m_level = 0;
    m_levelTime = now;
    m_firstBufferTime.reset();
    m_lastBufferTime = 0;
    m_lastSoundTime.reset();
    m_previousPeak = 0;
    m_crackleTimes.clear();
}

float RecordingAudioMeter::levelForPeak(float peak) {
    if (!std::isfinite(peak)) return 0;
    const float decibels = 20.0f * std::log10(std::max(peak, kFloorPeak));
    return std::clamp((decibels + kRangeDecibels) / kRangeDecibels, 0.0f, 1.0f);
}

float RecordingAudioMeter::decayedLevel(float level, double levelTime, double now) {
    const double elapsed = std::max(now - levelTime, 0.0);
    return static_cast<float>(level * std::pow(kDecayPerSecond, elapsed));
}

void RecordingAudioMeter::update(float peak) {
    if (!std::isfinite(peak)) return;
    const float target = levelForPeak(peak);
    const double now = m_clock.uptime();
    const std::lock_guard lock(m_mutex);
    const float held = decayedLevel(m_level, m_levelTime, now);
    m_level = std::max(target, held);
    m_levelTime = now;
    if (!m_firstBufferTime) m_firstBufferTime = now;
    m_lastBufferTime = now;
    if (peak > kSoundPeak) m_lastSoundTime = now;
    if (peak >= kCracklePeak && m_previousPeak < kQuietPeak) {
        m_crackleTimes.push_back(now);
        std::erase_if(m_crackleTimes, [now](double t) { return now - t > kCrackleWindow; });
    }
    m_previousPeak = peak;
}

RecordingAudioMeter::Reading RecordingAudioMeter::reading() const {
    const std::lock_guard lock(m_mutex);
    return {m_level, m_levelTime};
}

float RecordingAudioMeter::currentLevel() const {
    const double now = m_clock.uptime();
    const Reading held = reading();
    return decayedLevel(held.level, held.levelTime, now);
}

RecordingAudioMeter::Health RecordingAudioMeter::health() const {
    const double now = m_clock.uptime();
    const std::lock_guard lock(m_mutex);
    if (!m_firstBufferTime || !(now - m_lastBufferTime < kBufferFreshness)) return Health::waiting;
    const auto recent = std::count_if(m_crackleTimes.begin(), m_crackleTimes.end(),
                                      [now](double t) { return now - t < kCrackleWindow; });
    if (recent > kCracklesForVerdict) return Health::crackling;
    if (m_lastSoundTime && now - *m_lastSoundTime < kSoundFreshness) return Health::hearing;
    if (now - *m_firstBufferTime > kSilenceAfter) return Health::silent;
    return Health::waiting;
}

std::optional<float> RecordingAudioMeter::peak(std::span<const float> samples) {
    if (samples.empty()) return std::nullopt;
    float largest = 0;
    for (const float sample : samples) {
        const float magnitude = std::fabs(sample);
        if (magnitude > largest) largest = magnitude;  // a NaN sample never wins
    }
    return largest;
}

std::optional<float> RecordingAudioMeter::peak(std::span<const std::int16_t> samples) {
    if (samples.empty()) return std::nullopt;
    int largest = 0;
    for (const std::int16_t sample : samples) largest = std::max(largest, std::abs(int{sample}));
    return static_cast<float>(largest) / 32768.0f;
}

}  // namespace recorder

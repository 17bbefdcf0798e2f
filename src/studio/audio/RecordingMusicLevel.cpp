#include "studio/audio/RecordingMusicLevel.h"

#include <algorithm>
#include <cmath>

namespace studio {

namespace {

constexpr double kDuckSlope = 0.3;
constexpr double kDuckFactor = 0.3;

}  // namespace

std::optional<TimeRange> musicVideoRange(const RecordingMusicSettings& settings, double videoDuration,
                                         double musicDuration)
{
    const double start = std::min(std::max(settings.videoStart.value_or(0.0), 0.0), videoDuration);
    const double end = std::min({start + std::max(musicDuration - settings.songStart, 0.0),
                                 settings.videoEnd.value_or(videoDuration), videoDuration});
    if (!(end - start > 0.05)) return std::nullopt;
    return TimeRange{start, end};
}

RecordingMusicLevel::Window RecordingMusicLevel::window() const
{
    Window w;
    w.start = std::clamp(settings.videoStart.value_or(0.0), 0.0, std::max(length, 0.0));
    w.end = std::max(std::min(settings.videoEnd.value_or(length), length), w.start);
    w.fade = settings.fades ? std::min(1.5, 0.25 * (w.end - w.start)) : 0.0;
    return w;
}

std::vector<double> RecordingMusicLevel::breakpoints() const
{
    const Window w = window();
    std::vector<double> times{0, length, w.start, w.end};
    if (w.fade > 0) {
        times.push_back(w.start + w.fade);
        times.push_back(w.end - w.fade);
    }
    if (settings.ducksUnderVoice) {
        for (const auto& range : speech) {
            times.insert(times.end(),
                         {range.lower - kDuckSlope, range.lower, range.upper, range.upper + kDuckSlope});
        }
    }
    std::erase_if(times, [this](double t) { return !(t >= 0 && t <= length); });
    std::sort(times.begin(), times.end());
    times.erase(std::unique(times.begin(), times.end()), times.end());
    return times;
}

float RecordingMusicLevel::level(double t) const
{
    const Window w = window();
    if (t < w.start || t > w.end) return 0;
    const double volume = std::isnan(settings.volume) ? 0.0 : std::clamp(settings.volume, 0.0, 1.0);
    const double edge = w.fade == 0 ? 1.0 : std::clamp(std::min((t - w.start) / w.fade, (w.end - t) / w.fade), 0.0, 1.0);
    double duck = 1;
    if (settings.ducksUnderVoice && !speech.empty()) {
        for (const auto& range : speech) {
            const double d = std::max(range.lower - t, t - range.upper) / kDuckSlope;
            const double factor = d <= 0 ? kDuckFactor : 1 - (1 - kDuckFactor) * std::max(1 - d, 0.0);
            duck = std::min(duck, factor);
        }
    }
    return float(edge * duck * volume);
}

std::vector<platform::VolumeRamp> RecordingMusicLevel::volumeRamps() const
{
    const std::vector<double> times = breakpoints();
    if (times.size() < 2) {
        const float v = level(0);
        return {{0, 0, v, v}};
    }
    std::vector<platform::VolumeRamp> ramps;
    for (std::size_t i = 0; i + 1 < times.size(); ++i)
        ramps.push_back({times[i], times[i + 1] - times[i], level(times[i]), level(times[i + 1])});
    return ramps;
}

}  // namespace studio

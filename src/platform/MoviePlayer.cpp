#include "platform/MoviePlayer.h"

namespace platform {

float rampVolume(const std::vector<VolumeRamp>& ramps, double t)
{
    if (ramps.empty()) return 1.0f;
    float volume = ramps.front().startVolume;
    for (const auto& ramp : ramps) {
        if (t < ramp.start) break;
        if (ramp.duration <= 0 || t >= ramp.start + ramp.duration) {
            volume = ramp.endVolume;
            continue;
        }
        const double progress = (t - ramp.start) / ramp.duration;
        return ramp.startVolume + float(progress) * (ramp.endVolume - ramp.startVolume);
    }
    return volume;
}

}  // namespace platform

#pragma once

#include <vector>

namespace platform {

// A run of captured sound: 32-bit float samples in -1...1, channels interleaved.
struct AudioBuffer {
    std::vector<float> samples;
    int channelCount = 1;
    int sampleRate = 48000;
    // Uptime (foundation::Clock::uptime) at which the first sample was heard.
    double uptime = 0;

    [[nodiscard]] int frameCount() const {
        return channelCount > 0 ? static_cast<int>(samples.size()) / channelCount : 0;
    }
    [[nodiscard]] double duration() const {
        return sampleRate > 0 ? static_cast<double>(frameCount()) / sampleRate : 0.0;
    }
};

}  // namespace platform

#include "capture/CaptureShutterSound.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace capture {

namespace {

struct Click {
    double start;      // seconds
    double amplitude;
    double tone;       // Hz of the ring under the click
};

// The shutter opening, then closing a little softer.
constexpr Click kClicks[] = {{0.0, 0.55, 2100}, {0.075, 0.42, 1500}};
constexpr double kLength = 0.16;
constexpr double kNoiseDecay = 0.004;  // seconds to fall by e
constexpr double kToneDecay = 0.012;

}  // namespace

std::vector<float> shutterSoundSamples(int sampleRate, int channels) {
    const int frames = static_cast<int>(kLength * sampleRate);
    std::vector<float> samples(static_cast<std::size_t>(std::max(0, frames) * std::max(0, channels)));
    std::uint32_t noise = 0x2545F491;  // a fixed seed: the same sound every time
    for (int frame = 0; frame < frames; ++frame) {
        noise = noise * 1664525u + 1013904223u;
        const double white = static_cast<double>(noise >> 8) / double(1u << 23) - 1.0;
        const double time = static_cast<double>(frame) / sampleRate;
        double value = 0;
        for (const Click& click : kClicks) {
            const double since = time - click.start;
            if (since < 0) continue;
            value += click.amplitude * white * std::exp(-since / kNoiseDecay);
            value += click.amplitude * 0.5 * std::sin(2 * std::numbers::pi * click.tone * since) *
                     std::exp(-since / kToneDecay);
        }
        const float clipped = static_cast<float>(std::clamp(value, -1.0, 1.0));
        for (int channel = 0; channel < channels; ++channel) {
            samples[static_cast<std::size_t>(frame * channels + channel)] = clipped;
        }
    }
    return samples;
}

}  // namespace capture

#pragma once

#include <vector>

namespace capture {

// The capture sound the program makes itself, so it needs no sound theme: a shutter's two
// quick clicks, about 0.16 s. Float samples in [-1, 1], `channels` interleaved, the same
// on every channel; the same samples every time.
std::vector<float> shutterSoundSamples(int sampleRate, int channels);

}  // namespace capture

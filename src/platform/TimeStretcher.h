#pragma once

#include <cstddef>
#include <functional>
#include <vector>

namespace platform {

// Plays sound faster or slower at its own pitch (waveform-similarity overlap-add): windows of
// the input are laid half a window apart on the output, each taken near where the speed puts
// it, at the offset that best continues the window before. Plain C++, one thread.
class TimeStretcher {
public:
    // Reads up to `frames` interleaved frames into the pointer; fewer means the input ended.
    using Input = std::function<int(float* samples, int frames)>;

    // `speed` > 0: 2 plays the input in half its time. Speeds within 0.1 % of 1 pass the
    // input through untouched.
    TimeStretcher(double speed, int channels);

    // Fills `frames` output frames, reading what it needs from `input`; past the input's end
    // it fills silence. Returns the frames that carried input.
    int render(float* out, int frames, const Input& input);

private:
    void refill(const Input& input, std::size_t needFrames);
    void addWindow(const Input& input);

    double m_speed;
    int m_channels;
    bool m_passThrough;
    std::vector<float> m_input;   // interleaved frames from m_inputOrigin on
    double m_inputOrigin = 0;     // input frame index of m_input's first frame (whole)
    double m_nextPosition = 0;    // input frame index of the next window, before its search
    double m_lastPosition = -1;   // where the previous window was taken, or -1
    std::vector<float> m_output;  // overlap-added output; its first m_ready frames are done
    std::size_t m_ready = 0;
    bool m_inputEnded = false;
};

}  // namespace platform

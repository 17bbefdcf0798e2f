#pragma once

#include <expected>
#include <functional>
#include <string_view>

namespace platform {

enum class AudioOutputError { ServerUnavailable, Failed };

// A sentence for the user.
std::string_view describe(AudioOutputError error);

// Plays sound that a renderer makes on demand: 32-bit float samples, channels interleaved.
// The output pulls one buffer at a time on its own thread and says how far the listener has
// heard, which is what a player's clock follows.
class AudioOutput {
public:
    static constexpr int sampleRate = 48000;
    static constexpr int channelCount = 2;

    virtual ~AudioOutput() = default;

    // Fills `frames` frames of `samples` (frames × channelCount floats). Runs on the output's
    // thread, once per buffer; must not block on the main thread.
    using Renderer = std::function<void(float* samples, int frames)>;

    // Starts pulling from `renderer` at once; a running output is stopped first.
    [[nodiscard]] virtual std::expected<void, AudioOutputError> start(Renderer renderer) = 0;
    // Stops pulling and drops what was queued but not heard; returns after the renderer's
    // last call. Harmless when stopped.
    virtual void stop() = 0;
    // Frames heard since start(), estimated for this moment (what was handed to the sound
    // server less its latency, moved on by the time since). Any thread.
    [[nodiscard]] virtual double heardFrames() const = 0;
    // Frames the sound server has taken from the stream into its sink so far, as last stamped:
    // what a stop can no longer drop. Where the server says nothing of it, what heardFrames()
    // says. Any thread.
    [[nodiscard]] virtual double takenFrames() const { return heardFrames(); }
    // Seconds from start() until the first sound is heard, as the last start took; 0 before
    // the first. A player reads that much ahead, so its sound is heard where its pictures are.
    [[nodiscard]] virtual double startLatency() const { return 0; }
};

}  // namespace platform

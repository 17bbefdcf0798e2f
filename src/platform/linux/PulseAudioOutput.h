#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "platform/AudioOutput.h"

struct pa_stream;

namespace platform {

// AudioOutput on the default PulseAudio sink. The server's own thread (a threaded main loop,
// connected at the first start and kept) asks for sound as the sink plays, and renders 10 ms
// buffers for it; a stop takes the stream off at once, dropping what was queued, however far
// ahead the sink buffers (a null sink renders two seconds at a time).
class PulseAudioOutput final : public AudioOutput {
public:
    PulseAudioOutput();
    ~PulseAudioOutput() override;
    PulseAudioOutput(const PulseAudioOutput&) = delete;
    PulseAudioOutput& operator=(const PulseAudioOutput&) = delete;

    [[nodiscard]] std::expected<void, AudioOutputError> start(Renderer renderer) override;
    void stop() override;
    [[nodiscard]] double heardFrames() const override;
    [[nodiscard]] double takenFrames() const override { return m_taken.load(); }
    [[nodiscard]] double startLatency() const override { return m_startLatency.load(); }

private:
    struct Server;
    static void onWritable(pa_stream* stream, std::size_t bytes, void* output);
    static void onTiming(pa_stream* stream, void* output);
    static void onStreamState(pa_stream* stream, void* output);
    // On the server's thread, its lock held.
    void refill(std::size_t bytes);
    void stampHeard();
    // The stream's callbacks cleared and the stream let go, with its renderer; the lock held.
    void dropStream();

    std::unique_ptr<Server> m_server;  // made at the first start
    pa_stream* m_stream = nullptr;     // guarded by the server's lock
    Renderer m_renderer;               // guarded by the server's lock
    std::vector<float> m_buffer;       // the server's thread only
    // Stamped on the server's thread as the sink plays: frames heard then, and when (steady ns).
    std::atomic<double> m_heardAtStamp{0};
    std::atomic<long long> m_stamp{0};
    std::atomic<double> m_taken{0};     // frames the sink has read, at the last stamp
    std::atomic<bool> m_running{false};
    long long m_startedAt = 0;         // steady ns of the last start; the server's thread
    bool m_heardFirst = false;         // the server's thread
    std::atomic<double> m_startLatency{0};
};

}  // namespace platform

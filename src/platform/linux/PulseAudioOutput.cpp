#include "platform/linux/PulseAudioOutput.h"

#include <chrono>
#include <memory>
#include <vector>

#include <pulse/error.h>
#include <pulse/simple.h>

namespace platform {

namespace {

constexpr int kBufferFrames = AudioOutput::sampleRate / 100;  // 10 ms

struct SimpleFreer {
    void operator()(pa_simple* stream) const { pa_simple_free(stream); }
};
using SimpleStream = std::unique_ptr<pa_simple, SimpleFreer>;

long long steadyNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

PulseAudioOutput::~PulseAudioOutput() { stop(); }

std::expected<void, AudioOutputError> PulseAudioOutput::start(Renderer renderer)
{
    stop();
    pa_sample_spec spec{};
    spec.format = PA_SAMPLE_FLOAT32LE;
    spec.rate = sampleRate;
    spec.channels = channelCount;
    const std::uint32_t frameBytes = sizeof(float) * channelCount;
    pa_buffer_attr attributes{};
    attributes.maxlength = static_cast<std::uint32_t>(-1);
    attributes.tlength = 8 * kBufferFrames * frameBytes;  // 80 ms queued at most
    attributes.prebuf = static_cast<std::uint32_t>(-1);
    attributes.minreq = static_cast<std::uint32_t>(-1);
    attributes.fragsize = static_cast<std::uint32_t>(-1);
    int code = 0;
    SimpleStream stream(pa_simple_new(nullptr, "Kestrel Capture", PA_STREAM_PLAYBACK, nullptr,
                                      "Playback", &spec, nullptr, &attributes, &code));
    if (!stream)
        return std::unexpected(code == PA_ERR_CONNECTIONREFUSED || code == PA_ERR_INVALIDSERVER
                                   ? AudioOutputError::ServerUnavailable
                                   : AudioOutputError::Failed);
    m_heardAtStamp = 0;
    m_stamp = steadyNanoseconds();
    m_running = true;
    m_thread = std::jthread([this, stream = std::move(stream), renderer = std::move(renderer)](
                                std::stop_token stop) mutable {
        std::vector<float> buffer(std::size_t(kBufferFrames) * channelCount);
        double written = 0;
        while (!stop.stop_requested()) {
            renderer(buffer.data(), kBufferFrames);
            int code = 0;
            if (pa_simple_write(stream.get(), buffer.data(), buffer.size() * sizeof(float), &code) < 0) break;
            written += kBufferFrames;
            const pa_usec_t latency = pa_simple_get_latency(stream.get(), &code);
            const double heard = std::max(0.0, written - double(latency) * sampleRate / 1e6);
            m_heardAtStamp = heard;
            m_stamp = steadyNanoseconds();
        }
        int code = 0;
        pa_simple_flush(stream.get(), &code);
    });
    return {};
}

void PulseAudioOutput::stop()
{
    if (!m_thread.joinable()) return;
    m_thread.request_stop();
    m_thread.join();
    m_running = false;
}

double PulseAudioOutput::heardFrames() const
{
    const double heard = m_heardAtStamp.load();
    if (!m_running) return heard;
    // Between writes the listener keeps hearing; at most one buffer's worth is guessed.
    const double since = double(steadyNanoseconds() - m_stamp.load()) * 1e-9 * sampleRate;
    return heard + std::clamp(since, 0.0, double(kBufferFrames));
}

}  // namespace platform

#include "platform/linux/PulseAudioOutput.h"

#include <algorithm>
#include <chrono>

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>

namespace platform {

namespace {

constexpr int kBufferFrames = AudioOutput::sampleRate / 100;  // 10 ms
constexpr std::uint32_t kFrameBytes = sizeof(float) * AudioOutput::channelCount;
// Between stamps the listener keeps hearing: the server stamps at least every 100 ms.
constexpr double kLongestGuess = 0.1 * AudioOutput::sampleRate;

long long steadyNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Holds the main loop's lock for a scope; the main loop's own callbacks already hold it.
class Locked {
public:
    explicit Locked(pa_threaded_mainloop* loop) : m_loop(loop) { pa_threaded_mainloop_lock(m_loop); }
    ~Locked() { pa_threaded_mainloop_unlock(m_loop); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

private:
    pa_threaded_mainloop* m_loop;
};

}  // namespace

// The main loop and its connection to the server.
struct PulseAudioOutput::Server {
    pa_threaded_mainloop* loop = nullptr;
    pa_context* context = nullptr;

    ~Server()
    {
        if (context) {
            {
                const Locked lock(loop);
                pa_context_disconnect(context);
                pa_context_unref(context);
            }
        }
        if (loop) {
            pa_threaded_mainloop_stop(loop);
            pa_threaded_mainloop_free(loop);
        }
    }

    static void onContextState(pa_context*, void* loop)
    {
        pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0);
    }

    static std::expected<std::unique_ptr<Server>, AudioOutputError> connect()
    {
        auto server = std::make_unique<Server>();
        server->loop = pa_threaded_mainloop_new();
        if (!server->loop) return std::unexpected(AudioOutputError::Failed);
        server->context = pa_context_new(pa_threaded_mainloop_get_api(server->loop), "Kestrel Capture");
        if (!server->context) return std::unexpected(AudioOutputError::Failed);
        pa_context_set_state_callback(server->context, onContextState, server->loop);
        if (pa_context_connect(server->context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
            return std::unexpected(AudioOutputError::ServerUnavailable);
        if (pa_threaded_mainloop_start(server->loop) < 0) return std::unexpected(AudioOutputError::Failed);
        const Locked lock(server->loop);
        while (true) {
            const pa_context_state_t state = pa_context_get_state(server->context);
            if (state == PA_CONTEXT_READY) return server;
            if (!PA_CONTEXT_IS_GOOD(state)) return std::unexpected(AudioOutputError::ServerUnavailable);
            pa_threaded_mainloop_wait(server->loop);
        }
    }
};

PulseAudioOutput::PulseAudioOutput() = default;

PulseAudioOutput::~PulseAudioOutput()
{
    stop();
    m_server.reset();
}

std::expected<void, AudioOutputError> PulseAudioOutput::start(Renderer renderer)
{
    stop();
    if (m_server) {
        bool lost = false;
        {
            const Locked lock(m_server->loop);
            lost = pa_context_get_state(m_server->context) != PA_CONTEXT_READY;
        }
        // The server went away: connected again below.
        if (lost) m_server.reset();
    }
    if (!m_server) {
        auto server = Server::connect();
        if (!server) return std::unexpected(server.error());
        m_server = std::move(*server);
    }
    pa_sample_spec spec{};
    spec.format = PA_SAMPLE_FLOAT32LE;
    spec.rate = sampleRate;
    spec.channels = channelCount;
    pa_buffer_attr attributes{};
    attributes.maxlength = static_cast<std::uint32_t>(-1);
    attributes.tlength = 8 * kBufferFrames * kFrameBytes;  // 80 ms queued at most
    attributes.prebuf = static_cast<std::uint32_t>(-1);
    attributes.minreq = static_cast<std::uint32_t>(-1);
    attributes.fragsize = static_cast<std::uint32_t>(-1);

    const Locked lock(m_server->loop);
    m_stream = pa_stream_new(m_server->context, "Playback", &spec, nullptr);
    if (!m_stream) return std::unexpected(AudioOutputError::Failed);
    m_renderer = std::move(renderer);
    m_heardAtStamp = 0;
    m_taken = 0;
    m_stamp = m_startedAt = steadyNanoseconds();
    m_heardFirst = false;
    pa_stream_set_state_callback(m_stream, onStreamState, this);
    pa_stream_set_write_callback(m_stream, onWritable, this);
    pa_stream_set_latency_update_callback(m_stream, onTiming, this);
    const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_INTERPOLATE_TIMING |
                                                      PA_STREAM_AUTO_TIMING_UPDATE);
    bool ready = pa_stream_connect_playback(m_stream, nullptr, &attributes, flags, nullptr, nullptr) == 0;
    while (ready) {
        const pa_stream_state_t state = pa_stream_get_state(m_stream);
        if (state == PA_STREAM_READY) break;
        if (!PA_STREAM_IS_GOOD(state)) ready = false;
        else pa_threaded_mainloop_wait(m_server->loop);
    }
    if (!ready) {
        dropStream();
        return std::unexpected(AudioOutputError::Failed);
    }
    m_running = true;
    return {};
}

void PulseAudioOutput::stop()
{
    if (!m_server) return;
    const Locked lock(m_server->loop);
    if (!m_stream) return;
    dropStream();
    m_running = false;
}

void PulseAudioOutput::dropStream()
{
    // Once the lock is held no callback runs: the renderer is not called again.
    pa_stream_set_write_callback(m_stream, nullptr, nullptr);
    pa_stream_set_state_callback(m_stream, nullptr, nullptr);
    pa_stream_set_latency_update_callback(m_stream, nullptr, nullptr);
    pa_stream_disconnect(m_stream);
    pa_stream_unref(m_stream);
    m_stream = nullptr;
    m_renderer = {};
}

void PulseAudioOutput::onStreamState(pa_stream* stream, void* output)
{
    auto* self = static_cast<PulseAudioOutput*>(output);
    if (!PA_STREAM_IS_GOOD(pa_stream_get_state(stream))) self->m_running = false;
    pa_threaded_mainloop_signal(self->m_server->loop, 0);
}

void PulseAudioOutput::onWritable(pa_stream*, std::size_t bytes, void* output)
{
    static_cast<PulseAudioOutput*>(output)->refill(bytes);
}

void PulseAudioOutput::onTiming(pa_stream*, void* output) { static_cast<PulseAudioOutput*>(output)->stampHeard(); }

void PulseAudioOutput::refill(std::size_t bytes)
{
    m_buffer.resize(std::size_t(kBufferFrames) * channelCount);
    for (std::size_t frames = bytes / kFrameBytes; frames > 0 && m_stream && m_renderer;) {
        const int count = int(std::min<std::size_t>(frames, kBufferFrames));
        m_renderer(m_buffer.data(), count);
        if (pa_stream_write(m_stream, m_buffer.data(), std::size_t(count) * kFrameBytes, nullptr, 0, PA_SEEK_RELATIVE) < 0)
            break;
        frames -= std::size_t(count);
    }
    stampHeard();
}

void PulseAudioOutput::stampHeard()
{
    if (!m_stream) return;
    // The time the client interpolates runs on from the start even while the sink has taken
    // none of the stream (a null sink still rendering the two seconds it took before): what the
    // sink has read is kept apart, for a sound that must not be stopped before it is played.
    if (const pa_timing_info* timing = pa_stream_get_timing_info(m_stream); timing && timing->read_index > 0) {
        m_taken = double(timing->read_index) / kFrameBytes;
    }
    pa_usec_t played = 0;
    if (pa_stream_get_time(m_stream, &played) < 0) return;
    const long long now = steadyNanoseconds();
    m_heardAtStamp = double(played) * sampleRate / 1e6;
    m_stamp = now;
    if (played > 0 && !m_heardFirst) {
        // The first sound was heard `played` ago: that long after the start, less.
        m_heardFirst = true;
        const double latency = double(now - m_startedAt) * 1e-9 - double(played) * 1e-6;
        m_startLatency = std::clamp(latency, 0.0, 0.5);
    }
}

double PulseAudioOutput::heardFrames() const
{
    const double heard = m_heardAtStamp.load();
    if (!m_running || heard <= 0) return heard;
    // Between stamps the listener keeps hearing, guessed for at most the longest gap.
    const double since = double(steadyNanoseconds() - m_stamp.load()) * 1e-9 * sampleRate;
    return heard + std::clamp(since, 0.0, kLongestGuess);
}

}  // namespace platform

#include "platform/linux/PulseAudioCapture.h"

#include <memory>
#include <vector>

#include <pulse/error.h>
#include <pulse/simple.h>

#include "foundation/Clock.h"

namespace platform {

namespace {

constexpr double kBufferSeconds = 0.010;

struct SimpleFreer {
    void operator()(pa_simple* stream) const { pa_simple_free(stream); }
};
using SimpleStream = std::unique_ptr<pa_simple, SimpleFreer>;

AudioCaptureError errorFor(int code)
{
    switch (code) {
    case PA_ERR_CONNECTIONREFUSED:
    case PA_ERR_INVALIDSERVER:
    case PA_ERR_CONNECTIONTERMINATED:
    case PA_ERR_ACCESS:
        return AudioCaptureError::ServerUnavailable;
    case PA_ERR_NOENTITY:
        return AudioCaptureError::DeviceUnavailable;
    default:
        return AudioCaptureError::Failed;
    }
}

}  // namespace

PulseAudioCapture::~PulseAudioCapture() { stop(); }

std::expected<void, AudioCaptureError> PulseAudioCapture::start(const AudioCaptureRequest& request,
                                                                BufferHandler onBuffer,
                                                                ErrorHandler onError)
{
    stop();
    if (request.kind == AudioCaptureRequest::Kind::microphone && request.microphoneID.empty())
        return std::unexpected(AudioCaptureError::DeviceUnavailable);
    pa_sample_spec spec{};
    spec.format = PA_SAMPLE_FLOAT32LE;
    spec.rate = static_cast<std::uint32_t>(request.sampleRate);
    spec.channels = static_cast<std::uint8_t>(request.channelCount);
    if (!pa_sample_spec_valid(&spec)) return std::unexpected(AudioCaptureError::Failed);
    const std::size_t frameBytes = pa_frame_size(&spec);
    const auto bufferFrames = static_cast<std::size_t>(request.sampleRate * kBufferSeconds);
    pa_buffer_attr attributes{};
    attributes.maxlength = static_cast<std::uint32_t>(-1);  // the server chooses the rest
    attributes.tlength = static_cast<std::uint32_t>(-1);
    attributes.prebuf = static_cast<std::uint32_t>(-1);
    attributes.minreq = static_cast<std::uint32_t>(-1);
    attributes.fragsize = static_cast<std::uint32_t>(bufferFrames * frameBytes);

    const std::string device = request.kind == AudioCaptureRequest::Kind::systemSound
                                   ? std::string("@DEFAULT_MONITOR@")
                                   : request.microphoneID;
    int code = 0;
    SimpleStream stream(pa_simple_new(nullptr, "Kestrel Capture", PA_STREAM_RECORD,
                                      device.c_str(),
                                      request.kind == AudioCaptureRequest::Kind::systemSound
                                          ? "System sound"
                                          : "Microphone",
                                      &spec, nullptr, &attributes, &code));
    if (!stream) return std::unexpected(errorFor(code));

    // A monitor is given what its output renders as it renders it, before it is played, and
    // the latency it reports is how far that output has rendered ahead (an idle null sink:
    // two seconds, falling to nothing over the first half second), not how old its sound is:
    // taken off, it would stamp the first buffers early and leave a gap where they catch up.
    const bool latencyIsAge = request.kind == AudioCaptureRequest::Kind::microphone;
    m_stopping = false;
    m_thread = std::thread([this, stream = std::move(stream), spec, bufferFrames, latencyIsAge,
                            onBuffer = std::move(onBuffer), onError = std::move(onError)] {
        const foundation::SystemClock clock;
        while (!m_stopping) {
            AudioBuffer buffer;
            buffer.channelCount = spec.channels;
            buffer.sampleRate = int(spec.rate);
            buffer.samples.resize(bufferFrames * spec.channels);
            int error = 0;
            if (pa_simple_read(stream.get(), buffer.samples.data(),
                               buffer.samples.size() * sizeof(float), &error) < 0) {
                if (!m_stopping && onError) onError(errorFor(error));
                return;
            }
            const double readAt = clock.uptime();
            const pa_usec_t latency = latencyIsAge ? pa_simple_get_latency(stream.get(), &error) : 0;
            buffer.uptime = readAt - (latency == pa_usec_t(-1) ? 0.0 : double(latency) / 1e6) -
                            buffer.duration();
            if (!m_stopping && onBuffer) onBuffer(std::move(buffer));
        }
    });
    return {};
}

void PulseAudioCapture::stop()
{
    m_stopping = true;
    if (m_thread.joinable()) m_thread.join();
}

}  // namespace platform

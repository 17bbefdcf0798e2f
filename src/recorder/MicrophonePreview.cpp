#include "recorder/MicrophonePreview.h"

#include <algorithm>

#include "platform/AudioCapture.h"
#include "platform/CaptureDeviceCatalog.h"
#include "recorder/RecordingAudioMeter.h"

namespace recorder {

MicrophonePreview::MicrophonePreview(platform::AudioCapture& capture, RecordingAudioMeter& meter,
                                     const platform::CaptureDeviceCatalog* devices)
    : m_capture(capture), m_meter(meter), m_devices(devices) {}

MicrophonePreview::~MicrophonePreview() {
    m_queue.sync([this] { stopSession(); });
}

void MicrophonePreview::start(const std::optional<std::string>& deviceID) {
    if (!deviceID || deviceID->empty()) {
        stop();
        return;
    }
    m_queue.async([this, id = *deviceID] { startSession(id); });
}

void MicrophonePreview::stop() {
    m_queue.async([this] { stopSession(); });
}

void MicrophonePreview::startSession(const std::string& deviceID) {
    if (m_deviceID == deviceID) return;
    stopSession();
    if (!m_devices) return;
    if (!platform::microphoneDevice(*m_devices, deviceID)) return;
    m_meter.reset();
    auto& meter = m_meter;
    const std::uint64_t session = ++m_session;
    const auto started = m_capture.start(
        {.kind = platform::AudioCaptureRequest::Kind::microphone,
         .microphoneID = deviceID,
         .channelCount = 1},
        [&meter](platform::AudioBuffer buffer) {
            if (auto peak = RecordingAudioMeter::peak(buffer.samples)) meter.update(*peak);
        },
        // A microphone that fails later (unplugged, the sound server gone) leaves the preview
        // stopped, so picking it again starts it afresh. A newer session is left alone.
        [this, session](platform::AudioCaptureError) {
            m_queue.async([this, session] {
                if (m_session == session && m_deviceID) stopSession();
            });
        });
    if (started) m_deviceID = deviceID;
}

void MicrophonePreview::stopSession() {
    m_capture.stop();
    m_deviceID.reset();
    m_meter.reset();
}

}  // namespace recorder

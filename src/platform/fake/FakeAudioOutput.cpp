#include "platform/fake/FakeAudioOutput.h"

#include <chrono>
#include <utility>

namespace platform {

FakeAudioOutput::~FakeAudioOutput() { stop(); }

std::expected<void, AudioOutputError> FakeAudioOutput::start(Renderer renderer)
{
    stop();
    if (auto failure = std::exchange(m_failure, std::nullopt)) return std::unexpected(*failure);
    m_heard = 0;
    m_thread = std::jthread([this, renderer = std::move(renderer)](std::stop_token stop) {
        const auto started = std::chrono::steady_clock::now();
        const std::chrono::duration<double> period(double(bufferFrames) / sampleRate);
        for (long index = 0; !stop.stop_requested(); ++index) {
            std::vector<float> buffer(std::size_t(bufferFrames) * channelCount);
            renderer(buffer.data(), bufferFrames);
            // One buffer is queued ahead, as a sound server holds one: this one is due when
            // the one before it has been heard.
            const auto due = started + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                           period * double(index + 1));
            if (std::chrono::steady_clock::now() > due) ++m_late;
            {
                std::lock_guard lock(m_mutex);
                m_buffers.push_back(std::move(buffer));
            }
            // The buffer is heard over its period; the next one is asked for when it ends.
            std::this_thread::sleep_until(started + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                        period * double(index + 1)));
            m_heard = double(index + 1) * bufferFrames;
        }
    });
    return {};
}

void FakeAudioOutput::stop()
{
    if (!m_thread.joinable()) return;
    m_thread.request_stop();
    m_thread.join();
}

std::vector<std::vector<float>> FakeAudioOutput::buffers() const
{
    std::lock_guard lock(m_mutex);
    return m_buffers;
}

std::size_t FakeAudioOutput::bufferCount() const
{
    std::lock_guard lock(m_mutex);
    return m_buffers.size();
}

}  // namespace platform

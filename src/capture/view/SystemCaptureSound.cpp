#include "capture/view/SystemCaptureSound.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

#include <QApplication>

#include "capture/CaptureShutterSound.h"
#include "foundation/Log.h"
#include "platform/AudioOutput.h"

namespace capture {

namespace {

// How often the output is asked how far the listener has heard.
constexpr double kCheckInterval = 0.05;
// Heard past the last sample before the output closes: closing drops what the server still holds.
constexpr double kTail = 0.05;
// A server that takes this much longer than the sound without playing it has stalled.
constexpr double kLongestWait = 10;

}  // namespace

SystemCaptureSound::SystemCaptureSound(OutputFactory makeOutput, foundation::Scheduler& scheduler)
    : m_makeOutput(std::move(makeOutput)), m_scheduler(scheduler) {}

SystemCaptureSound::~SystemCaptureSound() {
    m_closing.cancel();
    finish();
}

void SystemCaptureSound::play() {
    // A sound still playing starts again from the beginning.
    m_closing.cancel();
    finish();
    if (!m_makeOutput) return;
    constexpr int channels = platform::AudioOutput::channelCount;
    if (!m_samples) {
        m_samples = std::make_shared<const std::vector<float>>(
            shutterSoundSamples(platform::AudioOutput::sampleRate, channels));
    }
    m_output = m_makeOutput();
    if (!m_output) return;
    // Runs on the output's thread; the position belongs to this one sound.
    auto started = m_output->start([samples = m_samples, position = std::size_t(0)](float* out, int frames) mutable {
        const std::size_t wanted = static_cast<std::size_t>(frames) * channels;
        const std::size_t taken = std::min(wanted, samples->size() - position);
        std::copy_n(samples->begin() + static_cast<std::ptrdiff_t>(position), taken, out);
        std::fill(out + taken, out + wanted, 0.0f);
        position += taken;
    });
    if (!started) {
        m_output.reset();
        if (!m_reportedFailure) {
            m_reportedFailure = true;
            foundation::log::notice("No capture sound: " + std::string(platform::describe(started.error())));
        }
        return;
    }
    // A busy machine can start the server's playback late: the output stays open until the
    // whole sound has been heard, never for a fixed time.
    const double frames = static_cast<double>(m_samples->size() / channels);
    const double seconds = frames / platform::AudioOutput::sampleRate;
    m_soundFrames = frames + kTail * platform::AudioOutput::sampleRate;
    m_checksLeft = static_cast<int>(std::ceil((seconds + kLongestWait) / kCheckInterval));
    m_closing = m_scheduler.schedule(kCheckInterval, [this] { closeOncePlayed(); });
}

void SystemCaptureSound::closeOncePlayed() {
    if (!m_output) return;
    // Heard by the clock and taken by the sink: a sink still rendering what it took before can
    // leave the clock running ahead of what it has played.
    const double played = std::min(m_output->heardFrames(), m_output->takenFrames());
    if (played >= m_soundFrames || --m_checksLeft <= 0) {
        finish();
        return;
    }
    m_closing = m_scheduler.schedule(kCheckInterval, [this] { closeOncePlayed(); });
}

void SystemCaptureSound::finish() {
    if (!m_output) return;
    m_closer.async([output = std::shared_ptr<platform::AudioOutput>(std::move(m_output))] {
        output->stop();
    });
}

void SystemCaptureSound::beep() { QApplication::beep(); }

}  // namespace capture
